#include "common/errors.h"
#include "framework/data/field.h"
#include "payment/lookupfixture.h"
#include "payment/orvexdata.h"
#include "payment/referenceimport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// One new document in a document data module, as an editor holds it.
struct DocumentRecord {
    TOrvexData module;

    explicit DocumentRecord(TADOConnection &connection) : module(connection) {
        TADOExtQuery &query = module.MainQuery();
        query.ParseSQL();
        query.setExtWhere(u"FALSE"_s);
        query.BuildSQL();
        query.open();
        EnsureEditing(query);
        field(u"ND"_s).setValue(5);
    }
    TField &field(const QString &name) { return module.MainQuery().fieldByName(name); }
    QString text(const QString &name) { return field(name).asString(); }
    void set(const QString &name, const QVariant &value) { field(name).setValue(value); }
};

struct Party {
    QString inn, kpp, name, bic, bank, korr, account;
};
const Party Payer{u"INNMFKB"_s, u"KPPA"_s, u"NAMKL"_s, u"MFKB"_s,
                  u"NAMMFKB"_s, u"KRKB"_s, u"LSKL"_s};
const Party Receiver{u"INNMF"_s, u"KPPB"_s, u"NAMKOR"_s, u"MF"_s, u"NAMMF"_s, u"KR"_s, u"LSKOR"_s};

QStringList Values(TADOExtQuery &query, const QString &field) {
    QStringList values;
    for (query.first(); !query.eof(); query.next())
        values << query.fieldByName(field).asString();
    return values;
}

// The receivers that the two workplaces of the concurrency test save, in this order.
QString ConcurrentInn(int i) {
    return u"7740%1"_s.arg(i, 6, 10, QChar(u'0'));
}
QString ConcurrentAccount(int i) {
    return u"40702810%1"_s.arg(i, 12, 10, QChar(u'0'));
}

// Child mode: a workplace of its own on the database that saves `count` new receivers
// as the editor does, each with its account; it starts once the file `go` exists, so
// that the workplaces save at the same time.
int SaveClientsInChild(const QString &database, int count, const QString &go) {
    TOrvexMainData data;
    ConnectionSettings settings;
    if (TestOnPostgres())
        settings = TestServerSettings(database);
    else
        settings.databasePath = database;
    settings.pageTimeoutSeconds = 30;
    data.Connection().open(settings);
    OpenReferenceQueries(data, {});
    DocumentRecord document(data.Connection());
    const Party &p = Receiver;
    QTextStream(stdout) << "ready" << Qt::endl;
    const QDeadlineTimer wait(60000);
    while (!QFile::exists(go)) {
        if (wait.hasExpired())
            return 2;
        QThread::msleep(1);
    }
    for (int i = 0; i < count; ++i) {
        document.set(p.inn, ConcurrentInn(i));
        document.set(p.name, u"ООО Новый %1"_s.arg(i));
        document.set(p.bic, BankA);
        document.set(p.account, ConcurrentAccount(i));
        data.SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), false);
    }
    return 0;
}

} // namespace

class TestLookups : public QObject {
    Q_OBJECT

private slots:
    void bankNamePlace_data();
    void bankNamePlace();
    void emptyDividerJoinsWithoutSpace();
    void bankNamePlaceOnTheRealDirectory_data();
    void bankNamePlaceOnTheRealDirectory();
    void getBankFromTheEd807Directory_data();
    void getBankFromTheEd807Directory();
    void getBank_data();
    void getBank();
    void getClient_data();
    void getClient();
    void getClientTwiceFindsEachClientsAccounts();
    void accountChoiceWithoutHookOpensNothing();
    void keywordInABicDoesNotBreakLaterLookups();
    void saveClientCreatesThenMarksPayer();
    void saveClientUpdatesExistingClient();
    void saveClientMovesAnAccountToAnotherInn();
    void saveClientFindsRowsAddedElsewhere();
    void saveClientWithoutInnDoesNothing();
    void saveClientRereadsTheClientChooser_data();
    void saveClientRereadsTheClientChooser();
    void viewFiltersHideNothingFromTheLookups();
    void saveClientWritesClientAndAccountOrNeither();
    void twoWorkplacesSaveANewClientOnce();
    void blankAccountIsGoneAfterClearing();
    void getNextOrvexNum_data();
    void getNextOrvexNum();
    void getNextOrvexNumStatement();
    void deletingAClientDeletesItsAccounts();
    void clientStaysWhenItsAccountsCannotBeDeleted();
    void bankColumnOfTheAccountViews();
};

