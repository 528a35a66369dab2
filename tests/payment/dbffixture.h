#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small dBase tables written with shapelib for the reader and import tests.

struct DbfColumn {
    const char *name;
    char type; // dBase type letter
    int width;
    int decimals = 0;
};

// One row: the raw bytes of each field, already in the table's code page; a null
// QByteArray leaves the field blank.
using DbfRow = QList<QByteArray>;

// Writes the table and then sets its language-driver byte.
void writeDbf(const QString &path, const QList<DbfColumn> &columns, const QList<DbfRow> &rows,
              quint8 languageDriver = 0);
// Overwrites bytes of a file at an offset (to damage a header), or cuts it to a size.
void patchFile(const QString &path, qint64 offset, const QByteArray &bytes);
void truncateFile(const QString &path, qint64 size);

// Encoders for the Russian letters (and "№", "Ё", "ё") written independently of the
// reader's tables; other characters must be ASCII.
QByteArray cp866(const QString &text);
QByteArray cp1251(const QString &text);
