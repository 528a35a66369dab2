#include "payment/referenceimport.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/field.h"
#include "payment/bankdirectoryimport.h"
#include "payment/dbfreader.h"
#include "payment/importsupport.h"
#include "payment/rowwriter.h"
#include "payment/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QList<ReferenceImport> kReferenceImports = {
    {ReferenceBook::Banks, u"ImportBNKSEEK"_s, u"Импорт &справочника банков"_s, u"bnkseek.dbf"_s,
     u"Открытие файла - справочник банков"_s,
     u"Справочник банков (bnkseek.dbf *_ED807_full.xml *.zip)"_s, u"Импорт справочника банков"_s,
     u"BNKSEEK"_s},
    {ReferenceBook::BudgetCodes, u"ImportCBC"_s, u"Импорт классификатора &платежей в бюджет"_s,
     u"CBC.dbf"_s, u"Открытие файла - классификатор платежей в бюджет"_s,
     u"Классификатор платежей в бюджет (CBC.dbf)"_s, u"Импорт классификатора платежей в бюджет"_s,
     u"CBC"_s},
    {ReferenceBook::Okato, u"ImportOKATO"_s, u"Импорт &ОКАТО"_s, u"OKATO.dbf"_s,
     u"Открытие файла - ОКАТО"_s, u"ОКАТО (OKATO.dbf)"_s, u"Импорт ОКАТО"_s, u"OKATO"_s},
};

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// "<table>.dbf" in the folder of the chosen file, whatever the letter case of its
// name: the distribution files come as bnkseek.dbf, BNKSEEK.DBF or BNKSEEK.dbf.
QString findSourceTable(const QString &chosenFile, const QString &table) {
    const QFileInfo chosen(chosenFile);
    const QString wanted = table + u".dbf"_s;
    if (chosen.isFile() && chosen.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
        return chosen.absoluteFilePath();
    // A folder given on the command line is the folder to read from.
    const QDir folder = chosen.isDir() ? QDir(chosen.absoluteFilePath()) : chosen.absoluteDir();
    if (!folder.exists())
        throw OrvexError(u"папка «%1» не найдена"_s.arg(native(folder.absolutePath())));
    QStringList matches;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            matches << name;
    }
    if (matches.isEmpty())
        throw OrvexError(u"в папке «%1» нет файла «%2» таблицы %3"_s.arg(
            native(folder.absolutePath()), wanted, table));
    if (matches.size() > 1)
        throw OrvexError(u"в папке «%1» несколько файлов таблицы %2 (%3): выбор неоднозначен"_s.arg(
            native(folder.absolutePath()), table, matches.join(u", "_s)));
    return folder.absoluteFilePath(matches.first());
}

// One column of the target that the source fills.
struct Column {
    int source = -1;
    QString name;
    FieldType type = FieldType::Text;
    bool typeFromCatalogue = false;
    std::optional<FieldDef> def; // the target field's definition, when it is declared
};

FieldType catalogueType(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::Int32;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Bool;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::Date;
    default:
        return FieldType::Text;
    }
}

QList<Column> mapColumns(const QSqlRecord &target, const FieldDefs &targetFields,
                         const DbfReader &source, const QString &targetTable) {
    QList<Column> columns;
    for (int i = 0; i < target.count(); ++i) {
        Column column;
        column.name = target.fieldName(i);
        column.source = source.fieldIndex(column.name);
        if (column.source < 0)
            continue;
        const auto def = std::find_if(targetFields.begin(), targetFields.end(), [&](const auto &f) {
            return f.kind == FieldKind::Data &&
                   f.name.compare(column.name, Qt::CaseInsensitive) == 0;
        });
        column.typeFromCatalogue = def == targetFields.end();
        if (!column.typeFromCatalogue)
            column.def = *def;
        column.type =
            column.typeFromCatalogue ? catalogueType(target.field(i).metaType()) : def->type;
        const DbfField &field = source.fields().at(column.source);
        if (!DbfReader::isSupportedType(field.type))
            throw OrvexError(u"Файл «%1»: поле %2 имеет тип «%3», который не поддерживается"_s.arg(
                native(source.path()), field.name, QString(QLatin1Char(field.type))));
        columns << column;
    }
    if (columns.isEmpty())
        throw OrvexError(
            u"Файл «%1»: нет ни одного поля таблицы %2"_s.arg(native(source.path()), targetTable));
    return columns;
}