void TestLookups::bankNamePlace_data() {
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("korr");

    QTest::newRow("bank with divider and type")
        << BankA << u"АКБ ПРИМЕР, г. МОСКВА"_s << u"30101810500000000567"_s;
    QTest::newRow("settlement centre gets its kind first")
        << BankCB << u"РКЦ ГУ БАНКА РОССИИ, г. МОСКВА"_s << QString();
    QTest::newRow("unknown settlement type: one space")
        << BankC << u"БАНК ТРИ ТВЕРЬ"_s << u"30101810100000000225"_s;
    QTest::newRow("BIC with a quote")
        << QuoteBic << u"БАНК О'ХАРА, г. ОМСК"_s << u"30101810000000000999"_s;
    QTest::newRow("not in the directory") << u"049999999"_s << QString() << QString();
    QTest::newRow("empty BIC") << QString() << QString() << QString();
    QTest::newRow("prefix of a BIC is no match") << u"04123456"_s << QString() << QString();
}

void TestLookups::bankNamePlace() {
    QFETCH(QString, bic);
    QFETCH(QString, bank);
    QFETCH(QString, korr);
    Database db;
    const BankPlace place = db.data->BankNamePlace(bic);
    QCOMPARE(place.bank, bank);
    QCOMPARE(place.corrAccount, korr);
}

void TestLookups::emptyDividerJoinsWithoutSpace() {
    Database db;
    TADOExtQuery &constants = db.data->qrConst;
    QVERIFY(constants.locate(u"CONST_ID"_s, 1));
    constants.edit();
    constants.fieldByName(u"BANKPLACEDEVIDER"_s).setValue(QString());
    constants.post();
    QCOMPARE(db.data->BankNamePlace(BankA).bank, u"АКБ ПРИМЕРг. МОСКВА"_s);
}

void TestLookups::bankNamePlaceOnTheRealDirectory_data() {
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("korr");

    QTest::newRow("commercial bank")
        << u"044525225"_s << u"ПАО СБЕРБАНК, г. МОСКВА"_s << u"30101810400000000225"_s;
    // The directory writes the participant kind "00", the list keeps the number 0.
    QTest::newRow("main branch, kind 00")
        << u"044525000"_s << u"ГУ/О ГУ БАНКА РОССИИ ПО ЦФО, г. МОСКВА 35"_s << QString();
    QTest::newRow("settlement centre in a settlement of type 4")
        << u"043004000"_s << u"РКЦ РКЦ ПАЛАНА, пгт ПАЛАНА"_s << QString();
    QTest::newRow("no settlement type, no place")
        << u"040012002"_s << u"ПУ ПУ БАНКА РОССИИ N 03148 "_s << QString();
}

