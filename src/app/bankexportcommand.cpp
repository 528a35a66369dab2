#include "app/bankexportcommand.h"

#include "common/errors.h"
#include "editor/bankexportcheck.h"
#include "payment/bankexchange.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"
#include "payment/statementimport.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const QCommandLineOption &ExportOption() {
    static const QCommandLineOption option(
        u"bank-export"_s,
        u"Выгрузить документы в файл обмена с банком FILE (формат 1CClientBankExchange 1.03)."_s,
        u"FILE"_s);
    return option;
}
const QCommandLineOption &IdsOption() {
    static const QCommandLineOption option(
        u"ids"_s, u"Коды документов для --bank-export, --pdf и --register через запятую."_s,
        u"ID,ID"_s);
    return option;
}
const QCommandLineOption &FromOption() {
    static const QCommandLineOption option(
        u"from"_s, u"Первая дата документов для --bank-export, --pdf и --register (дд.мм.гггг)."_s,
        u"DATE"_s);
    return option;
}
const QCommandLineOption &ToOption() {
    static const QCommandLineOption option(
        u"to"_s, u"Последняя дата документов для --bank-export, --pdf и --register (дд.мм.гггг)."_s,
        u"DATE"_s);
    return option;
}
const QCommandLineOption &EncodingOption() {
    static const QCommandLineOption option(
        u"encoding"_s, u"Кодировка файла для --bank-export: Windows (по умолчанию) или DOS."_s,
        u"NAME"_s);
    return option;
}

// A date of the call: two digits of the day and of the month and four of the year, and a
// real date ("19.12.-2026" and "31.02.2026" are none); null otherwise.
QDate DateOfCall(const QString &text) {
    static const QRegularExpression form(u"^\\d{2}\\.\\d{2}\\.\\d{4}$"_s);
    if (!form.match(text.trimmed()).hasMatch())
        return {};
    return QDate::fromString(text.trimmed(), u"dd.MM.yyyy"_s);
}

} // namespace

QList<QCommandLineOption> BankExportCommandOptions() {
    return {ExportOption(), IdsOption(), FromOption(), ToOption(), EncodingOption()};
}

bool BankExportRequested(const QCommandLineParser &parser) {
    return parser.isSet(ExportOption());
}

bool DocumentSelectionGiven(const QCommandLineParser &parser) {
    return parser.isSet(IdsOption()) || parser.isSet(FromOption()) || parser.isSet(ToOption());
}

std::optional<DocumentSelection> DocumentSelectionOf(const QCommandLineParser &parser,
                                                     const QString &command, QString &wrongCall) {
    DocumentSelection selection;
    const bool byKeys = parser.isSet(IdsOption());
    const bool byDates = parser.isSet(FromOption()) || parser.isSet(ToOption());
    if (byKeys == byDates) {
        wrongCall = u"Для %1 укажите документы: --ids 1,2,3 или --from дд.мм.гггг "
                    u"--to дд.мм.гггг."_s.arg(command);
        return std::nullopt;
    }
    if (byKeys) {
        for (const QString &part : parser.value(IdsOption()).split(u',')) {
            bool ok = false;
            const qint64 key = part.trimmed().toLongLong(&ok);
            if (!ok) {
                wrongCall = u"Неверный код документа «%1»: код документа — целое число."_s.arg(
                    part.trimmed());
                return std::nullopt;
            }
            if (!selection.keys.contains(key))
                selection.keys.append(key);
        }
    } else {
        selection.from = DateOfCall(parser.value(FromOption()));
        selection.to = DateOfCall(parser.value(ToOption()));
        if (!selection.from.isValid() || !selection.to.isValid()) {
            wrongCall = u"Укажите обе даты --from и --to в виде дд.мм.гггг."_s;
            return std::nullopt;
        }
        if (selection.from > selection.to) {
            wrongCall = u"Дата --from позже даты --to."_s;
            return std::nullopt;
        }
    }
    return selection;
}

