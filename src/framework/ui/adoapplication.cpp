#include "adoapplication.h"

#include "errorhandler.h"

#include "common/numericlocale.h"

#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// The file types of the platform's file dialog, which the platform's Russian texts lack.
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !sourceText)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", u"Папка"_s},    {"File Folder", u"Папка"_s},  {"File", u"Файл"_s},
            {"%1 File", u"Файл %1"_s}, {"Drive", u"Диск"_s},         {"Shortcut", u"Ярлык"_s},
            {"Alias", u"Ярлык"_s},     {"Unknown", u"Неизвестный"_s}};
        return texts.value(QByteArray(sourceText));
    }
};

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
    UseCNumericLocale();
    // The platform's own dialogs and buttons (file dialog, message box buttons, edit
    // menus) speak Russian like the rest of the program, whatever the system's language.
    // Without the translation files they stay in English and work the same.
    auto *platformTexts = new QTranslator(this);
    if (platformTexts->load(QLocale(QLocale::Russian, QLocale::Russia), u"qtbase"_s, u"_"_s,
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(platformTexts);
    else
        delete platformTexts;
    installTranslator(new FileTypeTexts(this));
}

bool TADOApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
