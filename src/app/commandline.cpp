#include "app/commandline.h"

#include "app/bankexportcommand.h"
#include "app/checkcommand.h"
#include "app/importcommand.h"
#include "app/statementcommand.h"
#include "common/errors.h"
#include "common/numericlocale.h"
#include "common/textutil.h"
#include "framework/data/databaseurl.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

void TakeTheStartingProgramFile() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        return;
    for (const std::filesystem::path &candidate :
         {self.parent_path() / "orvex", self.parent_path() / ORVEX_COMMAND_PROGRAM}) {
        const std::filesystem::path found = std::filesystem::canonical(candidate, failed);
        if (!failed && std::filesystem::is_regular_file(found, failed) && !failed) {
            SetProgramFile(QString::fromStdString(found.string()));
            return;
        }
    }
}

void SetUpProgram() {
    // The platform's file dialog writes file dates in the system's locale: Russian dates
    // like the rest of the program, unless the user has set the whole locale.
    if (qEnvironmentVariableIsEmpty("LC_ALL"))
        qputenv("LC_TIME", "ru_RU.UTF-8");
    QCoreApplication::setApplicationName(u"Orvex"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
}

LaunchRequest ParseCommandLine(int &argc, char **argv) {
    QCoreApplication core(argc, argv);
    UseCNumericLocale(); // the tools write files
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Подготовка, проверка и печать расчетных документов банка."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption workplaceOption(
        u"workplace"_s,
        u"Папка рабочего места на этот запуск: файл настроек, база данных по умолчанию, "
        u"папка Import и файл выгрузки."_s,
        u"DIR"_s);
    const QCommandLineOption checkOption(
        u"check"_s,
        u"Проверить документ ID базы данных рабочего места и вывести сообщения проверки."_s,
        u"ID"_s);
    const QCommandLineOption pdfOption(
        u"pdf"_s,
        u"Записать документ ID в файл PDF, указанный аргументом FILE; с --ids или --from и "
        u"--to — записать эти документы в один файл PDF, указанный здесь: --pdf FILE."_s,
        u"ID|FILE"_s);
    const QCommandLineOption registerOption(
        u"register"_s, u"Записать реестр документов (--ids или --from и --to) в файл PDF FILE."_s,
        u"FILE"_s);
    const QCommandLineOption layoutOption(
        u"layout"_s, u"Бланк для --pdf: 01, 02, 06, 09 или 16 (по умолчанию — по виду операции)."_s,
        u"L"_s);
    const QCommandLineOption databaseOption(
        u"database"_s,
        u"База данных на этот запуск вместо параметров рабочего места: "
        u"postgresql://пользователь@сервер:порт/база (сервер может быть папкой сокета: "
        u"?host=/папка) или путь к файлу. Пароль в адресе не указывают: его берут из "
        u"~/.pgpass, файла служб или переменной PGPASSWORD."_s,
        u"URL"_s);
    parser.addOptions(
        {workplaceOption, databaseOption, checkOption, pdfOption, layoutOption, registerOption});
    parser.addOptions(ImportCommandOptions());
    parser.addOptions(BankExportCommandOptions());
    const QCommandLineOption statementOption = StatementCommandOption();
    parser.addOption(statementOption);
    parser.addPositionalArgument(u"FILE"_s, u"Файл PDF для --pdf."_s, u"[FILE]"_s);
    parser.process(core);

    LaunchRequest request;
    request.workplaceFolder = parser.value(workplaceOption);
    const QList<ImportCommand> imports = ImportCommandsOf(parser);
    const QStringList files = parser.positionalArguments();
    const int tools = int(parser.isSet(checkOption)) + int(parser.isSet(pdfOption)) +
                      int(!imports.isEmpty()) + int(BankExportRequested(parser)) +
                      int(parser.isSet(registerOption)) + int(parser.isSet(statementOption));
    // --pdf with a selection of documents: its value is the file, not a document.
    const bool manyPdf = parser.isSet(pdfOption) && DocumentSelectionGiven(parser);

    auto fail = [&](const QString &message) {
        err << message << Qt::endl;
        request.exitCode = kPdfCommandUnknown;
        return request;
    };
    if (tools > 1)
        return fail(u"Укажите одну команду: --check, --pdf, --register, --bank-export, "
                    u"--import-statement или --import-…"_s);
    if (parser.isSet(databaseOption)) {
        try {
            request.database = ParseDatabaseUrl(parser.value(databaseOption));
        } catch (const OrvexError &error) {
            return fail(error.message());
        }
    }
    if (parser.isSet(layoutOption) && !parser.isSet(pdfOption))
        return fail(u"Параметр --layout относится только к команде --pdf."_s);
    if (parser.isSet(pdfOption) && !manyPdf && files.size() != 1)
        return fail(u"Для команды --pdf укажите один файл PDF: --pdf ID FILE."_s);
    if ((!parser.isSet(pdfOption) || manyPdf) && !files.isEmpty())
        return fail(u"Лишний аргумент: %1"_s.arg(files.first()));
    if (DocumentSelectionGiven(parser) && !parser.isSet(pdfOption) &&
        !parser.isSet(registerOption) && !BankExportRequested(parser))
        return fail(u"Параметры --ids, --from и --to относятся к командам --bank-export, --pdf "
                    u"и --register."_s);
    if (parser.isSet(layoutOption) && parser.isSet(registerOption))
        return fail(u"Параметр --layout относится только к команде --pdf."_s);
    QString wrongCall;
    if (manyPdf || parser.isSet(registerOption)) {
        const std::optional<DocumentSelection> selection =
            DocumentSelectionOf(parser, manyPdf ? u"--pdf"_s : u"--register"_s, wrongCall);
        if (!selection)
            return fail(wrongCall);
        DocumentsCommand command;
        command.output =
            manyPdf ? DocumentsCommand::Output::Forms : DocumentsCommand::Output::Register;
        command.file = manyPdf ? parser.value(pdfOption) : parser.value(registerOption);
        command.keys = selection->keys;
        command.from = selection->from;
        command.to = selection->to;
        command.layoutCode = parser.value(layoutOption);
        request.documents = command;
        return request;
    }
    const std::optional<BankExportCommand> bankExport = BankExportCommandOf(parser, wrongCall);
    if (!wrongCall.isEmpty())
        return fail(wrongCall);

    if (parser.isSet(checkOption)) {
        request.exitCode = RunCheckCommand(parser.value(checkOption), request.workplaceFolder, out,
                                           err, request.database);
    } else if (bankExport) {
        request.exitCode =
            RunBankExportCommand(*bankExport, request.workplaceFolder, out, err, request.database);
    } else if (parser.isSet(statementOption)) {
        request.exitCode = RunStatementCommand(parser.value(statementOption),
                                               request.workplaceFolder, out, err, request.database);
    } else if (!imports.isEmpty()) {
        request.exitCode =
            RunImportCommands(imports, request.workplaceFolder, out, err, request.database);
    } else if (parser.isSet(pdfOption)) {
        request.pdf =
            PdfCommand{parser.value(pdfOption), files.first(), parser.value(layoutOption)};
    }
    return request;
}
