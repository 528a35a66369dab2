#include "print/form/printlayout.h"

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
    void itemsStayOnTheBand();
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
    QTest::newRow("01") << PrintLayoutId::Form01 << order;
    QTest::newRow("02") << PrintLayoutId::Form02
                        << ((order - tax) + Names(u"lbPAYCOND lbACCEPT"_s));
    QTest::newRow("06") << PrintLayoutId::Form06 << order;
    QTest::newRow("09") << PrintLayoutId::Form09 << ((order - tax) - Names(u"lbVP"_s));
    QTest::newRow("16") << PrintLayoutId::Form16
                        << (order +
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

void TestPrintLayouts::itemsStayOnTheBand() {
    for (PrintLayoutId id : AllPrintLayouts()) {
        const PrintLayout &layout = PrintLayoutOf(id);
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

void TestPrintLayouts::layoutByOperation_data() {
    QTest::addColumn<QVariant>("vo");
    QTest::addColumn<PrintLayoutId>("expected");
    QTest::newRow("2") << QVariant(2) << PrintLayoutId::Form02;
    QTest::newRow("6") << QVariant(6) << PrintLayoutId::Form06;
    QTest::newRow("9") << QVariant(9) << PrintLayoutId::Form09;
    QTest::newRow("16") << QVariant(16) << PrintLayoutId::Form16;
    QTest::newRow("16 as text") << QVariant(u" 16"_s) << PrintLayoutId::Form16;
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
