#include "common/messagelist.h"
#include "editor/rules/documentcheck.h"

#include <QDateTime>
#include <QTest>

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
    QTest::newRow("21 negative amount is not reported")
        << QVariantMap{{u"SU"_s, -5.0}} << true << QStringList{};
    QTest::newRow("22 operation kind")
        << QVariantMap{{u"VO"_s, null}} << true << QStringList{u"Отсутствует вид операции"_s};
    QTest::newRow("22 operation kind 0 is a kind")
        << QVariantMap{{u"VO"_s, 0}} << true << QStringList{};
    QTest::newRow("23 priority") << QVariantMap{{u"PRIOR"_s, null}} << true
                                 << QStringList{u"Отсутствует очередность платежа"_s};

    // 24 to 27: tax fields
    QTest::newRow("24 status with only TYPNAL empty")
        << Taxed({{u"TYPNAL"_s, null}}) << true << QStringList{u"Отсутствует налоговый реквизит"_s};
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
            return BankState{true, u"ОТЗВ"_s, QDate(2020, 2, 1)};
        if (bic == u"044525000"_s)
            return BankState{true, u"ИНФО"_s, QDate(2020, 2, 1)};
        if (bic == u"017003983"_s)
            return BankState{true, QString(), QDate()};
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

QTEST_GUILESS_MAIN(TestDocumentCheck)
#include "tst_documentcheck.moc"
