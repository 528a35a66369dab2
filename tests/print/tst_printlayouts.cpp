#include "print/form/printlayout.h"

#include <QRectF>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PrintLayoutId)

namespace {

QSet<QString> Names(const QString &spaceSeparated) {
    const QStringList list = spaceSeparated.split(u' ', Qt::SkipEmptyParts);
    return {list.begin(), list.end()};
}

// The data labels every layout prints, as the forms list them.
const QString kOrderColumns =
    u"lbND lbDD lbVP lbSSTATUS lbSUMPROP lbINNMFKB lbKPPA lbSU lbNAMKL lbLSKL lbMFKB "
    u"lbNAMMFKB lbKRKB lbMFKBPLACE lbMF lbNAMMF lbKR lbMFPLACE lbINNMF lbKPPB lbLSKOR "
    u"lbNAMKOR lbVO lbPRIOR lbCODBCLAS lbCODOKATO lbNALPLAT lbNALPER lbNDNAL lbDDNAL "
    u"lbTYPNAL lbNKOR"_s;
const QString kTaxColumns =
    u"lbSSTATUS lbKPPA lbKPPB lbCODBCLAS lbCODOKATO lbNALPLAT lbNALPER lbNDNAL lbDDNAL lbTYPNAL"_s;

} // namespace

class TestPrintLayouts : public QObject {
    Q_OBJECT

private slots:
    void layoutHeads_data();
    void layoutHeads();
    void dataLabels_data();
    void dataLabels();
    void labelBoxes_data();
    void labelBoxes();
    void captionPlaces_data();
    void captionPlaces();
    void itemsStayOnTheBand();
    void editionOfTheDocumentsDate();
    void memorialOrderOf2161U();
    void fieldTwentyCaption();
    void layoutByOperation_data();
    void layoutByOperation();
    void layoutByCode();
    void viewAsMenu();
};

void TestPrintLayouts::layoutHeads_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("formCode");
    QTest::addColumn<double>("bandHeight");
    QTest::newRow("01") << PrintLayoutId::Form01 << u"TOrvexPrintForm01"_s
                        << u"Платежное поручение"_s << u"ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №"_s << u"0401060"_s
                        << 210.3;
    QTest::newRow("02") << PrintLayoutId::Form02 << u"TOrvexPrintForm02"_s
                        << u"Платежное требование"_s << u"ПЛАТЕЖНОЕ ТРЕБОВАНИЕ №"_s << u"0401061"_s
                        << 271.7;
    QTest::newRow("06") << PrintLayoutId::Form06 << u"TOrvexPrintForm06"_s
                        << u"Инкассовое поручение"_s << u"ИНКАССОВОЕ ПОРУЧЕНИЕ №"_s << u"0401071"_s
                        << 271.7;
    QTest::newRow("09") << PrintLayoutId::Form09 << u"TOrvexPrintForm09"_s
                        << u"Мемориальный ордер"_s << u"МЕМОРИАЛЬНЫЙ ОРДЕР №"_s << u"0401108"_s
                        << 144.7;
    QTest::newRow("16") << PrintLayoutId::Form16 << u"TOrvexPrintForm16"_s << u"Платежный ордер"_s
                        << u"ПЛАТЕЖНЫЙ ОРДЕР №"_s << u"0401066"_s << 159.5;
}

void TestPrintLayouts::layoutHeads() {
    QFETCH(PrintLayoutId, id);
    QFETCH(QString, className);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(QString, formCode);
    QFETCH(double, bandHeight);
    const PrintLayout &layout = PrintLayoutOf(id);
    QCOMPARE(layout.id, id);
    QCOMPARE(layout.className, className);
    QCOMPARE(layout.reportTitle, title);
    QCOMPARE(layout.formCode, formCode);
    QCOMPARE(layout.bandHeight, bandHeight);
    QCOMPARE(layout.designPenWidth, 3);

    // Heading and form code are captions of their own face, the code framed top right.
    int headings = 0;
    for (const PrintCaption &caption : layout.captions) {
        if (caption.face != PrintCaption::Face::Heading)
            continue;
        ++headings;
        QVERIFY2(caption.text == heading || caption.text == formCode, qPrintable(caption.text));
        if (caption.text == formCode) {
            QCOMPARE(caption.box.left, 163.0);
            QVERIFY(caption.box.top < 1.0);
        }
    }
    QCOMPARE(headings, 2);
    QCOMPARE(layout.rectangles.first().left, 158.2);
    QCOMPARE(layout.rectangles.first().width, 22.0);
}

