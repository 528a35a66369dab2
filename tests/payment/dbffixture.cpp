/*
 * Writes small DBF tables for tests and alters them afterwards at byte level. writeDbf builds the
 * table through shapelib and finishes with patchFile, while cp866 and cp1251 produce encoded bytes
 * for text through the shared encode. A failed QtTest check leaves only the helper it stands in,
 * so the caller carries on.
 */
#include "dbffixture.h"

#include <QFile>
#include <QTest>
#include <shapefil.h>

void writeDbf(const QString &path, const QList<DbfColumn> &columns, const QList<DbfRow> &rows,
              quint8 languageDriver) {
    // shapelib names what it creates "<base>.dbf"; the table is moved to its name after.
    const QString created = path.left(path.lastIndexOf(u'.')) + QStringLiteral(".dbf");
    // Both names are cleared because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    QFile::remove(created);
    DBFHandle dbf = DBFCreate(QFile::encodeName(created).constData());
    QVERIFY2(dbf, "DBFCreate failed");
    for (const DbfColumn &column : columns)
        QVERIFY(DBFAddNativeFieldType(dbf, column.name, column.type, column.width,
                                      column.decimals) >= 0);
    for (int row = 0; row < rows.size(); ++row) {
        for (int field = 0; field < columns.size(); ++field) {
            // A row shorter than the column list yields a null array here, which becomes blanks:
            // width 5 gives five spaces. An empty but non-null value is passed on unchanged.
            QByteArray bytes = rows[row].value(field);
            if (bytes.isNull())
                bytes = QByteArray(columns[field].width, ' ');
            QVERIFY(DBFWriteAttributeDirectly(dbf, row, field, bytes.data()));
        }
    }
    // Closing flushes the header and records, so the rename and the patch must come after it.
    DBFClose(dbf);
    if (created != path)
        QVERIFY(QFile::rename(created, path));
    // Byte 29 of a DBF header holds the language driver.
    patchFile(path, 29, QByteArray(1, static_cast<char>(languageDriver)));
}

void patchFile(const QString &path, qint64 offset, const QByteArray &bytes) {
    QFile file(path);
    // ReadWrite keeps the existing contents; WriteOnly alone would truncate them.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

void truncateFile(const QString &path, qint64 size) {
    QVERIFY(QFile::resize(path, size));
}

namespace {

QByteArray encode(const QString &text, char (*letter)(char16_t)) {
    QByteArray bytes;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII passes unchanged; only other UTF-16 units reach the callback.
        bytes.append(u < 0x80 ? static_cast<char>(u) : letter(u));
    }
    return bytes;
}

} // namespace

QByteArray cp866(const QString &text) {
    return encode(text, [](char16_t u) -> char {
        if (u >= 0x0410 && u <= 0x043F)
            return static_cast<char>(0x80 + (u - 0x0410));
        // The lower-case letters are split in this code page: U+043F maps to 0xAF, but U+0440
        // jumps to 0xE0.
        if (u >= 0x0440 && u <= 0x044F)
            return static_cast<char>(0xE0 + (u - 0x0440));
        switch (u) {
        case 0x0401:
            return static_cast<char>(0xF0);
        case 0x0451:
            return static_cast<char>(0xF1);
        case 0x2116:
            return static_cast<char>(0xFC);
        }
        // qFatal does not return, so the lambda needs no final value.
        qFatal("cp866: character outside the test alphabet");
    });
}

QByteArray cp1251(const QString &text) {
    return encode(text, [](char16_t u) -> char {
        // Here the letters are contiguous: U+044F gives 0xC0 + 0x3F = 0xFF.
        if (u >= 0x0410 && u <= 0x044F)
            return static_cast<char>(0xC0 + (u - 0x0410));
        switch (u) {
        case 0x0401:
            return static_cast<char>(0xA8);
        case 0x0451:
            return static_cast<char>(0xB8);
        case 0x2116:
            return static_cast<char>(0xB9);
        }
        qFatal("cp1251: character outside the test alphabet");
    });
}
