#include "app/checkcommand.h"

#include "common/errors.h"
#include "common/messagelist.h"
#include "editor/orvexdocument.h"
#include "framework/data/field.h"
#include "payment/orvexdocument.h"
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

} // namespace

int RunCheckCommand(const QString &documentId, OrvexWorkplace &workplace, QTextStream &out,
                    QTextStream &errors) {
    const std::optional<qint64> key = ParseDocumentKey(documentId);
    if (!key) {
        errors << BadDocumentKeyMessage(documentId) << Qt::endl;
        return kCheckCommandUnknown;
    }
    try {
        TOrvexMainData &data = *workplace.data;
        const std::optional<OrvexDocument> document = ReadOrvexDocument(data.Connection(), *key);
        if (!document) {
            errors << MissingDocumentMessage(*key, data.DatabasePath()) << Qt::endl;
            return kCheckCommandUnknown;
        }
        DocumentValues values;
        for (const QString &column : DocumentValues::columns())
            values.set(column, document->values.value(column));
        CheckReferences references = CheckReferencesOf(data);
        // The constants as they are stored now, not as start-up read them.
        references.vatTexts = {document->constants.value(u"NDS0"_s).toString(),
                               document->constants.value(u"NDSNOT0"_s).toString()};

        CollectedLines lines;
        const CheckOutcome outcome =
            RunDocumentCheck(lines, values, false, QDate::currentDate(), references);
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
    if (!ParseDocumentKey(documentId)) {
        errors << BadDocumentKeyMessage(documentId) << Qt::endl;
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