void TestPrintLayouts::dataLabels_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<QSet<QString>>("expected");
    const QSet<QString> order = Names(kOrderColumns);
    const QSet<QString> tax = Names(kTaxColumns);
    const QSet<QString> uin = Names(u"lbUIN"_s); // field 22, not on the memorial order
    QTest::newRow("01") << PrintLayoutId::Form01 << order + uin;
    QTest::newRow("02") << PrintLayoutId::Form02
                        << ((order - tax) + Names(u"lbPAYCOND lbACCEPT"_s) + uin);
    QTest::newRow("06") << PrintLayoutId::Form06 << order + uin;
    QTest::newRow("09") << PrintLayoutId::Form09 << ((order - tax) - Names(u"lbVP"_s));
    QTest::newRow("16") << PrintLayoutId::Form16
                        << (order + uin +
                            Names(u"lbN_CH_PL lbSHIFR lbN_PLDOK lbD_PL lbSU_OST lbOPERATION"_s));
}

void TestPrintLayouts::dataLabels() {
    QFETCH(PrintLayoutId, id);
    QFETCH(QSet<QString>, expected);
    QSet<QString> names;
    for (const PrintDataLabel &label : PrintLayoutOf(id).labels) {
        QVERIFY2(!names.contains(label.name), qPrintable(label.name));
        names.insert(label.name);
    }
    QCOMPARE(names, expected);
}

void TestPrintLayouts::labelBoxes_data() {
    // Boxes the layouts share by name but place differently, as the forms give them.
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("box");
    const auto f01 = PrintLayoutId::Form01, f02 = PrintLayoutId::Form02,
               f06 = PrintLayoutId::Form06, f09 = PrintLayoutId::Form09,
               f16 = PrintLayoutId::Form16;
    QTest::newRow("01 number") << f01 << u"lbND"_s << QRectF(57.1, 15.3, 29.9, 4.8);
    QTest::newRow("02 number") << f02 << u"lbND"_s << QRectF(59.3, 15.3, 29.9, 4.8);
    QTest::newRow("06 number") << f06 << u"lbND"_s << QRectF(58.7, 15.3, 27.8, 4.8);
    QTest::newRow("09 number") << f09 << u"lbND"_s << QRectF(55.0, 10.6, 27.8, 4.8);
    QTest::newRow("16 number") << f16 << u"lbND"_s << QRectF(46.6, 10.6, 27.8, 4.8);
    QTest::newRow("01 purpose") << f01 << u"lbNKOR"_s << QRectF(0.5, 136.3, 178.6, 23.5);
    QTest::newRow("02 purpose") << f02 << u"lbNKOR"_s << QRectF(0.5, 141.8, 178.6, 23.5);
    QTest::newRow("06 purpose") << f06 << u"lbNKOR"_s << QRectF(0.5, 127.0, 178.6, 27.8);
    QTest::newRow("09 purpose") << f09 << u"lbNKOR"_s << QRectF(0.5, 106.9, 177.5, 18.3);
    QTest::newRow("16 purpose") << f16 << u"lbNKOR"_s << QRectF(0.5, 127.5, 114.0, 27.3);
    QTest::newRow("06 payer") << f06 << u"lbNAMKL"_s << QRectF(0.5, 46.0, 99.2, 14.8);
    QTest::newRow("09 receiver") << f09 << u"lbNAMKOR"_s << QRectF(0.5, 86.3, 99.2, 13.5);
    QTest::newRow("16 status") << f16 << u"lbSSTATUS"_s << QRectF(173.6, 10.6, 5.6, 4.8);
    QTest::newRow("16 priority") << f16 << u"lbPRIOR"_s << QRectF(157.2, 91.0, 21.2, 5.6);
    QTest::newRow("01 code") << f01 << u"lbUIN"_s << QRectF(116.0, 125.4, 48.8, 4.8);
    QTest::newRow("16 code") << f16 << u"lbUIN"_s << QRectF(116.0, 100.5, 48.8, 4.8);
    QTest::newRow("02 condition") << f02 << u"lbPAYCOND"_s << QRectF(22.0, 25.9, 126.5, 12.4);
    QTest::newRow("06 tax type") << f06 << u"lbTYPNAL"_s << QRectF(171.4, 120.7, 8.5, 5.6);
}

