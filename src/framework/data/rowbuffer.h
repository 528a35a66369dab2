#pragma once

#include "framework/data/fielddef.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// The rows of one column, stored compactly: texts in UTF-16 chunks with a position
// and a length per row (a changed text is appended and the row pointed at it),
// numbers and flags in typed arrays (dates as day serial numbers), and a null bitmap.
class ColumnStore {
public:
    explicit ColumnStore(FieldType type = FieldType::Text);

    FieldType type() const { return m_type; }
    int rowCount() const { return m_rows; }
    void reserve(int rows, qsizetype charsPerRow);

    void appendNull();
    // value must already be of the column's type (see ConvertFieldValue).
    void append(const QVariant &value);
    void appendText(const QChar *text, qsizetype length);
    void appendInteger(qint64 value);
    void appendReal(double value);
    void set(int row, const QVariant &value);

    bool isNull(int row) const;
    QVariant value(int row) const;
    // A text as stored, without a copy (empty for null); false for other columns. The
    // view lasts until the column changes.
    bool textView(int row, QStringView *view) const;
    // Asks the processor to bring the row's entry (and, with its text, the text itself)
    // into the cache ahead of a read; changes nothing.
    void prefetch(int row, bool text) const;
    // A date's day serial number as stored; false for null and other columns.
    bool serial(int row, double *serial) const;
    // An integer as stored (Int16, Int32); false for null and other columns.
    bool integer(int row, qint64 *value) const;
    // Exact comparison with a value of the column's type; an invalid target matches null.
    bool equals(int row, const QVariant &target) const;
    // The order of two non-null rows as an engine sorts them without a collation: texts
    // by code point, numbers and dates by value. Negative, zero or positive.
    int compare(int row, int otherRow) const;
    // Approximate bytes held (for the benchmark's report).
    qsizetype memoryUsage() const;

private:
    enum class Storage { Text, Integer, Real };
    void setNull(int row, bool null);
    void grow();
    quint32 storeText(const char16_t *text, qsizetype length);
    const char16_t *textAt(int row) const;

    FieldType m_type;
    Storage m_storage;
    int m_rows = 0;
    std::vector<quint64> m_nulls;
    // Texts live in chunks that never move; a position is chunk << 20 | offset.
    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    qsizetype m_currentChunk = -1; // the chunk short texts go into
    qsizetype m_currentSize = 128; // its size in characters
    qsizetype m_chunkUsed = 0;
    qsizetype m_charCapacity = 0;
    struct Span {
        quint32 position; // chunk << 20 | offset
        quint32 length;
    };
    std::vector<Span> m_spans;
    std::vector<qint64> m_integers;
    std::vector<double> m_reals;
};
