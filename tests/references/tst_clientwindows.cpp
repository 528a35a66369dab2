// The client book, the bank list and the choosers that fill a payment document, on the
// look-up fixture database and through real widgets.

#include "editor/orvexchoosers.h"
#include "framework/data/connection.h"
#include "framework/data/field.h"
#include "framework/data/gridviewstore.h"
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "payment/lookupfixture.h"
#include "payment/orvexdata.h"
#include "references/bankbrowsers.h"
#include "references/clientselect.h"
#include "references/clientwindows.h"
#include "references/codelistbrowsers.h"
#include "references/orvexchooseropener.h"
#include "references/purposebrowser.h"
#include "references/referencewindows.h"
#include "support/nextmodal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// The main window on the look-up fixture with the choosers installed, as at start-up.
class TTestMainForm : public TADOMainForm {
    Q_OBJECT
protected:
    void CreateMainDataModule() override {
        auto *data = new TOrvexMainData(this);
        SetMainDataModule(data);
        const QString path = CurrentWorkplace().filePath(u"fixture.dat"_s);
        CreateDatabaseFile(path, FillFixture);
        ConnectionSettings settings;
        settings.databasePath = path;
        data->Connection().open(settings);
        OpenReferenceQueries(*data, {});
        InstallOrvexChoosers(*data);
    }
};

// The document editor as the choosers see it: it owns the document record and does the
// bank look-ups of the parties as the editor does.
class TFakeEditor : public QObject, public OrvexChooserTarget {
    Q_OBJECT
public:
    explicit TFakeEditor(TADOConnection &connection) : data(connection, this) {
        TADOExtQuery &query = data.MainQuery();
        query.ParseSQL();
        query.setExtWhere(u"FALSE"_s);
        query.BuildSQL();
        query.open();
        EnsureEditing(query);
    }
    TADOExtQuery &document() { return data.MainQuery(); }
    TField &field(const QString &name) { return document().fieldByName(name); }
    QString text(const QString &name) { return field(name).asString(); }

    void SetOldPayerINN(const QString &inn) override { calls << u"payer "_s + inn; }
    void SetOldReceiverINN(const QString &inn) override { calls << u"receiver "_s + inn; }
    void GetBankA() override {
        calls << u"GetBankA"_s;
        MainData().GetBank(field(u"INNMFKB"_s), field(u"MFKB"_s), field(u"NAMMFKB"_s),
                           field(u"KRKB"_s), field(u"LSKL"_s));
    }
    void GetBankB() override {
        calls << u"GetBankB"_s;
        MainData().GetBank(field(u"INNMF"_s), field(u"MF"_s), field(u"NAMMF"_s), field(u"KR"_s),
                           field(u"LSKOR"_s));
    }

    TOrvexData data;
    QStringList calls;
};

const QStringList payerFields = {u"INNMFKB"_s, u"KPPA"_s,    u"NAMKL"_s, u"MFKB"_s,
                                 u"KRKB"_s,    u"NAMMFKB"_s, u"LSKL"_s};
const QStringList receiverFields = {u"INNMF"_s, u"KPPB"_s,  u"NAMKOR"_s, u"MF"_s,
                                    u"KR"_s,    u"NAMMF"_s, u"LSKOR"_s};
const QString RomashkaAccount1 = u"40702810500000000001"_s;
const QString RomashkaAccount2 = u"40702810800000000002"_s;

void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types text into the focused control key by key, as a keyboard with Russian letters.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestClientWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clientCaptionFollowsTheNameLetterByLetter();
    void newAccountRowTakesItsKeysAndBankName_data();
    void newAccountRowTakesItsKeysAndBankName();
    void newClientKeepsTheAccountTypedFirst();
    void clientDocumentsGoThroughTheHook();
    void enterOpensTheClientFromItsName();
    void clientChooser_data();
    void clientChooser();
    void clientChooserCommandsChangeNothing();
    void choosersOpenedByKind_data();
    void choosersOpenedByKind();
    void bankChooserCompletesThePayersBank();
    void bankListShowsEveryDirectoryColumn_data();
    void bankListShowsEveryDirectoryColumn();
    void accountChoiceFillsTheParty();
    void accountChoiceAfterCancelledEditChangesNothing();
    void accountChoiceAtABicLikeAClause();
    void clientListFilterLeavesLookupsAndSaveWorking();
    void purposeChooserConditions_data();
    void purposeChooserConditions();
    void purposeChooserCopiesAllLines();

private:
    TADOForm *openMenuWindow(const QString &className);
    TADOBrowser *openChooser(OrvexChooserKind kind, TFakeEditor &editor, const QString &field);
    int rows(TADOBrowser *browser) { return browser->MainGrid()->model()->rowCount(); }
    int count(const QString &sql) {
        QSqlQuery query = MainData().Connection().exec(sql);
        return query.next() ? query.value(0).toInt() : -1;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TTestMainForm> main;
    QStringList messages;
};

