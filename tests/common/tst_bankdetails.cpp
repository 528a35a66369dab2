#include "common/bankdetails.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AccountHolder)

class TestBankDetails : public QObject {
    Q_OBJECT

private slots:
    void checkAccount_data();
    void checkAccount();
};

void TestBankDetails::checkAccount_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<bool>("isCorrAccount");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<AccountHolder>("holder");
    const QString bank = u"041234567"_s;
    const QString centre = u"041234000"_s;
    const QString any = u"40702810500000000001"_s;
    const AccountHolder byOffice = AccountHolder::ByOffice;
    const AccountHolder centralBank = AccountHolder::BankOfRussia;
    const AccountHolder correspondent = AccountHolder::Correspondent;
    const struct {
        const char *name;
        QString account;
        QString bic;
        bool corr;
        QString expected;
        AccountHolder holder = AccountHolder::ByOffice;
    } rows[] = {
        {"settlement valid", any, bank, false, {}},
        {"wrong key", u"40702810600000000001"_s, bank, false, u"Неверный ключ в счете"_s},
        {"corr valid", u"30101810500000000567"_s, bank, true, {}},
        {"centre settlement valid", u"40101810800000010001"_s, centre, false, {}},
        {"corr missing", {}, bank, true, u"Не указан корсчет банка"_s},
        {"settlement empty allowed", {}, bank, false, {}},
        {"centre corr empty", {}, centre, true, {}},
        {"centre corr given", u"30101810500000000567"_s, centre, true,
         u"Для ЦБ корсчет должен быть пустым"_s},
        {"centre settlement missing", {}, centre, false, u"Для ЦБ нужно указать расчетный счет"_s},
        // Offices 000 to 002 are the Bank of Russia's, 003 is a bank's.
        {"office 002 is a centre", u"30101810500000000567"_s, u"041234002"_s, true,
         u"Для ЦБ корсчет должен быть пустым"_s},
        {"office 003 is a bank", {}, u"041234003"_s, true, u"Не указан корсчет банка"_s},
        {"short account", u"123"_s, bank, false, u"Неверная длина счета"_s},
        {"letter in account", u"4070281X000000000001"_s, bank, false, u"Неверный символ в счете"_s},
        {"no bic", any, {}, false, u"Отсутствует БИК"_s},
        {"bic of spaces", any, u"         "_s, true, u"Отсутствует БИК"_s},
        {"short bic", any, u"04123456"_s, false, u"Неверная длина БИК"_s},
        {"letter in bic", any, u"04123456A"_s, true, u"Неверный символ в БИК"_s},
        {"space in bic", any, u" 41234567"_s, false, u"Неверный символ в БИК"_s},
        {"spaces around account", u" 40702810500000000001 "_s, bank, false,
         u"Неверная длина счета"_s},
        {"blank account of spaces", u"    "_s, bank, true, u"Не указан корсчет банка"_s},
        {"bic checked before account", u"123"_s, u"04123456"_s, false, u"Неверная длина БИК"_s},
        // Treasury accounts have no key; the single treasury account as the bank's
        // correspondent account passes the key rule as it stands.
        {"treasury account", u"03100643000000018500"_s, u"017003983"_s, false, {}},
        {"treasury wrong length", u"0310064300000001850"_s, u"017003983"_s, false,
         u"Неверная длина счета"_s},
        {"treasury letter", u"03100643000000O18500"_s, u"017003983"_s, false,
         u"Неверный символ в счете"_s},
        {"single treasury corr", u"40102810445370000059"_s, u"017003983"_s, true, {}},
        {"single treasury as settlement", u"40102810445370000059"_s, u"017003983"_s, false,
         u"Неверный ключ в счете"_s},
        // A treasury body with office 001 (УФК по Омской области): by its office a Bank of
        // Russia unit, by the directory a holder of a single treasury account.
        {"treasury body office 001 by office", u"40102810245370000044"_s, u"015209001"_s, true,
         u"Для ЦБ корсчет должен быть пустым"_s, byOffice},
        {"treasury body office 001 by directory",
         u"40102810245370000044"_s,
         u"015209001"_s,
         true,
         {},
         correspondent},
        {"treasury body without its account",
         {},
         u"015209001"_s,
         true,
         u"Не указан корсчет банка"_s,
         correspondent},
        {"treasury account at office 001",
         u"03100643000000018500"_s,
         u"015209001"_s,
         false,
         {},
         correspondent},
        {"treasury body account keyed as a correspondent one", u"40102810345370000044"_s,
         u"015209001"_s, true, u"Неверный ключ в счете"_s, correspondent},
        {"settlement account at a bank by directory", any, bank, false, {}, correspondent},
        {"Bank of Russia unit by directory", u"30101810500000000567"_s, bank, true,
         u"Для ЦБ корсчет должен быть пустым"_s, centralBank},
        {"Bank of Russia unit needs an account",
         {},
         bank,
         false,
         u"Для ЦБ нужно указать расчетный счет"_s,
         centralBank},
        {"Bank of Russia unit account keyed by its centre",
         u"40101810800000010001"_s,
         u"041234567"_s,
         false,
         {},
         centralBank},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.account << row.bic << row.corr << row.expected << row.holder;
}

void TestBankDetails::checkAccount() {
    QFETCH(QString, account);
    QFETCH(QString, bic);
    QFETCH(bool, isCorrAccount);
    QFETCH(QString, expected);
    QFETCH(AccountHolder, holder);
    QCOMPARE(CheckAccount(account, bic, isCorrAccount, holder), expected);
    if (holder == AccountHolder::ByOffice)
        QCOMPARE(CheckAccount(account, bic, isCorrAccount), expected);
}

QTEST_GUILESS_MAIN(TestBankDetails)
#include "tst_bankdetails.moc"