// The directory as the Bank of Russia distributes it, with the code lists of a new
// database.
void TestLookups::bankNamePlaceOnTheRealDirectory() {
    QFETCH(QString, bic);
    QFETCH(QString, bank);
    QFETCH(QString, korr);
    Database db;
    QCOMPARE(ImportBNKSEEK(db.connection(),
                           QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"), {}),
             2108);
    db.data->qrBank.Requery();
    const BankPlace place = db.data->BankNamePlace(bic);
    QCOMPARE(place.bank, bank);
    QCOMPARE(place.corrAccount, korr);
}

void TestLookups::getBankFromTheEd807Directory_data() {
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("korr");
    QTest::newRow("credit institution")
        << u"044525225"_s << u"ПАО Сбербанк, г. Москва"_s << u"30101810400000000225"_s;
    // Its name says what it is: no participant kind in front.
    QTest::newRow("settlement centre") << u"040147000"_s << u"РКЦ БИЙСК, г. Бийск"_s << QString();
    // The single treasury account every budget payment needs as field 15.
    QTest::newRow("treasury body")
        << u"017003983"_s << u"УФК по Тульской области, г. Тула"_s << u"40102810445370000059"_s;
    QTest::newRow("settlement type written out")
        << u"100070026"_s << u"ГСБ РТ \"Амонатбонк\", г. Душанбе"_s << QString();
    QTest::newRow("settlement type added to the list")
        << u"046577999"_s << u"УРАЛЬСКИЙ ФИЛИАЛ АО \"РАЙФФАЙЗЕНБАНК\", д. Борисовка"_s
        << u"30101810100000000906"_s;
    // A name of 160 characters gives way so that the text fits the document's column
    // with its place whole.
    QTest::newRow("longest name") << u"long"_s << QString(u"Б"_s.repeated(151) + u", г. Тула"_s)
                                  << u"40102810445370000059"_s;
}

// The directory imported from ED807, the lists re-read as the main window does after
// the import, and a receiver's BIC typed into a new document.
void TestLookups::getBankFromTheEd807Directory() {
    QFETCH(QString, bic);
    QFETCH(QString, bank);
    QFETCH(QString, korr);
    Database db;
    QCOMPARE(ImportBNKSEEK(db.connection(),
                           QStringLiteral(ORVEX_TEST_DATA "/ed807/cut_ED807_full.xml"), {}),
             9);
    if (bic == u"long"_s) {
        bic = u"017003983"_s;
        db.connection().exec(u"UPDATE BNKSEEK SET NAMEP = ? WHERE NEWNUM = ?"_s,
                             {u"Б"_s.repeated(160), bic});
    }
    for (TADOExtQuery *list : {&db.data->qrBank, &db.data->qrTNP, &db.data->qrParticipiant})
        list->Requery();
    DocumentRecord document(db.connection());
    document.set(Receiver.bic, bic);
    db.data->GetBank(document.field(Receiver.inn), document.field(Receiver.bic),
                     document.field(Receiver.bank), document.field(Receiver.korr),
                     document.field(Receiver.account));
    QCOMPARE(document.text(Receiver.bank), bank);
    QCOMPARE(document.text(Receiver.korr), korr);
    QVERIFY(document.text(Receiver.bank).size() <= document.field(Receiver.bank).size());
}

void TestLookups::getBank_data() {
    QTest::addColumn<bool>("receiver");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("typedBic");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("korr");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("caption"); // of the account choice; empty: none opened
    QTest::addColumn<QString>("filter");  // the condition of qrFullAcc; empty: not re-read

    QTest::newRow("one account at the BIC")
        << false << IvanovInn << BankC << BankC << u"БАНК ТРИ ТВЕРЬ"_s << u"30101810100000000225"_s
        << u"40802810900000000003"_s << QString() << u"WHERE CLIENT_ID=2 AND BIC='041234225'"_s;
    QTest::newRow("last digits completed from the default BIC")
        << false << IvanovInn << u"225"_s << BankC << u"БАНК ТРИ ТВЕРЬ"_s
        << u"30101810100000000225"_s << u"40802810900000000003"_s << QString()
        << u"WHERE CLIENT_ID=2 AND BIC='041234225'"_s;
    QTest::newRow("empty BIC becomes the default BIC")
        << false << IvanovInn << QString() << BankCB << u"РКЦ ГУ БАНКА РОССИИ, г. МОСКВА"_s
        << QString() << QString() << QString() << u"WHERE CLIENT_ID=2 AND BIC='041234000'"_s;
    QTest::newRow("BIC not in the directory keeps the completed BIC")
        << false << IvanovInn << u"9999"_s << u"041239999"_s << QString() << QString() << QString()
        << QString() << QString();
    QTest::newRow("unknown INN fills the bank only")
        << false << u"7799999999"_s << BankA << BankA << u"АКБ ПРИМЕР, г. МОСКВА"_s
        << u"30101810500000000567"_s << QString() << QString() << QString();
    QTest::newRow("no account of the client at that BIC")
        << false << RomashkaInn << BankC << BankC << u"БАНК ТРИ ТВЕРЬ"_s
        << u"30101810100000000225"_s << QString() << QString()
        << u"WHERE CLIENT_ID=1 AND BIC='041234225'"_s;
    QTest::newRow("quote in the BIC is a literal")
        << false << QuoteBicInn << QuoteBic << QuoteBic << u"БАНК О'ХАРА, г. ОМСК"_s
        << u"30101810000000000999"_s << u"40702810000000000005"_s << QString()
        << u"WHERE CLIENT_ID=5 AND BIC='0412''4567'"_s;
    QTest::newRow("two accounts: the payer chooses")
        << false << RomashkaInn << BankA << BankA << u"АКБ ПРИМЕР, г. МОСКВА"_s
        << u"30101810500000000567"_s << QString()
        << u"Платежный документ № 5 - Выбор счета плательщика"_s
        << u"WHERE CLIENT_ID=1 AND BIC='041234567'"_s;
    QTest::newRow("two accounts: the receiver chooses")
        << true << RomashkaInn << BankA << BankA << u"АКБ ПРИМЕР, г. МОСКВА"_s
        << u"30101810500000000567"_s << QString()
        << u"Платежный документ № 5 - Выбор счета получателя"_s
        << u"WHERE CLIENT_ID=1 AND BIC='041234567'"_s;
}

void TestLookups::getBank() {
    QFETCH(bool, receiver);
    QFETCH(QString, inn);
    QFETCH(QString, typedBic);
    QFETCH(QString, bic);
    QFETCH(QString, bank);
    QFETCH(QString, korr);
    QFETCH(QString, account);
    QFETCH(QString, caption);
    QFETCH(QString, filter);

    Database db;
    QList<AccountChoice> choices;
    db.data->OnChooseAccount = [&choices](const AccountChoice &choice) {
        choices << choice;
    };
    DocumentRecord document(db.connection());
    const Party &p = receiver ? Receiver : Payer;
    document.set(p.inn, inn);
    document.set(p.bic, typedBic);
    document.set(p.bank, u"прежний банк"_s);
    document.set(p.korr, u"30101810000000000000"_s);
    document.set(p.account, u"40702810000000000000"_s);

    db.data->GetBank(document.field(p.inn), document.field(p.bic), document.field(p.bank),
                     document.field(p.korr), document.field(p.account));

    QCOMPARE(document.text(p.bic), bic);
    QCOMPARE(document.text(p.bank), bank);
    QCOMPARE(document.text(p.korr), korr);
    QCOMPARE(document.text(p.account), account);
    QCOMPARE(choices.size(), caption.isEmpty() ? 0 : 1);
    QCOMPARE(db.data->qrFullAcc.SQL().value(2), filter);
    if (!caption.isEmpty()) {
        const AccountChoice &choice = choices.first();
        QCOMPARE(choice.caption, caption);
        QCOMPARE(choice.target, AccountChoiceTarget::Account);
        QCOMPARE(choice.targetField, &document.field(p.account));
        QCOMPARE(choice.innField, &document.field(p.inn));
        QCOMPARE(choice.accounts, &db.data->qrFullAcc);
        QCOMPARE(Values(db.data->qrFullAcc, u"ACCOUNT"_s),
                 (QStringList{u"40702810500000000001"_s, u"40702810800000000002"_s}));
    }
}

void TestLookups::getClient_data() {
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QStringList>("expected"); // KPP, name, BIC, bank, korr, account
    QTest::addColumn<int>("choices");

    QTest::newRow("one account fills all") << IvanovInn
                                           << QStringList{QString(),
                                                          u"ИП Иванов"_s,
                                                          BankC,
                                                          u"БАНК ТРИ ТВЕРЬ"_s,
                                                          u"30101810100000000225"_s,
                                                          u"40802810900000000003"_s}
                                           << 0;
    // The bank text as a typed BIC gives it, its divider included.
    QTest::newRow("account at a settlement centre: the directory's bank text")
        << QuoteNameInn << QStringList{u"770301001"_s, QuoteName,
                                       BankCB,         u"РКЦ ГУ БАНКА РОССИИ, г. МОСКВА"_s,
                                       QString(),      u"40101810800000010001"_s}
        << 0;
    QTest::newRow("two accounts: KPP and name, then a choice")
        << RomashkaInn
        << QStringList{u"770101001"_s, RomashkaName, QString(), QString(), QString(), QString()}
        << 1;
    QTest::newRow("no account") << EmptyInn
                                << QStringList{u"770201001"_s, u"ЗАО Пустой"_s, QString(),
                                               QString(),      QString(),       QString()}
                                << 0;
    QTest::newRow("unknown INN empties the party")
        << u"7799999999"_s << QStringList(6, QString()) << 0;
    QTest::newRow("INN with a quote finds nothing")
        << RomashkaInn + u"'"_s << QStringList(6, QString()) << 0;
}

void TestLookups::getClient() {
    QFETCH(QString, inn);
    QFETCH(QStringList, expected);
    QFETCH(int, choices);

    Database db;
    QList<AccountChoice> chosen;
    db.data->OnChooseAccount = [&chosen](const AccountChoice &choice) {
        chosen << choice;
    };
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    const QStringList filled = {p.kpp, p.name, p.bic, p.bank, p.korr, p.account};
    document.set(p.inn, inn);
    for (const QString &field : filled)
        document.set(field, u"0"_s);

    db.data->GetClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                       document.field(p.bic), document.field(p.bank), document.field(p.korr),
                       document.field(p.account));

    QCOMPARE(document.text(p.inn), inn);
    QStringList actual;
    for (const QString &field : filled)
        actual << document.text(field);
    QCOMPARE(actual, expected);
    QCOMPARE(chosen.size(), choices);
    if (choices) {
        QCOMPARE(chosen.first().caption, u"Платежный документ № 5 - Выбор счета плательщика"_s);
        QCOMPARE(chosen.first().target, AccountChoiceTarget::Bic);
        QCOMPARE(chosen.first().targetField, &document.field(p.bic));
        QCOMPARE(Values(db.data->qrFullAcc, u"BANK"_s),
                 (QStringList{u"АКБ ПРИМЕР г. МОСКВА"_s, u"АКБ ПРИМЕР г. МОСКВА"_s}));
    }
}