void TestClientWindows::init() {
    dir = std::make_unique<QTemporaryDir>();
    messages.clear();
    SetMessageSink([this](MessageKind, const QString &text) { messages.append(text); });
    main = std::make_unique<TTestMainForm>();
    main->SetWorkplace(Workplace(dir->path()));
    main->Create();
    QVERIFY2(main->MainDataModule(), qPrintable(messages.join(u"; "_s)));
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
}

void TestClientWindows::cleanup() {
    main.reset();
    dir.reset();
    SetMessageSink({});
    SetClientDocumentsOpener({});
    SetOrvexChooserOpener({});
}

TADOForm *TestClientWindows::openMenuWindow(const QString &className) {
    for (const ReferenceWindow &w : ReferenceWindows()) {
        if (w.className == className) {
            TADOForm *form = main->ShowForm(className, w.create);
            if (auto *browser = qobject_cast<TADOBrowser *>(form))
                browser->MainGrid()->setFocus();
            settle();
            return form;
        }
    }
    return nullptr;
}

TADOBrowser *TestClientWindows::openChooser(OrvexChooserKind kind, TFakeEditor &editor,
                                            const QString &field) {
    const int before = main->Children().size();
    OpenOrvexChooser({kind, &editor, &editor.field(field), u"Платежное поручение - Выбор"_s});
    settle();
    if (main->Children().size() != before + 1)
        return nullptr;
    auto *chooser = qobject_cast<TADOBrowser *>(main->ActiveChild());
    if (chooser)
        chooser->MainGrid()->setFocus();
    return chooser;
}

void TestClientWindows::clientCaptionFollowsTheNameLetterByLetter() {
    auto *list = qobject_cast<TClientBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Клиенты"_s);
    QTest::keyClick(list->MainGrid(), Qt::Key_F4, Qt::ShiftModifier);
    settle();
    auto *form = qobject_cast<TClientForm *>(main->ActiveChild());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), u"Клиент"_s);
    // The new client's window opens in its first field, not on OK.
    auto *name = form->findChild<QLineEdit *>(u"DBEditBS1"_s);
    QCOMPARE(QApplication::focusWidget(), name);
    QStringList captions;
    connect(form, &QWidget::windowTitleChanged, this,
            [&captions](const QString &title) { captions << title; });
    typeText(name, u"ООО"_s);
    QCOMPARE(captions, (QStringList{u"Клиент - О"_s, u"Клиент - ОО"_s, u"Клиент - ООО"_s}));
    auto *inn = form->findChild<QLineEdit *>(u"DBEditBS2"_s);
    inn->setFocus();
    QTest::keyClicks(inn, u"7799000001"_s);
    form->OKButton()->click();
    settle();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(count(u"SELECT COUNT(*) FROM CLIENT WHERE NAME='ООО' AND INN='7799000001'"_s), 1);
    // The list is re-read and stands on the saved client.
    QCOMPARE(MainData().qrClient.fieldByName(u"INN"_s).asString(), u"7799000001"_s);
}

void TestClientWindows::newAccountRowTakesItsKeysAndBankName_data() {
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("fault"); // empty: the account is stored
    QTest::newRow("BIC of the directory")
        << BankA << u"АКБ ПРИМЕР"_s << u"40802810200000000777"_s << QString();
    QTest::newRow("unknown BIC") << u"049999999"_s << QString() << u"40802810300000000777"_s
                                 << QString();
    // The key of one bank's account does not fit another's.
    QTest::newRow("key of another bank") << BankA << u"АКБ ПРИМЕР"_s << u"40802810300000000777"_s
                                         << u"Расч. счет 40802810300000000777: Неверный ключ в "
                                            "счете. Счет не записан."_s;
}

void TestClientWindows::newAccountRowTakesItsKeysAndBankName() {
    QFETCH(QString, bic);
    QFETCH(QString, bank);
    auto *list = qobject_cast<TClientBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    QVERIFY(MainData().qrClient.locate(u"INN"_s, IvanovInn));
    QTest::keyClick(list->MainGrid(), Qt::Key_F4);
    settle();
    auto *form = qobject_cast<TClientForm *>(main->ActiveChild());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), u"Клиент - ИП Иванов"_s);
    TExtDBGrid *grid = form->grAccount();
    TDataSet &accounts = form->ClientData()->tbAccount;
    QCOMPARE(accounts.recordCount(), 1);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Down); // past the last row: a new row
    QCOMPARE(accounts.state(), DataSetState::Insert);
    QCOMPARE(accounts.fieldByName(u"ACCOUNT_ID"_s).value().toInt(), 7);
    QCOMPARE(accounts.fieldByName(u"CLIENT_ID"_s).value().toInt(), 2);
    QFETCH(QString, account);
    accounts.fieldByName(u"ACCOUNT"_s).setValue(account);
    accounts.fieldByName(u"BIC"_s).setValue(bic);
    QCOMPARE(accounts.fieldByName(u"BANK"_s).asString(), bank);
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{u"Расч. счет"_s, u"БИК"_s, u"Банк"_s}));
    QPointer<TClientForm> alive(form);
    form->OKButton()->click();
    settle();
    QFETCH(QString, fault);
    QCOMPARE(messages.join(u"; "_s), fault);
    QCOMPARE(count(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT_ID=7 AND CLIENT_ID=2 AND "
                   "ACCOUNT='"_s +
                   account + u"'"_s),
             fault.isEmpty() ? 1 : 0);
    // A refused account keeps the window open with what was typed.
    QCOMPARE(alive.isNull(), fault.isEmpty());
    if (alive)
        QCOMPARE(accounts.fieldByName(u"ACCOUNT"_s).asString(), account);
}

