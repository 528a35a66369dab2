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

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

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

namespace {

// The faults found, in the order of the documents; true when there were any.
bool ReportFaults(const std::vector<const BankExportFault *> &faults, QTextStream &errors) {
    if (faults.empty())
        return false;
    errors << u"Документы с ошибками проверки не выгружаются; файл не записан:"_s << Qt::endl;
    for (const BankExportFault *fault : faults)
        errors << fault->document << u": "_s << fault->message << Qt::endl;
    return true;
}

} // namespace

int RunBankExportCommand(const BankExportCommand &command, const QString &workplaceFolder,
                         QTextStream &out, QTextStream &errors,
                         const std::optional<ConnectionSettings> &database) {
    try {
        OrvexWorkplace workplace =
            OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Tool, database);
        TOrvexMainData &data = *workplace.data;
        const auto notFound = [&](qint64 key) {
            errors << u"Документ с кодом %1 не найден в базе данных «%2»."_s.arg(
                          QString::number(key), data.DatabasePath())
                   << Qt::endl;
            return kBankExportWrongCall;
        };
        const auto noDocuments = [&] {
            errors << u"Нет документов для выгрузки; файл не записан."_s << Qt::endl;
            return kBankExportRefused;
        };

        // The check and the file in one pass over the documents: a fault refuses the
        // whole upload, and is named before anything the encoding refuses.
        BankExchangeOptions options = BankExportOptionsOf(data);
        options.encoding = command.dos ? BankExchangeEncoding::Dos : BankExchangeEncoding::Windows;
        options.from = command.from;
        options.to = command.to;
        BankDocumentCheck check(data);
        BankExchangeFile file;
        std::vector<QByteArrayView> parts; // the file, in order
        QList<qint64> keys;                // of the documents in the order of the file
        std::vector<const BankExportFault *> faults;
        std::vector<std::optional<BankExportFault>> serialFaults;

        // Whether the documents make a file to write, and the key of a document asked for
        // and not found.
        std::optional<qint64> missing;
        const auto writable = [&] {
            if (!command.keys.isEmpty()) {
                const QSet<qint64> found(keys.cbegin(), keys.cend());
                for (qint64 key : command.keys)
                    if (!found.contains(key)) {
                        missing = key;
                        return false;
                    }
            }
            return !keys.isEmpty() && faults.empty() && file.ok();
        };

        // The file is what the bank gets; the mark in the database follows it, waiting for
        // another workplace's write as long as any write does. The mark is made in a
        // transaction committed only once the file is written whole (rolled back when it
        // is not, and when the upload is refused).
        std::optional<UploadedMark> mark;
        QString markFailure;
        bool markTried = false;
        const auto markUploaded = [&](const QList<qint64> &uploaded) {
            if (uploaded.isEmpty())
                return;
            markTried = true;
            try {
                mark.emplace(data.Connection(), uploaded, QDate::currentDate());
            } catch (const DatabaseError &error) {
                markFailure = error.message();
            }
        };
        std::exception_ptr writeFailure;
        bool written = false;
        const auto writeFile = [&] {
            written = true;
            try {
                WriteBankExchangeFile(command.file, parts);
            } catch (...) {
                writeFailure = std::current_exception();
            }
        };

        // On SQLite the documents are checked and composed on other threads while they are
        // read; the faults are kept by the position of their document in the read. Once
        // all are read, the mark is made here while the last are composed and the file is
        // written on another thread.
        std::vector<
            std::pair<qsizetype, std::shared_ptr<std::vector<std::optional<BankExportFault>>>>>
            blockFaults;
        BankExchangeStages stages;
        stages.read = markUploaded;
        stages.joined = [&](BankExchangeRead &read) {
            keys = read.keys;
            // The faults in the order of the file.
            std::vector<const BankExportFault *> byRead;
            for (const auto &[first, block] : blockFaults) {
                byRead.resize(size_t(first) + block->size(), nullptr);
                for (size_t i = 0; i < block->size(); ++i)
                    if ((*block)[i])
                        byRead[size_t(first) + i] = &*(*block)[i];
            }
            for (const qsizetype at : read.order)
                if (size_t(at) < byRead.size() && byRead[size_t(at)])
                    faults.push_back(byRead[size_t(at)]);
            // The parts refer to the read's sections and to the bytes moved here.
            file = std::move(read.file);
            parts = std::move(read.parts);
            if (writable())
                writeFile();
        };
        const std::optional<BankExchangeRead> read = ReadAndComposeBankExchange(
            data.Connection(), command.keys, command.from, command.to, options,
            [&](const BankDocumentRows &block, qsizetype first) -> BlockVisit {
                auto faults = std::make_shared<std::vector<std::optional<BankExportFault>>>(
                    size_t(block.size()));
                blockFaults.emplace_back(first, faults);
                return [&check, faults, first, references = check.referencesFor(block)](
                           qsizetype index, const BankDocument &document) {
                    (*faults)[size_t(index - first)] = check.fault(document, references);
                };
            },
            stages);
        if (!read) {
            const BankDocumentRows documents =
                command.keys.isEmpty()
                    ? ReadBankDocumentRowsByDates(data.Connection(), command.from, command.to)
                    : ReadBankDocumentRowsByKeys(data.Connection(), command.keys);
            for (qsizetype i = 0; i < documents.size(); ++i)
                keys.append(documents.value(i, u"ORVEX_ID"_s).toLongLong());
            if (!keys.isEmpty()) {
                const CheckReferences references = check.referencesFor(documents);
                serialFaults.resize(size_t(documents.size()));
                file = ComposeBankExchange(
                    documents, options, [&](qsizetype index, const BankDocument &document) {
                        serialFaults[size_t(index)] = check.fault(document, references);
                    });
                for (const std::optional<BankExportFault> &fault : serialFaults)
                    if (fault)
                        faults.push_back(&*fault);
                parts = {QByteArrayView(file.bytes)};
            }
        }
        if (!writable()) {
            if (missing)
                return notFound(*missing);
            if (keys.isEmpty())
                return noDocuments();
            if (ReportFaults(faults, errors))
                return kBankExportRefused;
            for (const QString &refusal : file.refusals)
                errors << refusal << Qt::endl;
            errors << u"Файл не записан."_s << Qt::endl;
            return kBankExportRefused;
        }
        if (!written) {
            // The file on another thread while the mark is made here.
            std::thread writer(writeFile);
            if (!markTried) {
                try {
                    markUploaded(keys);
                } catch (...) {
                    writer.join();
                    throw;
                }
            }
            writer.join();
        } else if (!markTried) {
            markUploaded(keys);
        }
        if (writeFailure) {
            mark.reset();
            std::rethrow_exception(writeFailure);
        }
        if (mark) {
            try {
                mark->commit();
            } catch (const DatabaseError &error) {
                markFailure = error.message();
            }
        }
        if (!markFailure.isEmpty())
            errors << u"Файл записан, но состояние «Выгружен» в базе данных не отмечено: %1"_s.arg(
                          markFailure)
                   << Qt::endl;
        out << u"Выгружено документов: %1. Файл «%2»."_s.arg(
                   QString::number(keys.size()),
                   QDir::toNativeSeparators(QFileInfo(command.file).absoluteFilePath()))
            << Qt::endl;
        return kBankExportDone;
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kBankExportRefused;
    }
}