void TestLookups::getClientTwiceFindsEachClientsAccounts() {
    Database db;
    DocumentRecord document(db.connection());
    const Party &p = Receiver;
    auto getClient = [&](const QString &inn) {
        document.set(p.inn, inn);
        db.data->GetClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                           document.field(p.bic), document.field(p.bank), document.field(p.korr),
                           document.field(p.account));
    };
    getClient(RomashkaInn);
    QCOMPARE(db.data->qrFullAcc.recordCount(), 2);
    getClient(IvanovInn);
    QCOMPARE(Values(db.data->qrFullAcc, u"ACCOUNT"_s), QStringList{u"40802810900000000003"_s});
    QCOMPARE(document.text(p.account), u"40802810900000000003"_s);
    getClient(QuoteNameInn);
    QCOMPARE(document.text(p.account), u"40101810800000010001"_s);
    QCOMPARE(db.data->qrFullAcc.statementText(),
             u"SELECT *\nFROM FULLACCOUNT\nWHERE CLIENT_ID=4"_s);
}

void TestLookups::accountChoiceWithoutHookOpensNothing() {
    Database db;
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.inn, RomashkaInn);
    document.set(p.bic, BankA);
    db.data->GetBank(document.field(p.inn), document.field(p.bic), document.field(p.bank),
                     document.field(p.korr), document.field(p.account));
    QCOMPARE(document.text(p.bank), u"АКБ ПРИМЕР, г. МОСКВА"_s);
    QVERIFY(document.field(p.account).isNull());
}

