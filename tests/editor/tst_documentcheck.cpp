#include "common/messagelist.h"
#include "editor/rules/documentcheck.h"
#include "payment/bankdirectoryimport.h"
#include "payment/ed807reader.h"

#include <QDateTime>
#include <QHash>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2026, 3, 10);
const QString VatAmountText = u"В т.ч. НДС"_s;
const QString NoVatText = u"НДС не облагается"_s;

// A payment order with no fault: the payer at a commercial bank, the receiver at a
// settlement centre of the central bank (no correspondent account there).
QVariantMap ValidDocument() {
    return {
        {u"INNMFKB"_s, u"7707083893"_s},
        {u"KPPA"_s, u"770101001"_s},
        {u"NAMKL"_s, u"ООО Ромашка"_s},
        {u"MFKB"_s, u"041234567"_s},
        {u"KRKB"_s, u"30101810500000000567"_s},
        {u"LSKL"_s, u"40702810500000000001"_s},
        {u"NAMMFKB"_s, u"АКБ ПРИМЕР, г. МОСКВА"_s},
        {u"INNMF"_s, u"500100732259"_s},
        {u"KPPB"_s, u"0"_s},
        {u"NAMKOR"_s, u"ИП Иванов"_s},
        {u"MF"_s, u"041234000"_s},
        {u"KR"_s, QVariant()},
        {u"LSKOR"_s, u"40101810800000010001"_s},
        {u"NAMMF"_s, u"РКЦ МОСКВА, г. МОСКВА"_s},
        {u"ND"_s, 5},
        {u"DD"_s, Today},
        {u"SU"_s, 1000.0},
        {u"VO"_s, 1},
        {u"PRIOR"_s, 5},
        {u"NKOR"_s, u"Оплата по счету № 12\r\nВ т.ч. НДС 166-67"_s},
    };
}

// The tax fields of a tax payment, all filled with known codes.
QVariantMap Taxed(QVariantMap changes = {}) {
    QVariantMap taxed = {
        {u"SSTATUS"_s, u"01"_s},
        {u"CODBCLAS"_s, u"1821010201001100011"_s},
        {u"CODOKATO"_s, u"45286555000"_s},
        {u"NALPLAT"_s, u"ТП"_s},
        {u"NALPER"_s, u"МС.03.2026"_s},
        {u"NDNAL"_s, u"0"_s},
        {u"DDNAL"_s, u"0"_s},
        {u"TYPNAL"_s, u"НС"_s},
        {u"NKOR"_s, u"Налог на доходы физических лиц за март 2026 г."_s},
    };
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        taxed.insert(it.key(), it.value());
    return taxed;
}

DocumentValues Document(const QVariantMap &changes) {
    QVariantMap values = ValidDocument();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        values.insert(it.key(), it.value());
    DocumentValues document;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        document.set(it.key(), it.value());
    return document;
}

CheckReferences References() {
    CheckReferences references;
    references.taxBases.add(u"ТП"_s, u"Платежи текущего года"_s);
    references.taxBases.add(u"ЗД"_s, u"Задолженность"_s);
    references.taxBases.add(u"БН"_s, QString()); // a code without a name is not known
    references.taxTypes.add(u"НС"_s, u"Налог или сбор"_s);
    references.taxTypes.add(u"ПЕ"_s, u"Пени"_s);
    references.vatTexts = {NoVatText, VatAmountText};
    return references;
}

// The message list dialog as the check sees it: it keeps non-empty lines.
class RecordingList : public MessageList {
public:
    QStringList calls;
    QStringList lines;
    int shown = 0;

    void Clear() override {
        calls.append(u"Clear"_s);
        lines.clear();
    }
    void Add(const QString &line) override {
        calls.append(u"Add "_s + line);
        if (!line.isEmpty())
            lines.append(line);
    }
    int Count() const override { return int(lines.size()); }
    void ShowNotEmpty() override {
        if (!lines.isEmpty())
            ++shown;
    }
};

} // namespace

class TestDocumentCheck : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void checkFillsTheMessageList();
    void checkOutcomeCountsWhatTheListHolds();
    void columnsAreReadWhateverTheirCase();
    void laterRules_data();
    void laterRules();
    void everyTreasuryBody_data();
    void everyTreasuryBody();
};

