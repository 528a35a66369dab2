#pragma once

#include "print/form/printfill.h"

#include <QFont>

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
