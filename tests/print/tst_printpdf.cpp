#include "print/printoutput.h"
#include "print/printrender.h"
#include "printfixture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PrintLayoutId)

namespace {

constexpr double kTolerance = 0.5; // mm

// The sample order with the fields of the layout's own form filled in too.
QVariantMap SampleFor(PrintLayoutId id) {
    QVariantMap document = SamplePaymentOrder();
    if (id == PrintLayoutId::Form02) {
        document.insert(u"PAYCOND"_s, u"Оплата по получении\r\nтовара"_s);
        document.insert(u"ACCEPT"_s, u"5"_s);
    }
    if (id == PrintLayoutId::Form16) {
        document.insert(u"N_CH_PL"_s, 2);
        document.insert(u"SHIFR"_s, 1);
        document.insert(u"N_PLDOK"_s, 118);
        document.insert(u"D_PL"_s, QDate(2026, 12, 1));
        document.insert(u"SU_OST"_s, 500.25);
        document.insert(u"OPERATION"_s, u"Частичная оплата"_s);
    }
    return document;
}

FilledPrintForm Fill(PrintLayoutId id, const QVariantMap &document, bool divide = false) {
    return FillPrintForm(PrintLayoutOf(id), document, SampleConstants(divide), std::nullopt);
}

// The words on the line that starts at the given top, between left and right.
QList<PdfWord> LineAt(const QList<PdfWord> &words, double top, double left, double right) {
    QList<PdfWord> line;
    for (const PdfWord &word : words) {
        if (std::abs(word.mm.top() - top) <= kTolerance && word.mm.left() >= left - kTolerance &&
            word.mm.right() <= right + kTolerance)
            line.append(word);
    }
    std::sort(line.begin(), line.end(),
              [](const PdfWord &a, const PdfWord &b) { return a.mm.left() < b.mm.left(); });
    return line;
}

// Checks that the first line of text stands at the top of the box, from its left edge
// or centred in it (sheet millimetres).
void CheckFirstLine(const QList<PdfWord> &words, const QString &text, const QRectF &box,
                    bool centred, const QString &what) {
    const QString firstWord = text.split(u'\n').first().split(u' ', Qt::SkipEmptyParts).value(0);
    const QList<PdfWord> line = LineAt(words, box.top(), box.left(), box.right());
    QVERIFY2(!line.isEmpty(), qPrintable(what + u": nothing at the top of the box"_s));
    QVERIFY2(line.first().text == firstWord,
             qPrintable(what + u": "_s + line.first().text + u" instead of "_s + firstWord));
    if (centred) {
        const double middle = (line.first().mm.left() + line.last().mm.right()) / 2;
        QVERIFY2(std::abs(middle - box.center().x()) <= kTolerance,
                 qPrintable(what + u": centre "_s + QString::number(middle)));
    } else {
        QVERIFY2(std::abs(line.first().mm.left() - box.left()) <= kTolerance,
                 qPrintable(what + u": left "_s + QString::number(line.first().mm.left())));
    }
}

QRectF OnSheet(const MmRect &box) {
    return {kMarginLeftMm + box.left, kMarginTopMm + box.top, box.width, box.height};
}

bool HasWordAt(const QList<PdfWord> &words, const QString &text, double left, double top) {
    for (const PdfWord &word : words) {
        if (word.text == text && std::abs(word.mm.left() - left) <= kTolerance &&
            std::abs(word.mm.top() - top) <= kTolerance)
            return true;
    }
    return false;
}

bool HasWord(const QList<PdfWord> &words, const QString &text) {
    return std::any_of(words.begin(), words.end(),
                       [&](const PdfWord &word) { return word.text == text; });
}

} // namespace

class TestPrintPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layouts_data();
    void labelsStandInTheirBoxes_data() { layouts_data(); }
    void labelsStandInTheirBoxes();
    void captionsStandAtTheirPlaces_data() { layouts_data(); }
    void captionsStandAtTheirPlaces();
    void paymentOrderTextsAtTheirPlaces_data();
    void paymentOrderTextsAtTheirPlaces();
    void amountInWords();
    void fitHoldsAtEveryResolution_data();
    void fitHoldsAtEveryResolution();
    void wordWiderThanItsBoxPrintsWhole_data();
    void wordWiderThanItsBoxPrintsWhole();
    void longPayerNameWrapsAndIsCut_data();
    void longPayerNameWrapsAndIsCut();
    void purposeIsCutAtItsBox_data();
    void purposeIsCutAtItsBox();
    void partialPaymentFields();
    void statusPrintsWithTwoDigits_data();
    void statusPrintsWithTwoDigits();
    void uinPrintsWholeInItsBox_data();
    void uinPrintsWholeInItsBox();
    void bankPlaceSplitsAtTheDivider();
    void pageIsA4WithTitle();

