#include "app/documentscommand.h"

#include "common/errors.h"
#include "editor/bankexportcheck.h"
#include "payment/bankexchange.h"
#include "payment/orvexdocument.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"
#include "print/form/printfill.h"
#include "print/printoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString Native(const QString &file) {
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

bool CheckLayout(const DocumentsCommand &command, QTextStream &errors) {
    if (command.layoutCode.isEmpty() || PrintLayoutFromCode(command.layoutCode))
        return true;
    errors << u"Неизвестный вид печатной формы «%1». Допустимы: 01, 02, 06, 09, 16."_s.arg(
                  command.layoutCode)
           << Qt::endl;
    return false;
}

} // namespace

int RunDocumentsCommand(const DocumentsCommand &command, OrvexWorkplace &workplace,
                        QTextStream &out, QTextStream &errors) {
    if (!CheckLayout(command, errors))
        return kDocumentsWrongCall;
    try {
        TOrvexMainData &data = *workplace.data;
        QList<BankDocument> documents;
        if (!command.keys.isEmpty()) {
            documents = ReadBankDocumentsByKeys(data.Connection(), command.keys);
            if (documents.size() != command.keys.size()) {
                for (qint64 key : command.keys) {
                    const bool found = std::any_of(
                        documents.cbegin(), documents.cend(), [key](const BankDocument &document) {
                            return document.value(u"ORVEX_ID"_s).toLongLong() == key;
                        });
                    if (!found) {
                        errors << MissingDocumentMessage(key, data.DatabasePath()) << Qt::endl;
                        return kDocumentsWrongCall;
                    }
                }
            }
        } else {
            documents = ReadBankDocumentsByDates(data.Connection(), command.from, command.to);
        }
        if (documents.isEmpty()) {
            errors << u"Нет документов; файл не записан."_s << Qt::endl;
            return kDocumentsRefused;
        }

        if (command.output == DocumentsCommand::Output::Register) {
            const DocumentRegister reg =
                ComposeDocumentRegister(DocumentMaps(documents), command.from, command.to);
            WriteRegisterPdf(reg, command.file);
            out << u"Реестр документов: %1. Файл «%2»."_s.arg(QString::number(reg.count()),
                                                              Native(command.file))
                << Qt::endl;
            return kDocumentsDone;
        }

        // A document the bank would refuse is not printed unseen, as in the upload.
        const QList<BankExportFault> faults = CheckBankDocuments(data, documents, false);
        if (!faults.isEmpty()) {
            errors << u"Документы с ошибками проверки не печатаются; файл не записан:"_s
                   << Qt::endl;
            for (const BankExportFault &fault : faults)
                errors << fault.document << u": "_s << fault.message << Qt::endl;
            return kDocumentsRefused;
        }
        std::optional<PrintLayoutId> layout;
        if (!command.layoutCode.isEmpty())
            layout = PrintLayoutFromCode(command.layoutCode);
        const QList<FilledPrintForm> forms =
            FillPrintForms(DocumentMaps(documents), ReadOrvexConstants(data.Connection()),
                           ReadPenWidth(*workplace.params), layout);
        WritePrintFormsPdf(forms, command.file, u"Документы"_s);
        out << u"Документов в файле: %1. Файл «%2»."_s.arg(QString::number(forms.size()),
                                                           Native(command.file))
            << Qt::endl;
        return kDocumentsDone;
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kDocumentsRefused;
    }
}

int RunDocumentsCommand(const DocumentsCommand &command, const QString &workplaceFolder,
                        QTextStream &out, QTextStream &errors,
                        const std::optional<ConnectionSettings> &database) {
    if (!CheckLayout(command, errors))
        return kDocumentsWrongCall;
    try {
        OrvexWorkplace workplace =
            OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Start, database);
        return RunDocumentsCommand(command, workplace, out, errors);
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kDocumentsRefused;
    }
}