void TestPrintLayouts::labelBoxes() {
    QFETCH(PrintLayoutId, id);
    QFETCH(QString, name);
    QFETCH(QRectF, box);
    const PrintDataLabel *label = PrintLayoutOf(id).label(name);
    QVERIFY(label);
    const MmRect &b = label->box;
    QCOMPARE(QRectF(b.left, b.top, b.width, b.height), box);
}

void TestPrintLayouts::captionPlaces_data() {
    // Captions whose place or kind differs between the layouts, and some a layout lacks.
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("place");
    QTest::addColumn<QRectF>("box"); // QRectF(): the layout has no such caption
    const int fitted = int(PrintCaption::Place::Fitted);
    const int centred = int(PrintCaption::Place::Centred);
    const int wrapped = int(PrintCaption::Place::Wrapped);
    const auto f01 = PrintLayoutId::Form01, f02 = PrintLayoutId::Form02,
               f06 = PrintLayoutId::Form06, f09 = PrintLayoutId::Form09,
               f16 = PrintLayoutId::Form16;
    QTest::newRow("01 signatures centred")
        << f01 << u"Подписи"_s << centred << QRectF(50.8, 166.2, 59.5, 4.0);
    QTest::newRow("09 signatures fitted")
        << f09 << u"Подписи"_s << fitted << QRectF(0.5, 129.1, 0, 0);
    QTest::newRow("16 no signatures") << f16 << u"Подписи"_s << fitted << QRectF();
    QTest::newRow("16 bank marks fitted")
        << f16 << u"Отметки банка"_s << fitted << QRectF(138.1, 122.0, 0, 0);
    QTest::newRow("09 words caption")
        << f09 << u"Сумма прописью"_s << wrapped << QRectF(0.5, 20.9, 17.2, 8.2);
    QTest::newRow("02 acceptance caption")
        << f02 << u"Срок для акцепта"_s << wrapped << QRectF(150.8, 25.9, 17.2, 11.4);
    QTest::newRow("06 form code") << f06 << u"0401071"_s << fitted << QRectF(163.0, 0.5, 0, 0);
    QTest::newRow("09 receiver INN") << f09 << u"ИНН"_s << fitted << QRectF(0.5, 80.7, 0, 0);
    QTest::newRow("02 partial number")
        << f02 << u"№ ч. плат."_s << centred << QRectF(0.5, 206.6, 9.0, 9.0);
    QTest::newRow("16 partial number")
        << f16 << u"№ ч. плат."_s << centred << QRectF(0.0, 100.8, 19.3, 4.0);
    QTest::newRow("16 remaining amount")
        << f16 << u"Сумма ост. пл."_s << wrapped << QRectF(101.3, 105.8, 11.1, 7.4);
    QTest::newRow("06 no payment term") << f06 << u"Срок плат."_s << fitted << QRectF();
    QTest::newRow("09 payment term")
        << f09 << u"Срок плат."_s << fitted << QRectF(135.7, 90.8, 0, 0);
    QTest::newRow("06 receiver bank marks")
        << f06 << u"Отметки банка получателя"_s << centred << QRectF(124.9, 161.9, 53.2, 4.0);
}

void TestPrintLayouts::captionPlaces() {
    QFETCH(PrintLayoutId, id);
    QFETCH(QString, text);
    QFETCH(int, place);
    QFETCH(QRectF, box);
    bool printed = false;
    bool atPlace = false;
    for (const PrintCaption &caption : PrintLayoutOf(id).captions) {
        if (caption.text != text)
            continue;
        printed = true;
        const MmRect &b = caption.box;
        atPlace = atPlace ||
                  (int(caption.place) == place && QRectF(b.left, b.top, b.width, b.height) == box);
    }
    if (box != QRectF())
        QVERIFY2(atPlace, qPrintable(text));
    else
        QVERIFY2(!printed, qPrintable(text));
}

