#pragma once

#include "print/form/documentregister.h"
#include "print/form/printfill.h"

#include <QFont>

class QPaintDevice;
class QPainter;

// Drawing of a filled print form with QPainter on any paint device: a printer, the
// preview, a PDF file or an image.

// Where Times New Roman and Arial are not installed, the metric-compatible Liberation
// Serif and Liberation Sans take their place, on every platform plugin (offscreen too).
void InstallPrintFontSubstitutes();

QFont PrintDataFont();    // Times New Roman 11 pt
QFont PrintCaptionFont(); // Arial 8 pt
QFont PrintHeadingFont(); // Times New Roman 11 pt: the heading and the form code

// The printed thickness of a line of the given pen width: a tenth of a millimetre per
// unit, so the designed 3 prints 0.3 mm; 0 and less print the thinnest line of the
// device. A line is never thinner than one device dot, so it stays visible.
double PenThicknessMm(int penWidth);

// Draws the form; the painter's origin is the top left corner of the A4 sheet and the
// device's resolution gives the scale. The band stands at the page margins.
void RenderPrintForm(QPainter &painter, const FilledPrintForm &form);

// The register of documents on A4 landscape: the rows [first, last) of each page on the
// device, the count and total after the last row (a page of its own when they do not
// fit under it). An empty register has one page with its heading and totals.
struct RegisterPage {
    int first = 0;
    int last = 0;
};
QList<RegisterPage> PaginateRegister(const DocumentRegister &reg, QPaintDevice *device);

// Draws page (0-based) of the pages; the painter's origin is the sheet's top left corner.
void RenderRegisterPage(QPainter &painter, const DocumentRegister &reg,
                        const QList<RegisterPage> &pages, int page);
