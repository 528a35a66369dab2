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

QPrinterInfo PrintTarget() {
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty())
            throw OrvexError(
                u"Принтер не найден. Установите принтер в системе и повторите печать."_s);
        target = printers.first();
    }
    return target;
}

void PrintPrintForm(const FilledPrintForm &form, int copies) {
    QPrinter printer(PrintTarget(), QPrinter::HighResolution);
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

namespace {

QPageLayout LandscapeLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QString AbsolutePath(const QString &fileName) {
    return QFileInfo(fileName).absoluteFilePath();
}

// A PDF file written whole or not at all: the painting runs on a writer into a QSaveFile
// that is committed when paint() reports it complete.
template <typename Paint>
bool WritePdf(const QString &fileName, const QString &title, const QPageLayout &page, Paint paint) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw OrvexError(
            u"Не удалось создать файл «%1»: %2"_s.arg(AbsolutePath(fileName), file.errorString()));
    bool complete = false;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(page);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(u"Orvex"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            throw OrvexError(u"Не удалось записать файл «%1»."_s.arg(fileName));
        complete = paint(writer, painter);
        painter.end();
    }
    if (!complete) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw OrvexError(
            u"Не удалось записать файл «%1»: %2"_s.arg(AbsolutePath(fileName), file.errorString()));
    return true;
}

} // namespace

bool WritePrintFormsPdf(const QList<FilledPrintForm> &forms, const QString &fileName,
                        const QString &title, const PrintProgress &progress) {
    return WritePdf(fileName, title, SheetLayout(), [&](QPdfWriter &writer, QPainter &painter) {
        for (qsizetype index = 0; index < forms.size(); ++index) {
            if (index > 0 && !writer.newPage())
                throw OrvexError(u"Не удалось записать файл «%1»."_s.arg(fileName));
            RenderPrintForm(painter, forms.at(index));
            if (progress && !progress(int(index + 1)))
                return false;
        }
        return true;
    });
}

bool PrintPrintFormsOn(QPrinter &printer, const QList<FilledPrintForm> &forms, int copies,
                       const QString &title, const PrintProgress &progress) {
    printer.setPageLayout(SheetLayout());
    printer.setFullPage(true);
    printer.setDocName(title);
    printer.setCreator(u"Orvex"_s);
    printer.setCopyCount(1);
    const int count = std::clamp(copies, kMinPrintCopies, kMaxPrintCopies);
    QPainter painter;
    if (!painter.begin(&printer))
        throw OrvexError(
            u"Не удалось начать печать на принтере «%1»."_s.arg(printer.printerName()));
    bool first = true;
    for (qsizetype index = 0; index < forms.size(); ++index) {
        // Each document's copies together, as the bank takes them.
        for (int copy = 0; copy < count; ++copy) {
            if (!first && !printer.newPage())
                throw OrvexError(u"Печать на принтере «%1» прервана."_s.arg(printer.printerName()));
            first = false;
            RenderPrintForm(painter, forms.at(index));
        }
        if (progress && !progress(int(index + 1))) {
            printer.abort();
            painter.end();
            return false;
        }
    }
    if (!painter.end())
        throw OrvexError(u"Печать на принтере «%1» не удалась."_s.arg(printer.printerName()));
    return true;
}

void SetUpRegisterPrinter(QPrinter &printer, const DocumentRegister &reg) {
    printer.setPageLayout(LandscapeLayout());
    printer.setFullPage(true);
    printer.setDocName(reg.title);
    printer.setCreator(u"Orvex"_s);
}

namespace {

void PaintRegister(QPagedPaintDevice &device, QPainter &painter, const DocumentRegister &reg) {
    const QList<RegisterPage> pages = PaginateRegister(reg, &device);
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0 && !device.newPage())
            throw OrvexError(u"Печать реестра прервана."_s);
        RenderRegisterPage(painter, reg, pages, page);
    }
}

} // namespace

QPrintPreviewDialog *CreateRegisterPreview(const DocumentRegister &reg, QWidget *parent) {
    auto *dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(reg.title);
    SetUpRegisterPrinter(*dialog->printer(), reg);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [reg](QPrinter *printer) {
                         QPainter painter(printer);
                         PaintRegister(*printer, painter, reg);
                     });
    return dialog;
}

void PrintRegisterOn(QPrinter &printer, const DocumentRegister &reg) {
    SetUpRegisterPrinter(printer, reg);
    QPainter painter;
    if (!painter.begin(&printer))
        throw OrvexError(
            u"Не удалось начать печать на принтере «%1»."_s.arg(printer.printerName()));
    PaintRegister(printer, painter, reg);
    if (!painter.end())
        throw OrvexError(u"Печать на принтере «%1» не удалась."_s.arg(printer.printerName()));
}

void WriteRegisterPdf(const DocumentRegister &reg, const QString &fileName) {
    WritePdf(fileName, reg.title, LandscapeLayout(), [&](QPdfWriter &writer, QPainter &painter) {
        PaintRegister(writer, painter, reg);
        return true;
    });
}
