#include "print/form/documentregister.h"
#include "print/printoutput.h"
#include "printfixture.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kTolerance = 0.5; // mm

QString PdfInfo(const QString &file) {
    QProcess info;
    info.start(u"pdfinfo"_s, {file});
    info.waitForFinished(30000);
    return QString::fromUtf8(info.readAllStandardOutput());
}

QString PdfText(const QString &file) {
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray Bytes(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QVariantMap Document(int number, int kind) {
    QVariantMap document = SamplePaymentOrder();
    document.insert(u"ND"_s, number);
    document.insert(u"VO"_s, kind);
    return document;
}

// Three documents of three kinds: a payment order, a payment demand, a payment ordinance.
QList<QVariantMap> ThreeDocuments() {
    QVariantMap demand = Document(21, 2);
    demand.insert(u"PAYCOND"_s, u"Оплата по получении"_s);
    QVariantMap ordinance = Document(22, 16);
    ordinance.insert(u"N_CH_PL"_s, 2);
    ordinance.insert(u"OPERATION"_s, u"Частичная оплата"_s);
    return {Document(20, 1), demand, ordinance};
}

QRectF OnSheet(const MmRect &box) {
    return {kMarginLeftMm + box.left, kMarginTopMm + box.top, box.width, box.height};
}

} // namespace

class TestPrintMany : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void eachDocumentOnItsPageAndLayout();
    void eachDocumentOnTheEditionOfItsDate();
    void fontsEmbeddedOncePerFile();
    void stoppedPdfIsNotWritten();
    void registerRowsCountAndTotal();
    void registerRunsOverPages();
    void emptyRegister();

private:
    QTemporaryDir m_dir;
};