private:
    QTemporaryDir m_dir;
};

void TestPrintPdf::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestPrintPdf::layouts_data() {
    QTest::addColumn<PrintLayoutId>("id");
    for (PrintLayoutId id : AllPrintLayouts())
        QTest::newRow(qPrintable(PrintLayoutOf(id).code)) << id;
}

void TestPrintPdf::labelsStandInTheirBoxes() {
    QFETCH(PrintLayoutId, id);
    const FilledPrintForm form = Fill(id, SampleFor(id), true);
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    int checked = 0;
    for (const PrintDataLabel &label : form.layout->labels) {
        const QString text = form.text(label.name);
        if (text.trimmed().isEmpty())
            continue;
        CheckFirstLine(words, text, OnSheet(label.box),
                       label.align == PrintDataLabel::Align::Centre, label.name);
        ++checked;
    }
    QVERIFY(checked >= 20);
}

void TestPrintPdf::captionsStandAtTheirPlaces() {
    QFETCH(PrintLayoutId, id);
    const FilledPrintForm form = Fill(id, SampleFor(id));
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    for (const PrintCaption &caption : form.layout->captions) {
        QRectF box = OnSheet(caption.box);
        if (caption.place == PrintCaption::Place::Fitted) {
            const QString first = caption.text.split(u' ').first();
            QVERIFY2(HasWordAt(words, first, box.left(), box.top()), qPrintable(caption.text));
        } else {
            CheckFirstLine(words, caption.text, box, caption.place == PrintCaption::Place::Centred,
                           caption.text);
        }
    }
}

void TestPrintPdf::paymentOrderTextsAtTheirPlaces_data() {
    // Band millimetres of the official payment order: left, top and, for text centred in
    // its box, the box's width.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("centredIn");
    QTest::newRow("form code") << u"0401060"_s << 163.0 << 0.3 << 0.0;
    QTest::newRow("heading") << u"ПЛАТЕЖНОЕ"_s << 0.5 << 15.3 << 0.0;
    QTest::newRow("number") << u"15"_s << 57.1 << 15.3 << 0.0;
    QTest::newRow("date") << u"18.12.2026"_s << 90.0 << 15.3 << 34.9;
    QTest::newRow("kind of payment") << u"электронно"_s << 129.9 << 15.3 << 34.9;
    QTest::newRow("status") << u"01"_s << 173.8 << 15.3 << 5.6;
    QTest::newRow("words") << u"Одна"_s << 22.0 << 24.9 << 0.0;
    QTest::newRow("payer INN") << u"7701234567"_s << 8.5 << 40.5 << 0.0;
    QTest::newRow("payer KPP") << u"770101001"_s << 58.7 << 40.5 << 0.0;
    QTest::newRow("amount") << u"1234-50"_s << 117.5 << 41.0 << 0.0;
    QTest::newRow("payer") << u"ООО"_s << 0.5 << 46.3 << 0.0;
    QTest::newRow("payer account") << u"40702810938000012345"_s << 117.5 << 56.1 << 0.0;
    QTest::newRow("payer BIC") << u"044525225"_s << 117.5 << 70.6 << 0.0;
    QTest::newRow("payer bank") << u"ПАО"_s << 0.5 << 71.4 << 0.0;
    QTest::newRow("payer bank account") << u"30101810400000000225"_s << 117.5 << 77.0 << 0.0;
    QTest::newRow("receiver BIC") << u"044525593"_s << 117.5 << 86.0 << 0.0;
    QTest::newRow("receiver bank") << u"АО"_s << 0.5 << 86.3 << 0.0;
    QTest::newRow("receiver bank account") << u"30101810200000000593"_s << 117.5 << 92.3 << 0.0;
    QTest::newRow("receiver INN") << u"7709876543"_s << 8.5 << 100.5 << 0.0;
    QTest::newRow("receiver KPP") << u"770901001"_s << 58.7 << 100.5 << 0.0;
    QTest::newRow("receiver account") << u"40702810701300054321"_s << 117.5 << 101.1 << 0.0;
    QTest::newRow("receiver") << u"АО"_s << 0.5 << 106.1 << 0.0;
    QTest::newRow("operation kind") << u"01"_s << 117.5 << 115.6 << 0.0;
    QTest::newRow("priority") << u"5"_s << 157.2 << 120.4 << 0.0;
    QTest::newRow("budget code") << u"18210102010011000110"_s << 0.5 << 130.4 << 43.7;
    QTest::newRow("OKATO") << u"45382000"_s << 46.3 << 130.4 << 28.6;
    QTest::newRow("tax basis") << u"ТП"_s << 75.9 << 130.4 << 9.0;
    QTest::newRow("tax period") << u"МС.11.2026"_s << 86.3 << 130.4 << 23.8;
    QTest::newRow("tax document") << u"0"_s << 111.4 << 130.4 << 33.1;
    QTest::newRow("tax type") << u"0"_s << 171.4 << 130.4 << 8.5;
    QTest::newRow("purpose") << u"Оплата"_s << 0.5 << 136.3 << 0.0;
    QTest::newRow("purpose second line") << u"В"_s << 0.5 << 140.6 << 0.0;
    QTest::newRow("purpose caption") << u"Назначение"_s << 0.5 << 161.4 << 0.0;
    QTest::newRow("signatures") << u"Подписи"_s << 50.8 << 166.2 << 59.5;
}