void TestLookups::keywordInABicDoesNotBreakLaterLookups() {
    Database db;
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.inn, KeywordBicInn);
    document.set(p.bic, KeywordBic);
    db.data->GetBank(document.field(p.inn), document.field(p.bic), document.field(p.bank),
                     document.field(p.korr), document.field(p.account));
    QCOMPARE(document.text(p.account), u"40702810000000000006"_s);

    document.set(p.inn, IvanovInn);
    db.data->GetClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                       document.field(p.bic), document.field(p.bank), document.field(p.korr),
                       document.field(p.account));
    QCOMPARE(document.text(p.account), u"40802810900000000003"_s);
}

void TestLookups::saveClientCreatesThenMarksPayer() {
    Database db;
    const QString inn = u"7710000001"_s;
    {
        DocumentRecord document(db.connection());
        const Party &p = Receiver;
        document.set(p.inn, inn);
        document.set(p.kpp, u"771001001"_s);
        document.set(p.name, u"ООО \"Новый\" д'Арк"_s);
        document.set(p.bic, BankA);
        document.set(p.account, u"40702810000000000100"_s);
        db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                            document.field(p.bic), document.field(p.account), false);
    }
    const QVariant id = db.scalar(u"SELECT CLIENT_ID FROM CLIENT WHERE INN=?"_s, {inn});
    QCOMPARE(id.toInt(), 7); // the next key after the fixture's
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE INN=?"_s, {inn}).toString(),
             u"ООО \"Новый\" д'Арк"_s);
    QVERIFY(!db.scalar(u"SELECT CANPAY FROM CLIENT WHERE INN=?"_s, {inn}).toBool());
    QCOMPARE(db.scalar(u"SELECT CLIENT_ID FROM ACCOUNT WHERE BIC=? AND ACCOUNT=?"_s,
                       {BankA, u"40702810000000000100"_s}),
             id);

    DocumentRecord later(db.connection());
    const Party &p = Payer;
    later.set(p.inn, inn);
    later.set(p.name, u"ООО Новый"_s);
    later.set(p.bic, BankA);
    later.set(p.account, u"40702810000000000100"_s);
    db.data->SaveClient(later.field(p.inn), later.field(p.kpp), later.field(p.name),
                        later.field(p.bic), later.field(p.account), true);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE INN=?"_s, {inn}).toInt(), 1);
    QVERIFY(db.scalar(u"SELECT CANPAY FROM CLIENT WHERE INN=?"_s, {inn}).toBool());
    QCOMPARE(
        db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT=?"_s, {u"40702810000000000100"_s})
            .toInt(),
        1);
}

void TestLookups::saveClientUpdatesExistingClient() {
    Database db;
    DocumentRecord document(db.connection());
    const Party &p = Receiver;
    document.set(p.inn, RomashkaInn);
    document.set(p.name, u"ООО Ромашка и К"_s);
    document.set(p.bic, BankA);
    document.set(p.account, u"40702810500000000001"_s);
    db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), false);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE INN=?"_s, {RomashkaInn}).toInt(), 1);
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=1"_s).toString(),
             u"ООО Ромашка и К"_s);
    // The empty KPP of the document overwrites the stored one; CANPAY stays set.
    QVERIFY(db.scalar(u"SELECT KPP FROM CLIENT WHERE CLIENT_ID=1"_s).isNull());
    QVERIFY(db.scalar(u"SELECT CANPAY FROM CLIENT WHERE CLIENT_ID=1"_s).toBool());
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), 6);
}

void TestLookups::saveClientMovesAnAccountToAnotherInn() {
    Database db;
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.inn, EmptyInn);
    document.set(p.bic, BankC);
    document.set(p.account, u"40802810900000000003"_s);
    db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), true);
    QCOMPARE(db.scalar(u"SELECT CLIENT_ID FROM ACCOUNT WHERE ACCOUNT_ID=3"_s).toInt(), 3);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), 6);
}

