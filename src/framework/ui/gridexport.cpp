#include "framework/ui/gridexport.h"

#include "common/errors.h"
#include "common/numericlocale.h"
#include "common/textutil.h"
#include "framework/data/dataset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int StepRecords = 1000;
constexpr int DefaultColumnPixels = 64;
constexpr int FirstDataRow = 3;           // 0-based: the caption, an empty row, the header
constexpr qsizetype MaxCellText = 32767;  // the most characters a cell holds
constexpr qsizetype FlushBytes = 1 << 16; // the text file is written in pieces of this size

QString cannotCreate(const QString &path) {
    return u"Файл «%1» не удалось создать: папка закрыта для записи или файл занят другой "
           "программой."_s.arg(path);
}

QString cannotWrite(const QString &path, const QString &errorString) {
    return u"Файл «%1» не удалось записать: %2."_s.arg(path, WriteFailureReason(path, errorString));
}

// The data set's field behind each column; nullptr for a column without one.
std::vector<const TField *> columnFields(const ExportSource &source) {
    std::vector<const TField *> fields;
    fields.reserve(size_t(source.columns.size()));
    for (const GridColumn &c : source.columns)
        fields.push_back(source.dataSet ? source.dataSet->findField(c.fieldName) : nullptr);
    return fields;
}

int recordCount(const ExportSource &source) {
    return source.dataSet && source.dataSet->active() ? source.dataSet->recordCount() : 0;
}

void reportStep(const ExportStep &step, int done, int total) {
    if (step && (done % StepRecords == 0 || done == total))
        step(done);
}

// --- the export file ---

// A value on one line of its column: TABs and line breaks become spaces.
void appendValue(QString &line, QString text) {
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    line += text;
    line += u'\t';
}

class TextFileSink {
public:
    explicit TextFileSink(const QString &path) : m_path(path), m_file(path) {
        // A folder that only lets the file itself be written still gets it.
        m_file.setDirectWriteFallback(true);
        if (!m_file.open(QIODevice::WriteOnly))
            throw OrvexError(cannotCreate(path));
        m_buffer.reserve(FlushBytes * 2);
        m_buffer += "\xEF\xBB\xBF";
    }

    void line(const QString &text) {
        m_buffer += text.toUtf8();
        m_buffer += "\r\n";
        if (m_buffer.size() >= FlushBytes)
            flush();
    }

    void commit() {
        flush();
        if (!m_file.commit())
            throw OrvexError(cannotWrite(m_path, m_file.errorString()));
    }

private:
    void flush() {
        if (m_file.write(m_buffer) != m_buffer.size()) {
            const QString error = m_file.errorString();
            m_file.cancelWriting();
            throw OrvexError(cannotWrite(m_path, error));
        }
        m_buffer.clear();
    }

    QString m_path;
    QSaveFile m_file;
    QByteArray m_buffer;
};

// --- the workbook ---

enum class CellKind { None, Text, Float, Integer, Date, Shown };

struct WorkbookColumn {
    const TField *field = nullptr;
    CellKind kind = CellKind::None;
    lxw_format *format = nullptr;     // the format of the column and of its data cells
    lxw_format *timeFormat = nullptr; // a date column: values with a time of day
};

QString workbookError(const QString &path, lxw_error error) {
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE: // made in the workbook's folder
        return cannotCreate(path);
    default:
        return u"Книгу «%1» не удалось записать: %2."_s.arg(
            path, WriteFailureReason(path, QString::fromUtf8(lxw_strerror(error))));
    }
}

QByteArray cellText(const QString &text, int *cut = nullptr) {
    if (text.size() <= MaxCellText)
        return text.toUtf8();
    if (cut)
        ++*cut;
    // A surrogate pair is not split: the cell keeps whole characters.
    const qsizetype size =
        text.at(MaxCellText - 1).isHighSurrogate() ? MaxCellText - 1 : MaxCellText;
    return text.left(size).toUtf8();
}

// An integer column shown with leading zeros ("00") keeps them.
bool isDigitFormat(const QString &format) {
    if (format.isEmpty())
        return false;
    for (const QChar c : format) {
        if (c != u'0' && c != u'#')
            return false;
    }
    return true;
}

