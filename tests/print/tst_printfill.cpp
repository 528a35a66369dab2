#include "common/amountwords.h"
#include "print/form/printfill.h"
#include "printfixture.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PrintLayoutId)

class TestPrintFill : public QObject {
    Q_OBJECT

private slots:
    void labelText_data();
    void labelText();
    void reportTitle_data();
    void reportTitle();
    void penWidth();
    void everyLabelIsFilled();
};

namespace {

const QString kPlace = u" "_s;

} // namespace

void TestPrintFill::labelText_data() {
    QTest::addColumn<PrintLayoutId>("layout");
    QTest::addColumn<QVariantMap>("changes"); // on the sample order; an invalid value removes
    QTest::addColumn<QVariantMap>("constants");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");

    const auto order = PrintLayoutId::Form01;
    const QVariantMap none;
    const QVariantMap split = SampleConstants(true);
    const QVariantMap whole = SampleConstants(false);
    const QVariant remove;

    QTest::newRow("number") << order << none << whole << u"lbND"_s << u"15"_s;
    QTest::newRow("date") << order << none << whole << u"lbDD"_s << u"18.12.2026"_s;
    QTest::newRow("date and time")
        << order << QVariantMap{{u"DD"_s, QDateTime(QDate(2026, 1, 5), QTime(13, 0))}} << whole
        << u"lbDD"_s << u"05.01.2026"_s;
    QTest::newRow("text as stored") << order << QVariantMap{{u"NAMKL"_s, u"  ИП Петров  "_s}}
                                    << whole << u"lbNAMKL"_s << u"  ИП Петров  "_s;
    QTest::newRow("empty column") << order << QVariantMap{{u"KPPA"_s, QString()}} << whole
                                  << u"lbKPPA"_s << QString();
    QTest::newRow("null column") << order
                                 << QVariantMap{{u"KPPA"_s,
                                                 QVariant(QMetaType(QMetaType::QString))}}
                                 << whole << u"lbKPPA"_s << QString();
    QTest::newRow("missing column")
        << order << QVariantMap{{u"NAMKL"_s, remove}} << whole << u"lbNAMKL"_s << QString();
    QTest::newRow("column name case")
        << order << QVariantMap{{u"ND"_s, remove}, {u"nd"_s, 42}} << whole << u"lbND"_s << u"42"_s;
    QTest::newRow("integral double")
        << order << QVariantMap{{u"PRIOR"_s, 5.0}} << whole << u"lbPRIOR"_s << u"5"_s;
    QTest::newRow("fraction as stored")
        << order << QVariantMap{{u"PRIOR"_s, 5.125}} << whole << u"lbPRIOR"_s << u"5.125"_s;

    QTest::newRow("amount") << order << none << whole << u"lbSU"_s << u"1234-50"_s;
    QTest::newRow("amount kopecks")
        << order << QVariantMap{{u"SU"_s, 0.07}} << whole << u"lbSU"_s << u"0-07"_s;
    QTest::newRow("zero amount") << order << QVariantMap{{u"SU"_s, 0.0}} << whole << u"lbSU"_s
                                 << u"0-00"_s;
    QTest::newRow("empty amount") << order
                                  << QVariantMap{{u"SU"_s, QVariant(QMetaType(QMetaType::Double))}}
                                  << whole << u"lbSU"_s << u"0-00"_s;
    QTest::newRow("words") << order << none << whole << u"lbSUMPROP"_s
                           << u"Одна тысяча двести тридцать четыре рубля 50 копеек"_s;
    QTest::newRow("words of empty amount")
        << order << QVariantMap{{u"SU"_s, QVariant(QMetaType(QMetaType::Double))}} << whole
        << u"lbSUMPROP"_s << SumInWords(0);
    QTest::newRow("remaining amount") << PrintLayoutId::Form16 << QVariantMap{{u"SU_OST"_s, 500.25}}
                                      << whole << u"lbSU_OST"_s << u"500-25"_s;
    QTest::newRow("no remaining amount")
        << PrintLayoutId::Form16 << none << whole << u"lbSU_OST"_s << u"0-00"_s;

    QTest::newRow("status 2") << order << QVariantMap{{u"SSTATUS"_s, u"2"_s}} << whole
                              << u"lbSSTATUS"_s << u"02"_s;
    QTest::newRow("status 14") << order << QVariantMap{{u"SSTATUS"_s, u"14"_s}} << whole
                               << u"lbSSTATUS"_s << u"14"_s;
    QTest::newRow("status empty") << order << QVariantMap{{u"SSTATUS"_s, QString()}} << whole
                                  << u"lbSSTATUS"_s << QString();
    QTest::newRow("operation 1") << order << none << whole << u"lbVO"_s << u"01"_s;
    QTest::newRow("operation 16") << PrintLayoutId::Form16 << QVariantMap{{u"VO"_s, 16}} << whole
                                  << u"lbVO"_s << u"16"_s;
    QTest::newRow("operation empty")
        << order << QVariantMap{{u"VO"_s, QVariant(QMetaType(QMetaType::Int))}} << whole
        << u"lbVO"_s << QString();

    QTest::newRow("purpose lines")
        << order << none << whole << u"lbNKOR"_s
        << u"Оплата по счёту № 118 от 10.12.2026 за канцелярские товары\n"
           u"В т.ч. НДС 20% - 205-75"_s;
    QTest::newRow("payment condition")
        << PrintLayoutId::Form02 << QVariantMap{{u"PAYCOND"_s, u"В течение\r\n5 дней"_s}} << whole
        << u"lbPAYCOND"_s << u"В течение\n5 дней"_s;
    QTest::newRow("CR alone breaks a line")
        << PrintLayoutId::Form02 << QVariantMap{{u"PAYCOND"_s, u"В течение\r5 дней"_s}} << whole
        << u"lbPAYCOND"_s << u"В течение\n5 дней"_s;
    QTest::newRow("acceptance term") << PrintLayoutId::Form02 << QVariantMap{{u"ACCEPT"_s, u"5"_s}}
                                     << whole << u"lbACCEPT"_s << u"5"_s;

    QTest::newRow("split name") << order << none << split << u"lbNAMMFKB"_s << u"ПАО СБЕРБАНК"_s;
    QTest::newRow("split place") << order << none << split << u"lbMFKBPLACE"_s << u"г. Москва"_s;
    QTest::newRow("split receiver name")
        << order << none << split << u"lbNAMMF"_s << u"АО \"АЛЬФА-БАНК\""_s;
    QTest::newRow("split receiver place")
        << order << none << split << u"lbMFPLACE"_s << u"г. Москва"_s;
    QTest::newRow("split at first divider")
        << order << QVariantMap{{u"NAMMFKB"_s, u"БАНК, ФИЛИАЛ, г. Тверь"_s}} << split
        << u"lbMFKBPLACE"_s << u"ФИЛИАЛ, г. Тверь"_s;
    QTest::newRow("split on memorial order")
        << PrintLayoutId::Form09 << none << split << u"lbMFKBPLACE"_s << u"г. Москва"_s;
    QTest::newRow("place at most 255")
        << order << QVariantMap{{u"NAMMFKB"_s, QString(u"Б, "_s + QString(300, u'я'))}} << split
        << u"lbMFKBPLACE"_s << QString(255, u'я');
    QTest::newRow("no split: whole name")
        << order << none << whole << u"lbNAMMFKB"_s << u"ПАО СБЕРБАНК, г. Москва"_s;
    QTest::newRow("no split: place space") << order << none << whole << u"lbMFKBPLACE"_s << kPlace;
    QTest::newRow("no divider in name")
        << order << QVariantMap{{u"NAMMFKB"_s, u"ПАО СБЕРБАНК г. Москва"_s}} << split
        << u"lbNAMMFKB"_s << u"ПАО СБЕРБАНК г. Москва"_s;
    QTest::newRow("no divider: place space")
        << order << QVariantMap{{u"NAMMF"_s, u"ПАО СБЕРБАНК г. Москва"_s}} << split
        << u"lbMFPLACE"_s << kPlace;
    QTest::newRow("empty divider") << order << none << SampleConstants(true, QString())
                                   << u"lbNAMMFKB"_s << u"ПАО СБЕРБАНК, г. Москва"_s;
    QTest::newRow("divide flag as 1") << order << none
                                      << QVariantMap{{u"DEVIDEBANKPLACE"_s, QVariant(1)},
                                                     {u"BANKPLACEDEVIDER"_s, QVariant(u", "_s)}}
                                      << u"lbNAMMFKB"_s << u"ПАО СБЕРБАНК"_s;
    QTest::newRow("no constants row")
        << order << none << QVariantMap() << u"lbNAMMFKB"_s << u"ПАО СБЕРБАНК, г. Москва"_s;
    QTest::newRow("missing bank: place space")
        << order << QVariantMap{{u"NAMMFKB"_s, remove}} << split << u"lbMFKBPLACE"_s << kPlace;
}

