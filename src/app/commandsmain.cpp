// The tools that draw nothing (orvex-commands, started by the program file orvex):
// --check, --bank-export, --import-statement, the imports, --help, --version and a
// wrong call's message, in a process that loads none of the window system's libraries.
// A call for the desktop or a tool that draws is handed to orvex-desktop beside it, in
// this process's place with the same arguments and environment.
#include "app/commandline.h"

#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Beside this file, in the build tree as where the install puts them.
std::filesystem::path DesktopProgram() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    // Never a program of the current folder in place of ours.
    if (failed || !self.is_absolute())
        return {};
    return self.parent_path() / "orvex-desktop";
}

} // namespace

int main(int argc, char **argv) {
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    SetUpProgram();
    TakeTheStartingProgramFile();

    const LaunchRequest request = ParseCommandLine(argc, argv);
    if (request.exitCode)
        return *request.exitCode;

    const std::filesystem::path desktop = DesktopProgram();
    execv(desktop.c_str(), arguments.data());
    const int error = errno;
    QTextStream(stderr) << u"Не удалось запустить программу %1: %2"_s.arg(
                               QString::fromStdString(desktop.string()),
                               QString::fromLocal8Bit(std::strerror(error)))
                        << Qt::endl;
    return kPdfCommandFailed;
}