void TestPrintPdf::paymentOrderTextsAtTheirPlaces() {
    QFETCH(QString, text);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, centredIn);
    static QList<PdfWord> words;
    if (words.isEmpty())
        words = PrintedWords(Fill(PrintLayoutId::Form01, SamplePaymentOrder()), m_dir.path());
    const double sheetLeft = kMarginLeftMm + left;
    const double sheetTop = kMarginTopMm + top;
    const QList<PdfWord> line =
        LineAt(words, sheetTop, sheetLeft, sheetLeft + (centredIn > 0 ? centredIn : 200));
    QVERIFY2(!line.isEmpty() && line.first().text == text,
             qPrintable(line.isEmpty() ? u"nothing there"_s : line.first().text));
    if (centredIn > 0)
        QVERIFY(std::abs((line.first().mm.left() + line.last().mm.right()) / 2 -
                         (sheetLeft + centredIn / 2)) <= kTolerance);
    else
        QVERIFY(std::abs(line.first().mm.left() - sheetLeft) <= kTolerance);
}

void TestPrintPdf::amountInWords() {
    const FilledPrintForm form = Fill(PrintLayoutId::Form01, SamplePaymentOrder());
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    QCOMPARE(TextInBandBox(words, form.layout->label(u"lbSUMPROP"_s)->box),
             u"Одна тысяча двести тридцать четыре рубля 50 копеек"_s);
    QCOMPARE(TextInBandBox(words, form.layout->label(u"lbSU"_s)->box), u"1234-50"_s);
}

namespace {

// The form painted on a device of the given resolution, as a printer of that resolution
// gets it, and its words read back.
QList<PdfWord> WordsAt(const FilledPrintForm &form, int dpi, const QString &dir) {
    const QString file = dir + u"/dpi"_s + QString::number(dpi) + u".pdf"_s;
    {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(dpi);
        QPainter painter(&writer);
        RenderPrintForm(painter, form);
    }
    QString error;
    const QList<PdfWord> words = ReadPdfWords(file, &error);
    if (!error.isEmpty())
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return words;
}

} // namespace

void TestPrintPdf::fitHoldsAtEveryResolution_data() {
    QTest::addColumn<int>("dpi");
    for (int dpi : {72, 96, 150, 180, 200, 240, 300, 360, 600, 720, 1200})
        QTest::newRow(qPrintable(QString::number(dpi))) << dpi;
}

