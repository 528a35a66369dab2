#include "app/checkcommand.h"

#include "common/errors.h"
#include "common/messagelist.h"
#include "editor/rules/documentcheck.h"
#include "framework/data/field.h"
#include "payment/orvexdata.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"

#include <QDate>
#include <QTextStream>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The lines of the check, kept for printing.
class CollectedLines : public MessageList {
public:
    QStringList lines;
    void Clear() override { lines.clear(); }
    void Add(const QString &line) override {
        if (!line.isEmpty())
            lines.append(line);
    }
    int Count() const override { return int(lines.size()); }
    void ShowNotEmpty() override {}
};

std::optional<qint64> DocumentKey(const QString &text) {
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(key) : std::nullopt;
}

CodeList CodesOf(TADOExtQuery &list) {
    OpenIfClosed(list);
    CodeList codes;
    for (int row = 0; row < list.recordCount(); ++row) {
        codes.add(list.cellValue(row, list.fieldByName(u"CODE"_s).index()).toString(),
                  list.cellValue(row, list.fieldByName(u"NAME"_s).index()).toString());
    }
    return codes;
}

CheckReferences ReferencesOf(TOrvexMainData &data) {
    CheckReferences references;
    references.taxBases = CodesOf(data.qrTaxBase);
    references.taxTypes = CodesOf(data.qrTaxType);
    OpenIfClosed(data.qrConst);
    auto constant = [&data](const QString &name) {
        return data.qrConst.lookup(u"CONST_ID"_s, {1}, name).toString();
    };
    references.vatTexts = {constant(u"NDS0"_s), constant(u"NDSNOT0"_s)};
    return references;
}

} // namespace

int RunCheckCommand(const QString &documentId, OrvexWorkplace &workplace, QTextStream &out,
                    QTextStream &errors) {
    const std::optional<qint64> key = DocumentKey(documentId);
    if (!key) {
        errors << u"Неверный код документа «%1»: код документа — целое число."_s.arg(documentId)
               << Qt::endl;
        return kCheckCommandUnknown;
    }
    try {
        TOrvexMainData &data = *workplace.data;
        TOrvexData document(data.Connection());
        TADOExtQuery &query = document.MainQuery();
        query.ParseSQL();
        query.setExtWhere(u"ORVEX_ID="_s + data.Connection().dialect().integerLiteral(*key));
        query.BuildSQL();
        query.open();
        if (query.isEmpty()) {
            errors << u"Документ с кодом %1 не найден в базе данных «%2»."_s.arg(
                          QString::number(*key), data.DatabasePath())
                   << Qt::endl;
            return kCheckCommandUnknown;
        }
        DocumentValues values;
        for (const QString &column : DocumentValues::columns())
            values.set(column, query.fieldByName(column).value());

        CollectedLines lines;
        const CheckOutcome outcome =
            RunDocumentCheck(lines, values, false, QDate::currentDate(), ReferencesOf(data));
        if (outcome.ok)
            out << outcome.hint << Qt::endl;
        for (const QString &line : lines.lines)
            out << line << '\n';
        out.flush();
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kCheckCommandFailed;
    }
    return kCheckCommandDone;
}

int RunCheckCommand(const QString &documentId, const QString &workplaceFolder, QTextStream &out,
                    QTextStream &errors) {
    // A bad key is reported before the workplace is touched.
    if (!DocumentKey(documentId)) {
        errors << u"Неверный код документа «%1»: код документа — целое число."_s.arg(documentId)
               << Qt::endl;
        return kCheckCommandUnknown;
    }
    try {
        OrvexWorkplace workplace = OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Tool);
        return RunCheckCommand(documentId, workplace, out, errors);
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kCheckCommandFailed;
    }
}