class Workbook {
public:
    explicit Workbook(const QString &path)
        : m_path(path), m_folder(QFile::encodeName(QFileInfo(path).absolutePath())) {
        const QByteArray name = QFile::encodeName(path);
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        // The rows wait on disk beside the workbook, not in a temporary folder that may
        // be held in memory.
        options.tmpdir = m_folder.data();
        m_book = workbook_new_opt(name.constData(), &options);
        if (!m_book)
            throw OrvexError(workbookError(path, LXW_ERROR_CREATING_TMPFILE));
        m_sheet = workbook_add_worksheet(m_book, "~file");
        if (!m_sheet) // in constant memory the sheet starts with its temporary file
            throw OrvexError(workbookError(path, LXW_ERROR_CREATING_TMPFILE));
    }
    ~Workbook() {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_worksheet *sheet() const { return m_sheet; }

    lxw_format *format(const char *numberFormat = nullptr) {
        lxw_format *f = workbook_add_format(m_book);
        if (!f)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        if (numberFormat)
            format_set_num_format(f, numberFormat);
        return f;
    }

    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            fail(error);
    }
    [[noreturn]] void fail(lxw_error error) const {
        throw OrvexError(workbookError(m_path, error));
    }

    void close() {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr; // closing frees it, written or not
        check(error);
    }

private:
    QString m_path;
    QByteArray m_folder;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
};

std::vector<WorkbookColumn> workbookColumns(const ExportSource &source, Workbook &book) {
    lxw_format *text = nullptr;
    lxw_format *amount = nullptr;
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
    std::vector<WorkbookColumn> columns;
    for (const TField *field : columnFields(source)) {
        WorkbookColumn c;
        c.field = field;
        if (!field) {
            columns.push_back(c);
            continue;
        }
        const QString &display = field->def().displayFormat;
        switch (field->dataType()) {
        case FieldType::Text:
        case FieldType::Memo:
            c.kind = CellKind::Text;
            c.format = text ? text : (text = book.format("@"));
            break;
        case FieldType::Float:
            c.kind = CellKind::Float;
            c.format = amount ? amount : (amount = book.format("#,##0.00"));
            break;
        case FieldType::Int16:
        case FieldType::Int32:
            c.kind = CellKind::Integer;
            if (isDigitFormat(display))
                c.format = book.format(display.toLatin1().constData());
            break;
        case FieldType::Date: {
            c.kind = CellKind::Date;
            date = date ? date : book.format("dd\\.mm\\.yyyy");
            dateTime = dateTime ? dateTime : book.format("dd\\.mm\\.yyyy hh:mm:ss");
            const bool withTime = display.contains(u'h', Qt::CaseInsensitive);
            if (display.isEmpty()) {
                c.format = date; // the value decides, as the grid shows it
                c.timeFormat = dateTime;
            } else if (withTime && !display.contains(u's', Qt::CaseInsensitive)) {
                c.format = c.timeFormat = book.format("dd\\.mm\\.yyyy hh:mm");
            } else {
                c.format = c.timeFormat = withTime ? dateTime : date;
            }
            break;
        }
        case FieldType::Bool:
            c.kind = CellKind::Shown;
            break;
        }
        columns.push_back(c);
    }
    return columns;
}

void writeCell(Workbook &book, lxw_row_t row, lxw_col_t col, const WorkbookColumn &c,
               const TDataSet &ds, int record, int &cut) {
    if (c.kind == CellKind::None)
        return;
    const QVariant value = ds.cellValue(record, c.field->index());
    if (!value.isValid() || value.isNull())
        return;
    lxw_worksheet *sheet = book.sheet();
    switch (c.kind) {
    case CellKind::None:
        return;
    case CellKind::Text: {
        const QString text = value.toString();
        if (!text.isEmpty())
            book.check(worksheet_write_string(sheet, row, col, cellText(text, &cut).constData(),
                                              c.format));
        return;
    }
    case CellKind::Float:
    case CellKind::Integer:
        book.check(worksheet_write_number(sheet, row, col, value.toDouble(), c.format));
        return;
    case CellKind::Date: {
        const QDateTime dt = value.toDateTime();
        const QDate d = dt.date();
        if (d.year() >= 1900 && d.year() <= 9999) {
            const QTime t = dt.time();
            lxw_datetime v = {d.year(), d.month(),  d.day(),
                              t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
            book.check(worksheet_write_datetime(sheet, row, col, &v,
                                                t == QTime(0, 0) ? c.format : c.timeFormat));
            return;
        }
        break; // before the spreadsheet's first day: as the grid shows it
    }
    case CellKind::Shown:
        break;
    }
    book.check(worksheet_write_string(
        sheet, row, col, cellText(ds.cellText(record, c.field->index()), &cut).constData(),
        nullptr));
}

} // namespace