// What fits its box prints the same at every printer resolution: an amount in words of
// three full lines keeps its third line, and a word just narrower than its box keeps
// the data labels' size.
void TestPrintPdf::fitHoldsAtEveryResolution() {
    QFETCH(int, dpi);
    // The demand's amount box holds three lines; made narrower, the amount takes them.
    PrintLayout layout = PrintLayoutOf(PrintLayoutId::Form02);
    const auto label = [&layout](const QString &name) -> PrintDataLabel & {
        return *std::find_if(layout.labels.begin(), layout.labels.end(),
                             [&name](const PrintDataLabel &l) { return l.name == name; });
    };
    label(u"lbSUMPROP"_s).box.width = 90.0;
    // The number's box 0.03% wider than the number at the data labels' size.
    const QString number = u"2026000000001234"_s;
    {
        QPdfWriter measure(m_dir.filePath(u"measure.pdf"_s));
        measure.setResolution(1200);
        const double dots = QFontMetricsF(PrintDataFont(), &measure).horizontalAdvance(number);
        label(u"lbND"_s).box.width = dots / 1200 * 25.4 / 0.9997;
    }
    QVariantMap document = SampleFor(PrintLayoutId::Form02);
    document.insert(u"SU"_s, 777777777777.77);
    document.insert(u"ND"_s, number);
    const FilledPrintForm form = FillPrintForm(layout, document, SampleConstants(false), {});
    const QList<PdfWord> printed = WordsAt(form, dpi, m_dir.path());

    const MmRect amountBox = layout.label(u"lbSUMPROP"_s)->box;
    const QString inBox = TextInBandBox(printed, amountBox);
    QCOMPARE(inBox.count(u'\n'), 2);
    QCOMPARE(QString(inBox).replace(u'\n', u' '), form.text(u"lbSUMPROP"_s));

    const QList<PdfWord> numberWords = WordsInBandBox(printed, layout.label(u"lbND"_s)->box);
    QCOMPARE(numberWords.size(), 1);
    QCOMPARE(numberWords.first().text, number);
    const QList<PdfWord> amount = WordsInBandBox(printed, layout.label(u"lbSU"_s)->box);
    QCOMPARE(amount.size(), 1);
    QVERIFY2(std::abs(numberWords.first().mm.height() - amount.first().mm.height()) < 0.05,
             qPrintable(QString::number(numberWords.first().mm.height()) + u" against "_s +
                        QString::number(amount.first().mm.height())));
}

void TestPrintPdf::wordWiderThanItsBoxPrintsWhole_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("acceptance term") << PrintLayoutId::Form02 << u"ACCEPT"_s << u"31.12.2026"_s;
    QTest::newRow("tax period") << PrintLayoutId::Form01 << u"NALPER"_s << u"МС.12.2026"_s;
    QTest::newRow("tax payment type") << PrintLayoutId::Form16 << u"TYPNAL"_s << u"ПЕ0000"_s;
    QTest::newRow("document number") << PrintLayoutId::Form09 << u"ND"_s << u"2026000000001234"_s;
}

// A word is never split: where it is wider than its box, it prints whole in a smaller
// size, on one line inside the box; the rest of the sheet keeps its size.
void TestPrintPdf::wordWiderThanItsBoxPrintsWhole() {
    QFETCH(PrintLayoutId, id);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QVariantMap document = SampleFor(id);
    document.insert(field, text);
    const FilledPrintForm form = Fill(id, document);
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    const MmRect box = form.layout->label(u"lb"_s + field)->box;
    const QList<PdfWord> inBox = WordsInBandBox(words, box);
    QCOMPARE(inBox.size(), 1);
    QCOMPARE(inBox.first().text, text);
    const QRectF sheetBox = OnSheet(box);
    QVERIFY2(inBox.first().mm.right() <= sheetBox.right() + 0.2,
             qPrintable(QString::number(inBox.first().mm.right() - sheetBox.right())));
    QVERIFY(inBox.first().mm.left() >= sheetBox.left() - 0.2);
    // The amount keeps the data labels' size.
    const QList<PdfWord> amount = WordsInBandBox(words, form.layout->label(u"lbSU"_s)->box);
    QCOMPARE(amount.size(), 1);
    QVERIFY2(amount.first().mm.height() > inBox.first().mm.height(),
             qPrintable(QString::number(amount.first().mm.height())));
}

void TestPrintPdf::longPayerNameWrapsAndIsCut_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<int>("lines");
    QTest::newRow("01") << PrintLayoutId::Form01 << 4;
    QTest::newRow("02") << PrintLayoutId::Form02 << 3;
    QTest::newRow("09") << PrintLayoutId::Form09 << 2;
    QTest::newRow("16") << PrintLayoutId::Form16 << 2;
}