void TestDocumentCheck::rules_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("expected");

    const QVariant null;
    const QString payerCorr = u"Корр. счет плательщика: "_s;
    const QString payerAcc = u"Расч. счет плательщика: "_s;
    const QString receiverCorr = u"Корр. счет получателя: "_s;
    const QString receiverAcc = u"Расч. счет получателя: "_s;

    QTest::newRow("valid document while editing") << QVariantMap{} << true << QStringList{};
    QTest::newRow("valid tax payment") << Taxed() << true << QStringList{};

    // 1, 2: payer INN
    QTest::newRow("1 payer INN null") << QVariantMap{{u"INNMFKB"_s, null}} << true
                                      << QStringList{u"Отсутствует ИНН плательщика"_s};
    QTest::newRow("1 payer INN empty text gives only the missing line")
        << QVariantMap{{u"INNMFKB"_s, u""_s}} << true
        << QStringList{u"Отсутствует ИНН плательщика"_s};
    QTest::newRow("2 payer INN of 11") << QVariantMap{{u"INNMFKB"_s, u"77070838938"_s}} << true
                                       << QStringList{u"Неверная длина ИНН плательщика"_s};
    QTest::newRow("2 payer INN \"0\"") << QVariantMap{{u"INNMFKB"_s, u"0"_s}} << true
                                       << QStringList{u"Неверная длина ИНН плательщика"_s};
    QTest::newRow("2 payer INN of 12 passes")
        << QVariantMap{{u"INNMFKB"_s, u"500100732259"_s}} << true << QStringList{};
    QTest::newRow("2 payer INN with a trailing space is 11 long")
        << QVariantMap{{u"INNMFKB"_s, u"7707083893 "_s}} << true
        << QStringList{u"Неверная длина ИНН плательщика"_s};

    // 3, 4: payer KPP
    QTest::newRow("3 payer KPP missing with status")
        << Taxed({{u"KPPA"_s, null}}) << true << QStringList{u"Отсутствует КПП плательщика"_s};
    QTest::newRow("3 payer KPP empty without status")
        << QVariantMap{{u"KPPA"_s, u""_s}} << true << QStringList{};
    QTest::newRow("4 payer KPP of 8") << QVariantMap{{u"KPPA"_s, u"77010100"_s}} << true
                                      << QStringList{u"Неверная длина КПП плательщика"_s};
    QTest::newRow("4 payer KPP \"0\" with status")
        << Taxed({{u"KPPA"_s, u"0"_s}}) << true << QStringList{};

    // 5 to 8: payer name and bank
    QTest::newRow("5 payer name") << QVariantMap{{u"NAMKL"_s, null}} << true
                                  << QStringList{u"Отсутствует наименование плательщика"_s};
    QTest::newRow("6 payer corr account missing")
        << QVariantMap{{u"KRKB"_s, null}} << true
        << QStringList{payerCorr + u"Не указан корсчет банка"_s};
    QTest::newRow("6 payer corr account key")
        << QVariantMap{{u"KRKB"_s, u"30101810600000000567"_s}} << true
        << QStringList{payerCorr + u"Неверный ключ в счете"_s};
    QTest::newRow("7 payer account key")
        << QVariantMap{{u"LSKL"_s, u"40702810600000000001"_s}} << true
        << QStringList{payerAcc + u"Неверный ключ в счете"_s};
    QTest::newRow("7 payer treasury account needs no key")
        << QVariantMap{{u"LSKL"_s, u"03100643000000017300"_s}} << true << QStringList{};
    QTest::newRow("6 7 payer BIC empty gives both account lines")
        << QVariantMap{{u"MFKB"_s, null}} << true
        << QStringList{payerCorr + u"Отсутствует БИК"_s, payerAcc + u"Отсутствует БИК"_s};
    QTest::newRow("8 payer bank name")
        << QVariantMap{{u"NAMMFKB"_s, u""_s}} << true
        << QStringList{u"Отсутствует наименование банка плательщика"_s};

    // 9 to 16: receiver
    QTest::newRow("9 receiver INN")
        << QVariantMap{{u"INNMF"_s, null}} << true << QStringList{u"Отсутствует ИНН получателя"_s};
    QTest::newRow("10 receiver INN of 11") << QVariantMap{{u"INNMF"_s, u"50010073225"_s}} << true
                                           << QStringList{u"Неверная длина ИНН получателя"_s};
    QTest::newRow("11 receiver KPP missing with status")
        << Taxed({{u"KPPB"_s, u""_s}}) << true << QStringList{u"Отсутствует КПП получателя"_s};
    QTest::newRow("12 receiver KPP of 10") << QVariantMap{{u"KPPB"_s, u"7701010011"_s}} << true
                                           << QStringList{u"Неверная длина КПП получателя"_s};
    QTest::newRow("12 receiver KPP of 9")
        << QVariantMap{{u"KPPB"_s, u"770101001"_s}} << true << QStringList{};
    QTest::newRow("13 receiver name") << QVariantMap{{u"NAMKOR"_s, null}} << true
                                      << QStringList{u"Отсутствует наименование получателя"_s};
    QTest::newRow("14 receiver corr account at a settlement centre")
        << QVariantMap{{u"KR"_s, u"30101810500000000567"_s}} << true
        << QStringList{receiverCorr + u"Для ЦБ корсчет должен быть пустым"_s};
    QTest::newRow("15 receiver account at a settlement centre")
        << QVariantMap{{u"LSKOR"_s, null}} << true
        << QStringList{receiverAcc + u"Для ЦБ нужно указать расчетный счет"_s};
    QTest::newRow("15 receiver account length")
        << QVariantMap{{u"LSKOR"_s, u"123"_s}} << true
        << QStringList{receiverAcc + u"Неверная длина счета"_s};
    QTest::newRow("14 15 receiver BIC of 8") << QVariantMap{{u"MF"_s, u"04123400"_s}} << true
                                             << QStringList{receiverCorr + u"Неверная длина БИК"_s,
                                                            receiverAcc + u"Неверная длина БИК"_s};
    QTest::newRow("16 receiver bank name")
        << QVariantMap{{u"NAMMF"_s, null}} << true
        << QStringList{u"Отсутствует наименование банка получателя"_s};
    QTest::newRow("9 13 receiver faults in rule order")
        << QVariantMap{{u"NAMKOR"_s, null}, {u"INNMF"_s, null}} << true
        << QStringList{u"Отсутствует ИНН получателя"_s, u"Отсутствует наименование получателя"_s};

    // 17 to 23: document
    QTest::newRow("17 number") << QVariantMap{{u"ND"_s, null}} << true
                               << QStringList{u"Отсутствует номер документа"_s};
    QTest::newRow("17 number 0 is a number") << QVariantMap{{u"ND"_s, 0}} << true << QStringList{};
    QTest::newRow("18 19 empty date while editing")
        << QVariantMap{{u"DD"_s, null}} << true
        << QStringList{u"Отсутствует дата документа"_s, u"Дата документа меньше текущей"_s};
    QTest::newRow("18 empty date while viewing")
        << QVariantMap{{u"DD"_s, null}} << false << QStringList{u"Отсутствует дата документа"_s};
    QTest::newRow("19 yesterday while editing") << QVariantMap{{u"DD"_s, Today.addDays(-1)}} << true
                                                << QStringList{u"Дата документа меньше текущей"_s};
    QTest::newRow("19 yesterday while viewing")
        << QVariantMap{{u"DD"_s, Today.addDays(-1)}} << false << QStringList{};
    QTest::newRow("19 today with a time of day")
        << QVariantMap{{u"DD"_s, QDateTime(Today, QTime(15, 30))}} << true << QStringList{};
    QTest::newRow("20 today plus 10 passes")
        << QVariantMap{{u"DD"_s, QDateTime(Today.addDays(10), QTime(23, 59))}} << true
        << QStringList{};
    QTest::newRow("20 today plus 11 while editing")
        << QVariantMap{{u"DD"_s, Today.addDays(11)}} << true
        << QStringList{u"Дата документа больше текущей более чем на 10 дней"_s};
    QTest::newRow("20 today plus 11 while viewing")
        << QVariantMap{{u"DD"_s, Today.addDays(11)}} << false
        << QStringList{u"Дата документа больше текущей более чем на 10 дней"_s};
    QTest::newRow("21 zero amount")
        << QVariantMap{{u"SU"_s, 0.0}} << true << QStringList{u"Нулевая сумма"_s};
    QTest::newRow("21 empty amount")
        << QVariantMap{{u"SU"_s, null}} << true << QStringList{u"Нулевая сумма"_s};
    QTest::newRow("21 negative amount")
        << QVariantMap{{u"SU"_s, -5.5}} << true
        << QStringList{u"Сумма документа должна быть больше нуля"_s};
    QTest::newRow("22 operation kind")
        << QVariantMap{{u"VO"_s, null}} << true << QStringList{u"Отсутствует вид операции"_s};
    QTest::newRow("22 operation kind 0 is a kind")
        << QVariantMap{{u"VO"_s, 0}} << true << QStringList{};
    QTest::newRow("23 priority") << QVariantMap{{u"PRIOR"_s, null}} << true
                                 << QStringList{u"Отсутствует очередность платежа"_s};

    // 24 to 27: tax fields
    QTest::newRow("24 status with only CODOKATO empty")
        << Taxed({{u"CODOKATO"_s, null}}) << true
        << QStringList{u"Отсутствует налоговый реквизит"_s};
    QTest::newRow("24 status with all seven empty gives one line")
        << QVariantMap{{u"SSTATUS"_s, u"08"_s}, {u"NKOR"_s, u"Взнос"_s}} << true
        << QStringList{u"Отсутствует налоговый реквизит"_s};
    QTest::newRow("25 only CODBCLAS without status")
        << QVariantMap{{u"CODBCLAS"_s, u"1821010201001100011"_s}} << true
        << QStringList{u"Статус налогового документа не заполнен"_s};
    QTest::newRow("26 unknown basis without status")
        << QVariantMap{{u"NALPLAT"_s, u"XX"_s}} << true
        << QStringList{u"Статус налогового документа не заполнен"_s,
                       u"Неизвестный код основания налогового платежа"_s};
    QTest::newRow("26 basis known only without a name")
        << Taxed({{u"NALPLAT"_s, u"БН"_s}}) << true
        << QStringList{u"Неизвестный код основания налогового платежа"_s};
    QTest::newRow("26 basis compared as stored")
        << Taxed({{u"NALPLAT"_s, u"тп"_s}}) << true
        << QStringList{u"Неизвестный код основания налогового платежа"_s};
    QTest::newRow("27 unknown payment type")
        << Taxed({{u"TYPNAL"_s, u"ЗД"_s}}) << true
        << QStringList{u"Неизвестный код типа налогового платежа"_s};

    // 28, 29: purpose
    QTest::newRow("28 purpose") << QVariantMap{{u"NKOR"_s, null}} << true
                                << QStringList{u"Отсутствует назначение платежа"_s};
    QTest::newRow("29 VAT amount line in a tax payment")
        << Taxed({{u"NKOR"_s, u"Налог\r\nВ т.ч. НДС 18-00"_s}}) << true
        << QStringList{u"В налоговом платеже указан НДС"_s};
    QTest::newRow("29 no-VAT line in a tax payment")
        << Taxed({{u"NKOR"_s, u"Налог\r\nНДС не облагается"_s}}) << true
        << QStringList{u"В налоговом платеже указан НДС"_s};
    QTest::newRow("29 VAT words inside a line are no VAT line")
        << Taxed({{u"NKOR"_s, u"Налог, В т.ч. НДС 18-00"_s}}) << true << QStringList{};

    QTest::newRow("every rule of an empty new document")
        << QVariantMap{{u"INNMFKB"_s, null}, {u"KPPA"_s, null},  {u"NAMKL"_s, null},
                       {u"MFKB"_s, null},    {u"KRKB"_s, null},  {u"LSKL"_s, null},
                       {u"NAMMFKB"_s, null}, {u"INNMF"_s, null}, {u"KPPB"_s, null},
                       {u"NAMKOR"_s, null},  {u"MF"_s, null},    {u"LSKOR"_s, null},
                       {u"NAMMF"_s, null},   {u"ND"_s, null},    {u"SU"_s, null},
                       {u"VO"_s, null},      {u"PRIOR"_s, null}, {u"NKOR"_s, null}}
        << true
        << QStringList{u"Отсутствует ИНН плательщика"_s,
                       u"Отсутствует наименование плательщика"_s,
                       payerCorr + u"Отсутствует БИК"_s,
                       payerAcc + u"Отсутствует БИК"_s,
                       u"Отсутствует наименование банка плательщика"_s,
                       u"Отсутствует ИНН получателя"_s,
                       u"Отсутствует наименование получателя"_s,
                       receiverCorr + u"Отсутствует БИК"_s,
                       receiverAcc + u"Отсутствует БИК"_s,
                       u"Отсутствует наименование банка получателя"_s,
                       u"Отсутствует номер документа"_s,
                       u"Нулевая сумма"_s,
                       u"Отсутствует вид операции"_s,
                       u"Отсутствует очередность платежа"_s,
                       u"Отсутствует назначение платежа"_s};
}

