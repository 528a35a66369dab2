#include "framework/data/gridcolumns.h"

#include <QByteArrayView>
#include <QtEndian>

namespace {

// "OXGC", version 1; then a 16-bit count, the columns, and a CRC-16 of all before it.
constexpr char signature[] = {'O', 'X', 'G', 'C'};
constexpr quint8 version = 1;
constexpr int maxColumns = 1000;
constexpr int maxTextBytes = maxGridColumnTextBytes;

enum Flag : quint16 {
    HasWidth = 1 << 0,
    HasAlignment = 1 << 1,
    HasColor = 1 << 2,
    HasFont = 1 << 3,
    HasReadOnly = 1 << 4,
    HasTitleCaption = 1 << 5,
    HasTitleAlignment = 1 << 6,
    HasTitleColor = 1 << 7,
    HasTitleFont = 1 << 8,
    AllFlags = (1 << 9) - 1,
};

class Writer {
public:
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    // A text is stored whole or the list is refused: a cut one would read back different.
    void text(const QString &s) {
        const QByteArray utf8 = s.toUtf8();
        if (utf8.size() > maxTextBytes)
            refused = true;
        u16(quint16(utf8.size()));
        bytes.append(utf8);
    }
    void font(const ColumnFont &f) {
        text(f.name);
        u16(quint16(f.pointSize));
        u8(f.style);
        u32(f.color);
        u8(f.charset);
    }
    QByteArray bytes;
    bool refused = false;
};

// Every read checks the remaining length; the first failure sticks.
class Reader {
public:
    explicit Reader(QByteArrayView data) : data(data) {}
    bool ok() const { return good; }
    bool atEnd() const { return pos == data.size(); }
    quint8 u8() {
        if (!need(1))
            return 0;
        return quint8(data[pos++]);
    }
    quint16 u16() {
        if (!need(2))
            return 0;
        quint16 v = qFromLittleEndian<quint16>(data.data() + pos);
        pos += 2;
        return v;
    }
    quint32 u32() {
        if (!need(4))
            return 0;
        quint32 v = qFromLittleEndian<quint32>(data.data() + pos);
        pos += 4;
        return v;
    }
    QString text() {
        const int n = u16();
        if (n > maxTextBytes)
            good = false;
        if (!need(n))
            return {};
        // Bytes that are no UTF-8 would read as replacement characters: damage.
        const QByteArrayView bytes = data.sliced(pos, n);
        if (!bytes.isValidUtf8()) {
            good = false;
            return {};
        }
        QString s = QString::fromUtf8(bytes);
        pos += n;
        return s;
    }
    ColumnAlign align() {
        quint8 v = u8();
        if (v > quint8(ColumnAlign::Center))
            good = false;
        return ColumnAlign(v);
    }
    ColumnFont font() {
        ColumnFont f;
        f.name = text();
        f.pointSize = u16();
        if (f.pointSize < 1 || f.pointSize > 200)
            good = false;
        f.style = u8();
        f.color = u32();
        f.charset = u8();
        return f;
    }
    void fail() { good = false; }

private:
    bool need(qsizetype n) {
        if (!good || data.size() - pos < n)
            good = false;
        return good;
    }
    QByteArrayView data;
    qsizetype pos = 0;
    bool good = true;
};

quint16 flagsOf(const GridColumn &c) {
    quint16 f = 0;
    f |= c.width ? HasWidth : 0;
    f |= c.alignment ? HasAlignment : 0;
    f |= c.color ? HasColor : 0;
    f |= c.font ? HasFont : 0;
    f |= c.readOnly ? HasReadOnly : 0;
    f |= c.titleCaption ? HasTitleCaption : 0;
    f |= c.titleAlignment ? HasTitleAlignment : 0;
    f |= c.titleColor ? HasTitleColor : 0;
    f |= c.titleFont ? HasTitleFont : 0;
    return f;
}

} // namespace

QByteArray encodeGridColumns(const GridColumns &columns) {
    Writer w;
    w.bytes.append(signature, sizeof signature);
    w.u8(version);
    const int count = int(qMin<qsizetype>(columns.size(), maxColumns));
    w.u16(quint16(count));
    for (int i = 0; i < count; ++i) {
        const GridColumn &c = columns[i];
        w.text(c.fieldName);
        const quint16 flags = flagsOf(c);
        w.u16(flags);
        if (c.width)
            w.u32(quint32(qint32(*c.width)));
        if (c.alignment)
            w.u8(quint8(*c.alignment));
        if (c.color)
            w.u32(*c.color);
        if (c.font)
            w.font(*c.font);
        if (c.readOnly)
            w.u8(*c.readOnly ? 1 : 0);
        if (c.titleCaption)
            w.text(*c.titleCaption);
        if (c.titleAlignment)
            w.u8(quint8(*c.titleAlignment));
        if (c.titleColor)
            w.u32(*c.titleColor);
        if (c.titleFont)
            w.font(*c.titleFont);
    }
    if (w.refused)
        return {};
    w.u16(qChecksum(QByteArrayView(w.bytes)));
    return w.bytes;
}

std::optional<GridColumns> decodeGridColumns(const QByteArray &blob) {
    constexpr qsizetype header = sizeof signature + 1 + 2;
    if (blob.size() < header + 2 || !blob.startsWith(QByteArrayView(signature, sizeof signature)))
        return std::nullopt;
    const QByteArrayView payload(blob.constData(), blob.size() - 2);
    if (qChecksum(payload) != qFromLittleEndian<quint16>(blob.constData() + payload.size()))
        return std::nullopt;

    Reader r(payload.sliced(sizeof signature));
    if (r.u8() != version)
        return std::nullopt;
    const int count = r.u16();
    if (count > maxColumns)
        return std::nullopt;
    GridColumns columns;
    for (int i = 0; i < count && r.ok(); ++i) {
        GridColumn c;
        c.fieldName = r.text();
        if (c.fieldName.isEmpty())
            r.fail();
        const quint16 flags = r.u16();
        if (flags & ~AllFlags)
            r.fail();
        if (flags & HasWidth) {
            const auto w = qint32(r.u32());
            if (w < 0 || w > 100000)
                r.fail();
            c.width = w;
        }
        if (flags & HasAlignment)
            c.alignment = r.align();
        if (flags & HasColor)
            c.color = r.u32();
        if (flags & HasFont)
            c.font = r.font();
        if (flags & HasReadOnly) {
            const quint8 v = r.u8();
            if (v > 1)
                r.fail();
            c.readOnly = v == 1;
        }
        if (flags & HasTitleCaption)
            c.titleCaption = r.text();
        if (flags & HasTitleAlignment)
            c.titleAlignment = r.align();
        if (flags & HasTitleColor)
            c.titleColor = r.u32();
        if (flags & HasTitleFont)
            c.titleFont = r.font();
        columns.append(c);
    }
    if (!r.ok() || !r.atEnd())
        return std::nullopt;
    return columns;
}
