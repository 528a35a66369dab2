#include "adoapplication.h"

#include "errorhandler.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

QString &title() {
    static QString text;
    return text;
}

} // namespace

QString ApplicationTitle() {
    return title().isEmpty() ? QCoreApplication::applicationName() : title();
}

void SetApplicationTitle(const QString &text) {
    title() = text;
}

TADOApplication::TADOApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // The platform's own dialogs and buttons (file dialog, message box buttons, edit
    // menus) speak Russian like the rest of the program, whatever the system's language.
    // Without the translation files they stay in English and work the same.
    auto *platformTexts = new QTranslator(this);
    if (platformTexts->load(QLocale(QLocale::Russian, QLocale::Russia), u"qtbase"_s, u"_"_s,
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(platformTexts);
    else
        delete platformTexts;
}

bool TADOApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