void TestDocumentCheck::rules() {
    QFETCH(QVariantMap, changes);
    QFETCH(bool, editing);
    QFETCH(QStringList, expected);
    QCOMPARE(CheckDocument(Document(changes), editing, Today, References()), expected);
}

void TestDocumentCheck::checkFillsTheMessageList() {
    RecordingList list;
    list.lines = {u"строка прошлой проверки"_s};

    CheckOutcome outcome = RunDocumentCheck(list, Document({}), true, Today, References());
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.hint, u"Результат проверки: OK"_s);
    QCOMPARE(list.calls, QStringList{u"Clear"_s});
    list.ShowNotEmpty();
    QCOMPARE(list.shown, 0);

    list.calls.clear();
    outcome = RunDocumentCheck(list, Document({{u"INNMF"_s, QVariant()}, {u"SU"_s, 0}}), true,
                               Today, References());
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.hint, u"Результат проверки: Ошибка"_s);
    QCOMPARE(list.calls, (QStringList{u"Clear"_s, u"Add Отсутствует ИНН получателя"_s,
                                      u"Add Нулевая сумма"_s}));
    list.ShowNotEmpty();
    QCOMPARE(list.shown, 1);
}

void TestDocumentCheck::checkOutcomeCountsWhatTheListHolds() {
    RecordingList list;
    QVERIFY(ShowCheckResult(list, {QString()}).ok);
    QVERIFY(!ShowCheckResult(list, {QString(), u"Нулевая сумма"_s}).ok);
}

void TestDocumentCheck::columnsAreReadWhateverTheirCase() {
    DocumentValues document = Document({});
    QVERIFY(document.set(u"innmf"_s, QVariant()));
    QVERIFY(!document.set(u"NO_SUCH_COLUMN"_s, 1));
    QCOMPARE(CheckDocument(document, true, Today, References()),
             QStringList{u"Отсутствует ИНН получателя"_s});
    QCOMPARE(DocumentValues::columns().size(), DocumentValues::ColumnCount);
    for (const QString &column : DocumentValues::columns())
        QCOMPARE(DocumentValues::indexOf(column.toLower()),
                 DocumentValues::columns().indexOf(column));
}