void TestPrintFill::labelText() {
    QFETCH(PrintLayoutId, layout);
    QFETCH(QVariantMap, changes);
    QFETCH(QVariantMap, constants);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QVariantMap document = SamplePaymentOrder();
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value().isValid())
            document.insert(it.key(), it.value());
        else
            document.remove(it.key());
    }
    const FilledPrintForm form =
        FillPrintForm(PrintLayoutOf(layout), document, constants, std::nullopt);
    QVERIFY2(form.texts.contains(label), qPrintable(label));
    QCOMPARE(form.text(label), expected);
}

void TestPrintFill::reportTitle_data() {
    QTest::addColumn<PrintLayoutId>("layout");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("order") << PrintLayoutId::Form01 << QVariant(15) << u"Платежное поручение 15"_s;
    QTest::newRow("demand") << PrintLayoutId::Form02 << QVariant(7) << u"Платежное требование 7"_s;
    QTest::newRow("collection") << PrintLayoutId::Form06 << QVariant(8)
                                << u"Инкассовое поручение 8"_s;
    QTest::newRow("memorial") << PrintLayoutId::Form09 << QVariant(9) << u"Мемориальный ордер 9"_s;
    QTest::newRow("ordinance") << PrintLayoutId::Form16 << QVariant(1) << u"Платежный ордер 1"_s;
    QTest::newRow("no number") << PrintLayoutId::Form01 << QVariant() << u"Платежное поручение "_s;
}

