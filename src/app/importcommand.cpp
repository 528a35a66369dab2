#include "app/importcommand.h"

#include "common/errors.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

struct ImportOption {
    ReferenceBook book;
    QString name;
    QString description;
};

const QList<ImportOption> kImportOptions = {
    {ReferenceBook::Banks, u"import-banks"_s,
     u"Загрузить справочник банков из FILE (ED807: *_ED807_full.xml или его архив .zip) или "
     u"из bnkseek.dbf папки файла FILE и завершить работу."_s},
    {ReferenceBook::BudgetCodes, u"import-cbc"_s,
     u"Загрузить классификатор платежей в бюджет (CBC.dbf) из папки файла FILE и завершить "
     u"работу."_s},
    {ReferenceBook::Okato, u"import-okato"_s,
     u"Загрузить ОКАТО (OKATO.dbf) из папки файла FILE и завершить работу."_s},
};

} // namespace

QList<QCommandLineOption> ImportCommandOptions() {
    QList<QCommandLineOption> options;
    for (const ImportOption &option : kImportOptions)
        options << QCommandLineOption(option.name, option.description, u"FILE"_s);
    return options;
}

QList<ImportCommand> ImportCommandsOf(const QCommandLineParser &parser) {
    QList<ImportCommand> commands;
    for (const ImportOption &option : kImportOptions) {
        for (const QString &file : parser.values(option.name))
            commands << ImportCommand{option.book, file};
    }
    return commands;
}

int RunImportCommands(const QList<ImportCommand> &commands, OrvexWorkplace &workplace,
                      QTextStream &output, QTextStream &errors) {
    ImportCallbacks callbacks;
    callbacks.showStatus = [&output](const QString &text) {
        if (!text.isEmpty())
            output << text << Qt::endl;
    };
    for (const ImportCommand &command : commands) {
        try {
            ImportReference(command.book, workplace.data->Connection(),
                            QFileInfo(command.fileName).absoluteFilePath(), callbacks);
        } catch (const OrvexError &error) {
            errors << error.message() << Qt::endl;
            return kImportCommandFailed;
        }
    }
    return kImportCommandDone;
}

int RunImportCommands(const QList<ImportCommand> &commands, const QString &workplaceFolder,
                      QTextStream &output, QTextStream &errors) {
    try {
        OrvexWorkplace workplace = OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Tool);
        return RunImportCommands(commands, workplace, output, errors);
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kImportCommandFailed;
    }
}