void TestDocumentCheck::laterRules_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QString payerLength = u"Неверная длина ИНН плательщика"_s;
    const QString oktmo = u"Неверный код ОКТМО (поле 105): нужно 8 или 11 цифр либо 0"_s;
    const QString treasuryCorr = u"Для казначейского счета получателя корр. счет банка "
                                 u"получателя должен быть единым казначейским счетом 40102…"_s;
    const QString treasuryBank = u"Для казначейского счета получателя банк получателя должен "
                                 u"быть территориальным органом Федерального казначейства "
                                 u"(БИК 01…)"_s;
    const QString status09 = u"Статус составителя 09 не применяется с 01.10.2021: укажите 13"_s;
    const QString revoked = u"Банк плательщика: ОТЗВ ОТОЗВАНА ЛИЦЕНЗИЯ с 01.02.2020"_s;
    const QDate now(2026, 12, 1);
    const QStringList uinFaults = {u"УИН"_s, u"Неверная длина УИН"_s,
                                   u"Неверное контрольное число УИН"_s};
    const QVariantMap treasury = Taxed({{u"INNMF"_s, u"7727406020"_s},
                                        {u"KPPB"_s, u"770801001"_s},
                                        {u"MF"_s, u"017003983"_s},
                                        {u"KR"_s, u"40102810445370000059"_s},
                                        {u"LSKOR"_s, u"03100643000000018500"_s}});
    auto with = [](QVariantMap document, const QVariantMap &changes) {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            document.insert(it.key(), it.value());
        return document;
    };

    QTest::newRow("INN check digit, organisation")
        << QVariantMap{{u"INNMFKB"_s, u"7707083894"_s}} << now
        << QStringList{u"Неверное контрольное число ИНН плательщика"_s} << QStringList{};
    QTest::newRow("INN check digits, person")
        << QVariantMap{{u"INNMF"_s, u"500100732258"_s}} << now
        << QStringList{u"Неверное контрольное число ИНН получателя"_s} << QStringList{};
    QTest::newRow("INN with letters")
        << QVariantMap{{u"INNMFKB"_s, u"77070838AB"_s}} << now
        << QStringList{u"ИНН плательщика содержит не только цифры"_s} << QStringList{};
    QTest::newRow("foreign organisation code from 2014")
        << QVariantMap{{u"INNMFKB"_s, u"12345"_s}} << QDate(2014, 1, 1) << QStringList{}
        << QStringList{payerLength};
    QTest::newRow("foreign organisation code before 2014")
        << QVariantMap{{u"INNMFKB"_s, u"12345"_s}} << QDate(2013, 12, 31)
        << QStringList{payerLength} << QStringList{};
    QTest::newRow("INN 0 in a budget payment from 2014")
        << Taxed({{u"INNMFKB"_s, u"0"_s}}) << QDate(2014, 1, 1) << QStringList{}
        << QStringList{payerLength};
    QTest::newRow("INN 0 in a budget payment before 2014")
        << Taxed({{u"INNMFKB"_s, u"0"_s}}) << QDate(2013, 12, 31) << QStringList{payerLength}
        << QStringList{};
    QTest::newRow("KPP with Latin capitals")
        << QVariantMap{{u"KPPA"_s, u"7701AB001"_s}} << now << QStringList{}
        << QStringList{u"Неверный КПП плательщика"_s};
    QTest::newRow("KPP with small letters")
        << QVariantMap{{u"KPPA"_s, u"7701ab001"_s}, {u"KPPB"_s, u"77080100X"_s}} << now
        << QStringList{u"Неверный КПП плательщика"_s, u"Неверный КПП получателя"_s}
        << QStringList{};
    QTest::newRow("UIN 0") << QVariantMap{{u"UIN"_s, u"0"_s}} << now << QStringList{} << uinFaults;
    QTest::newRow("UIN of 20 digits")
        << QVariantMap{{u"UIN"_s, u"18801771012345678918"_s}} << now << QStringList{} << uinFaults;
    QTest::newRow("UIN of 25 digits") << QVariantMap{{u"UIN"_s, u"1880123456789012345678907"_s}}
                                      << now << QStringList{} << uinFaults;
    QTest::newRow("UIN, remainder 10 then weights from 3")
        << QVariantMap{{u"UIN"_s, u"18811070434192541222"_s}} << now << QStringList{} << uinFaults;
    QTest::newRow("UIN, remainder 10 twice")
        << QVariantMap{{u"UIN"_s, u"18848688699474287920"_s}} << now << QStringList{} << uinFaults;
    QTest::newRow("UIN control digit")
        << QVariantMap{{u"UIN"_s, u"18801771012345678919"_s}} << now
        << QStringList{u"Неверное контрольное число УИН (поле «Код»)"_s} << QStringList{};
    QTest::newRow("UIN of zeros")
        << QVariantMap{{u"UIN"_s, u"00000000000000000000"_s}} << now
        << QStringList{u"УИН (поле «Код») не может состоять из одних нулей"_s} << QStringList{};
    QTest::newRow("UIN of 21 digits")
        << QVariantMap{{u"UIN"_s, u"188017710123456789181"_s}} << now
        << QStringList{u"Неверная длина УИН (поле «Код»): нужно 20 или 25 цифр либо 0"_s}
        << QStringList{};
    QTest::newRow("UIN of 24 digits")
        << QVariantMap{{u"UIN"_s, u"188012345678901234567890"_s}} << now
        << QStringList{u"Неверная длина УИН (поле «Код»): нужно 20 или 25 цифр либо 0"_s}
        << QStringList{};
    QTest::newRow("UIN of 19 digits")
        << QVariantMap{{u"UIN"_s, u"1880177101234567891"_s}} << now
        << QStringList{u"Неверная длина УИН (поле «Код»): нужно 20 или 25 цифр либо 0"_s}
        << QStringList{};
    QTest::newRow("OKTMO from 2014") << Taxed({{u"CODOKATO"_s, u"4528655"_s}}) << QDate(2014, 1, 1)
                                     << QStringList{oktmo} << QStringList{};
    QTest::newRow("OKATO before 2014")
        << Taxed({{u"CODOKATO"_s, u"4528655"_s}}) << QDate(2013, 12, 31) << QStringList{}
        << QStringList{oktmo};
    QTest::newRow("OKTMO with a letter")
        << Taxed({{u"CODOKATO"_s, u"4528655A"_s}}) << now << QStringList{oktmo} << QStringList{};
    QTest::newRow("OKTMO of 8 digits")
        << Taxed({{u"CODOKATO"_s, u"45286555"_s}}) << now << QStringList{} << QStringList{oktmo};
    QTest::newRow("valid identifiers")
        << QVariantMap{} << now << QStringList{}
        << QStringList{u"Неверное контрольное число ИНН"_s, u"ИНН"_s, u"Неверный КПП"_s};
    QTest::newRow("treasury payment as made today")
        << treasury << QDate(2021, 1, 1) << QStringList{}
        << QStringList{treasuryCorr, treasuryBank};
    QTest::newRow("treasury account through a commercial bank")
        << with(treasury, {{u"MF"_s, u"041234567"_s}, {u"KR"_s, u"30101810500000000567"_s}})
        << QDate(2021, 1, 1) << QStringList{treasuryCorr, treasuryBank} << QStringList{};
    QTest::newRow("treasury account before 2021")
        << with(treasury, {{u"MF"_s, u"041234567"_s}, {u"KR"_s, u"30101810500000000567"_s}})
        << QDate(2020, 12, 31) << QStringList{} << QStringList{treasuryCorr, treasuryBank};
    QTest::newRow("status 09 from October 2021")
        << Taxed({{u"SSTATUS"_s, u"09"_s}}) << QDate(2021, 10, 1) << QStringList{status09}
        << QStringList{};
    QTest::newRow("status 09 before October 2021")
        << Taxed({{u"SSTATUS"_s, u"09"_s}}) << QDate(2021, 9, 30) << QStringList{}
        << QStringList{status09};
    QTest::newRow("revoked licence on its date")
        << QVariantMap{} << QDate(2020, 2, 1)
        << QStringList{revoked, u"БИК банка получателя не найден в справочнике банков"_s}
        << QStringList{};
    QTest::newRow("revoked licence after the document")
        << QVariantMap{} << QDate(2020, 1, 31) << QStringList{} << QStringList{revoked};
    // Treasury bodies told by the directory's participant type, not by their BIC.
    const QVariantMap budget = with(treasury, {{u"INNMF"_s, u"7707083893"_s},
                                               {u"KPPB"_s, u"770701001"_s},
                                               {u"CODBCLAS"_s, u"04811201010016000120"_s}});
    const QString receiverCorr = u"Корр. счет получателя: "_s;
    const QString centreCorr = receiverCorr + u"Для ЦБ корсчет должен быть пустым"_s;
    const QString bankByDirectory = u"Для казначейского счета получателя банк получателя должен "
                                    u"быть территориальным органом Федерального казначейства"_s;
    QTest::newRow("treasury body of office 001 by the directory")
        << with(budget, {{u"MF"_s, u"015209001"_s}, {u"KR"_s, u"40102810245370000044"_s}}) << now
        << QStringList{} << QStringList{receiverCorr, treasuryCorr, bankByDirectory};
    QTest::newRow("treasury body of office 001 without the directory keeps the old rule")
        << with(budget, {{u"MF"_s, u"016711001"_s}, {u"KR"_s, u"40102810045370000056"_s}}) << now
        << QStringList{centreCorr} << QStringList{treasuryBank};
    QTest::newRow("treasury body whose BIC begins with 00, by the directory")
        << with(budget, {{u"MF"_s, u"004525988"_s}, {u"KR"_s, u"40102810545370000003"_s}}) << now
        << QStringList{} << QStringList{receiverCorr, bankByDirectory};
    QTest::newRow("treasury body whose BIC begins with 00, without the directory")
        << with(budget, {{u"MF"_s, u"007182108"_s}, {u"KR"_s, u"40102810145370000008"_s}}) << now
        << QStringList{treasuryBank} << QStringList{receiverCorr};
    QTest::newRow("payer at a treasury body of office 001")
        << with(budget, {{u"MFKB"_s, u"015209001"_s},
                         {u"KRKB"_s, u"40102810245370000044"_s},
                         {u"LSKL"_s, u"03234643527010005200"_s}})
        << now << QStringList{} << QStringList{u"Корр. счет плательщика"_s};
    QTest::newRow("Bank of Russia unit by the directory as a treasury account's bank")
        << with(budget, {{u"MF"_s, u"045209001"_s}, {u"KR"_s, QVariant()}}) << now
        << QStringList{treasuryCorr, bankByDirectory} << QStringList{receiverCorr};
    QTest::newRow("a dBase participant kind keeps the office rule")
        << with(budget, {{u"MF"_s, u"041234001"_s}, {u"KR"_s, u"40102810445370000059"_s}}) << now
        << QStringList{centreCorr} << QStringList{};

    // The limits of the document itself.
    const QString decimals = u"Сумма документа указывается в рублях и копейках: не более двух "
                             u"знаков после запятой"_s;
    const QString tooLarge = u"Сумма документа больше 9 999 999 999 999,99"_s;
    const QString negative = u"Сумма документа должна быть больше нуля"_s;
    const QStringList amountFaults = {decimals, tooLarge, negative, u"Сумма документа"_s};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("amount of three decimals")
        << QVariantMap{{u"SU"_s, 1000.555}} << now << QStringList{decimals} << QStringList{};
    QTest::newRow("amount below a kopeck")
        << QVariantMap{{u"SU"_s, 0.004}} << now << QStringList{decimals} << QStringList{};
    QTest::newRow("amount of a kopeck")
        << QVariantMap{{u"SU"_s, 0.01}} << now << QStringList{} << amountFaults;
    QTest::newRow("amount typed as text")
        << QVariantMap{{u"SU"_s, u"1000.55"_s}} << now << QStringList{} << amountFaults;
    QTest::newRow("largest amount")
        << QVariantMap{{u"SU"_s, 9999999999999.99}} << now << QStringList{} << amountFaults;
    QTest::newRow("amount of fourteen digits of roubles")
        << QVariantMap{{u"SU"_s, 10000000000000.0}} << now << QStringList{tooLarge}
        << QStringList{};
    QTest::newRow("amount 1.5e17")
        << QVariantMap{{u"SU"_s, 1.5e17}} << now << QStringList{tooLarge} << QStringList{};
    QTest::newRow("amount 1e20") << QVariantMap{{u"SU"_s, 1e20}} << now << QStringList{tooLarge}
                                 << QStringList{};
    QTest::newRow("amount -1e20") << QVariantMap{{u"SU"_s, -1e20}} << now << QStringList{tooLarge}
                                  << QStringList{negative};
    QTest::newRow("amount infinite")
        << QVariantMap{{u"SU"_s, infinity}} << now << QStringList{tooLarge} << QStringList{};
    QTest::newRow("amount not a number")
        << QVariantMap{{u"SU"_s, nan}} << now
        << QStringList{u"Сумма документа не является числом"_s} << QStringList{tooLarge};
    QTest::newRow("empty payer account")
        << QVariantMap{{u"LSKL"_s, u""_s}} << now
        << QStringList{u"Расч. счет плательщика: Не указан расчетный счет"_s} << QStringList{};
    QTest::newRow("empty receiver account at a bank")
        << QVariantMap{{u"MF"_s, u"041234567"_s},
                       {u"KR"_s, u"30101810500000000567"_s},
                       {u"LSKOR"_s, QVariant()}}
        << now << QStringList{u"Расч. счет получателя: Не указан расчетный счет"_s}
        << QStringList{};
    QTest::newRow("empty receiver account at a centre is named once")
        << QVariantMap{{u"LSKOR"_s, QVariant()}} << now
        << QStringList{u"Расч. счет получателя: Для ЦБ нужно указать расчетный счет"_s}
        << QStringList{u"Расч. счет получателя: Не указан"_s};
    QTest::newRow("purpose of 210 characters")
        << QVariantMap{{u"NKOR"_s, QString(QString(100, u'а') + u"\r\n"_s + QString(109, u'б'))}}
        << now << QStringList{} << QStringList{u"Назначение платежа длиннее"_s};
    QTest::newRow("purpose of 211 characters")
        << QVariantMap{{u"NKOR"_s, QString(211, u'а')}} << now
        << QStringList{u"Назначение платежа длиннее 210 знаков: 211"_s} << QStringList{};
    QTest::newRow("purpose of 300 characters with its VAT line")
        << QVariantMap{{u"NKOR"_s, QString(QString(280, u'а') + u"\r\nВ т.ч. НДС 166-67"_s)}} << now
        << QStringList{u"Назначение платежа длиннее 210 знаков: 298"_s} << QStringList{};

    // Nothing that would break a line of the bank's file.
    const auto broken = [](const QString &label, const QString &code) {
        return u"Поле «%1» содержит перевод строки или управляющий знак (%2)"_s.arg(label, code);
    };
    QTest::newRow("CR LF in the tax document number")
        << Taxed({{u"NDNAL"_s, u"0\r\nСумма=999999"_s}}) << now
        << QStringList{broken(u"№ нал. док-та"_s, u"U+000D"_s)} << QStringList{};
    QTest::newRow("line feed in the KBK, period, date and status")
        << Taxed({{u"CODBCLAS"_s, u"18210102010011000110\n"_s},
                  {u"NALPER"_s, u"МС.03.2026\nПолучательСчет=40702810500000000001"_s},
                  {u"DDNAL"_s, u"\n0"_s},
                  {u"SSTATUS"_s, u"0\n"_s}})
        << now
        << QStringList{broken(u"Статус сост."_s, u"U+000A"_s), broken(u"КБК"_s, u"U+000A"_s),
                       broken(u"Нал. период"_s, u"U+000A"_s),
                       broken(u"Дата нал. док-та"_s, u"U+000A"_s)}
        << QStringList{};
    QTest::newRow("NUL in the receiver's name")
        << QVariantMap{{u"NAMKOR"_s, QString(u"ИП Иванов"_s + QChar(u'\0') + u"x"_s)}} << now
        << QStringList{broken(u"Получатель"_s, u"U+0000"_s)} << QStringList{};
    QTest::newRow("end-of-text mark in the receiver's INN")
        << QVariantMap{{u"INNMF"_s, u"50010073\x1a"_s}} << now
        << QStringList{broken(u"ИНН получат."_s, u"U+001A"_s)} << QStringList{};
    QTest::newRow("line separator in the payer's name")
        << QVariantMap{{u"NAMKL"_s, u"ООО\u2028Ромашка"_s}} << now
        << QStringList{broken(u"Плательщик"_s, u"U+2028"_s)} << QStringList{};
    QTest::newRow("tab in the purpose")
        << QVariantMap{{u"NKOR"_s, u"Оплата\tпо счету"_s}} << now
        << QStringList{u"Назначение платежа содержит управляющий знак (U+0009)"_s} << QStringList{};
    QTest::newRow("purpose of several lines")
        << QVariantMap{{u"NKOR"_s, u"Оплата\r\nпо счету\nи\rдоговору"_s}} << now << QStringList{}
        << QStringList{u"Назначение платежа"_s, u"Поле"_s};

    // The single tax payment.
    const auto enpLine = [](const QString &what) -> QString {
        return u"С 2023 года налоги, сборы и страховые взносы уплачиваются единым налоговым "
               u"платежом: "_s +
               what;
    };
    const QString enpPrefix = u"С 2023 года"_s;
    const QVariantMap enp = with(treasury, {{u"CODBCLAS"_s, u"18201061201010000510"_s},
                                            {u"NALPER"_s, u"0"_s},
                                            {u"CODOKATO"_s, u"0"_s},
                                            {u"KPPA"_s, u"0"_s}});
    const QVariantMap inspection = Taxed({{u"INNMF"_s, u"7703000010"_s},
                                          {u"KPPB"_s, u"770301001"_s},
                                          {u"MF"_s, u"004525988"_s},
                                          {u"KR"_s, u"40102810545370000003"_s},
                                          {u"LSKOR"_s, u"03100643000000017300"_s},
                                          {u"CODBCLAS"_s, u"18210102010011000110"_s}});
    const QString oldRequisites =
        u"получатель Казначейство России (ФНС России), ИНН получателя 7727406020, КПП "
        u"получателя 770801001, счет получателя 03100643000000018500, БИК банка получателя "
        u"017003983"_s;
    QTest::newRow("ЕНП as made today") << enp << now << QStringList{} << QStringList{enpPrefix};
    const QString taxMissing = u"Отсутствует налоговый реквизит"_s;
    QTest::newRow("ЕНП without a payment type (110)")
        << with(enp, {{u"TYPNAL"_s, QVariant()}}) << now << QStringList{}
        << QStringList{taxMissing, enpPrefix};
    QTest::newRow("payment type (110) required before 28.03.2016")
        << Taxed({{u"TYPNAL"_s, QVariant()}}) << QDate(2016, 3, 27) << QStringList{taxMissing}
        << QStringList{};
    QTest::newRow("payment type (110) may stay empty from 28.03.2016")
        << Taxed({{u"TYPNAL"_s, QVariant()}}) << QDate(2016, 3, 28) << QStringList{}
        << QStringList{taxMissing};
    QTest::newRow("other tax fields still required from 28.03.2016")
        << Taxed({{u"TYPNAL"_s, QVariant()}, {u"NDNAL"_s, QVariant()}}) << now
        << QStringList{taxMissing} << QStringList{};
    QTest::newRow("ЕНП with an OKTMO code") << with(enp, {{u"CODOKATO"_s, u"45286555"_s}}) << now
                                            << QStringList{} << QStringList{enpPrefix};
    QTest::newRow("ЕНП to another account")
        << with(enp, {{u"LSKOR"_s, u"03100643000000017300"_s}}) << now
        << QStringList{enpLine(u"счет получателя 03100643000000018500"_s)} << QStringList{};
    QTest::newRow("ЕНП with a tax period")
        << with(enp, {{u"NALPER"_s, u"МС.03.2026"_s}}) << now
        << QStringList{enpLine(u"налоговый период (поле 107) 0"_s)} << QStringList{};
    QTest::newRow("ЕНП with a tax period before 11.02.2023")
        << with(enp, {{u"NALPER"_s, u"МС.01.2023"_s}}) << QDate(2023, 2, 10) << QStringList{}
        << QStringList{enpPrefix};
    QTest::newRow("ЕНП of an entrepreneur with status 13")
        << with(enp, {{u"SSTATUS"_s, u"13"_s}, {u"INNMFKB"_s, u"500100732259"_s}}) << now
        << QStringList{enpLine(u"статус составителя 01"_s)} << QStringList{};
    QTest::newRow("the tax's own KBK with status 02 in 2023")
        << with(enp, {{u"CODBCLAS"_s, u"18210102010011000110"_s},
                      {u"SSTATUS"_s, u"02"_s},
                      {u"NALPER"_s, u"МС.05.2023"_s}})
        << QDate(2023, 6, 1) << QStringList{} << QStringList{enpPrefix};
    QTest::newRow("the tax's own KBK with status 02 from 2024")
        << with(enp, {{u"CODBCLAS"_s, u"18210102010011000110"_s},
                      {u"SSTATUS"_s, u"02"_s},
                      {u"NALPER"_s, u"МС.05.2024"_s}})
        << QDate(2024, 1, 1)
        << QStringList{enpLine(u"КБК 18201061201010000510, статус составителя 01"_s)}
        << QStringList{};
    QTest::newRow("a state duty keeps its own KBK")
        << with(enp, {{u"CODBCLAS"_s, u"18210803010011050110"_s}}) << now << QStringList{}
        << QStringList{enpPrefix};
    QTest::newRow("a patent foreigner's tax keeps its own KBK")
        << with(enp, {{u"CODBCLAS"_s, u"18210102040011000110"_s}}) << now << QStringList{}
        << QStringList{enpPrefix};
    QTest::newRow("the old pattern from 2024")
        << inspection << now
        << QStringList{enpLine(oldRequisites + u", КБК 18201061201010000510"_s)} << QStringList{};
    QTest::newRow("the old pattern in 2023")
        << inspection << QDate(2023, 3, 1) << QStringList{enpLine(oldRequisites)} << QStringList{};
    QTest::newRow("the old pattern keeps the rules of its date")
        << inspection << QDate(2022, 12, 30) << QStringList{} << QStringList{enpPrefix};
    QTest::newRow("a fine of the tax service is no tax")
        << with(inspection, {{u"CODBCLAS"_s, u"18211601053010035140"_s}}) << now << QStringList{}
        << QStringList{enpPrefix};

    // Customs payments.
    const QString customsPrefix = u"Таможенные платежи"_s;
    const QVariantMap customs = Taxed({{u"INNMF"_s, u"7730176610"_s},
                                       {u"KPPB"_s, u"773001001"_s},
                                       {u"MF"_s, u"024501901"_s},
                                       {u"KR"_s, u"40102810045370000002"_s},
                                       {u"LSKOR"_s, u"03100643000000019502"_s},
                                       {u"SSTATUS"_s, u"06"_s},
                                       {u"CODBCLAS"_s, u"15311009000010000110"_s},
                                       {u"NALPER"_s, u"10130000"_s},
                                       {u"CODOKATO"_s, u"45328000"_s}});
    const QStringList customsFaults = {customsPrefix, u"Статус составителя"_s,
                                       u"В таможенном платеже"_s};
    QTest::newRow("customs payment as made today")
        << customs << now << QStringList{} << customsFaults;
    QTest::newRow("customs payment of an entrepreneur")
        << with(customs, {{u"SSTATUS"_s, u"17"_s}}) << now << QStringList{} << customsFaults;
    QTest::newRow("customs payment to the old account keeps the rules of its date")
        << with(customs,
                {{u"LSKOR"_s, u"40101810800000002901"_s}, {u"MF"_s, u"044501002"_s}, {u"KR"_s, {}}})
        << QDate(2020, 12, 31) << QStringList{} << customsFaults;
    QTest::newRow("customs payment to the old account")
        << with(customs, {{u"LSKOR"_s, u"03100643000000018500"_s}}) << now
        << QStringList{u"Таможенные платежи с 2021 года перечисляются на счет Межрегионального "
                       u"операционного УФК: счет получателя 03100643000000019502"_s}
        << QStringList{};
    QTest::newRow("customs payment with a taxpayer's status")
        << with(customs, {{u"SSTATUS"_s, u"01"_s}}) << now
        << QStringList{u"Статус составителя 01 не применяется к таможенным платежам: 06, 07, 16 "
                       u"или 17"_s}
        << QStringList{};
    QTest::newRow("customs payment with a tax period")
        << with(customs, {{u"NALPER"_s, u"МС.03.2026"_s}}) << now
        << QStringList{u"В таможенном платеже в поле 107 указывается код таможенного органа из 8 "
                       u"цифр"_s}
        << QStringList{};

    const QString personKpp = u"У плательщика с ИНН из 12 цифр (индивидуальный "
                              u"предприниматель, физическое лицо) нет КПП: укажите 0"_s;
    QTest::newRow("an entrepreneur's budget payment with a KPP")
        << Taxed({{u"INNMFKB"_s, u"500100732259"_s}}) << now << QStringList{personKpp}
        << QStringList{};
    QTest::newRow("an entrepreneur's budget payment with KPP 0")
        << Taxed({{u"INNMFKB"_s, u"500100732259"_s}, {u"KPPA"_s, u"0"_s}}) << now << QStringList{}
        << QStringList{u"У плательщика"_s};
    QTest::newRow("an entrepreneur's ordinary payment is not a budget one")
        << QVariantMap{{u"INNMFKB"_s, u"500100732259"_s}} << now << QStringList{}
        << QStringList{u"У плательщика"_s};

    // Small ones.
    QTest::newRow("a code with a letter for an INN is named once")
        << QVariantMap{{u"INNMFKB"_s, u"C5036"_s}} << now
        << QStringList{u"ИНН плательщика содержит не только цифры"_s}
        << QStringList{payerLength, u"Неверное контрольное число"_s};
    QTest::newRow("urgent payment through a bank that refuses urgent transfers")
        << QVariantMap{{u"VP"_s, u"Срочно"_s}, {u"MF"_s, u"044525569"_s}} << now
        << QStringList{u"Банк получателя не выполняет срочные переводы (ограничение URRS в "
                       u"справочнике банков)"_s}
        << QStringList{};
    QTest::newRow("ordinary payment through a bank that refuses urgent transfers")
        << QVariantMap{{u"VP"_s, u"электронно"_s}, {u"MF"_s, u"044525569"_s}} << now
        << QStringList{} << QStringList{u"Банк получателя не выполняет"_s};
    QTest::newRow("notice only") << QVariantMap{{u"MFKB"_s, u"044525000"_s}} << now << QStringList{}
                                 << QStringList{u"Банк плательщика"_s};
}

