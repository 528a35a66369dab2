#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// One field of a dBase table as its header describes it.
struct DbfField {
    QString name;
    char type = 'C'; // the dBase type letter: C character, N/F numeric, D date, L logical
    int width = 0;
    int decimals = 0;
    int offset = 0; // within the record; byte 0 of a record is the deletion flag
};

// A dBase III table read through shapelib. The header is checked against the file
// before any record is read: a damaged or truncated file fails on opening, never
// later and never by reading past its end. Texts are decoded from the table's code
// page: a ".cpg" file beside the table, else the language-driver byte of the header,
// else IBM866 (the code page of the Bank of Russia's distribution files).
// Every failure is an OrvexError whose Russian message names the file.
class DbfReader {
public:
    explicit DbfReader(const QString &path);
    ~DbfReader();
    DbfReader(const DbfReader &) = delete;
    DbfReader &operator=(const DbfReader &) = delete;

    const QString &path() const;
    const QList<DbfField> &fields() const;
    // The field of that name regardless of letter case, or -1.
    int fieldIndex(const QString &name) const;
    // The record count of the header; bytes after the end-of-file mark do not count.
    int recordCount() const;
    // The date of the last update from the header (its year has two digits).
    QDate lastUpdate() const;
    // The code page the texts are decoded from, e.g. "IBM866".
    QString codePage() const;
    // Whether value() can decode fields of this type.
    static bool isSupportedType(char type);

    // Makes record `index` (from 0) current; false when it is marked deleted.
    bool readRecord(int index);
    // The value of a field of the current record: QString for character fields
    // (trailing blanks removed), qlonglong or double for numeric ones, QDate, bool;
    // a null QVariant for an empty field. Throws for a value its type does not admit.
    QVariant value(int field) const;
    // A numeric field of the current record as its digits stand in the file (blanks
    // removed), for a text column that must keep every digit; a null QString for an empty
    // field. Throws, as value() does, for what is not a number.
    QString numberText(int field) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
