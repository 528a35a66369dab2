// The program file the user runs (orvex). The tools that need no window system run
// here, in a process that loads none of its libraries: --check, --bank-export,
// --import-statement, the imports, --help, --version and a wrong call's message. The
// desktop and the tools that draw (--pdf, --register) are the desktop program, started
// in this process's place with the same arguments and environment.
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

// Beside this file in the build tree, or where the install puts it
// (ORVEX_DESKTOP_PROGRAM, relative to this file's folder).
std::filesystem::path DesktopProgram() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    const std::filesystem::path folder = failed ? std::filesystem::path(".") : self.parent_path();
    const std::filesystem::path beside = folder / "orvex-desktop";
    if (std::filesystem::is_regular_file(beside, failed))
        return beside;
    return (folder / ORVEX_DESKTOP_PROGRAM).lexically_normal();
}

} // namespace

int main(int argc, char **argv) {
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    SetUpProgram();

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