void TestDocumentCheck::laterRules() {
    QFETCH(QVariantMap, changes);
    QFETCH(QDate, date);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QVariantMap dated = changes;
    dated.insert(u"DD"_s, date);
    CheckReferences references = References();
    references.bankState = [](const QString &bic) {
        if (bic == u"041234567"_s)
            return BankState{true, u"ОТЗВ"_s, QDate(2020, 2, 1), {}, false};
        if (bic == u"044525000"_s)
            return BankState{true, u"ИНФО"_s, QDate(2020, 2, 1), {}, false};
        if (bic == u"017003983"_s)
            return BankState{true, QString(), QDate(), u"152"_s, false};
        // A treasury body with office 001 and a Bank of Russia unit, by the XML directory.
        if (bic == u"015209001"_s || bic == u"004525988"_s)
            return BankState{true, QString(), QDate(), u"152"_s, false};
        if (bic == u"045209001"_s)
            return BankState{true, QString(), QDate(), u"100"_s, false};
        // A bank that refuses urgent transfers, by the XML directory; one of the dBase
        // directory (its participant kinds are not the XML's).
        if (bic == u"044525569"_s)
            return BankState{true, QString(), QDate(), u"190"_s, true};
        if (bic == u"041234001"_s)
            return BankState{true, QString(), QDate(), u"52"_s, false};
        return BankState{};
    };
    const QStringList lines = CheckDocument(Document(dated), false, date, references);
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
    for (const QString &line : absent)
        QVERIFY2(std::none_of(lines.cbegin(), lines.cend(),
                              [&line](const QString &text) { return text.startsWith(line); }),
                 qPrintable(lines.join(u'\n')));
}

