// The program file the user runs (orvex). It starts, in its place and with the same
// arguments and environment, one of two programs: orvex-commands has the tools that draw
// nothing (--check, --bank-export, --import-statement, --import-…, --help, --version)
// in a process without the window system's libraries, which starts in half the time;
// orvex-desktop has the main window and the tools that draw (--pdf, --register). Each
// reads the whole command line and answers any call alike (orvex-commands hands one that
// draws to orvex-desktop), so the choice made here only saves time. It links nothing
// but the C library: the step costs about a millisecond.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Whether a call names an option of the tools that draw nothing.
bool RunsWithoutWindows(int argc, char **argv) {
    static const char *const names[] = {"check",      "bank-export",  "import-banks",
                                        "import-cbc", "import-okato", "import-statement",
                                        "help",       "help-all",     "h",
                                        "?",          "version",      "v"};
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (argument[0] != '-')
            continue;
        argument += argument[1] == '-' ? 2 : 1;
        const std::size_t length = std::strcspn(argument, "=");
        for (const char *name : names)
            if (std::strlen(name) == length && std::strncmp(argument, name, length) == 0)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    const char *program = RunsWithoutWindows(argc, argv) ? "orvex-commands" : "orvex-desktop";
    char path[PATH_MAX + 64];
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    // Never a program of the current folder in place of ours.
    if (length <= 0 || length >= PATH_MAX) {
        std::fprintf(stderr, "Не удалось найти папку программы orvex: %s\n",
                     std::strerror(length < 0 ? errno : ENAMETOOLONG));
        return 1;
    }
    std::size_t folder = 0; // the length of this file's folder with its "/"
    for (ssize_t i = 0; i < length; ++i)
        if (path[i] == '/')
            folder = std::size_t(i) + 1;
    // Beside this file in the build tree, else where the install puts them
    // (ORVEX_PROGRAMS_DIR, relative to this file's folder).
    std::snprintf(path + folder, sizeof path - folder, "%s", program);
    if (access(path, X_OK) != 0)
        std::snprintf(path + folder, sizeof path - folder, "%s/%s", ORVEX_PROGRAMS_DIR, program);
    execv(path, argv);
    std::fprintf(stderr, "Не удалось запустить программу %s: %s\n", path, std::strerror(errno));
    return 1;
}