void TestLookups::saveClientFindsRowsAddedElsewhere() {
    Database db;
    OpenIfClosed(db.data->qrClient);
    OpenIfClosed(db.data->qrAccount);
    // Another window or workplace adds a client and an account after the lists were read.
    db.connection().exec(
        u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN) VALUES (40, 'Извне', '7720000000')"_s);
    db.connection().exec(
        u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) VALUES (40, 40, '40702810000000000400', '041234567')"_s);

    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.inn, u"7720000000"_s);
    document.set(p.name, u"Извне"_s);
    document.set(p.bic, BankA);
    document.set(p.account, u"40702810000000000400"_s);
    db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), true);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE INN='7720000000'"_s).toInt(), 1);
    QCOMPARE(
        db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT='40702810000000000400'"_s).toInt(),
        1);
    QVERIFY(db.scalar(u"SELECT CANPAY FROM CLIENT WHERE CLIENT_ID=40"_s).toBool());
}

// The client and bank lists keep their view filter in the shared queries; the look-ups
// and the save must still see the whole book.
void TestLookups::viewFiltersHideNothingFromTheLookups() {
    Database db;
    auto filter = [](TADOExtQuery &query, const QString &condition) {
        query.close();
        query.ParseSQL();
        query.setWherePart(condition);
        query.BuildSQL();
        query.open();
    };
    filter(db.data->qrClient, u"INN<>'"_s + RomashkaInn + u"'"_s);
    filter(db.data->qrBank, u"NEWNUM<>'"_s + BankA + u"'"_s);
    QVERIFY(!db.data->qrClient.locate(u"INN"_s, RomashkaInn));

    DocumentRecord document(db.connection());
    const Party &p = Payer;
    auto field = [&document](const QString &name) -> TField & {
        return document.field(name);
    };
    document.set(p.inn, RomashkaInn);
    db.data->GetClient(field(p.inn), field(p.kpp), field(p.name), field(p.bic), field(p.bank),
                       field(p.korr), field(p.account));
    QCOMPARE(document.text(p.name), RomashkaName);
    QCOMPARE(document.text(p.kpp), u"770101001"_s);

    document.set(p.bic, BankA);
    db.data->GetBank(field(p.inn), field(p.bic), field(p.bank), field(p.korr), field(p.account));
    QCOMPARE(document.text(p.bank), u"АКБ ПРИМЕР, г. МОСКВА"_s);
    QCOMPARE(document.text(p.korr), u"30101810500000000567"_s);
    QCOMPARE(db.data->BankNamePlace(BankA).bank, u"АКБ ПРИМЕР, г. МОСКВА"_s);

    document.set(p.name, u"ООО Ромашка-2"_s);
    document.set(p.account, u"40702810500000000001"_s);
    db.data->SaveClient(field(p.inn), field(p.kpp), field(p.name), field(p.bic), field(p.account),
                        true);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE INN=?"_s, {RomashkaInn}).toInt(), 1);
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE INN=?"_s, {RomashkaInn}).toString(),
             u"ООО Ромашка-2"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), 6);
    // The filtered list still shows only its rows.
    QVERIFY(!db.data->qrClient.locate(u"INN"_s, RomashkaInn));
}

void TestLookups::saveClientWritesClientAndAccountOrNeither() {
    Database db;
    OpenIfClosed(db.data->qrClient);
    OpenIfClosed(db.data->qrAccount);
    RefuseEvery(db.connection(), u"INSERT"_s, u"ACCOUNT"_s); // every new account
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.inn, u"7730000000"_s);
    document.set(p.name, u"ООО Новое"_s);
    document.set(p.bic, BankA);
    document.set(p.account, u"40702810000000000730"_s);
    auto save = [&] {
        db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                            document.field(p.bic), document.field(p.account), true);
    };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, save());
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT"_s).toInt(), 6);
    QCOMPARE(db.scalar(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME='CLIENT_ID'"_s).toString(),
             u"6"_s);
    for (TADOExtQuery *list : {&db.data->qrClient, &db.data->qrAccount}) {
        QCOMPARE(list->state(), DataSetState::Browse);
        QCOMPARE(list->recordCount(), 6);
    }
    DropRefusal(db.connection(), u"ACCOUNT"_s);
    save();
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE INN='7730000000'"_s).toInt(), 1);
    QCOMPARE(
        db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT='40702810000000000730'"_s).toInt(),
        1);
}

// Two workplaces save the same new receivers at the same time: each client and each
// account is in the book once.
void TestLookups::twoWorkplacesSaveANewClientOnce() {
    Database db;
    const QString database =
        TestOnPostgres() ? db.server->name() : db.folder.filePath(u"fixture.dat"_s);
    const int count = 60;
    const QString go = db.folder.filePath(u"go"_s);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(QCoreApplication::applicationFilePath(),
                               {u"--save-clients"_s, database, QString::number(count), go});
    }
    for (const auto &child : children)
        QVERIFY2(child->waitForReadyRead(60000), child->readAllStandardError().constData());
    QFile(go).open(QIODevice::WriteOnly);
    for (const auto &child : children) {
        QVERIFY(child->waitForFinished(120000));
        QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
    }
    const QString like = ConcurrentInn(0).left(4) + u"%"_s;
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE INN LIKE ?"_s, {like}).toInt(), count);
    QCOMPARE(
        db.scalar(u"SELECT COUNT(DISTINCT INN) FROM CLIENT WHERE INN LIKE ?"_s, {like}).toInt(),
        count);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT a JOIN CLIENT c ON a.CLIENT_ID=c.CLIENT_ID "
                       "WHERE c.INN LIKE ?"_s,
                       {like})
                 .toInt(),
             count);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), 6 + count);
}

