#include "framework/data/rowbuffer.h"

#include "common/errors.h"
#include "framework/data/sqldialect.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

bool isTextType(FieldType type) {
    return type == FieldType::Text || type == FieldType::Memo;
}

bool isRealType(FieldType type) {
    return type == FieldType::Float || type == FieldType::Date;
}

constexpr int offsetBits = 20;
constexpr qsizetype chunkChars = qsizetype(1) << offsetBits;
constexpr quint32 offsetMask = quint32(chunkChars - 1);

// Grows by half rather than doubling: the arrays of a large list stay near their size.
template <typename T> void pushBack(std::vector<T> &vector, T value) {
    if (vector.size() == vector.capacity())
        vector.reserve(vector.size() + vector.size() / 2 + 64);
    vector.push_back(value);
}

} // namespace

ColumnStore::ColumnStore(FieldType type)
    : m_type(type), m_storage(isTextType(type)   ? Storage::Text
                              : isRealType(type) ? Storage::Real
                                                 : Storage::Integer) {}

void ColumnStore::reserve(int rows, qsizetype charsPerRow) {
    m_nulls.reserve(size_t(rows) / 64 + 1);
    switch (m_storage) {
    case Storage::Text:
        m_spans.reserve(size_t(rows));
        Q_UNUSED(charsPerRow);
        break;
    case Storage::Integer:
        m_integers.reserve(size_t(rows));
        break;
    case Storage::Real:
        m_reals.reserve(size_t(rows));
        break;
    }
}

void ColumnStore::grow() {
    if (size_t(m_rows) / 64 >= m_nulls.size())
        pushBack<quint64>(m_nulls, 0);
    ++m_rows;
}

void ColumnStore::setNull(int row, bool null) {
    const quint64 bit = quint64(1) << (row % 64);
    if (null)
        m_nulls[size_t(row) / 64] |= bit;
    else
        m_nulls[size_t(row) / 64] &= ~bit;
}

void ColumnStore::appendNull() {
    switch (m_storage) {
    case Storage::Text:
        pushBack(m_spans, Span{0, 0});
        break;
    case Storage::Integer:
        pushBack<qint64>(m_integers, 0);
        break;
    case Storage::Real:
        pushBack<double>(m_reals, 0);
        break;
    }
    grow();
    setNull(m_rows - 1, true);
}

quint32 ColumnStore::storeText(const char16_t *text, qsizetype length) {
    if (length == 0)
        return 0;
    if (m_chunks.size() >= (size_t(1) << (32 - offsetBits)))
        throw OrvexError(u"Слишком большой объём текста в наборе данных."_s);
    if (length > chunkChars / 4) {
        // A long memo gets a chunk of its own; the running chunk goes on filling.
        auto own = std::make_unique<char16_t[]>(size_t(length));
        std::copy_n(text, length, own.get());
        m_chunks.push_back(std::move(own));
        m_charCapacity += length;
        return quint32(m_chunks.size() - 1) << offsetBits;
    }
    if (m_currentChunk < 0 || m_chunkUsed + length > m_currentSize) {
        // Chunks start small, so that a small data set stays small, and double up to
        // the largest size.
        m_currentSize = std::max(length, std::min(chunkChars, m_currentSize * 2));
        m_chunks.push_back(std::make_unique<char16_t[]>(size_t(m_currentSize)));
        m_charCapacity += m_currentSize;
        m_currentChunk = qsizetype(m_chunks.size() - 1);
        m_chunkUsed = 0;
    }
    std::copy_n(text, length, m_chunks[size_t(m_currentChunk)].get() + m_chunkUsed);
    const quint32 position = quint32(m_currentChunk) << offsetBits | quint32(m_chunkUsed);
    m_chunkUsed += length;
    return position;
}

const char16_t *ColumnStore::textAt(int row) const {
    const auto [position, length] = m_spans[size_t(row)];
    if (length == 0)
        return nullptr;
    return m_chunks[position >> offsetBits].get() + (position & offsetMask);
}

void ColumnStore::appendText(const QChar *text, qsizetype length) {
    pushBack(m_spans,
             Span{storeText(reinterpret_cast<const char16_t *>(text), length), quint32(length)});
    grow();
}

void ColumnStore::appendInteger(qint64 value) {
    pushBack(m_integers, value);
    grow();
}

void ColumnStore::appendReal(double value) {
    pushBack(m_reals, value);
    grow();
}

void ColumnStore::append(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        appendNull();
        return;
    }
    switch (m_storage) {
    case Storage::Text: {
        const QString text = value.toString();
        appendText(text.constData(), text.size());
        break;
    }
    case Storage::Integer:
        appendInteger(m_type == FieldType::Bool ? qint64(value.toBool()) : value.toLongLong());
        break;
    case Storage::Real:
        appendReal(m_type == FieldType::Date ? DateTimeToSerial(value.toDateTime())
                                             : value.toDouble());
        break;
    }
}

void ColumnStore::set(int row, const QVariant &value) {
    const bool null = !value.isValid() || value.isNull();
    setNull(row, null);
    switch (m_storage) {
    case Storage::Text: {
        const QString text = null ? QString() : value.toString();
        const size_t at = size_t(row);
        const auto *chars = reinterpret_cast<const char16_t *>(text.constData());
        if (text.size() <= qsizetype(m_spans[at].length) && text.size() > 0)
            std::copy_n(chars, text.size(), const_cast<char16_t *>(textAt(row)));
        else
            m_spans[at].position = storeText(chars, text.size());
        m_spans[at].length = quint32(text.size());
        break;
    }
    case Storage::Integer:
        m_integers[size_t(row)] =
            null ? 0 : (m_type == FieldType::Bool ? qint64(value.toBool()) : value.toLongLong());
        break;
    case Storage::Real:
        m_reals[size_t(row)] =
            null ? 0
                 : (m_type == FieldType::Date ? DateTimeToSerial(value.toDateTime())
                                              : value.toDouble());
        break;
    }
}