std::optional<BankExportCommand> BankExportCommandOf(const QCommandLineParser &parser,
                                                     QString &wrongCall) {
    if (!parser.isSet(ExportOption())) {
        if (parser.isSet(EncodingOption()))
            wrongCall = u"Параметр --encoding относится только к команде --bank-export."_s;
        return std::nullopt;
    }
    BankExportCommand command;
    command.file = parser.value(ExportOption());
    const std::optional<DocumentSelection> selection =
        DocumentSelectionOf(parser, u"--bank-export"_s, wrongCall);
    if (!selection)
        return std::nullopt;
    command.keys = selection->keys;
    command.from = selection->from;
    command.to = selection->to;
    if (parser.isSet(EncodingOption())) {
        const QString encoding = parser.value(EncodingOption());
        if (encoding.compare(u"DOS"_s, Qt::CaseInsensitive) == 0)
            command.dos = true;
        else if (encoding.compare(u"Windows"_s, Qt::CaseInsensitive) != 0) {
            wrongCall = u"Кодировка «%1» не поддерживается: Windows или DOS."_s.arg(encoding);
            return std::nullopt;
        }
    }
    return command;
}

int RunBankExportCommand(const BankExportCommand &command, const QString &workplaceFolder,
                         QTextStream &out, QTextStream &errors,
                         const std::optional<ConnectionSettings> &database) {
    try {
        OrvexWorkplace workplace =
            OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Tool, database);
        TOrvexMainData &data = *workplace.data;
        BankDocumentRows documents;
        if (!command.keys.isEmpty()) {
            documents = ReadBankDocumentRowsByKeys(data.Connection(), command.keys);
            QSet<qint64> found;
            found.reserve(documents.size());
            for (qsizetype i = 0; i < documents.size(); ++i)
                found.insert(documents.value(i, u"ORVEX_ID"_s).toLongLong());
            for (qint64 key : command.keys) {
                if (!found.contains(key)) {
                    errors << u"Документ с кодом %1 не найден в базе данных «%2»."_s.arg(
                                  QString::number(key), data.DatabasePath())
                           << Qt::endl;
                    return kBankExportWrongCall;
                }
            }
        } else {
            documents = ReadBankDocumentRowsByDates(data.Connection(), command.from, command.to);
        }
        if (documents.isEmpty()) {
            errors << u"Нет документов для выгрузки; файл не записан."_s << Qt::endl;
            return kBankExportRefused;
        }

        // The check and the file in one pass over the documents: a fault refuses the
        // whole upload, and is named before anything the encoding refuses.
        BankExchangeOptions options = BankExportOptionsOf(data);
        options.encoding = command.dos ? BankExchangeEncoding::Dos : BankExchangeEncoding::Windows;
        options.from = command.from;
        options.to = command.to;
        BankDocumentCheck check(data);
        const BankExchangeFile file = ComposeBankExchange(
            documents, options, [&check](const BankDocument &document) { check.add(document); });
        if (!check.faults().isEmpty()) {
            errors << u"Документы с ошибками проверки не выгружаются; файл не записан:"_s
                   << Qt::endl;
            for (const BankExportFault &fault : check.faults())
                errors << fault.document << u": "_s << fault.message << Qt::endl;
            return kBankExportRefused;
        }
        if (!file.ok()) {
            for (const QString &refusal : file.refusals)
                errors << refusal << Qt::endl;
            errors << u"Файл не записан."_s << Qt::endl;
            return kBankExportRefused;
        }
        WriteBankExchangeFile(command.file, file.bytes);
        // The file is what the bank gets; the mark in the database follows it, waiting for
        // another workplace's write as long as any write does.
        try {
            MarkDocumentsUploaded(data.Connection(), documents, QDate::currentDate());
        } catch (const DatabaseError &error) {
            errors << u"Файл записан, но состояние «Выгружен» в базе данных не отмечено: %1"_s.arg(
                          error.message())
                   << Qt::endl;
        }
        out << u"Выгружено документов: %1. Файл «%2»."_s.arg(
                   QString::number(documents.size()),
                   QDir::toNativeSeparators(QFileInfo(command.file).absoluteFilePath()))
            << Qt::endl;
        return kBankExportDone;
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kBankExportRefused;
    }
}