void TestClientWindows::newClientKeepsTheAccountTypedFirst() {
    auto *list = qobject_cast<TClientBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    QTest::keyClick(list->MainGrid(), Qt::Key_F4, Qt::ShiftModifier);
    settle();
    auto *form = qobject_cast<TClientForm *>(main->ActiveChild());
    QVERIFY(form);
    TExtDBGrid *grid = form->grAccount();
    grid->setFocus();
    settle();
    QCOMPARE(form->MainDataSet()->state(), DataSetState::Insert);
    QCOMPARE(form->MainDataSet()->fieldByName(u"CLIENT_ID"_s).value().toInt(), 7);
    QTest::keyClick(grid, Qt::Key_Insert);
    TDataSet &accounts = form->ClientData()->tbAccount;
    QCOMPARE(accounts.state(), DataSetState::Insert);
    accounts.fieldByName(u"ACCOUNT"_s).setValue(u"40702810600000000707"_s);
    accounts.fieldByName(u"BIC"_s).setValue(BankA);
    auto *name = form->findChild<QLineEdit *>(u"DBEditBS1"_s);
    name->setFocus();
    QTest::keyClicks(name, u"Novy"_s);
    form->OKButton()->click();
    settle();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(count(u"SELECT COUNT(*) FROM CLIENT WHERE CLIENT_ID=7 AND NAME='Novy'"_s), 1);
    QCOMPARE(count(u"SELECT COUNT(*) FROM ACCOUNT WHERE CLIENT_ID=7 AND "
                   "ACCOUNT='40702810600000000707'"_s),
             1);
}

// The client list reads from the name, its internal key last, and Enter opens the
// client in its editor as the document list does.
void TestClientWindows::enterOpensTheClientFromItsName() {
    auto *list = qobject_cast<TClientBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    QVERIFY(list);
    QAbstractItemModel *model = list->MainGrid()->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Наименование"_s);
    QCOMPARE(list->MainGrid()->Model()->columnOfField(u"CLIENT_ID"_s), model->columnCount() - 1);
    QVERIFY(MainData().qrClient.locate(u"INN"_s, IvanovInn));
    QTest::keyClick(list->MainGrid(), Qt::Key_Return);
    settle();
    auto *form = qobject_cast<TClientForm *>(main->ActiveChild());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), u"Клиент - ИП Иванов"_s);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
}

