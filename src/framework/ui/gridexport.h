#pragma once

#include "framework/data/gridcolumns.h"

#include <QString>

#include <functional>

class TDataSet;

// What a list hands to a spreadsheet: its caption, its data set with the records as
// currently filtered and sorted, and the grid's columns in display order with their
// widths in pixels (a column without a width counts as 64 pixels). Nothing here needs
// a widget.
struct ExportSource {
    QString caption;
    const TDataSet *dataSet = nullptr;
    GridColumns columns;
};

// Told how many records have been written: every 1,000 records and after the last.
using ExportStep = std::function<void(int records)>;

// The export file: the caption, an empty line, the header (each column's field label
// followed by a TAB), then one line per record (each column's display text followed
// by a TAB); CR LF line ends, UTF-8 with a byte order mark so that spreadsheet
// programs read the Cyrillic text as it is. A TAB or line break inside a value becomes
// a space, so that every record stays one line of its columns. A column without a
// field writes an empty text. The records are read from the data set's rows in order;
// its current record does not move. Throws OrvexError naming the file when it cannot
// be written; the file then keeps its previous content.
void WriteExportFile(const ExportSource &source, const QString &path, const ExportStep &step = {});

// The workbook of the same content, written in constant memory (rows go to disk as
// they are written): one sheet "~file"; the caption in A1 at size 16; the header in
// row 3, bold, each cell with a thin border; the column widths as the grid's pixels
// divided by 6 (halves to even); text columns as text, dates as dates shown day
// first, numbers as numbers, floating-point columns as "# ##0,00" in the reader's
// locale; row 3 printed on every page, the page number centred in the footer, A4
// paper, A4 the active cell. A text longer than a cell holds (32,767 characters) is
// cut there; returns how many cells were cut. Throws OrvexError naming the file when
// it cannot be written.
int WriteExportWorkbook(const ExportSource &source, const QString &path,
                        const ExportStep &step = {});

// What the user is told when texts were cut in the workbook: the export file
// (exportFile) holds them whole.
QString CutTextsMessage(int cells, const QString &exportFile);

// The column width in characters for a width in pixels: pixels / 6, halves to even.
int ExportColumnWidth(int pixels);

// The most records a worksheet holds below its caption and header.
int MaxWorkbookRecords();