void TestPrintPdf::longPayerNameWrapsAndIsCut() {
    QFETCH(PrintLayoutId, id);
    QFETCH(int, lines);
    QStringList parts;
    for (int i = 1; i <= 60; ++i)
        parts.append(u"слово%1"_s.arg(i, 2, 10, QChar(u'0')));
    QVariantMap document = SampleFor(id);
    document.insert(u"NAMKL"_s, parts.join(u' '));
    const FilledPrintForm form = Fill(id, document);
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    const MmRect box = form.layout->label(u"lbNAMKL"_s)->box;
    const QRectF sheetBox = OnSheet(box);

    QList<PdfWord> printed;
    for (const PdfWord &word : words) {
        if (word.text.startsWith(u"слово"_s))
            printed.append(word);
    }
    QVERIFY(printed.size() > 5);
    QVERIFY(printed.size() < parts.size());
    QStringList lineTops;
    for (int i = 0; i < printed.size(); ++i) {
        const PdfWord &word = printed.at(i);
        QCOMPARE(word.text, parts.at(i)); // wrapped in order, nothing skipped
        QVERIFY2(sheetBox.adjusted(-0.1, -0.6, 0.1, 0.1).contains(word.mm), qPrintable(word.text));
        const QString top = QString::number(word.mm.top(), 'f', 1);
        if (!lineTops.contains(top))
            lineTops.append(top);
    }
    QCOMPARE(lineTops.size(), lines);
    // The lines are full: the next word would not have fitted on the last one.
    QVERIFY(printed.last().mm.right() > sheetBox.right() - 20);
}

void TestPrintPdf::purposeIsCutAtItsBox_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<int>("lines");
    QTest::newRow("01") << PrintLayoutId::Form01 << 5;
    QTest::newRow("09") << PrintLayoutId::Form09 << 4;
    QTest::newRow("16") << PrintLayoutId::Form16 << 6;
}

void TestPrintPdf::purposeIsCutAtItsBox() {
    QFETCH(PrintLayoutId, id);
    QFETCH(int, lines);
    QStringList purpose;
    for (int i = 1; i <= 12; ++i)
        purpose.append(u"Строка%1 назначения"_s.arg(i, 2, 10, QChar(u'0')));
    QVariantMap document = SampleFor(id);
    document.insert(u"NKOR"_s, purpose.join(u"\r\n"_s));
    const FilledPrintForm form = Fill(id, document);
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    const QRectF box = OnSheet(form.layout->label(u"lbNKOR"_s)->box);
    for (int i = 0; i < purpose.size(); ++i) {
        const QString first = purpose.at(i).split(u' ').first();
        QCOMPARE(HasWord(words, first), i < lines);
    }
    for (const PdfWord &word : words) {
        if (word.text.startsWith(u"Строка"_s))
            QVERIFY2(word.mm.bottom() <= box.bottom() + 0.1, qPrintable(word.text));
    }
}

void TestPrintPdf::partialPaymentFields() {
    const FilledPrintForm form = Fill(PrintLayoutId::Form16, SampleFor(PrintLayoutId::Form16));
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    const QList<std::pair<QString, QString>> expected{
        {u"lbN_CH_PL"_s, u"2"_s},     {u"lbSHIFR"_s, u"1"_s},
        {u"lbN_PLDOK"_s, u"118"_s},   {u"lbD_PL"_s, u"01.12.2026"_s},
        {u"lbSU_OST"_s, u"500-25"_s}, {u"lbOPERATION"_s, u"Частичная оплата"_s},
    };
    for (const auto &[label, text] : expected)
        QCOMPARE(TextInBandBox(words, form.layout->label(label)->box), text);
    // The purpose box is the narrow one beside the bank marks.
    QCOMPARE(form.layout->label(u"lbNKOR"_s)->box.width, 114.0);
}

void TestPrintPdf::statusPrintsWithTwoDigits_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<bool>("printed");
    QTest::newRow("01") << PrintLayoutId::Form01 << true;
    QTest::newRow("02 has no status") << PrintLayoutId::Form02 << false;
    QTest::newRow("06") << PrintLayoutId::Form06 << true;
    QTest::newRow("09 has no status") << PrintLayoutId::Form09 << false;
    QTest::newRow("16") << PrintLayoutId::Form16 << true;
}

void TestPrintPdf::statusPrintsWithTwoDigits() {
    QFETCH(PrintLayoutId, id);
    QFETCH(bool, printed);
    QVariantMap document = SampleFor(id);
    document.insert(u"SSTATUS"_s, u"2"_s);
    const FilledPrintForm form = Fill(id, document);
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    QCOMPARE(HasWord(words, u"02"_s), printed);
    if (printed)
        QCOMPARE(TextInBandBox(words, form.layout->label(u"lbSSTATUS"_s)->box), u"02"_s);
}