void TestClientWindows::clientDocumentsGoThroughTheHook() {
    QStringList opened;
    auto *list = qobject_cast<TClientBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    // The shell opens the client's document lists.
    QVERIFY(MainData().qrClient.locate(u"INN"_s, RomashkaInn));
    QVERIFY(list->MenuItem(u"N1"_s)->isEnabled());
    QTest::keyClick(list->MainGrid(), Qt::Key_F2, Qt::ShiftModifier);
    settle();
    QVERIFY(main->ActiveChild());
    QCOMPARE(QString::fromLatin1(main->ActiveChild()->metaObject()->className()),
             u"TOrvexByReceiverBrowser"_s);
    QCOMPARE(main->ActiveChild()->windowTitle(), RomashkaName + u" - Кредитовые платежи"_s);
    main->ActiveChild()->close();
    settle();
    SetClientDocumentsOpener(
        [&opened](QWidget *opener, const QString &inn, const QString &name, bool isCredit) {
            opened << QString::fromLatin1(opener->metaObject()->className()) + u' ' + inn + u' ' +
                          name + (isCredit ? u" кредит"_s : u" дебет"_s);
        });
    list->close();
    settle();
    list = qobject_cast<TClientBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    QVERIFY(MainData().qrClient.locate(u"INN"_s, RomashkaInn));
    QCOMPARE(list->MenuItem(u"N1"_s)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    QTest::keyClick(list->MainGrid(), Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(list->MainGrid(), Qt::Key_F2, Qt::ShiftModifier);
    QTest::keyClick(list->MainGrid(), Qt::Key_F4);
    settle();
    auto *form = qobject_cast<TClientForm *>(main->ActiveChild());
    QVERIFY(form);
    // The editor hands on what its boxes show.
    auto *name = form->findChild<QLineEdit *>(u"DBEditBS1"_s);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, u" 2"_s);
    form->findChild<QPushButton *>(u"BitBtn1"_s)->click();
    form->findChild<QPushButton *>(u"BitBtn2"_s)->click();
    const QString row = RomashkaInn + u' ' + RomashkaName;
    QCOMPARE(opened, (QStringList{u"TClientBrowser "_s + row + u" дебет"_s,
                                  u"TClientBrowser "_s + row + u" кредит"_s,
                                  u"TClientForm "_s + row + u" 2 дебет"_s,
                                  u"TClientForm "_s + row + u" 2 кредит"_s}));
}

void TestClientWindows::clientChooser_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("account"); // the document's account of that party
    QTest::addColumn<int>("startRow");    // where the chooser opens
    QTest::addColumn<int>("key");         // the key that chooses
    QTest::newRow("payer on its second account")
        << int(OrvexChooserKind::PayerClient) << u"Выбор плательщика"_s << RomashkaAccount2 << 2
        << int(Qt::Key_F12);
    QTest::newRow("receiver on its first account, Enter chooses")
        << int(OrvexChooserKind::ReceiverClient) << u"Выбор получателя"_s << RomashkaAccount1 << 1
        << int(Qt::Key_Return);
    QTest::newRow("payer account not in the book: first row")
        << int(OrvexChooserKind::PayerClient) << u"Выбор плательщика"_s << u"40702810000000000999"_s
        << 1 << int(Qt::Key_F12);
}

void TestClientWindows::clientChooser() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, account);
    QFETCH(int, startRow);
    const bool payer = OrvexChooserKind(kind) == OrvexChooserKind::PayerClient;
    const QStringList &mine = payer ? payerFields : receiverFields;
    const QStringList &other = payer ? receiverFields : payerFields;
    // The fixture's Romashka (two accounts at one bank) is the second client.
    MainData().qrFullClient.close();
    MainData().qrFullClient.setSQL(
        {u"SELECT *"_s, u"FROM FULLCLIENT"_s, u"ORDER BY CLIENT_ID, ACCOUNT_ID"_s});

    TFakeEditor editor(MainData().Connection());
    for (const QString &name : other)
        editor.field(name).setValue(u"другое"_s);
    editor.field(mine[0]).setValue(RomashkaInn);
    editor.field(mine[6]).setValue(account);
    SetOrvexChooserOpener({});
    InstallOrvexChoosers(MainData());
    TADOBrowser *chooser = openChooser(OrvexChooserKind(kind), editor, mine[0]);
    QVERIFY(chooser);
    QCOMPARE(chooser->windowTitle(), u"Платежное поручение - Выбор"_s);
    QCOMPARE(QString::fromLatin1(chooser->metaObject()->className()),
             payer ? u"TClnSelBrowserA"_s : u"TClnSelBrowserB"_s);
    TDataSet *list = chooser->MainGrid()->DataSet();
    QCOMPARE(list->recNo(), startRow);
    Q_UNUSED(caption);

    // The second of the client's two rows, chosen with F12 or Enter.
    QVERIFY(list->locate(u"INN;ACCOUNT"_s, {RomashkaInn, RomashkaAccount2}));
    QFETCH(int, key);
    QTest::keyClick(chooser->MainGrid(), Qt::Key(key));
    settle();
    QVERIFY(!main->Children().contains(chooser));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    const QStringList expected = {RomashkaInn,
                                  u"770101001"_s,
                                  RomashkaName,
                                  BankA,
                                  u"30101810500000000567"_s,
                                  u"АКБ ПРИМЕР г. МОСКВА"_s,
                                  RomashkaAccount2};
    QStringList filled;
    for (const QString &name : mine)
        filled << editor.text(name);
    QCOMPARE(filled, expected);
    for (const QString &name : other)
        QCOMPARE(editor.text(name), u"другое"_s);
    QCOMPARE(editor.calls, QStringList{(payer ? u"payer "_s : u"receiver "_s) + RomashkaInn});
}

void TestClientWindows::clientChooserCommandsChangeNothing() {
    TFakeEditor editor(MainData().Connection());
    TADOBrowser *chooser = openChooser(OrvexChooserKind::PayerClient, editor, u"INNMFKB"_s);
    QVERIFY(chooser);
    const int shown = rows(chooser);
    const int windows = main->Children().size();
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_F4), QKeyCombination(Qt::ShiftModifier, Qt::Key_F4),
          QKeyCombination(Qt::Key_F8), QKeyCombination(Qt::Key_Insert),
          QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F4)}) {
        QTest::keyClick(chooser->MainGrid(), key.key(), key.keyboardModifiers());
        settle();
    }
    QCOMPARE(main->Children().size(), windows);
    QCOMPARE(rows(chooser), shown);
    QCOMPARE(count(u"SELECT COUNT(*) FROM CLIENT"_s), 6);
    QCOMPARE(count(u"SELECT COUNT(*) FROM ACCOUNT"_s), 6);
    QCOMPARE(editor.text(u"INNMFKB"_s), QString());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
}

