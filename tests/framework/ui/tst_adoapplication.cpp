// The application object: the platform's dialogs and buttons speak Russian, and an error
// that escapes an unguarded handler is shown instead of ending the program.

#include "uitestsupport.h"

#include "common/errors.h"
#include "framework/ui/adoapplication.h"
#include "framework/ui/errorhandler.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

int main(int argc, char **argv) {
    TADOApplication app(argc, argv);
    TstAdoApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_adoapplication.moc"