void TestPrintPdf::uinPrintsWholeInItsBox_data() {
    QTest::addColumn<PrintLayoutId>("id");
    QTest::addColumn<bool>("printed");
    QTest::newRow("01") << PrintLayoutId::Form01 << true;
    QTest::newRow("02") << PrintLayoutId::Form02 << true;
    QTest::newRow("06") << PrintLayoutId::Form06 << true;
    QTest::newRow("09 has no UIN") << PrintLayoutId::Form09 << false;
    QTest::newRow("16") << PrintLayoutId::Form16 << true;
}

// The 20 digits of the identifier are wider than the box beside "Код": they print whole,
// as one word in a smaller size, inside the box.
void TestPrintPdf::uinPrintsWholeInItsBox() {
    QFETCH(PrintLayoutId, id);
    QFETCH(bool, printed);
    const QString uin = u"18801771012345678918"_s;
    QVariantMap document = SampleFor(id);
    document.insert(u"UIN"_s, uin);
    const FilledPrintForm form = Fill(id, document);
    const QList<PdfWord> words = PrintedWords(form, m_dir.path());
    QCOMPARE(HasWord(words, uin), printed);
    for (const PdfWord &word : words)
        QVERIFY2(!word.text.contains(u"1234567891"_s) || word.text == uin, qPrintable(word.text));
    const PrintDataLabel *label = form.layout->label(u"lbUIN"_s);
    QCOMPARE(label != nullptr, printed);
    if (!printed)
        return;
    const QList<PdfWord> inBox = WordsInBandBox(words, label->box);
    QCOMPARE(inBox.size(), 1);
    QCOMPARE(inBox.first().text, uin);
    const QRectF box = OnSheet(label->box);
    QVERIFY2(box.adjusted(-0.2, -0.6, 0.2, 0.2).contains(inBox.first().mm),
             qPrintable(u"%1,%2 %3x%4"_s.arg(inBox.first().mm.left())
                            .arg(inBox.first().mm.top())
                            .arg(inBox.first().mm.width())
                            .arg(inBox.first().mm.height())));
}

void TestPrintPdf::bankPlaceSplitsAtTheDivider() {
    const PrintLayout &layout = PrintLayoutOf(PrintLayoutId::Form01);
    const QRectF name = OnSheet(layout.label(u"lbNAMMFKB"_s)->box);
    const QRectF place = OnSheet(layout.label(u"lbMFKBPLACE"_s)->box);

    const QList<PdfWord> split =
        PrintedWords(Fill(PrintLayoutId::Form01, SamplePaymentOrder(), true), m_dir.path());
    QVERIFY(HasWordAt(split, u"ПАО"_s, name.left(), name.top()));
    QVERIFY(HasWord(split, u"СБЕРБАНК"_s));
    QVERIFY(!HasWord(split, u"СБЕРБАНК,"_s));
    QVERIFY(HasWordAt(split, u"г."_s, place.left(), place.top()));

    const QList<PdfWord> whole =
        PrintedWords(Fill(PrintLayoutId::Form01, SamplePaymentOrder(), false), m_dir.path());
    const QList<PdfWord> nameLine = LineAt(whole, name.top(), name.left(), name.right());
    QStringList texts;
    for (const PdfWord &word : nameLine)
        texts.append(word.text);
    QCOMPARE(texts.join(u' '), u"ПАО СБЕРБАНК, г. Москва"_s);
    QVERIFY(LineAt(whole, place.top(), place.left(), place.right()).isEmpty());
}

void TestPrintPdf::pageIsA4WithTitle() {
    const FilledPrintForm form = Fill(PrintLayoutId::Form09, SampleFor(PrintLayoutId::Form09));
    const QString file = m_dir.filePath(u"title.pdf"_s);
    WritePrintFormPdf(form, file);
    QProcess info;
    info.start(u"pdfinfo"_s, {file});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(u"Pages:           1"_s), qPrintable(text));
    QVERIFY2(text.contains(u"pts (A4)"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Мемориальный ордер 15"_s), qPrintable(text));

    QFile bytes(file);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    const QByteArray pdf = bytes.readAll();
    // The metric-compatible faces stand in for Times New Roman and Arial.
    QVERIFY(pdf.contains("LiberationSerif") || pdf.contains("TimesNewRoman"));
    QVERIFY(pdf.contains("LiberationSans") || pdf.contains("Arial"));
}

QTEST_MAIN(TestPrintPdf)
#include "tst_printpdf.moc"