void TestLookups::saveClientWithoutInnDoesNothing() {
    Database db;
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.name, u"Без ИНН"_s);
    document.set(p.bic, BankA);
    document.set(p.account, u"40702810000000000777"_s);
    db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), true);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT"_s).toInt(), 6);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), 6);
}

void TestLookups::blankAccountIsGoneAfterClearing() {
    Database db;
    DocumentRecord document(db.connection());
    const Party &p = Receiver;
    document.set(p.inn, u"7730000000"_s);
    db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), false);
    QCOMPARE(
        db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT IS NULL AND BIC IS NULL"_s).toInt(),
        1);
    db.data->ClearBlankAccounts();
    QCOMPARE(
        db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT IS NULL AND BIC IS NULL"_s).toInt(),
        0);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), 6);
}

void TestLookups::getNextOrvexNum_data() {
    QTest::addColumn<QString>("inn");
    QTest::addColumn<int>("year");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("highest"); // the number of one more document of the year, or 0

    QTest::newRow("numbers 3 and 7 in the year, 31 December included")
        << RomashkaInn << 2025 << QVariant(8) << 0;
    QTest::newRow("previous year") << RomashkaInn << 2024 << QVariant(11) << 0;
    QTest::newRow("1 January included") << RomashkaInn << 2026 << QVariant(21) << 0;
    QTest::newRow("no documents that year") << RomashkaInn << 2027 << QVariant() << 0;
    QTest::newRow("another payer") << IvanovInn << 2025 << QVariant(51) << 0;
    QTest::newRow("payer INN with a quote") << QuoteInn << 2025 << QVariant(5) << 0;
    QTest::newRow("quote cannot widen the condition")
        << u"x' OR INNMFKB<>'"_s << 2025 << QVariant() << 0;
    QTest::newRow("no date: no year") << RomashkaInn << 0 << QVariant() << 0;
    // ND is int16: 32767 is the last number there is.
    QTest::newRow("32767 is proposed") << RomashkaInn << 2025 << QVariant(32767) << 32766;
    QTest::newRow("nothing after 32767") << RomashkaInn << 2025 << QVariant() << 32767;
}

void TestLookups::getNextOrvexNum() {
    QFETCH(QString, inn);
    QFETCH(int, year);
    QFETCH(QVariant, expected);
    QFETCH(int, highest);
    Database db;
    if (highest)
        Exec(db.connection(),
             u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, INNMFKB) VALUES (?, ?, ?, ?)"_s,
             {100,
              db.connection().dialect().toDatabase(FieldType::Date,
                                                   QDateTime(QDate(2025, 5, 5), QTime())),
              highest, inn});
    db.data->GetNextOrvexNum(inn, year);
    // No row offers no number: the list of the number box stays empty.
    QCOMPARE(db.data->qrLastNum.recordCount(), highest == 32767 ? 0 : 1);
    if (highest == 32767)
        return;
    const QVariant value = db.data->qrLastNum.fieldByName(u"LASTNUM"_s).value();
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value.toInt(), expected.toInt());
}

void TestLookups::getNextOrvexNumStatement() {
    Database db;
    db.data->GetNextOrvexNum(u"77'01"_s, 2004);
    // In the SQLite file the dates are day serials: 37987 and 38352.
    const SqlDialect &dialect = db.connection().dialect();
    if (dialect.engine() == SqlEngine::SQLite)
        QCOMPARE(dialect.dateLiteral(QDate(2004, 1, 1)), u"37987"_s);
    QCOMPARE(
        db.data->qrLastNum.SQL(),
        (QStringList{u"SELECT MAX(ND)+1 as LASTNUM"_s, u"FROM RKCDOF"_s,
                     u"WHERE INNMFKB='77''01' and DD>="_s + dialect.dateLiteral(QDate(2004, 1, 1)) +
                         u" and DD<="_s + dialect.dateLiteral(QDate(2004, 12, 31)),
                     u"HAVING MAX(ND) IS NULL OR MAX(ND)<32767"_s}));
}

void TestLookups::deletingAClientDeletesItsAccounts() {
    Database db;
    TADOExtQuery &clients = db.data->qrClient;
    OpenIfClosed(clients);
    OpenIfClosed(db.data->qrAccount);
    QVERIFY(clients.locate(u"CLIENT_ID"_s, 1));
    clients.deleteRecord();
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE CLIENT_ID=1"_s).toInt(), 0);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE CLIENT_ID=1"_s).toInt(), 0);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), 4);
    // The shared account list no longer offers the deleted rows.
    QVERIFY(!db.data->qrAccount.locate(u"ACCOUNT_ID"_s, 1));

    // Saving a document with a deleted client's account stores it again.
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.inn, RomashkaInn);
    document.set(p.bic, BankA);
    document.set(p.account, u"40702810500000000001"_s);
    db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), true);
    QCOMPARE(
        db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT='40702810500000000001'"_s).toInt(),
        1);
}

