#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The stored description of a grid's columns, free of widget types so that the
// settings layer can keep it. Every display property is either set explicitly or
// follows its default; only set properties are stored.

enum class ColumnAlign : quint8 { Left = 0, Right = 1, Center = 2 };

struct ColumnFont {
    enum Style : quint8 { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    QString name;
    int pointSize = 8;
    quint8 style = 0;
    quint32 color = 0xff000000; // ARGB
    quint8 charset = 1;         // the platform's "default" character set; kept, not used

    bool operator==(const ColumnFont &) const = default;
};

struct GridColumn {
    QString fieldName;
    std::optional<int> width;
    std::optional<ColumnAlign> alignment;
    std::optional<quint32> color; // ARGB
    std::optional<ColumnFont> font;
    std::optional<bool> readOnly;
    std::optional<QString> titleCaption;
    std::optional<ColumnAlign> titleAlignment;
    std::optional<quint32> titleColor;
    std::optional<ColumnFont> titleFont;

    bool operator==(const GridColumn &) const = default;
};

using GridColumns = QList<GridColumn>;

// The longest text of a column (field name, caption, font name) in UTF-8 bytes.
inline constexpr int maxGridColumnTextBytes = 4096;

// The column list as the GRIDDATA blob: a signature, a version, the columns and a
// checksum. encode gives an empty blob (which decodes as nothing) for a list with a
// longer text, so a stored list always reads back as it was. decode returns nothing
// for a blob that is empty, truncated, corrupted, of another version or with a longer
// text or one that is no UTF-8, so the caller keeps the columns it has.
QByteArray encodeGridColumns(const GridColumns &columns);
std::optional<GridColumns> decodeGridColumns(const QByteArray &blob);