void TestPrintFill::reportTitle() {
    QFETCH(PrintLayoutId, layout);
    QFETCH(QVariant, number);
    QFETCH(QString, expected);
    QVariantMap document = SamplePaymentOrder();
    if (number.isValid())
        document.insert(u"ND"_s, number);
    else
        document.remove(u"ND"_s);
    QCOMPARE(FillPrintForm(PrintLayoutOf(layout), document, {}, std::nullopt).reportTitle,
             expected);
}

void TestPrintFill::penWidth() {
    const PrintLayout &layout = PrintLayoutOf(PrintLayoutId::Form01);
    QCOMPARE(FillPrintForm(layout, {}, {}, std::nullopt).penWidth, 3);
    QCOMPARE(FillPrintForm(layout, {}, {}, 1).penWidth, 1);
    QCOMPARE(FillPrintForm(layout, {}, {}, 0).penWidth, 0);
}

void TestPrintFill::everyLabelIsFilled() {
    // An empty document: every data label is there, with its designed caption.
    for (PrintLayoutId id : AllPrintLayouts()) {
        const PrintLayout &layout = PrintLayoutOf(id);
        const FilledPrintForm form = FillPrintForm(layout, {}, SampleConstants(true), std::nullopt);
        QCOMPARE(form.texts.size(), layout.labels.size());
        for (const PrintDataLabel &label : layout.labels) {
            QString designed;
            if (label.name == u"lbMFKBPLACE"_s || label.name == u"lbMFPLACE"_s)
                designed = kPlace;
            else if (label.name == u"lbSUMPROP"_s)
                designed = SumInWords(0);
            QCOMPARE(form.text(label.name), designed);
        }
    }
}

QTEST_APPLESS_MAIN(TestPrintFill)
#include "tst_printfill.moc"