void TestLookups::clientStaysWhenItsAccountsCannotBeDeleted() {
    Database db;
    RefuseEvery(db.connection(), u"DELETE"_s, u"ACCOUNT"_s); // the accounts are kept
    TADOExtQuery &clients = db.data->qrClient;
    OpenIfClosed(clients);
    QVERIFY(clients.locate(u"CLIENT_ID"_s, 1));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, clients.deleteRecord());
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE CLIENT_ID=1"_s).toInt(), 1);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE CLIENT_ID=1"_s).toInt(), 2);
    QVERIFY(clients.locate(u"CLIENT_ID"_s, 1));
}

void TestLookups::bankColumnOfTheAccountViews() {
    Database db;
    TADOExtQuery &clients = db.data->qrFullClient;
    OpenIfClosed(clients);
    auto bankOf = [&clients](const QString &inn) {
        return clients.lookup(u"INN"_s, {inn}, u"BANK"_s).toString();
    };
    QCOMPARE(bankOf(IvanovInn), u"БАНК ТРИ  ТВЕРЬ"_s);
    QCOMPARE(bankOf(QuoteBicInn), u"БАНК О'ХАРА г. ОМСК"_s);
    QCOMPARE(bankOf(EmptyInn), u"  "_s);
    QVERIFY(clients.isReadOnly());

    // A designation changed in the type list shows at the view's next read.
    TADOExtQuery &types = db.data->qrTNP;
    QVERIFY(types.locate(u"TNP_ID"_s, 1));
    types.edit();
    types.fieldByName(u"TNP"_s).setValue(u"гор."_s);
    types.post();
    clients.close();
    clients.open();
    QCOMPARE(bankOf(QuoteBicInn), u"БАНК О'ХАРА гор. ОМСК"_s);
    db.connection().exec(u"UPDATE TNP SET TNP='г.' WHERE TNP_ID=1"_s);
    types.Requery();
    clients.close();
    clients.open();
    QCOMPARE(bankOf(QuoteBicInn), u"БАНК О'ХАРА г. ОМСК"_s);
}

void TestLookups::saveClientRereadsTheClientChooser_data() {
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("account"); // at BankA
    QTest::addColumn<bool>("written");
    QTest::newRow("a new account of a known client")
        << RomashkaInn << RomashkaName << u"40702810500000000099"_s << true;
    QTest::newRow("a new client") << u"7719999999"_s << u"ООО Новый"_s << u"40702810500000000098"_s
                                  << true;
    QTest::newRow("a changed name")
        << RomashkaInn << u"ООО Ромашка и К"_s << u"40702810500000000001"_s << true;
    QTest::newRow("what the book holds already")
        << RomashkaInn << RomashkaName << u"40702810500000000001"_s << false;
}

// The client chooser lists a view over the client book: a save that adds or changes a
// row shows in it at once; a save that changes nothing has nothing to read again.
void TestLookups::saveClientRereadsTheClientChooser() {
    QFETCH(QString, inn);
    QFETCH(QString, name);
    QFETCH(QString, account);
    QFETCH(bool, written);
    Database db;
    TADOExtQuery &chooser = db.data->qrFullClient;
    OpenIfClosed(chooser);
    OpenIfClosed(db.data->qrClient);
    OpenIfClosed(db.data->qrAccount);
    DocumentRecord document(db.connection());
    const Party &p = Payer;
    document.set(p.inn, inn);
    document.set(p.kpp, inn == RomashkaInn ? u"770101001"_s : QString());
    document.set(p.name, name);
    document.set(p.bic, BankA);
    document.set(p.account, account);
    // A client another workplace added: it shows once the list is read again.
    db.connection().exec(
        u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN) VALUES (40, 'Извне', '7720000000')"_s);
    db.data->SaveClient(document.field(p.inn), document.field(p.kpp), document.field(p.name),
                        document.field(p.bic), document.field(p.account), true);
    QVERIFY(chooser.active());
    QVERIFY(chooser.locate(u"INN;ACCOUNT"_s, {inn, account}));
    QCOMPARE(chooser.fieldByName(u"NAME"_s).asString(), name);
    QCOMPARE(chooser.locate(u"INN"_s, QVariantList{u"7720000000"_s}), written);
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--save-clients") == 0) {
        try {
            return SaveClientsInChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                                      QString::fromLocal8Bit(argv[4]));
        } catch (const OrvexError &error) {
            QTextStream(stderr) << error.message() << '\n';
            return 1;
        }
    }
    TestLookups test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lookups.moc"