// Every document prints on its own page, on the layout of its operation kind, with its
// texts where that layout places them.
void TestPrintMany::eachDocumentOnItsPageAndLayout() {
    const QList<FilledPrintForm> forms =
        FillPrintForms(ThreeDocuments(), SampleConstants(true), std::nullopt);
    QCOMPARE(forms.at(0).layout->id, PrintLayoutId::Form01);
    QCOMPARE(forms.at(1).layout->id, PrintLayoutId::Form02);
    QCOMPARE(forms.at(2).layout->id, PrintLayoutId::Form16);
    const QString file = m_dir.filePath(u"three.pdf"_s);
    int steps = 0;
    QVERIFY(WritePrintFormsPdf(forms, file, u"Документы"_s, [&steps](int done) {
        steps = done;
        return true;
    }));
    QCOMPARE(steps, 3);
    const QString info = PdfInfo(file);
    QVERIFY2(info.contains(u"Pages:           3"_s), qPrintable(info));
    QVERIFY2(info.contains(u"pts (A4)"_s), qPrintable(info));
    for (int page = 0; page < forms.size(); ++page) {
        const FilledPrintForm &form = forms.at(page);
        QString error;
        const QList<PdfWord> words = ReadPdfWords(file, &error, page + 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int checked = 0;
        for (const PrintDataLabel &label : form.layout->labels) {
            const QString text = form.text(label.name);
            if (text.trimmed().isEmpty())
                continue;
            const QString first =
                text.split(u'\n').first().split(u' ', Qt::SkipEmptyParts).value(0);
            const QRectF box = OnSheet(label.box);
            const bool found = std::any_of(words.cbegin(), words.cend(), [&](const PdfWord &w) {
                if (w.text != first || std::abs(w.mm.top() - box.top()) > kTolerance)
                    return false;
                return label.align == PrintDataLabel::Align::Centre
                           ? w.mm.left() >= box.left() - kTolerance &&
                                 w.mm.right() <= box.right() + kTolerance
                           : std::abs(w.mm.left() - box.left()) <= kTolerance;
            });
            QVERIFY2(found, qPrintable(u"page %1, %2: %3"_s.arg(page + 1).arg(label.name, first)));
            ++checked;
        }
        QVERIFY(checked >= 20);
        const bool code = std::any_of(words.cbegin(), words.cend(), [&](const PdfWord &w) {
            return w.text == form.layout->formCode;
        });
        QVERIFY2(code, qPrintable(form.layout->formCode));
    }
}

// A memorial order of the day before the new form prints on the old one, one of the day
// on the new one; the date as the database gives it (a date and time).
void TestPrintMany::eachDocumentOnTheEditionOfItsDate() {
    QVariantMap older = Document(30, 9);
    older.insert(u"DD"_s, QDateTime(QDate(2008, 12, 28), QTime()));
    QVariantMap newer = Document(31, 9);
    newer.insert(u"DD"_s, QDateTime(QDate(2008, 12, 29), QTime()));
    const QList<FilledPrintForm> forms =
        FillPrintForms({older, newer}, SampleConstants(true), std::nullopt);
    QCOMPARE(forms.at(0).layout, &PrintLayoutOf(PrintLayoutId::Form09));
    QCOMPARE(forms.at(1).layout, &PrintLayoutOf(PrintLayoutId::Form09, QDate(2008, 12, 29)));
    const QString file = m_dir.filePath(u"editions.pdf"_s);
    QVERIFY(WritePrintFormsPdf(forms, file, u"Документы"_s));
    const QString first = PdfText(file).section(u'\f', 0, 0);
    const QString second = PdfText(file).section(u'\f', 1, 1);
    QVERIFY2(first.contains(u"БИК"_s) && !first.contains(u"Составитель"_s), qPrintable(first));
    QVERIFY2(second.contains(u"Составитель"_s) && !second.contains(u"БИК"_s) &&
                 second.contains(u"Сумма цифрами"_s) && second.contains(u"40702810938000012345"_s),
             qPrintable(second));
}

// The faces are embedded once for the whole file, not once a document.
void TestPrintMany::fontsEmbeddedOncePerFile() {
    const QList<FilledPrintForm> one =
        FillPrintForms({Document(1, 1)}, SampleConstants(false), std::nullopt);
    QList<QVariantMap> many;
    for (int number = 1; number <= 30; ++number)
        many.append(Document(number, 1));
    const QList<FilledPrintForm> forms = FillPrintForms(many, SampleConstants(false), std::nullopt);
    const QString oneFile = m_dir.filePath(u"one.pdf"_s);
    const QString manyFile = m_dir.filePath(u"many.pdf"_s);
    QVERIFY(WritePrintFormsPdf(one, oneFile, u"Документы"_s));
    QVERIFY(WritePrintFormsPdf(forms, manyFile, u"Документы"_s));
    const QByteArray single = Bytes(oneFile);
    const QByteArray all = Bytes(manyFile);
    QVERIFY(single.count("/FontFile2") > 0);
    QCOMPARE(all.count("/FontFile2"), single.count("/FontFile2"));
    // Thirty pages cost far less than thirty files.
    QVERIFY2(all.size() < 10 * single.size(),
             qPrintable(u"%1 against %2 bytes"_s.arg(all.size()).arg(single.size())));
}

void TestPrintMany::stoppedPdfIsNotWritten() {
    const QList<FilledPrintForm> forms =
        FillPrintForms(ThreeDocuments(), SampleConstants(false), std::nullopt);
    const QString file = m_dir.filePath(u"stopped.pdf"_s);
    {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    QVERIFY(!WritePrintFormsPdf(forms, file, u"Документы"_s, [](int done) { return done < 2; }));
    QCOMPARE(Bytes(file), QByteArray("earlier"));
}

void TestPrintMany::registerRowsCountAndTotal() {
    QList<QVariantMap> documents = ThreeDocuments();
    documents[0].insert(u"SU"_s, 1234.5);
    documents[1].insert(u"SU"_s, 0.1);
    documents[2].insert(u"SU"_s, 0.2);
    documents[2].insert(u"MF"_s, u"044525974"_s);
    documents[2].insert(u"LSKOR"_s, u"40702810910000000099"_s);
    documents[0].insert(u"NKOR"_s, u"Оплата по счету\r\nВ т.ч. НДС 20%"_s);
    const DocumentRegister reg =
        ComposeDocumentRegister(documents, QDate(2026, 12, 1), QDate(2026, 12, 18));
    QCOMPARE(reg.count(), 3);
    QCOMPARE(reg.rows.at(0).purpose, u"Оплата по счету В т.ч. НДС 20%"_s);
    QCOMPARE(reg.rows.at(1).kind, u"Платежное требование"_s);
    QCOMPARE(reg.rows.at(2).kind, u"Платежный ордер"_s);
    const QString file = m_dir.filePath(u"register.pdf"_s);
    WriteRegisterPdf(reg, file);
    const QString info = PdfInfo(file);
    QVERIFY2(info.contains(u"842 x 595 pts (A4)"_s), qPrintable(info)); // landscape
    QVERIFY2(info.contains(u"Pages:           1"_s), qPrintable(info));
    const QString text = PdfText(file);
    for (const QString &expected :
         {u"Реестр документов"_s, u"за период с 01.12.2026 по 18.12.2026"_s,
          u"Плательщик: ООО \"Ромашка\", ИНН 7701234567"_s, u"Платежный"_s,
          u"40702810938000012345"_s, u"40702810910000000099"_s, u"044525974"_s, u"1234-50"_s,
          u"0-10"_s, u"0-20"_s, u"Всего документов: 3 (Три документа)"_s,
          u"На сумму: 1234-80 (Одна тысяча двести тридцать четыре рубля 80 копеек)"_s,
          u"Страница 1 из 1"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
    // The rows in the list's order, each document once.
    const qsizetype first = text.indexOf(u" 20 "_s);
    const qsizetype second = text.indexOf(u" 21 "_s);
    const qsizetype third = text.indexOf(u" 22 "_s);
    QVERIFY(first >= 0 && first < second && second < third);
}

void TestPrintMany::registerRunsOverPages() {
    QList<QVariantMap> documents;
    for (int number = 1; number <= 120; ++number) {
        QVariantMap document = Document(1000 + number, 1);
        document.insert(u"SU"_s, 10.01);
        document.insert(u"DD"_s, QDate(2026, 12, 1 + number % 10));
        documents.append(document);
    }
    const DocumentRegister reg = ComposeDocumentRegister(documents, {}, {});
    QCOMPARE(reg.period, u"за период с 01.12.2026 по 10.12.2026"_s);
    QCOMPARE(reg.total, 1201.2);
    const QString file = m_dir.filePath(u"long.pdf"_s);
    WriteRegisterPdf(reg, file);
    const QString info = PdfInfo(file);
    const qsizetype at = info.indexOf(u"Pages:"_s);
    const int pages = info.mid(at + 6, 12).trimmed().section(u'\n', 0, 0).toInt();
    QVERIFY2(pages >= 3, qPrintable(info));
    const QString text = PdfText(file);
    QVERIFY(text.contains(u"Страница %1 из %1"_s.arg(pages)));
    QVERIFY(text.contains(u"Всего документов: 120 (Сто двадцать документов)"_s));
    // Every number once, in order, none lost at a page break.
    qsizetype from = 0;
    for (int number = 1; number <= 120; ++number) {
        const qsizetype found = text.indexOf(QString::number(1000 + number), from);
        QVERIFY2(found > from || (number == 1 && found >= 0), qPrintable(QString::number(number)));
        from = found;
    }
    // Each page repeats the table's captions.
    QCOMPARE(text.count(u"Счет плательщика"_s), pages - (text.count(u"Страница"_s) - pages));
}

void TestPrintMany::emptyRegister() {
    const DocumentRegister reg =
        ComposeDocumentRegister({}, QDate(2026, 12, 1), QDate(2026, 12, 1));
    QCOMPARE(reg.period, u"за 01.12.2026"_s);
    QVERIFY(reg.firm.isEmpty());
    const QString file = m_dir.filePath(u"empty.pdf"_s);
    WriteRegisterPdf(reg, file);
    const QString text = PdfText(file);
    QVERIFY(text.contains(u"Всего документов: 0 (Ноль документов)"_s));
    QVERIFY(text.contains(u"На сумму: 0-00"_s));
}

QTEST_MAIN(TestPrintMany)
#include "tst_printmany.moc"
