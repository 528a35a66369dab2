#include "app/pdfcommand.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/paramstore.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/startup.h"
#include "print/form/printfill.h"
#include "print/printoutput.h"

#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kPenWidthParam = u"Orvex.Shape.Pen.Width"_s;
constexpr qint64 kConstantsRow = 1;

// One row of a table by its integer key, with every value read as its declared field
// type (dates become QDateTime); nullopt when there is no such row.
std::optional<QVariantMap> ReadRow(TADOConnection &connection, const QString &table,
                                   const QString &keyColumn, qint64 key) {
    const SqlDialect &dialect = connection.dialect();
    QSqlQuery query =
        connection.exec(u"SELECT * FROM "_s + dialect.quoteIdentifier(table) + u" WHERE "_s +
                            dialect.quoteIdentifier(keyColumn) + u"=?"_s,
                        {key});
    if (!query.next())
        return std::nullopt;
    const FieldDefs defs = schemaFieldDefs(table);
    const QSqlRecord record = query.record();
    QVariantMap row;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const QVariant value = query.value(i);
        const auto def = std::find_if(defs.begin(), defs.end(), [&](const FieldDef &field) {
            return field.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (def == defs.end() || def->kind != FieldKind::Data)
            row.insert(name, value.isNull() ? QVariant() : value);
        else
            row.insert(def->name, dialect.fromDatabase(def->type, value));
    }
    return row;
}

std::optional<int> PenWidth(const ParamStore &params) {
    if (!params.find(kPenWidthParam).found)
        return std::nullopt;
    return params.LoadIntParam(kPenWidthParam, 0);
}

std::optional<qint64> DocumentKey(const QString &text) {
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(key) : std::nullopt;
}

bool CheckArguments(const PdfCommand &command, QTextStream &errors) {
    if (!command.layoutCode.isEmpty() && !PrintLayoutFromCode(command.layoutCode)) {
        errors << u"Неизвестный вид печатной формы «%1». Допустимы: 01, 02, 06, 09, 16."_s.arg(
                      command.layoutCode)
               << Qt::endl;
        return false;
    }
    if (!DocumentKey(command.documentId)) {
        errors << u"Неверный код документа «%1»: код документа — целое число."_s.arg(
                      command.documentId)
               << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int RunPdfCommand(const PdfCommand &command, OrvexWorkplace &workplace, QTextStream &errors) {
    if (!CheckArguments(command, errors))
        return kPdfCommandUnknown;
    try {
        TADOConnection &data = workplace.data->Connection();
        const qint64 key = *DocumentKey(command.documentId);
        const std::optional<QVariantMap> document = ReadRow(data, u"RKCDOF"_s, u"ORVEX_ID"_s, key);
        if (!document) {
            errors << u"Документ с кодом %1 не найден в базе данных «%2»."_s.arg(
                          QString::number(key), workplace.data->DatabasePath())
                   << Qt::endl;
            return kPdfCommandUnknown;
        }
        const QVariantMap constants =
            ReadRow(data, u"CONST"_s, u"CONST_ID"_s, kConstantsRow).value_or(QVariantMap());
        const PrintLayoutId layout = command.layoutCode.isEmpty()
                                         ? PrintLayoutForOperation(document->value(u"VO"_s))
                                         : *PrintLayoutFromCode(command.layoutCode);
        const FilledPrintForm form =
            FillPrintForm(PrintLayoutOf(layout), *document, constants, PenWidth(*workplace.params));
        WritePrintFormPdf(form, command.fileName);
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kPdfCommandFailed;
    }
    return kPdfCommandDone;
}

int RunPdfCommand(const PdfCommand &command, const QString &workplaceFolder, QTextStream &errors) {
    // Bad arguments are reported before the workplace is touched.
    if (!CheckArguments(command, errors))
        return kPdfCommandUnknown;
    try {
        OrvexWorkplace workplace = OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Tool);
        return RunPdfCommand(command, workplace, errors);
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kPdfCommandFailed;
    }
}