bool ColumnStore::isNull(int row) const {
    return (m_nulls[size_t(row) / 64] >> (row % 64)) & 1;
}

QVariant ColumnStore::value(int row) const {
    if (isNull(row))
        return QVariant();
    switch (m_storage) {
    case Storage::Text: {
        const qsizetype length = qsizetype(m_spans[size_t(row)].length);
        // An empty text is not a null string: bound into a statement it must stay ''.
        if (length == 0)
            return QString(u""_s);
        return QString(reinterpret_cast<const QChar *>(textAt(row)), length);
    }
    case Storage::Integer:
        if (m_type == FieldType::Bool)
            return m_integers[size_t(row)] != 0;
        return m_integers[size_t(row)];
    case Storage::Real:
        if (m_type == FieldType::Date)
            return SerialToDateTime(m_reals[size_t(row)]);
        return m_reals[size_t(row)];
    }
    return QVariant();
}

bool ColumnStore::textView(int row, QStringView *view) const {
    if (m_storage != Storage::Text)
        return false;
    if (isNull(row)) {
        *view = QStringView();
        return true;
    }
    *view = QStringView(textAt(row), qsizetype(m_spans[size_t(row)].length));
    return true;
}

void ColumnStore::prefetch(int row, bool text) const {
    if (row < 0 || row >= m_rows)
        return;
    __builtin_prefetch(&m_nulls[size_t(row) / 64]);
    switch (m_storage) {
    case Storage::Text:
        if (text) {
            if (const char16_t *chars = textAt(row))
                __builtin_prefetch(chars);
        } else {
            __builtin_prefetch(&m_spans[size_t(row)]);
        }
        break;
    case Storage::Integer:
        __builtin_prefetch(&m_integers[size_t(row)]);
        break;
    case Storage::Real:
        __builtin_prefetch(&m_reals[size_t(row)]);
        break;
    }
}

bool ColumnStore::serial(int row, double *serial) const {
    if (m_type != FieldType::Date || m_storage != Storage::Real || isNull(row))
        return false;
    *serial = m_reals[size_t(row)];
    return true;
}

bool ColumnStore::integer(int row, qint64 *value) const {
    if ((m_type != FieldType::Int16 && m_type != FieldType::Int32) ||
        m_storage != Storage::Integer || isNull(row))
        return false;
    *value = m_integers[size_t(row)];
    return true;
}

bool ColumnStore::equals(int row, const QVariant &target) const {
    const bool targetNull = !target.isValid() || target.isNull();
    if (isNull(row) || targetNull)
        return isNull(row) && targetNull;
    switch (m_storage) {
    case Storage::Text: {
        const QString text = target.toString();
        const qsizetype length = qsizetype(m_spans[size_t(row)].length);
        if (length != text.size())
            return false;
        const char16_t *stored = textAt(row);
        return length == 0 || std::equal(stored, stored + length,
                                         reinterpret_cast<const char16_t *>(text.constData()));
    }
    case Storage::Integer:
        return m_integers[size_t(row)] ==
               (m_type == FieldType::Bool ? qint64(target.toBool()) : target.toLongLong());
    case Storage::Real:
        return m_reals[size_t(row)] == (m_type == FieldType::Date
                                            ? DateTimeToSerial(target.toDateTime())
                                            : target.toDouble());
    }
    return false;
}

int ColumnStore::compare(int row, int otherRow) const {
    switch (m_storage) {
    case Storage::Text: {
        const char16_t *a = textAt(row);
        const char16_t *b = textAt(otherRow);
        const qsizetype aLength = qsizetype(m_spans[size_t(row)].length);
        const qsizetype bLength = qsizetype(m_spans[size_t(otherRow)].length);
        const qsizetype common = std::min(aLength, bLength);
        for (qsizetype i = 0; i < common; ++i) {
            if (a[i] == b[i])
                continue;
            // Code point order (the order of the UTF-8 bytes): a surrogate, which
            // stands for a character above U+FFFF, sorts after U+E000..U+FFFF.
            const auto rank = [](char16_t c) {
                return c >= 0xD800 && c < 0xE000 ? int(c) + 0x2000
                       : c >= 0xE000             ? int(c) - 0x800
                                                 : int(c);
            };
            return rank(a[i]) < rank(b[i]) ? -1 : 1;
        }
        return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
    }
    case Storage::Integer: {
        const qint64 a = m_integers[size_t(row)];
        const qint64 b = m_integers[size_t(otherRow)];
        return a < b ? -1 : a > b ? 1 : 0;
    }
    case Storage::Real: {
        const double a = m_reals[size_t(row)];
        const double b = m_reals[size_t(otherRow)];
        return a < b ? -1 : a > b ? 1 : 0;
    }
    }
    return 0;
}

qsizetype ColumnStore::memoryUsage() const {
    return qsizetype(m_nulls.capacity() * sizeof(quint64) +
                     size_t(m_charCapacity) * sizeof(char16_t) + m_spans.capacity() * sizeof(Span) +
                     m_integers.capacity() * sizeof(qint64) + m_reals.capacity() * sizeof(double));
}