bool isIntegerColumn(const Column &column) {
    return column.type == FieldType::Int16 || column.type == FieldType::Int32;
}

// A dBase number is written in the file as digits: a text column gets those digits as
// they stand, an integer column the whole number they make, when it holds it.
QVariant numberToColumn(const DbfReader &source, const Column &column) {
    const QString digits = source.numberText(column.source);
    if (digits.isNull())
        return {};
    if (!isIntegerColumn(column))
        return digits;
    const qint64 low = column.type == FieldType::Int16 ? std::numeric_limits<qint16>::min()
                       : column.typeFromCatalogue      ? std::numeric_limits<qint64>::min()
                                                       : std::numeric_limits<qint32>::min();
    const qint64 high = column.type == FieldType::Int16 ? std::numeric_limits<qint16>::max()
                        : column.typeFromCatalogue      ? std::numeric_limits<qint64>::max()
                                                        : std::numeric_limits<qint32>::max();
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (ok && number >= low && number <= high)
        return number;
    if (!ok) {
        // A whole number written with decimals ("12.00") still fills an integer column.
        const double real = digits.toDouble(&ok);
        if (ok && real == std::trunc(real) && real >= double(low) && real <= double(high))
            return static_cast<qint64>(real);
    }
    throw ConversionError(
        u"значение «%1» поля %2 не помещается в целое поле таблицы"_s.arg(digits, column.name));
}

QVariant toColumn(const SqlDialect &dialect, const Column &column, const QVariant &value) {
    if (value.isNull())
        return QVariant();
    const int id = value.metaType().id();
    if (id == QMetaType::QString && column.type == FieldType::Text)
        return value;
    FieldType type = column.type;
    // Dates are REAL day serials in an SQLite file, which its catalogue cannot tell from
    // numbers: a date field filling such a column is a date.
    if (id == QMetaType::QDate && column.typeFromCatalogue && type == FieldType::Float)
        type = FieldType::Date;
    return dialect.toDatabase(type, value);
}

QVariant sourceValue(const DbfReader &source, const Column &column) {
    const char type = source.fields().at(column.source).type;
    const bool number = type == 'N' || type == 'F';
    const bool exact =
        column.type == FieldType::Text || column.type == FieldType::Memo || isIntegerColumn(column);
    return number && exact ? numberToColumn(source, column) : source.value(column.source);
}

int copyRows(TADOConnection &connection, DbfReader &source, const QString &table,
             const QList<Column> &columns, const ImportCallbacks &callbacks) {
    const SqlDialect &dialect = connection.dialect();
    WriteTransaction transaction(connection);
    connection.exec(u"DELETE FROM "_s + dialect.quoteIdentifier(table));
    QStringList names;
    for (const Column &column : columns)
        names << column.name;
    const QString shown = native(source.path());
    RowWriter writer(connection, table, names, [&shown](int record, const QString &reason) {
        return u"Файл «%1», запись %2: база данных отвергла строку: %3"_s.arg(shown)
            .arg(record + 1)
            .arg(reason);
    });

    const int records = source.recordCount();
    int loaded = 0;
    for (int record = 0; record < records; ++record) {
        if (record % kImportProgressStep == 0 && callbacks.setProgress)
            callbacks.setProgress(record);
        if (!source.readRecord(record))
            continue; // marked deleted
        QVariantList values;
        values.reserve(columns.size());
        try {
            for (const Column &column : columns) {
                const QVariant value = sourceValue(source, column);
                if (column.def)
                    CheckFieldLimits(*column.def, value);
                values << toColumn(dialect, column, value);
            }
        } catch (const ConversionError &error) {
            writer.flush(); // a refused earlier row is named first, as it comes first
            throw OrvexError(u"Файл «%1», запись %2: %3"_s.arg(native(source.path()))
                                 .arg(record + 1)
                                 .arg(withoutFinalStop(error.message())));
        }
        writer.add(record, std::move(values));
        ++loaded;
    }
    writer.flush();
    if (callbacks.setProgress)
        callbacks.setProgress(records);
    connection.TableWritten(table);
    transaction.commit();
    return loaded;
}

} // namespace

ImportScreen::ImportScreen(const ImportCallbacks &callbacks, const QString &statusText)
    : m_callbacks(callbacks) {
    if (m_callbacks.showStatus)
        m_callbacks.showStatus(statusText);
    if (m_callbacks.setBusy)
        m_callbacks.setBusy(true);
}

