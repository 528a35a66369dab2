// The application object: the platform's dialogs and buttons speak Russian, and an error
// that escapes an unguarded handler is shown instead of ending the program.

#include "uitestsupport.h"

#include "common/errors.h"
#include "framework/ui/adoapplication.h"
#include "framework/ui/errorhandler.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class TThrowingObject : public QObject {
public:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::User)
            throw DatabaseError(u"Таблица заблокирована."_s);
        return QObject::event(event);
    }
};

} // namespace

class TstAdoApplication : public QObject {
    Q_OBJECT
private slots:
    void platformTextsInRussian_data();
    void platformTextsInRussian();
    void escapedErrorIsShown();
    void plainTextBoxHasNoIcon();
    void filesGetCNumbersScreenKeepsRussian();
};

void TstAdoApplication::platformTextsInRussian_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << u"Отмена"_s;
    QTest::newRow("yes") << int(QDialogButtonBox::Yes) << u"&Да"_s;
    QTest::newRow("no") << int(QDialogButtonBox::No) << u"&Нет"_s;
}

void TstAdoApplication::platformTextsInRussian() {
    QFETCH(int, button);
    QFETCH(QString, text);
    const auto standard = static_cast<QDialogButtonBox::StandardButton>(button);
    QDialogButtonBox box{standard};
    QCOMPARE(box.button(standard)->text(), text);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Перейти к:"_s);
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), u"Папка"_s);
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File"), u"Файл %1"_s);
}

void TstAdoApplication::escapedErrorIsShown() {
    MessageCollector messages;
    TThrowingObject object;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&object, &event);
    QCOMPARE(messages.errors, QStringList{u"Таблица заблокирована."_s});
}

// ShowText shows the platform's plain box: the text, the title, one OK button, no icon.
void TstAdoApplication::plainTextBoxHasNoIcon() {
    SetApplicationTitle(u"Orvex"_s);
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        buttons = int(box->buttons().size());
        box->accept();
    });
    ShowText(u"SELECT *\nFROM OKATO"_s);
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(title, u"Orvex"_s);
    QCOMPARE(text, u"SELECT *\nFROM OKATO"_s);
    QCOMPARE(buttons, 1);
}

// The C library formats numbers for the files that libraries write with a full stop,
// whatever the desktop's locale; the other categories and what the user sees follow
// the desktop (the suite runs with LANG=ru_RU.UTF-8).
void TstAdoApplication::filesGetCNumbersScreenKeepsRussian() {
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
    char text[32];
    std::snprintf(text, sizeof text, "%g", 25.7109375);
    QCOMPARE(QByteArray(text), QByteArray("25.7109"));
    if (!qEnvironmentVariable("LANG").startsWith(u"ru_RU"_s))
        QSKIP("run by the suite, with LANG=ru_RU.UTF-8");
    QVERIFY(QByteArray(std::setlocale(LC_TIME, nullptr)).startsWith("ru_RU"));
    QCOMPARE(QLocale::system().toString(1234.5, 'f', 2), u"1\u00A0234,50"_s);
}

int main(int argc, char **argv) {
    TADOApplication app(argc, argv);
    TstAdoApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_adoapplication.moc"