void TestPrintLayouts::itemsStayOnTheBand() {
    QList<const PrintLayout *> editions;
    for (PrintLayoutId id : AllPrintLayouts()) {
        editions.append(&PrintLayoutOf(id));
        for (const QDate &from : PrintLayoutEditions(id))
            editions.append(&PrintLayoutOf(id, from));
    }
    for (const PrintLayout *edition : editions) {
        const PrintLayout &layout = *edition;
        const auto inside = [&](double x, double y, double w, double h) {
            return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= kBandWidthMm &&
                   y + h <= layout.bandHeight;
        };
        for (const PrintDataLabel &label : layout.labels) {
            const MmRect &b = label.box;
            QVERIFY2(inside(b.left, b.top, b.width, b.height) && b.width > 0 && b.height > 4,
                     qPrintable(layout.code + u' ' + label.name));
        }
        for (const PrintCaption &caption : layout.captions) {
            const MmRect &b = caption.box;
            const bool sized = caption.place != PrintCaption::Place::Fitted;
            QVERIFY2(inside(b.left, b.top, b.width, b.height) && sized == (b.width > 0),
                     qPrintable(layout.code + u' ' + caption.text));
        }
        for (const PrintLine &line : layout.lines) {
            const bool across = line.dir == PrintLine::Dir::Horizontal;
            QVERIFY2(line.from < line.to &&
                         (across ? inside(line.from, line.at, line.to - line.from, 0)
                                 : inside(line.at, line.from, 0, line.to - line.from)),
                     qPrintable(layout.code + u' ' + QString::number(line.at)));
        }
        for (const MmRect &b : layout.rectangles)
            QVERIFY(inside(b.left, b.top, b.width, b.height));
    }
}

// A document dated the day before a new edition prints on the layout of its time, one
// dated on the day or later on the new one; without a date, on the latest.
void TestPrintLayouts::editionOfTheDocumentsDate() {
    int editions = 0;
    for (PrintLayoutId id : AllPrintLayouts()) {
        const PrintLayout *before = &PrintLayoutOf(id);
        for (const QDate &from : PrintLayoutEditions(id)) {
            QCOMPARE(&PrintLayoutOf(id, from.addDays(-1)), before);
            const PrintLayout *edition = &PrintLayoutOf(id, from);
            QVERIFY(edition != before);
            QCOMPARE(edition->id, id);
            QCOMPARE(edition->formCode, before->formCode);
            QCOMPARE(&PrintLayoutOf(id, from.addYears(20)), &PrintLayoutOf(id, QDate()));
            before = edition;
            ++editions;
        }
        if (PrintLayoutEditions(id).isEmpty())
            QCOMPARE(&PrintLayoutOf(id, QDate(2026, 12, 18)), &PrintLayoutOf(id));
    }
    QVERIFY(editions >= 1);
    QCOMPARE(PrintLayoutEditions(PrintLayoutId::Form09), QList<QDate>{QDate(2008, 12, 29)});
}

// The memorial order as the Bank of Russia's Указание № 2161-У gives it: the compiler,
// the debit and credit accounts with their names, the amount in figures and in words, the
// document's code, the operation's content and the enclosures; no bank, INN, KPP or
// priority boxes of the payment order.
void TestPrintLayouts::memorialOrderOf2161U() {
    const PrintLayout &layout = PrintLayoutOf(PrintLayoutId::Form09, QDate(2009, 1, 1));
    QSet<QString> names;
    for (const PrintDataLabel &label : layout.labels)
        names.insert(label.name);
    QCOMPARE(names, Names(u"lbNAMMFKB lbND lbDD lbNAMKL lbLSKL lbSU lbNAMKOR lbLSKOR "
                          u"lbSUMPROP lbVO lbNKOR"_s));
    QStringList captions;
    for (const PrintCaption &caption : layout.captions)
        captions.append(caption.text);
    for (const QString &expected :
         {u"0401108"_s, u"Код формы документа по ОКУД"_s, u"Составитель"_s,
          u"МЕМОРИАЛЬНЫЙ ОРДЕР №"_s, u"Дата"_s, u"Наименование счета"_s, u"Дебет"_s, u"Кредит"_s,
          u"счета"_s, u"Сумма цифрами"_s, u"Сумма прописью"_s, u"Шифр документа"_s, u"Подписи"_s,
          u"Приложение:"_s, u"документов на"_s, u"листах."_s})
        QVERIFY2(captions.contains(expected), qPrintable(expected));
    QVERIFY(std::any_of(captions.cbegin(), captions.cend(), [](const QString &text) {
        return text.startsWith(u"Содержание операции, наименование, номер и дата документа"_s);
    }));
    for (const QString &absent : {u"ИНН"_s, u"КПП"_s, u"БИК"_s, u"Банк плательщика"_s,
                                  u"Банк получателя"_s, u"Очер. плат."_s, u"Вид оп."_s})
        QVERIFY2(!captions.contains(absent), qPrintable(absent));
    QCOMPARE(captions.count(u"Наименование счета"_s), 2);
}

