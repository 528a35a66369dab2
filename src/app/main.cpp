#include "framework/data/workplace.h"
#include "framework/ui/adoapplication.h"
#include "framework/ui/memodlg.h"
#include "orvexmainform.h"

#include <QCommandLineParser>
#include <QLocale>

using namespace Qt::StringLiterals;

int main(int argc, char **argv) {
    QCoreApplication::setApplicationName(u"Orvex"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));

    // The options are read before any window system is needed, so --help, --version
    // and the command-line tools also run without a display.
    QString workplaceFolder;
    {
        QCoreApplication core(argc, argv);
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
        parser.addOption(workplaceOption);
        // The command-line tools (--check, --pdf, --import-…) add their options here
        // and, when one of them is given, run instead of the desktop program and
        // return its exit code.
        parser.process(core);
        workplaceFolder = parser.value(workplaceOption);
    }

    TADOApplication app(argc, argv);
    QApplication::setApplicationDisplayName(u"Orvex"_s);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    TOrvexMainForm mainForm;
    mainForm.SetWorkplace(Workplace(workplaceFolder));
    mainForm.Create();
    TMemoDlg memoDlg;
    // The column format dialog of the grids is created here too, once it exists.
    mainForm.show();
    return app.exec();
}
