#pragma once

#include "payment/referenceimport.h"

#include <QString>

class OrvexError;

// What the reference imports share: the screen they hold while they run and the one
// form of their failure message.

// Shows the status text and the hourglass at once, and gives the status line, the
// progress bar and the cursor back when the import ends, whatever ended it: finish()
// with the final text, or the destructor with the window's own text.
class ImportScreen {
public:
    ImportScreen(const ImportCallbacks &callbacks, const QString &statusText);
    ~ImportScreen();
    ImportScreen(const ImportScreen &) = delete;
    ImportScreen &operator=(const ImportScreen &) = delete;
    void finish(const QString &status);

private:
    void reset(const QString &status);
    const ImportCallbacks &m_callbacks;
    bool m_active = true;
};

QString withoutFinalStop(QString text);

// "<status text> не выполнен. Файл «…»: <reason>. Прежние строки таблицы <table>
// сохранены." The chosen file is named unless the reason names it or sourcePath.
[[noreturn]] void throwImportFailure(const QString &statusText, const QString &chosenFile,
                                     const QString &sourcePath, const QString &table,
                                     const OrvexError &error);

// How often the progress moves: often enough for the eye, rarely enough to cost nothing.
inline constexpr int kImportProgressStep = 500;