ImportScreen::~ImportScreen() {
    if (m_active)
        reset(QString());
}

void ImportScreen::finish(const QString &status) {
    m_active = false;
    reset(status);
}

void ImportScreen::reset(const QString &status) {
    if (m_callbacks.hideProgress)
        m_callbacks.hideProgress();
    if (m_callbacks.setBusy)
        m_callbacks.setBusy(false);
    if (m_callbacks.showStatus)
        m_callbacks.showStatus(status);
}

QString withoutFinalStop(QString text) {
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

void throwImportFailure(const QString &statusText, const QString &chosenFile,
                        const QString &sourcePath, const QString &table, const OrvexError &error) {
    // Every message names a file: the reader's own name the table they read.
    QString reason = withoutFinalStop(error.message());
    const QString chosen = native(QFileInfo(chosenFile).absoluteFilePath());
    if (!reason.contains(chosen) && (sourcePath.isEmpty() || !reason.contains(native(sourcePath))))
        reason = u"Файл «%1»: %2"_s.arg(chosen, reason);
    throw OrvexError(u"%1 не выполнен. %2. Прежние строки таблицы %3 сохранены."_s.arg(
        statusText, reason, table));
}

int ImportTable(TADOConnection &connection, const QString &statusText, const QString &chosenFile,
                const QString &sourceTable, const QString &targetTable,
                const ImportCallbacks &callbacks, const FieldDefs &targetFields) {
    ImportScreen screen(callbacks, statusText);
    QString sourcePath;
    try {
        if (!connection.hasTable(targetTable))
            throw OrvexError(u"в базе данных нет таблицы %1"_s.arg(targetTable));
        sourcePath = findSourceTable(chosenFile, sourceTable);
        DbfReader source(sourcePath);
        const QList<Column> columns = mapColumns(
            connection.database().record(connection.dialect().catalogueName(targetTable)),
            targetFields, source, targetTable);
        if (callbacks.showProgress)
            callbacks.showProgress(source.recordCount());
        const int loaded = copyRows(connection, source, targetTable, columns, callbacks);
        screen.finish(u"%1 записей загружено"_s.arg(loaded));
        return loaded;
    } catch (const OrvexError &error) {
        throwImportFailure(statusText, chosenFile, sourcePath, targetTable, error);
    }
}

const QList<ReferenceImport> &referenceImports() {
    return kReferenceImports;
}

const ReferenceImport &referenceImport(ReferenceBook book) {
    for (const ReferenceImport &import : kReferenceImports) {
        if (import.book == book)
            return import;
    }
    Q_UNREACHABLE();
}

QString initialImportFile(const ReferenceImport &import, const QString &importFolder) {
    const QDir folder(importFolder);
    // The file that is there, in its own letter case (BNKSEEK.DBF for bnkseek.dbf).
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.compare(import.fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return folder.filePath(import.fileName);
}

int ImportReference(ReferenceBook book, TADOConnection &connection, const QString &chosenFile,
                    const ImportCallbacks &callbacks, const FieldDefs &targetFields) {
    const ReferenceImport &import = referenceImport(book);
    if (book == ReferenceBook::Banks && IsEd807Choice(chosenFile))
        return ImportEd807(connection, import.statusText, chosenFile, callbacks);
    return ImportTable(connection, import.statusText, chosenFile, import.table, import.table,
                       callbacks,
                       targetFields.isEmpty() ? schemaFieldDefs(import.table) : targetFields);
}

int ImportBNKSEEK(TADOConnection &connection, const QString &chosenFile,
                  const ImportCallbacks &callbacks, const FieldDefs &targetFields) {
    return ImportReference(ReferenceBook::Banks, connection, chosenFile, callbacks, targetFields);
}

int ImportCBC(TADOConnection &connection, const QString &chosenFile,
              const ImportCallbacks &callbacks, const FieldDefs &targetFields) {
    return ImportReference(ReferenceBook::BudgetCodes, connection, chosenFile, callbacks,
                           targetFields);
}

int ImportOKATO(TADOConnection &connection, const QString &chosenFile,
                const ImportCallbacks &callbacks, const FieldDefs &targetFields) {
    return ImportReference(ReferenceBook::Okato, connection, chosenFile, callbacks, targetFields);
}
