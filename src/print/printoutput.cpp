#include "print/printoutput.h"

#include "common/errors.h"
#include "common/textutil.h"
#include "print/printrender.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPdfResolution = 1200;

QPageLayout SheetLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Paints copies pages when the printer cannot make the copies itself (no CUPS).
void PaintOn(QPrinter &printer, const FilledPrintForm &form, int copies = 1) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw OrvexError(
            u"Не удалось начать печать на принтере «%1»."_s.arg(printer.printerName()));
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0 && !printer.newPage())
            throw OrvexError(u"Печать на принтере «%1» прервана."_s.arg(printer.printerName()));
        RenderPrintForm(painter, form);
    }
    if (!painter.end())
        throw OrvexError(u"Печать на принтере «%1» не удалась."_s.arg(printer.printerName()));
}

} // namespace

void SetUpPrinter(QPrinter &printer, const FilledPrintForm &form) {
    printer.setPageLayout(SheetLayout());
    printer.setFullPage(true);
    printer.setDocName(form.reportTitle);
    printer.setCreator(u"Orvex"_s);
}

QPrintPreviewDialog *CreatePrintPreview(const FilledPrintForm &form, QWidget *parent) {
    auto *dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(form.reportTitle);
    SetUpPrinter(*dialog->printer(), form);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [form](QPrinter *printer) {
                         // The preview's own printer always paints: nothing to report.
                         QPainter painter(printer);
                         RenderPrintForm(painter, form);
                     });
    return dialog;
}

void PreviewPrintForm(const FilledPrintForm &form, QWidget *parent) {
    QPrintPreviewDialog *dialog = CreatePrintPreview(form, parent);
    dialog->exec();
}

void PrintPrintForm(const FilledPrintForm &form, int copies) {
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty())
            throw OrvexError(
                u"Принтер не найден. Установите принтер в системе и повторите печать."_s);
        target = printers.first();
    }
    QPrinter printer(target, QPrinter::HighResolution);
    PrintPrintFormOn(printer, form, copies);
}

void PrintPrintFormOn(QPrinter &printer, const FilledPrintForm &form, int copies) {
    SetUpPrinter(printer, form);
    const int count = std::clamp(copies, kMinPrintCopies, kMaxPrintCopies);
    printer.setCopyCount(count);
    PaintOn(printer, form, printer.supportsMultipleCopies() ? 1 : count);
}

void WritePrintFormPdf(const FilledPrintForm &form, const QString &fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw OrvexError(u"Не удалось создать файл «%1»: %2"_s.arg(
            QFileInfo(fileName).absoluteFilePath(), file.errorString()));
    // The writer does not look at what its device wrote: the document is made in memory
    // and written with a check, so that a full disk never leaves a cut file behind a
    // success.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageLayout(SheetLayout());
        writer.setResolution(kPdfResolution);
        writer.setTitle(form.reportTitle);
        writer.setCreator(u"Orvex"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            throw OrvexError(u"Не удалось записать файл «%1»."_s.arg(fileName));
        RenderPrintForm(painter, form);
        painter.end();
    }
    if (file.write(pdf.data()) != pdf.data().size() || !file.commit()) {
        const QString reason = WriteFailureReason(fileName, file.errorString());
        file.cancelWriting();
        throw OrvexError(u"Не удалось записать файл «%1»: %2"_s.arg(
            QFileInfo(fileName).absoluteFilePath(), reason));
    }
}