void TestClientWindows::choosersOpenedByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("className");
    QTest::newRow("payer") << int(OrvexChooserKind::PayerClient) << u"INNMFKB"_s
                           << u"TClnSelBrowserA"_s;
    QTest::newRow("receiver") << int(OrvexChooserKind::ReceiverClient) << u"INNMF"_s
                              << u"TClnSelBrowserB"_s;
    QTest::newRow("payer bank") << int(OrvexChooserKind::PayerBank) << u"MFKB"_s
                                << u"TBankSelect"_s;
    QTest::newRow("receiver bank")
        << int(OrvexChooserKind::ReceiverBank) << u"MF"_s << u"TBankSelect"_s;
    QTest::newRow("budget code") << int(OrvexChooserKind::BudgetCode) << u"CODBCLAS"_s
                                 << u"TCBCSelect"_s;
    QTest::newRow("purpose") << int(OrvexChooserKind::Purpose) << u"NKOR"_s << u"TPurposeBrowser"_s;
}

void TestClientWindows::choosersOpenedByKind() {
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, className);
    auto editor = std::make_unique<TFakeEditor>(MainData().Connection());
    QPointer<TADOBrowser> chooser = openChooser(OrvexChooserKind(kind), *editor, field);
    QVERIFY(chooser);
    QCOMPARE(QString::fromLatin1(chooser->metaObject()->className()), className);
    QCOMPARE(chooser->windowTitle(), u"Платежное поручение - Выбор"_s);
    QVERIFY(chooser->IsSelectMode());
    QCOMPARE(chooser->SelectField(), &editor->field(field));
    // A chooser goes with the editor that opened it.
    editor.reset();
    settle();
    QVERIFY(!chooser);
}

void TestClientWindows::bankChooserCompletesThePayersBank() {
    TFakeEditor editor(MainData().Connection());
    editor.field(u"INNMFKB"_s).setValue(RomashkaInn);
    editor.field(u"MFKB"_s).setValue(BankC);
    editor.field(u"LSKL"_s).setValue(RomashkaAccount1);
    editor.field(u"MF"_s).setValue(BankA);
    TADOBrowser *chooser = openChooser(OrvexChooserKind::PayerBank, editor, u"MFKB"_s);
    QVERIFY(chooser);
    TDataSet *banks = chooser->MainGrid()->DataSet();
    QCOMPARE(banks->fieldByName(u"NEWNUM"_s).asString(), BankC);
    // The settlement centre, chosen by a double click on its row.
    QVERIFY(banks->locate(u"NEWNUM"_s, BankCB));
    TExtDBGrid *grid = chooser->MainGrid();
    const QPoint at = grid->visualRect(grid->model()->index(banks->recNo() - 1, 0)).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    settle();
    QVERIFY(!main->Children().contains(chooser));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(editor.calls, QStringList{u"GetBankA"_s});
    QCOMPARE(editor.text(u"MFKB"_s), BankCB);
    QCOMPARE(editor.text(u"NAMMFKB"_s), u"РКЦ ГУ БАНКА РОССИИ, г. МОСКВА"_s);
    QCOMPARE(editor.text(u"KRKB"_s), QString());
    QCOMPARE(editor.text(u"LSKL"_s), QString()); // no account of the payer at that bank
    QCOMPARE(editor.text(u"MF"_s), BankA);

    // The receiver's chooser opens on the receiver's bank.
    chooser = openChooser(OrvexChooserKind::ReceiverBank, editor, u"MF"_s);
    QVERIFY(chooser);
    QCOMPARE(chooser->MainGrid()->DataSet()->fieldByName(u"NEWNUM"_s).asString(), BankA);
}

void TestClientWindows::bankListShowsEveryDirectoryColumn_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("saved"); // the fields of a view the user saved
    QTest::addColumn<QStringList>("first"); // the titles the list starts with
    const QStringList designed{u"БИК"_s,        u"Наименование"_s, u"Населённый пункт"_s,
                               u"Корр. счёт"_s, u"Ограничение"_s,  u"Дата ограничения"_s};
    QTest::newRow("bank list") << u"TBankBrowser"_s << QStringList() << designed;
    QTest::newRow("a saved view wins") << u"TBankBrowser"_s << QStringList{u"NNP"_s, u"NEWNUM"_s}
                                       << QStringList{u"NNP"_s, u"NEWNUM"_s};
    QTest::newRow("bank chooser") << u"TBankSelect"_s << QStringList() << designed;
}