namespace {

// The real directories, each entry as the check sees it after the import.
struct Directory {
    QDate day;
    QList<Ed807Entry> entries;
    QHash<QString, BankState> states;
};

const QList<Directory> &RealDirectories() {
    static const QList<Directory> directories = [] {
        QList<Directory> result;
        for (const char *name : {"20220630ED01OSBR.zip", "20230518ED01OSBR.zip"}) {
            const Ed807Directory read =
                ReadEd807File(QStringLiteral(ORVEX_TEST_DATA "/ed807/") + QLatin1StringView(name));
            Directory directory{read.businessDay, read.entries, {}};
            for (const Ed807Entry &entry : read.entries)
                directory.states.insert(
                    entry.bic, BankState{true, entry.restriction, entry.restrictionDate,
                                         Ed807ParticipantCode(entry.participantType), false});
            result.append(directory);
        }
        return result;
    }();
    return directories;
}

// The account with its control key at the bank (the bank number: BIC digits 7 to 9).
QString WithKey(const QString &account, const QString &bic) {
    const QString digits = bic.mid(6, 3) + account;
    static const int weights[] = {7, 1, 3};
    int sum = 0;
    for (int i = 0; i < 23; ++i)
        sum += (i == 11 ? 0 : digits[i].digitValue()) * weights[i % 3];
    QString keyed = account;
    keyed[8] = QChar(u'0' + 3 * sum % 10);
    return keyed;
}

} // namespace

