#pragma once

#include "app/documentscommand.h"
#include "app/pdfcommand.h"
#include "framework/data/connection.h"

#include <QString>
#include <optional>

// What the command line asks for: a tool that runs without windows, or the desktop.
struct LaunchRequest {
    QString workplaceFolder;
    std::optional<ConnectionSettings> database; // --database: in place of the parameters
    std::optional<int> exitCode;                // set when the run is over before any window
    std::optional<PdfCommand> pdf;
    std::optional<DocumentsCommand> documents; // many documents in one PDF, or their register
};

// The program's name, version and the locale of the platform's file dialogs; first
// thing in main().
void SetUpProgram();

// The program file the user runs, which started this program: beside it in the build
// tree, or where the install puts it. Its name and folder are the workplace's and the
// settings file's (SetProgramFile).
void TakeTheStartingProgramFile();

// Reads the command line in an application object of its own (gone on return), so
// --help, --version and the tools run without a display. Runs the tools that need no
// window system (--check, --bank-export, --import-statement, --import-…) and a wrong
// call's message; both set exitCode. What is left (--pdf, --register, the desktop) needs
// the window system's libraries.
LaunchRequest ParseCommandLine(int &argc, char **argv);