// The directory opens on the columns a person reads, titled in Russian, then the rest
// of the record and what the table has beyond it; a view the user saved wins.
void TestClientWindows::bankListShowsEveryDirectoryColumn() {
    QFETCH(QString, className);
    QFETCH(QStringList, saved);
    QFETCH(QStringList, first);
    MainData().Connection().exec(u"ALTER TABLE BNKSEEK ADD COLUMN NEWCOLUMN TEXT"_s);
    MainData().qrBank.close(); // as read at the next start
    if (!saved.isEmpty()) {
        GridColumns columns;
        for (const QString &field : saved) {
            GridColumn column;
            column.fieldName = field;
            columns << column;
        }
        GridViewStore(main->Connection()->database())
            .save(className + u".MainGrid"_s, defaultGridOptions, encodeGridColumns(columns),
                  nullptr);
    }
    TADOBrowser *banks = nullptr;
    TFakeEditor editor(MainData().Connection());
    if (className == u"TBankSelect"_s) {
        banks = openChooser(OrvexChooserKind::PayerBank, editor, u"MFKB"_s);
    } else {
        banks = qobject_cast<TBankBrowser *>(openMenuWindow(className));
    }
    QVERIFY(banks);
    QAbstractItemModel *model = banks->MainGrid()->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles.mid(0, first.size()), first);
    QCOMPARE(model->rowCount(), 5);
    if (!saved.isEmpty()) {
        QCOMPARE(titles.size(), saved.size());
        return;
    }
    // Every field once, the one the table has beyond the directory's last.
    QCOMPARE(titles.size(), banks->MainGrid()->DataSet()->fieldCount());
    QCOMPARE(titles.last(), u"NEWCOLUMN"_s);
    QCOMPARE(QSet<QString>(titles.cbegin(), titles.cend()).size(), titles.size());
    if (className != u"TBankBrowser"_s)
        return;
    QCOMPARE(banks->windowTitle(), u"Банки"_s);
    // The status bar names the current column as its title does, not by the field.
    banks->MainGrid()->setCurrentIndex(model->index(0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(banks->pnBottom2()->text(), u" БИК"_s, 2000);
    // No record editor: open and new open nothing.
    QTest::keyClick(banks->MainGrid(), Qt::Key_F4);
    QTest::keyClick(banks->MainGrid(), Qt::Key_F4, Qt::ShiftModifier);
    QTest::keyClick(banks->MainGrid(), Qt::Key_Return);
    settle();
    QCOMPARE(main->Children().size(), 1);
}

void TestClientWindows::accountChoiceFillsTheParty() {
    TFakeEditor editor(MainData().Connection());
    editor.field(u"ND"_s).setValue(5);
    editor.field(u"INNMFKB"_s).setValue(RomashkaInn);
    auto field = [&editor](const char *name) -> TField & {
        return editor.field(QString::fromLatin1(name));
    };
    MainData().GetClient(field("INNMFKB"), field("KPPA"), field("NAMKL"), field("MFKB"),
                         field("NAMMFKB"), field("KRKB"), field("LSKL"));
    settle();
    auto *chooser = qobject_cast<TAccSelBrowser *>(main->ActiveChild());
    QVERIFY(chooser);
    QCOMPARE(chooser->windowTitle(), u"Платежный документ № 5 - Выбор счета плательщика"_s);
    QCOMPARE(rows(chooser), 2);
    TDataSet *accounts = chooser->MainGrid()->DataSet();
    QVERIFY(accounts->locate(u"ACCOUNT"_s, RomashkaAccount2));
    chooser->MainGrid()->setFocus();
    QTest::keyClick(chooser->MainGrid(), Qt::Key_F12);
    settle();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(editor.text(u"MFKB"_s), BankA);
    QCOMPARE(editor.text(u"KRKB"_s), u"30101810500000000567"_s);
    QCOMPARE(editor.text(u"NAMMFKB"_s), u"АКБ ПРИМЕР г. МОСКВА"_s);
    QCOMPARE(editor.text(u"LSKL"_s), RomashkaAccount2);
    QCOMPARE(editor.text(u"NAMKL"_s), RomashkaName);
    QCOMPARE(editor.calls, QStringList{u"payer "_s + RomashkaInn});

    // The receiver's bank known, its account chosen.
    editor.field(u"INNMF"_s).setValue(RomashkaInn);
    editor.field(u"MF"_s).setValue(BankA);
    MainData().GetBank(field("INNMF"), field("MF"), field("NAMMF"), field("KR"), field("LSKOR"));
    settle();
    chooser = qobject_cast<TAccSelBrowser *>(main->ActiveChild());
    QVERIFY(chooser);
    QCOMPARE(chooser->windowTitle(), u"Платежный документ № 5 - Выбор счета получателя"_s);
    QVERIFY(chooser->MainGrid()->DataSet()->locate(u"ACCOUNT"_s, RomashkaAccount1));
    chooser->MainGrid()->setFocus();
    QTest::keyClick(chooser->MainGrid(), Qt::Key_F12);
    settle();
    QCOMPARE(editor.text(u"LSKOR"_s), RomashkaAccount1);
    QCOMPARE(editor.text(u"LSKL"_s), RomashkaAccount2);
}

void TestClientWindows::accountChoiceAfterCancelledEditChangesNothing() {
    TFakeEditor editor(MainData().Connection());
    editor.field(u"INNMFKB"_s).setValue(RomashkaInn);
    auto field = [&editor](const char *name) -> TField & {
        return editor.field(QString::fromLatin1(name));
    };
    MainData().GetClient(field("INNMFKB"), field("KPPA"), field("NAMKL"), field("MFKB"),
                         field("NAMMFKB"), field("KRKB"), field("LSKL"));
    settle();
    auto *chooser = qobject_cast<TAccSelBrowser *>(main->ActiveChild());
    QVERIFY(chooser);
    editor.document().cancel();
    chooser->MainGrid()->setFocus();
    QTest::keyClick(chooser->MainGrid(), Qt::Key_F12);
    settle();
    QCOMPARE(messages,
             QStringList{u"Документ уже не редактируется: выбранный счет не записан в него."_s});
    QCOMPARE(editor.document().state(), DataSetState::Browse);
    QVERIFY(editor.document().isEmpty());
    QVERIFY(!main->Children().contains(chooser));
}

// The client list filters the shared client query with a name that holds a clause
// word, typed in other letters, and a logical value as the list shows it: the list
// opens again with it, the editor's look-up and save on the same query still work, and
// the filter can be removed.
void TestClientWindows::clientListFilterLeavesLookupsAndSaveWorking() {
    MainData().Connection().exec(u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN, CANPAY) "
                                 "VALUES (50, 'Select Motors', '7706000000', 1)"_s);
    const int clients = count(u"SELECT COUNT(*) FROM CLIENT"_s);
    auto setup = [this](TADOBrowser *list, const std::function<void(QWidget *)> &step) {
        fixture::onNextModal(step);
        QTest::keyClick(list->MainGrid(), Qt::Key_U, Qt::ControlModifier);
        settle();
    };
    auto condition = [](QWidget *d, int n, const QString &field, const QString &value) {
        const QString s = QString::number(n);
        d->findChild<QCheckBox *>(u"Filtered"_s + s)->setChecked(true);
        auto *box = d->findChild<QComboBox *>(u"Field"_s + s);
        box->setCurrentIndex(box->findText(field));
        d->findChild<QComboBox *>(u"Value"_s + s)->setEditText(value);
    };
    auto *list = qobject_cast<TADOBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    QVERIFY(list);
    setup(list, [&](QWidget *d) {
        condition(d, 1, u"Наименование"_s, u"SELECT motors"_s);
        condition(d, 2, u"Плательщик?"_s, u"Да"_s);
        d->findChild<QPushButton *>(u"ApplyButton"_s)->click();
    });
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(MainData().qrClient.recordCount(), 1);
    list->close();
    settle();
    list = qobject_cast<TADOBrowser *>(openMenuWindow(u"TClientBrowser"_s));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QVERIFY(MainData().qrClient.active());
    QCOMPARE(rows(list), 1);
    QCOMPARE(MainData().qrClient.fieldByName(u"NAME"_s).asString(), u"Select Motors"_s);

    TFakeEditor editor(MainData().Connection());
    auto field = [&editor](const char *name) -> TField & {
        return editor.field(QString::fromLatin1(name));
    };
    editor.field(u"INNMFKB"_s).setValue(IvanovInn); // a client outside the filter
    MainData().GetClient(field("INNMFKB"), field("KPPA"), field("NAMKL"), field("MFKB"),
                         field("NAMMFKB"), field("KRKB"), field("LSKL"));
    settle();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(editor.text(u"NAMKL"_s), u"ИП Иванов"_s);
    editor.field(u"INNMFKB"_s).setValue(u"7707000000"_s);
    editor.field(u"NAMKL"_s).setValue(u"ООО Новый плательщик"_s);
    MainData().SaveClient(field("INNMFKB"), field("KPPA"), field("NAMKL"), field("MFKB"),
                          field("LSKL"), true);
    settle();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(count(u"SELECT COUNT(*) FROM CLIENT WHERE INN='7707000000'"_s), 1);

    list->MainGrid()->setFocus();
    setup(list, [&](QWidget *d) {
        QCOMPARE(d->findChild<QComboBox *>(u"Action2"_s)->currentText(), u"равно"_s);
        d->findChild<QCheckBox *>(u"Filtered1"_s)->setChecked(false);
        d->findChild<QCheckBox *>(u"Filtered2"_s)->setChecked(false);
        d->findChild<QPushButton *>(u"ApplyButton"_s)->click();
    });
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(rows(list), clients + 1);
}

