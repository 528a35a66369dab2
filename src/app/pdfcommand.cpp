#include "app/pdfcommand.h"

#include "common/errors.h"
#include "payment/orvexdocument.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"
#include "print/form/printfill.h"
#include "print/printoutput.h"

#include <QTextStream>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool CheckArguments(const PdfCommand &command, QTextStream &errors) {
    if (!command.layoutCode.isEmpty() && !PrintLayoutFromCode(command.layoutCode)) {
        errors << u"Неизвестный вид печатной формы «%1». Допустимы: 01, 02, 06, 09, 16."_s.arg(
                      command.layoutCode)
               << Qt::endl;
        return false;
    }
    if (!ParseDocumentKey(command.documentId)) {
        errors << BadDocumentKeyMessage(command.documentId) << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int RunPdfCommand(const PdfCommand &command, OrvexWorkplace &workplace, QTextStream &errors) {
    if (!CheckArguments(command, errors))
        return kPdfCommandUnknown;
    try {
        const qint64 key = *ParseDocumentKey(command.documentId);
        const std::optional<OrvexDocument> document =
            ReadOrvexDocument(workplace.data->Connection(), key);
        if (!document) {
            errors << MissingDocumentMessage(key, workplace.data->DatabasePath()) << Qt::endl;
            return kPdfCommandUnknown;
        }
        const PrintLayoutId layout = command.layoutCode.isEmpty()
                                         ? PrintLayoutForOperation(document->values.value(u"VO"_s))
                                         : *PrintLayoutFromCode(command.layoutCode);
        const FilledPrintForm form =
            FillPrintForm(PrintLayoutOf(layout, PrintDocumentDate(document->values)),
                          document->values, document->constants, ReadPenWidth(*workplace.params));
        WritePrintFormPdf(form, command.fileName);
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kPdfCommandFailed;
    }
    return kPdfCommandDone;
}

int RunPdfCommand(const PdfCommand &command, const QString &workplaceFolder, QTextStream &errors,
                  const std::optional<ConnectionSettings> &database) {
    // Bad arguments are reported before the workplace is touched.
    if (!CheckArguments(command, errors))
        return kPdfCommandUnknown;
    try {
        OrvexWorkplace workplace =
            OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Tool, database);
        return RunPdfCommand(command, workplace, errors);
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kPdfCommandFailed;
    }
}
