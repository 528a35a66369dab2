#include "app/statementcommand.h"

#include "common/errors.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"
#include "payment/statementimport.h"

#include <QFileInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

QCommandLineOption StatementCommandOption() {
    return QCommandLineOption(
        u"import-statement"_s,
        u"Загрузить выписку банка из файла обмена FILE (kl_to_1c.txt): отметить исполненные "
        u"документы, сохранить поступившие и остатки по счетам, и завершить работу."_s,
        u"FILE"_s);
}

int RunStatementCommand(const QString &file, const QString &workplaceFolder, QTextStream &out,
                        QTextStream &errors, const std::optional<ConnectionSettings> &database) {
    if (file.trimmed().isEmpty()) {
        errors << u"Для --import-statement укажите файл выписки."_s << Qt::endl;
        return kStatementWrongCall;
    }
    try {
        OrvexWorkplace workplace =
            OpenOrvexWorkplace(workplaceFolder, {}, WorkplaceUse::Tool, database);
        const StatementImportResult result =
            ImportBankStatementFile(*workplace.data, QFileInfo(file).absoluteFilePath());
        for (const QString &warning : result.warnings)
            errors << warning << Qt::endl;
        out << result.Summary() << Qt::endl;
        return result.read ? kStatementImported : kStatementNotRead;
    } catch (const OrvexError &error) {
        errors << error.message() << Qt::endl;
        return kStatementNotRead;
    }
}