void TestDocumentCheck::everyTreasuryBody_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<QVariantMap>("changes");
    int count[2] = {0, 0};
    for (int file = 0; file < RealDirectories().size(); ++file) {
        const Directory &directory = RealDirectories()[file];
        // A payer's bank of the same directory: the first credit institution unrestricted.
        const auto bank =
            std::find_if(directory.entries.cbegin(), directory.entries.cend(), [](const auto &e) {
                return e.participantType == u"20"_s && e.restriction.isEmpty() &&
                       e.corrAccount.startsWith(u"30101"_s);
            });
        QVERIFY(bank != directory.entries.cend());
        const QVariantMap payer = {{u"MFKB"_s, bank->bic},
                                   {u"KRKB"_s, bank->corrAccount},
                                   {u"LSKL"_s, WithKey(u"40702810000000000001"_s, bank->bic)}};
        for (const Ed807Entry &entry : directory.entries) {
            if (entry.participantType != u"52"_s || !entry.corrAccount.startsWith(u"40102"_s))
                continue;
            ++count[file];
            const QString name = directory.day.toString(u"yyyy-MM-dd "_s) + entry.bic;
            QVariantMap toTreasury = Taxed({{u"INNMF"_s, u"7707083893"_s},
                                            {u"KPPB"_s, u"770701001"_s},
                                            {u"SSTATUS"_s, u"08"_s},
                                            {u"CODBCLAS"_s, u"04811201010016000120"_s},
                                            {u"MF"_s, entry.bic},
                                            {u"KR"_s, entry.corrAccount},
                                            {u"LSKOR"_s, u"03100643000000011100"_s},
                                            {u"NAMMF"_s, entry.name}});
            toTreasury.insert(payer);
            QTest::newRow(qPrintable(name + u" receiver"_s)) << file << toTreasury;
            // A budget institution paying from its treasury account at the same body.
            QVariantMap fromTreasury = toTreasury;
            fromTreasury.insert({{u"MFKB"_s, entry.bic},
                                 {u"KRKB"_s, entry.corrAccount},
                                 {u"LSKL"_s, u"03234643527010005200"_s}});
            QTest::newRow(qPrintable(name + u" payer"_s)) << file << fromTreasury;
        }
    }
    // Every treasury body that holds a single treasury account.
    QCOMPARE(count[0], 85);
    QCOMPARE(count[1], 89);
}

void TestDocumentCheck::everyTreasuryBody() {
    QFETCH(int, file);
    QFETCH(QVariantMap, changes);
    const Directory &directory = RealDirectories()[file];
    QVariantMap dated = changes;
    dated.insert(u"DD"_s, directory.day);
    CheckReferences references = References();
    references.bankState = [&directory](const QString &bic) {
        return directory.states.value(bic);
    };
    QCOMPARE(CheckDocument(Document(dated), false, directory.day, references), QStringList{});
    // Without a directory the old rule of the office number still decides.
    CheckReferences withoutDirectory = References();
    const QStringList old = CheckDocument(Document(dated), false, directory.day, withoutDirectory);
    const QString bic = dated.value(u"MF"_s).toString();
    if (bic.mid(6, 3).toInt() <= 2)
        QVERIFY(old.contains(u"Корр. счет получателя: Для ЦБ корсчет должен быть пустым"_s));
}

QTEST_GUILESS_MAIN(TestDocumentCheck)
#include "tst_documentcheck.moc"
