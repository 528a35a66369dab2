#pragma once

#include "print/form/documentregister.h"
#include "print/form/printfill.h"

#include <QList>
#include <functional>

class QPrinter;
class QPrinterInfo;
class QPrintPreviewDialog;
class QWidget;

// Preview, printing and PDF files of a filled print form. Failures throw OrvexError
// with a Russian message, which the standard error handler shows.

inline constexpr int kMinPrintCopies = 1;
inline constexpr int kMaxPrintCopies = 5;

// A4 portrait, the whole sheet as the painting area (the renderer keeps the margins),
// the job named after the report title.
void SetUpPrinter(QPrinter &printer, const FilledPrintForm &form);

// The preview window, titled with the report title; the user may print from it. The
// dialog keeps its own copy of the form and deletes itself when closed.
QPrintPreviewDialog *CreatePrintPreview(const FilledPrintForm &form, QWidget *parent);
// Shows that window modally.
void PreviewPrintForm(const FilledPrintForm &form, QWidget *parent);

// The printer a print goes to without a dialog: the default one, else the first there is;
// throws OrvexError when there is none.
QPrinterInfo PrintTarget();

// Prints at once on the default printer, without a printer dialog; copies are kept
// within 1 to 5.
void PrintPrintForm(const FilledPrintForm &form, int copies);

// The same on a given printer (or a PDF QPrinter); the job's copies, kept within 1 to 5,
// are the printer's own or painted as pages where it cannot make them.
void PrintPrintFormOn(QPrinter &printer, const FilledPrintForm &form, int copies);

// Writes the form to a PDF file of one A4 page. An existing file is replaced only
// when the new one is complete.
void WritePrintFormPdf(const FilledPrintForm &form, const QString &fileName);

// Many documents in one job or one file. The progress step is called after each page
// (or document) with the number done; it returns false to stop, and the output then
// ends where it stopped: a print job is cancelled, a PDF file is not written.
using PrintProgress = std::function<bool(int done)>;

// Every form on its own A4 page in one PDF file, in their order; the fonts are embedded
// once for the whole file. False when the progress step stopped it (nothing written).
bool WritePrintFormsPdf(const QList<FilledPrintForm> &forms, const QString &fileName,
                        const QString &title, const PrintProgress &progress = {});

// The forms in one print job, each document copies times (1 to 5), in their order. False
// when the progress step stopped it (the job is aborted).
bool PrintPrintFormsOn(QPrinter &printer, const QList<FilledPrintForm> &forms, int copies,
                       const QString &title, const PrintProgress &progress = {});

// The register of documents: its pages on A4 landscape.
void SetUpRegisterPrinter(QPrinter &printer, const DocumentRegister &reg);
QPrintPreviewDialog *CreateRegisterPreview(const DocumentRegister &reg, QWidget *parent);
void PrintRegisterOn(QPrinter &printer, const DocumentRegister &reg);
void WriteRegisterPdf(const DocumentRegister &reg, const QString &fileName);