// The chooser composes its list afresh with its saved view: a BIC that reads like a
// clause of the statement stays a literal.
void TestClientWindows::accountChoiceAtABicLikeAClause() {
    MainData().Connection().exec(u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) "
                                 "VALUES (7, 6, '40702810000000000007', ?)"_s,
                                 {KeywordBic});
    main->Connection()->exec(u"INSERT INTO Grids (NAME, WHERESTR, DGTITLES, DGEDITING) "
                             "VALUES ('TAccSelBrowser.MainGrid', 'ACCOUNT_ID>0', 1, 0)"_s);
    TFakeEditor editor(MainData().Connection());
    editor.field(u"INNMF"_s).setValue(KeywordBicInn);
    editor.field(u"MF"_s).setValue(KeywordBic);
    auto field = [&editor](const char *name) -> TField & {
        return editor.field(QString::fromLatin1(name));
    };
    MainData().GetBank(field("INNMF"), field("MF"), field("NAMMF"), field("KR"), field("LSKOR"));
    settle();
    auto *chooser = qobject_cast<TAccSelBrowser *>(main->ActiveChild());
    QVERIFY2(chooser, qPrintable(messages.join(u"; "_s)));
    QCOMPARE(rows(chooser), 2);
    QVERIFY(chooser->MainGrid()->DataSet()->locate(u"ACCOUNT"_s, u"40702810000000000007"_s));
    chooser->MainGrid()->setFocus();
    QTest::keyClick(chooser->MainGrid(), Qt::Key_F12);
    settle();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QCOMPARE(editor.text(u"LSKOR"_s), u"40702810000000000007"_s);
}

