// The desktop program (orvex-desktop): the main window, and the tools that draw with
// fonts (--pdf, --register). The program file the user runs (orvex) starts it with the
// same arguments; it takes that file's name and folder for the workplace and settings.
#include "app/commandline.h"
#include "common/numericlocale.h"
#include "framework/data/workplace.h"
#include "framework/ui/adoapplication.h"
#include "framework/ui/adogridformat.h"
#include "framework/ui/memodlg.h"
#include "orvexmainform.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int RunPdfWithoutWindows(int &argc, char **argv, const LaunchRequest &request) {
    // Drawing the form needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication gui(argc, argv);
    UseCNumericLocale();
    QTextStream err(stderr);
    if (request.documents) {
        QTextStream out(stdout);
        return RunDocumentsCommand(*request.documents, request.workplaceFolder, out, err,
                                   request.database);
    }
    return RunPdfCommand(*request.pdf, request.workplaceFolder, err, request.database);
}

} // namespace

int main(int argc, char **argv) {
    SetUpProgram();
    TakeTheStartingProgramFile();

    // The options are read before any window system is needed, so --help, --version
    // and the command-line tools also run without a display.
    const LaunchRequest request = ParseCommandLine(argc, argv);
    if (request.exitCode)
        return *request.exitCode;
    if (request.pdf || request.documents)
        return RunPdfWithoutWindows(argc, argv, request);

    TADOApplication app(argc, argv);
    SetApplicationTitle(u"Orvex"_s);
    // The desktop entry the windows belong to (its icon and name in the task bar).
    QGuiApplication::setDesktopFileName(u"orvex"_s);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    TOrvexMainForm mainForm;
    mainForm.SetWorkplace(Workplace(request.workplaceFolder));
    mainForm.SetDataDatabase(request.database);
    mainForm.Create();
    TMemoDlg memoDlg;
    TADOGridFormat gridFormat;
    mainForm.show();
    return app.exec();
}
