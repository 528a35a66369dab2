#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

class ParamStore;
class TADOConnection;
class TDataSet;

// A payment document as the check and the print forms read it.
struct OrvexDocument {
    // Every field of the document data set (the columns of RKCDOF and the calculated
    // NKORSTR) by its schema name, as the fields give them: dates as QDateTime, a null
    // as an invalid QVariant.
    QVariantMap values;
    // The constants row (CONST_ID 1) by column name; empty when the row is missing.
    QVariantMap constants;
};

// The ORVEX_ID of a document as typed: an integer, with blanks around it.
std::optional<qint64> ParseDocumentKey(const QString &text);
// "Неверный код документа «TEXT»: код документа — целое число."
QString BadDocumentKeyMessage(const QString &text);
// "Документ с кодом KEY не найден в базе данных «PATH»."
QString MissingDocumentMessage(qint64 key, const QString &databasePath);

// The constants row as it is stored now.
QVariantMap ReadOrvexConstants(TADOConnection &connection);

// The document of the current record of a document data set (the MainQuery of a
// TOrvexData, e.g. the editor's), with the constants read from its connection.
OrvexDocument DocumentOfRecord(const TDataSet &documents, TADOConnection &connection);

// Document key of the data database, read through the document data set; nothing when
// there is no such document. Errors of the database are the layer's exceptions.
std::optional<OrvexDocument> ReadOrvexDocument(TADOConnection &connection, qint64 key);

// The line width of the print forms, parameter "Orvex.Shape.Pen.Width" of the
// settings; nothing when it is not set.
QString PenWidthParam();
std::optional<int> ReadPenWidth(const ParamStore &params);