int ExportColumnWidth(int pixels) {
    return int(std::nearbyint(pixels / 6.0)); // the default rounding mode: halves to even
}

int MaxWorkbookRecords() {
    return int(LXW_ROW_MAX) - FirstDataRow;
}

void WriteExportFile(const ExportSource &source, const QString &path, const ExportStep &step) {
    const std::vector<const TField *> fields = columnFields(source);
    TextFileSink file(path);
    file.line(source.caption);
    file.line(QString());
    QString line;
    for (const TField *field : fields)
        appendValue(line, field ? field->displayLabel() : QString());
    file.line(line);
    const int total = recordCount(source);
    for (int record = 0; record < total; ++record) {
        line.clear();
        for (const TField *field : fields)
            appendValue(line, field ? source.dataSet->cellText(record, field->index()) : QString());
        file.line(line);
        reportStep(step, record + 1, total);
    }
    file.commit();
}

int WriteExportWorkbook(const ExportSource &source, const QString &path, const ExportStep &step) {
    const int total = recordCount(source);
    if (total > MaxWorkbookRecords())
        throw OrvexError(u"В книгу «%1» помещается не более %2 записей, а в списке их %3."_s.arg(
            path, QString::number(MaxWorkbookRecords()), QString::number(total)));
    // The library writes its numbers (values, widths, margins) with the C library's
    // formatting: a decimal comma there would make the file unreadable.
    const CNumericLocaleScope numbers;
    Workbook book(path);
    lxw_worksheet *sheet = book.sheet();
    const std::vector<WorkbookColumn> columns = workbookColumns(source, book);

    lxw_format *caption = book.format();
    format_set_font_size(caption, 16);
    lxw_format *header = book.format();
    format_set_bold(header);
    format_set_border(header, LXW_BORDER_THIN);

    // Column settings come first: in constant memory the rows are gone once written.
    for (size_t i = 0; i < columns.size(); ++i) {
        const GridColumn &gc = source.columns[qsizetype(i)];
        book.check(worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i),
                                        ExportColumnWidth(gc.width.value_or(DefaultColumnPixels)),
                                        columns[i].format));
    }
    if (!columns.empty()) {
        worksheet_activate(sheet);
        worksheet_set_selection(sheet, FirstDataRow, 0, FirstDataRow, 0);
        book.check(worksheet_repeat_rows(sheet, FirstDataRow - 1, FirstDataRow - 1));
        book.check(worksheet_set_footer(sheet, "&C&P"));
        worksheet_set_paper(sheet, 9); // A4
    }

    book.check(worksheet_write_string(sheet, 0, 0, cellText(source.caption).constData(), caption));
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString label = columns[i].field ? columns[i].field->displayLabel() : QString();
        book.check(worksheet_write_string(sheet, FirstDataRow - 1, lxw_col_t(i),
                                          cellText(label).constData(), header));
    }
    int cut = 0;
    for (int record = 0; record < total; ++record) {
        const auto row = lxw_row_t(FirstDataRow + record);
        for (size_t i = 0; i < columns.size(); ++i)
            writeCell(book, row, lxw_col_t(i), columns[i], *source.dataSet, record, cut);
        reportStep(step, record + 1, total);
    }
    book.close();
    return cut;
}

QString CutTextsMessage(int cells, const QString &exportFile) {
    return u"Ячейка книги вмещает не больше %1 знаков: более длинный текст в книге обрезан "
           "(ячеек: %2). Полностью он записан в файл «%3»."_s.arg(
               QLocale(QLocale::Russian, QLocale::Russia).toString(int(MaxCellText)),
               QString::number(cells), exportFile);
}