void TestPrintLayouts::fieldTwentyCaption() {
    for (PrintLayoutId id : AllPrintLayouts()) {
        QStringList captions;
        for (const PrintCaption &caption : PrintLayoutOf(id).captions)
            captions.append(caption.text);
        QVERIFY2(captions.contains(u"Наз. пл."_s), qPrintable(PrintLayoutOf(id).code));
        QVERIFY(!captions.contains(u"Назн. пл."_s));
    }
}

void TestPrintLayouts::layoutByOperation_data() {
    QTest::addColumn<QVariant>("vo");
    QTest::addColumn<PrintLayoutId>("expected");
    QTest::newRow("2") << QVariant(2) << PrintLayoutId::Form02;
    QTest::newRow("6") << QVariant(6) << PrintLayoutId::Form06;
    QTest::newRow("9") << QVariant(9) << PrintLayoutId::Form09;
    QTest::newRow("16") << QVariant(16) << PrintLayoutId::Form16;
    QTest::newRow("16 as text") << QVariant(u" 16"_s) << PrintLayoutId::Form16;
    QTest::newRow("2 between blanks") << QVariant(u" 2 "_s) << PrintLayoutId::Form02;
    QTest::newRow("16 as double") << QVariant(16.0) << PrintLayoutId::Form16;
    QTest::newRow("1") << QVariant(1) << PrintLayoutId::Form01;
    QTest::newRow("0") << QVariant(0) << PrintLayoutId::Form01;
    QTest::newRow("3") << QVariant(3) << PrintLayoutId::Form01;
    QTest::newRow("null") << QVariant() << PrintLayoutId::Form01;
    QTest::newRow("null int") << QVariant(QMetaType(QMetaType::Int)) << PrintLayoutId::Form01;
    QTest::newRow("empty text") << QVariant(QString()) << PrintLayoutId::Form01;
    QTest::newRow("not a number") << QVariant(u"шесть"_s) << PrintLayoutId::Form01;
}

void TestPrintLayouts::layoutByOperation() {
    QFETCH(QVariant, vo);
    QFETCH(PrintLayoutId, expected);
    QCOMPARE(PrintLayoutForOperation(vo), expected);
}

void TestPrintLayouts::layoutByCode() {
    for (PrintLayoutId id : AllPrintLayouts())
        QCOMPARE(PrintLayoutFromCode(PrintLayoutOf(id).code), std::optional(id));
    for (const QString &code : {u""_s, u"1"_s, u"03"_s, u"16 "_s, u"TOrvexPrintForm01"_s})
        QVERIFY2(!PrintLayoutFromCode(code), qPrintable(code));
}

void TestPrintLayouts::viewAsMenu() {
    const QList<ViewAsItem> &items = ViewAsItems();
    QCOMPARE(items.size(), 5);
    const QList<PrintLayoutId> order{PrintLayoutId::Form01, PrintLayoutId::Form02,
                                     PrintLayoutId::Form06, PrintLayoutId::Form16,
                                     PrintLayoutId::Form09};
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items.at(i).layout, order.at(i));
    QCOMPARE(items.at(4).text, u"&Мемориальный ордер"_s);
    QCOMPARE(items.at(4).componentName, u"N6"_s);
    QCOMPARE(items.at(0).componentName, u"Gkfntyjtgjhextybt1"_s);
}

QTEST_APPLESS_MAIN(TestPrintLayouts)
#include "tst_printlayouts.moc"