void TestClientWindows::purposeChooserConditions_data() {
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("shown");
    QTest::newRow("both parties") << RomashkaInn << QuoteNameInn
                                  << u"WHERE (INNMFKB='7701234567') AND (INNMF='7703000000')"_s
                                  << 2;
    QTest::newRow("payer only") << RomashkaInn << QString() << u"WHERE (INNMFKB='7701234567')"_s
                                << 4;
    QTest::newRow("receiver only")
        << QString() << QuoteNameInn << u"WHERE (INNMF='7703000000')"_s << 2;
    QTest::newRow("neither") << QString() << QString() << QString() << 7;
    QTest::newRow("quote in the INN")
        << QuoteInn << QString() << u"WHERE (INNMFKB='77''0123456')"_s << 1;
}

void TestClientWindows::purposeChooserConditions() {
    QFETCH(QString, payer);
    QFETCH(QString, receiver);
    QFETCH(QString, where);
    QFETCH(int, shown);
    // Documents 2 and 4 of the fixture go to the client with the quoted name.
    MainData().Connection().exec(u"UPDATE RKCDOF SET INNMF=? WHERE ORVEX_ID IN (2, 4)"_s,
                                 {QuoteNameInn});
    TFakeEditor editor(MainData().Connection());
    editor.field(u"INNMFKB"_s).setValue(payer);
    editor.field(u"INNMF"_s).setValue(receiver);
    auto *chooser =
        qobject_cast<TPurposeBrowser *>(openChooser(OrvexChooserKind::Purpose, editor, u"NKOR"_s));
    QVERIFY(chooser);
    const QStringList lines = chooser->qrPurpose.SQL();
    QCOMPARE(lines.value(0), u"SELECT ND, DD, NKOR"_s);
    QCOMPARE(lines.value(2), where);
    QCOMPARE(rows(chooser), shown);
}

void TestClientWindows::purposeChooserCopiesAllLines() {
    MainData().Connection().exec(u"UPDATE RKCDOF SET NKOR=? WHERE ORVEX_ID=5"_s,
                                 {u"Оплата по счету 15\r\nНДС 20%"_s});
    TFakeEditor editor(MainData().Connection());
    editor.field(u"INNMFKB"_s).setValue(IvanovInn);
    auto *chooser =
        qobject_cast<TPurposeBrowser *>(openChooser(OrvexChooserKind::Purpose, editor, u"NKOR"_s));
    QVERIFY(chooser);
    QCOMPARE(rows(chooser), 1);
    QAbstractItemModel *model = chooser->MainGrid()->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{u"Номер док-та"_s, u"Дата"_s, u"Назначение платежа"_s}));
    QCOMPARE(model->index(0, 2).data().toString(), u"Оплата по счету 15  НДС 20%"_s);
    QCOMPARE(model->index(0, 1).data().toString(), u"01.06.2025"_s);
    QTest::keyClick(chooser->MainGrid(), Qt::Key_F12);
    settle();
    QCOMPARE(editor.text(u"NKOR"_s), u"Оплата по счету 15\r\nНДС 20%"_s);
    QVERIFY(!main->Children().contains(chooser));
}

QTEST_MAIN(TestClientWindows)
#include "tst_clientwindows.moc"
