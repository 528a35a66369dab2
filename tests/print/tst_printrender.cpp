#include "common/errors.h"
#include "print/printoutput.h"
#include "print/printrender.h"
#include "printfixture.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PrintLayoutId)

namespace {

constexpr int kDotsPerMm = 10;

QImage RenderPage(const FilledPrintForm &form, int dotsPerMm = kDotsPerMm) {
    QImage page(int(kPageWidthMm * dotsPerMm), int(kPageHeightMm * dotsPerMm),
                QImage::Format_RGB32);
    page.setDotsPerMeterX(dotsPerMm * 1000);
    page.setDotsPerMeterY(dotsPerMm * 1000);
    page.fill(Qt::white);
    QPainter painter(&page);
    RenderPrintForm(painter, form);
    painter.end();
    return page;
}

// Darkness of the sheet point given in band millimetres.
bool Dark(const QImage &page, double x, double y) {
    const int px = int((kMarginLeftMm + x) * kDotsPerMm);
    const int py = int((kMarginTopMm + y) * kDotsPerMm);
    return qGray(page.pixel(px, py)) < 128;
}

// Dark dots across a horizontal line at band x, searched around band y.
int Thickness(const QImage &page, double x, double y) {
    const int px = int((kMarginLeftMm + x) * kDotsPerMm);
    const int centre = int((kMarginTopMm + y) * kDotsPerMm);
    int dark = 0;
    for (int py = centre - 12; py <= centre + 12; ++py)
        dark += qGray(page.pixel(px, py)) < 128 ? 1 : 0;
    return dark;
}

QVariantMap WithoutTaxPart() {
    QVariantMap document = SamplePaymentOrder();
    for (const QString &column : {u"CODBCLAS"_s, u"CODOKATO"_s, u"NALPLAT"_s, u"NALPER"_s,
                                  u"NDNAL"_s, u"DDNAL"_s, u"TYPNAL"_s, u"SSTATUS"_s})
        document.insert(column, QString());
    return document;
}

// The ink inside a data label's box on a page rendered at dotsPerMm: the runs of inked
// columns (one per glyph of well-spaced digits) and the inked rows' extent.
struct BoxInk {
    QList<std::pair<int, int>> glyphs; // first and last column of each run
    int top = -1;
    int bottom = -1;
    int span() const {
        return glyphs.isEmpty() ? 0 : glyphs.last().second - glyphs.first().first + 1;
    }
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

BoxInk InkIn(const QImage &page, const MmRect &box, int dotsPerMm, double inset = 0.2) {
    // A little inside the box at the top and bottom: the row's lines stay out.
    const int left = int((kMarginLeftMm + box.left) * dotsPerMm);
    const int right = int((kMarginLeftMm + box.left + box.width) * dotsPerMm);
    const int top = int((kMarginTopMm + box.top + inset) * dotsPerMm);
    const int bottom = int((kMarginTopMm + box.top + box.height - inset) * dotsPerMm);
    BoxInk ink;
    bool inRun = false;
    for (int x = left; x <= right; ++x) {
        bool inked = false;
        for (int y = top; y <= bottom; ++y) {
            if (qGray(page.pixel(x, y)) < 128) {
                inked = true;
                ink.top = ink.top < 0 ? y : std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
        if (inked && !inRun)
            ink.glyphs.append({x, x});
        if (inked)
            ink.glyphs.last().second = x;
        inRun = inked;
    }
    return ink;
}

} // namespace

class TestPrintRender : public QObject {
    Q_OBJECT

private slots:
    void fontsResolveToMetricCompatibleFaces();
    void taxRowOfPaymentOrderIsDrawn();
    void lineThicknessFollowsPenWidth_data();
    void lineThicknessFollowsPenWidth();
    void previewWindow();
    void printingWithoutPrinterSaysSo();
    void copies_data();
    void copies();
    void pdfIntoMissingFolderFails();
    void uinReadFromItsBoxOnThePage_data();
    void uinReadFromItsBoxOnThePage();
};

void TestPrintRender::fontsResolveToMetricCompatibleFaces() {
    const QStringList serif{u"Times New Roman"_s, u"Liberation Serif"_s};
    const QStringList sans{u"Arial"_s, u"Liberation Sans"_s};
    QVERIFY2(serif.contains(QFontInfo(PrintDataFont()).family()),
             qPrintable(QFontInfo(PrintDataFont()).family()));
    QVERIFY2(serif.contains(QFontInfo(PrintHeadingFont()).family()),
             qPrintable(QFontInfo(PrintHeadingFont()).family()));
    QVERIFY2(sans.contains(QFontInfo(PrintCaptionFont()).family()),
             qPrintable(QFontInfo(PrintCaptionFont()).family()));
    QCOMPARE(PrintDataFont().pointSizeF(), 11.0);
    QCOMPARE(PrintCaptionFont().pointSizeF(), 8.0);
}

void TestPrintRender::taxRowOfPaymentOrderIsDrawn() {
    // An empty tax part still prints its row of seven boxes.
    const FilledPrintForm form =
        FillPrintForm(PrintLayoutOf(PrintLayoutId::Form01), WithoutTaxPart(),
                      SampleConstants(false), std::nullopt);
    const QImage page = RenderPage(form);
    for (double x = 1.0; x < 179.5; x += 2.5) {
        QVERIFY2(Dark(page, x, 130.3), qPrintable(QString::number(x)));
        QVERIFY2(Dark(page, x, 135.3), qPrintable(QString::number(x)));
    }
    const QList<double> dividers{45.4, 75.3, 85.3, 110.5, 145.4, 170.5};
    for (double x : dividers) {
        for (double y = 130.8; y < 135.0; y += 0.5)
            QVERIFY2(Dark(page, x, y), qPrintable(QString::number(x)));
    }
    // Between the dividers the boxes are empty.
    const QList<double> boxes{20.0, 60.0, 80.0, 98.0, 128.0, 158.0, 175.0};
    for (double x : boxes)
        QVERIFY2(!Dark(page, x, 132.8), qPrintable(QString::number(x)));
    // Nothing beyond the band's right end.
    QVERIFY(!Dark(page, 181.0, 130.3));
}

void TestPrintRender::lineThicknessFollowsPenWidth_data() {
    QTest::addColumn<std::optional<int>>("penWidth");
    QTest::addColumn<int>("dots"); // at 10 dots per millimetre
    QTest::newRow("designed 3") << std::optional<int>() << 3;
    QTest::newRow("1") << std::optional<int>(1) << 1;
    QTest::newRow("3") << std::optional<int>(3) << 3;
    QTest::newRow("10") << std::optional<int>(10) << 10;
    QTest::newRow("0 is the thinnest") << std::optional<int>(0) << 1;
}

void TestPrintRender::lineThicknessFollowsPenWidth() {
    QFETCH(std::optional<int>, penWidth);
    QFETCH(int, dots);
    for (PrintLayoutId id : AllPrintLayouts()) {
        const PrintLayout &layout = PrintLayoutOf(id);
        const FilledPrintForm form = FillPrintForm(layout, {}, {}, penWidth);
        const QImage page = RenderPage(form);
        // The frame of the form code and the first full-width line of each layout.
        const int frame = Thickness(page, 170.0, 5.3);
        QVERIFY2(std::abs(frame - dots) <= 1,
                 qPrintable(layout.code + u' ' + QString::number(frame)));
        for (const PrintLine &line : layout.lines) {
            if (line.dir == PrintLine::Dir::Horizontal && line.to - line.from > 170) {
                const int across = Thickness(page, 60.0, line.at);
                QVERIFY2(std::abs(across - dots) <= 1,
                         qPrintable(layout.code + u' ' + QString::number(across)));
                break;
            }
        }
    }
}

void TestPrintRender::previewWindow() {
    const FilledPrintForm form =
        FillPrintForm(PrintLayoutOf(PrintLayoutId::Form16), SamplePaymentOrder(), {}, std::nullopt);
    QPointer<QPrintPreviewDialog> dialog = CreatePrintPreview(form, nullptr);
    QCOMPARE(dialog->windowTitle(), u"Платежный ордер 15"_s);
    QPrinter *printer = dialog->printer();
    QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
    QVERIFY(printer->fullPage());
    QCOMPARE(printer->docName(), u"Платежный ордер 15"_s);

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    QVERIFY(preview);
    QTRY_COMPARE(preview->pageCount(), 1);
    dialog->close();
    QTRY_VERIFY(dialog.isNull()); // deletes itself
}

void TestPrintRender::printingWithoutPrinterSaysSo() {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here; printing to it would print a page");
    const FilledPrintForm form =
        FillPrintForm(PrintLayoutOf(PrintLayoutId::Form01), SamplePaymentOrder(), {}, std::nullopt);
    try {
        PrintPrintForm(form, 2);
        QFAIL("printing without a printer reported success");
    } catch (const OrvexError &error) {
        QVERIFY2(error.message().startsWith(u"Принтер не найден"_s), qPrintable(error.message()));
    }
}

void TestPrintRender::copies_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("expected");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("more than 5") << 9 << 5;
    QTest::newRow("none") << 0 << 1;
}

void TestPrintRender::copies() {
    QFETCH(int, copies);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"copies.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    const FilledPrintForm form =
        FillPrintForm(PrintLayoutOf(PrintLayoutId::Form01), SamplePaymentOrder(), {}, std::nullopt);
    PrintPrintFormOn(printer, form, copies);
    QCOMPARE(printer.copyCount(), expected);
    QVERIFY(printer.fullPage());
    QCOMPARE(printer.docName(), u"Платежное поручение 15"_s);
    // A PDF printer makes no copies itself: they are pages of the job.
    QVERIFY(!printer.supportsMultipleCopies());
    QString error;
    const QList<PdfWord> words = ReadPdfWords(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto codes = std::count_if(words.begin(), words.end(),
                                     [](const PdfWord &word) { return word.text == u"0401060"_s; });
    QCOMPARE(int(codes), expected);
}

void TestPrintRender::pdfIntoMissingFolderFails() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"нет/такой/папки/form.pdf"_s);
    const FilledPrintForm form =
        FillPrintForm(PrintLayoutOf(PrintLayoutId::Form01), SamplePaymentOrder(), {}, std::nullopt);
    try {
        WritePrintFormPdf(form, file);
        QFAIL("writing into a missing folder reported success");
    } catch (const OrvexError &error) {
        QVERIFY2(error.message().contains(u"form.pdf"_s), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(file));
}

void TestPrintRender::uinReadFromItsBoxOnThePage_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<QString>("uin");
    const QString uin25 = u"0320123456789012345678901"_s;
    const QString uin20 = u"18810177230012345678"_s;
    for (PrintLayoutId id : AllPrintLayouts()) {
        if (id == PrintLayoutId::Form09)
            continue; // the memorial order has no field 22
        const QString code = PrintLayoutOf(id).code;
        QTest::newRow(qPrintable(code + u" 25 digits"_s)) << id << uin25;
        QTest::newRow(qPrintable(code + u" 20 digits"_s)) << id << uin20;
    }
}

// The identifier is read from the page as the bank clerk sees it: every digit a glyph of
// its own inside the box of field 22, as wide and as tall as the other data print.
void TestPrintRender::uinReadFromItsBoxOnThePage() {
    QFETCH(PrintLayoutId, id);
    QFETCH(QString, uin);
    QVariantMap document = SamplePaymentOrder();
    document.insert(u"UIN"_s, uin);
    document.insert(u"VO"_s, 10); // two digits beside it at the data size
    const FilledPrintForm form =
        FillPrintForm(PrintLayoutOf(id), document, SampleConstants(false), std::nullopt);
    constexpr int dots = 24;
    const QImage page = RenderPage(form, dots);
    const BoxInk ink = InkIn(page, form.layout->label(u"lbUIN"_s)->box, dots);
    QCOMPARE(ink.glyphs.size(), uin.size());
    // Neither narrowed nor cut: the digits span what they span at the data size.
    const double whole = QFontMetricsF(PrintDataFont(), &page).tightBoundingRect(uin).width();
    QVERIFY2(std::abs(ink.span() - whole) <= 0.03 * whole,
             qPrintable(u"%1 of %2 dots"_s.arg(ink.span()).arg(whole)));
    const BoxInk kind = InkIn(page, form.layout->label(u"lbVO"_s)->box, dots, 0.4);
    QCOMPARE(kind.glyphs.size(), 2);
    QVERIFY2(ink.height() >= kind.height() - 1,
             qPrintable(u"%1 against %2 dots"_s.arg(ink.height()).arg(kind.height())));
    // The glyphs stand clear of the box's edges, so nothing of them is cut there.
    const MmRect &box = form.layout->label(u"lbUIN"_s)->box;
    QVERIFY(ink.glyphs.first().first > int((kMarginLeftMm + box.left) * dots) + 1);
    QVERIFY(ink.glyphs.last().second < int((kMarginLeftMm + box.left + box.width) * dots) - 1);
}

QTEST_MAIN(TestPrintRender)
#include "tst_printrender.moc"
