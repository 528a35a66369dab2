// Writes payment documents of the five kinds to PDF on the offscreen platform and prints
// the time a document: all of them into one file (one writer, each face embedded once)
// against one file a document (the single-document command's way), and the register of
// the same documents.
//
//   bench_print [documents]   (default 1000)

#include "print/form/documentregister.h"
#include "print/form/printfill.h"
#include "print/printoutput.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

QVariantMap Document(int number) {
    static const int kinds[] = {1, 1, 1, 2, 6, 16, 9};
    return {
        {u"ORVEX_ID"_s, number},
        {u"ND"_s, number},
        {u"DD"_s, QDate(2026, 12, 1).addDays(number % 28)},
        {u"SU"_s, 1000.0 + number * 1.37},
        {u"VP"_s, u"электронно"_s},
        {u"VO"_s, kinds[number % 7]},
        {u"MFKB"_s, u"044525225"_s},
        {u"KRKB"_s, u"30101810400000000225"_s},
        {u"NAMMFKB"_s, u"ПАО СБЕРБАНК, г. Москва"_s},
        {u"LSKL"_s, u"40702810938000012345"_s},
        {u"NAMKL"_s, u"ООО \"Ромашка\""_s},
        {u"INNMFKB"_s, u"7701234567"_s},
        {u"KPPA"_s, u"770101001"_s},
        {u"MF"_s, u"044525593"_s},
        {u"KR"_s, u"30101810200000000593"_s},
        {u"NAMMF"_s, u"АО \"АЛЬФА-БАНК\", г. Москва"_s},
        {u"LSKOR"_s, u"40702810701300054321"_s},
        {u"NAMKOR"_s, u"АО \"Василёк\" %1"_s.arg(number)},
        {u"INNMF"_s, u"7709876543"_s},
        {u"KPPB"_s, u"770901001"_s},
        {u"NKOR"_s, u"Оплата по счёту № %1 от 10.12.2026 за канцелярские товары\r\n"
                    u"В т.ч. НДС 20% - 205-75"_s.arg(number)},
        {u"PRIOR"_s, 5},
        {u"UIN"_s, u"0320123456789012345678901"_s},
    };
}

QVariantMap Constants() {
    return {{u"CONST_ID"_s, 1}, {u"BANKPLACEDEVIDER"_s, u", "_s}, {u"DEVIDEBANKPLACE"_s, true}};
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    QTextStream out(stdout);
    QTemporaryDir dir;

    QList<QVariantMap> documents;
    for (int number = 1; number <= count; ++number)
        documents.append(Document(number));
    // Warm-up: the fonts found and loaded once, as a running program has them.
    WritePrintFormsPdf(FillPrintForms({Document(1)}, Constants(), std::nullopt),
                       dir.filePath(u"warm.pdf"_s), u"Документы"_s);

    const auto report = [&out](const QString &what, int n, qint64 ns, const QString &file) {
        out << what.leftJustified(46) << QString::number(n).rightJustified(6)
            << QString::number(ns / 1e6, 'f', 0).rightJustified(9) << u" ms"_s
            << QString::number(ns / 1e6 / n, 'f', 2).rightJustified(9) << u" ms/doc"_s
            << QString::number(QFileInfo(file).size() / 1024).rightJustified(9) << u" KB"_s
            << Qt::endl;
    };

    for (int n : {count / 10, count}) {
        if (n < 1)
            continue;
        const QList<QVariantMap> part = documents.mid(0, n);
        QElapsedTimer timer;
        timer.start();
        const QList<FilledPrintForm> forms = FillPrintForms(part, Constants(), std::nullopt);
        const QString file = dir.filePath(u"many.pdf"_s);
        WritePrintFormsPdf(forms, file, u"Документы"_s);
        report(u"one PDF of all (fill + write)"_s, n, timer.nsecsElapsed(), file);
    }
    {
        const int n = std::max(1, count / 10);
        QElapsedTimer timer;
        timer.start();
        qint64 bytes = 0;
        for (int index = 0; index < n; ++index) {
            const QString file = dir.filePath(u"one.pdf"_s);
            WritePrintFormPdf(FillPrintForm(PrintLayoutOf(PrintLayoutForOperation(
                                                documents.at(index).value(u"VO"_s))),
                                            documents.at(index), Constants(), std::nullopt),
                              file);
            bytes += QFileInfo(file).size();
        }
        report(u"a PDF file a document"_s, n, timer.nsecsElapsed(), dir.filePath(u"one.pdf"_s));
        out << u"  (all the files together: "_s << bytes / 1024 << u" KB)"_s << Qt::endl;
    }
    {
        QElapsedTimer timer;
        timer.start();
        const DocumentRegister reg = ComposeDocumentRegister(documents, {}, {});
        const QString file = dir.filePath(u"register.pdf"_s);
        WriteRegisterPdf(reg, file);
        report(u"register of all"_s, count, timer.nsecsElapsed(), file);
    }
    return 0;
}
