// The desktop program (orvex-desktop): the main window, and the tools that draw with
// fonts (--pdf, --register). The program file the user runs (orvex) starts it with the
// same arguments; it takes that file's name and folder for the workplace and settings.
#include "app/commandline.h"
#include "common/numericlocale.h"
#include "common/textutil.h"
#include "framework/data/workplace.h"
#include "framework/ui/adoapplication.h"
#include "framework/ui/adogridformat.h"
#include "framework/ui/memodlg.h"
#include "orvexmainform.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

// The program file that starts this one: beside it in the build tree, or where the
// install puts it (ORVEX_COMMAND_PROGRAM, relative to this file's folder).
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
