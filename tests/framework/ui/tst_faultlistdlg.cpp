// The list of faults before a command goes on with the rest: however many lines, the
// dialog fits the screen, its buttons stay in view, and the lines can be copied.

#include "framework/ui/faultlistdlg.h"
#include "support/nextmodal.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList Faults(int count, int width) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << u"№ %1 от 01.01.2026: "_s.arg(i) + QString(width, u'ж');
    return lines;
}

// The widget lies whole inside the dialog's visible area.
bool InView(const QWidget *widget, const QWidget *dialog) {
    const QRect rect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    return widget->isVisible() && dialog->rect().contains(rect);
}

} // namespace

class TstFaultListDlg : public QObject {
    Q_OBJECT
private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
    void answers_data();
    void answers();
};

void TstFaultListDlg::fitsTheScreen_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width"); // characters of each fault's text
    QTest::addColumn<QString>("proceed");
    QTest::newRow("three short lines") << 3 << 20 << u"Выгрузить остальные"_s;
    QTest::newRow("328 lines") << 328 << 60 << u"Выгрузить остальные"_s;
    QTest::newRow("2001 long lines, nothing to go on with") << 2001 << 400 << QString();
}

void TstFaultListDlg::fitsTheScreen() {
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(QString, proceed);
    const QStringList lines = Faults(count, width);
    TFaultListDlg dialog(u"Выгрузка в банк"_s, u"%1 из 2001 не будут выгружены."_s.arg(count),
                         lines, proceed);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(dialog.frameGeometry().height() <= area.height() &&
                 dialog.frameGeometry().width() <= area.width(),
             qPrintable(u"%1x%2"_s.arg(dialog.width()).arg(dialog.height())));
    auto *cancel = dialog.findChild<QPushButton *>(u"btCancel"_s);
    auto *proceedButton = dialog.findChild<QPushButton *>(u"btProceed"_s);
    QVERIFY(cancel && InView(cancel, &dialog));
    QCOMPARE(cancel->text(), proceed.isEmpty() ? u"Закрыть"_s : u"Отмена"_s);
    QCOMPARE(proceedButton != nullptr, !proceed.isEmpty());
    if (proceedButton) {
        QVERIFY(InView(proceedButton, &dialog));
        QCOMPARE(proceedButton->text(), proceed);
    }
    QCOMPARE(dialog.findChild<QLabel *>(u"lbHeading"_s)->text(),
             u"%1 из 2001 не будут выгружены."_s.arg(count));
    // Every line is there, the long list scrolls, and the whole of it can be copied.
    auto *memo = dialog.findChild<QPlainTextEdit *>(u"Memo1"_s);
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), lines.join(u'\n'));
    QCOMPARE(memo->verticalScrollBar()->maximum() > 0, count > 100);
    if (count <= 3)
        QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"btCopy"_s), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
    QVERIFY(dialog.isVisible());
}

void TstFaultListDlg::answers_data() {
    QTest::addColumn<QString>("button"); // empty: the key below
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("proceeds");
    QTest::newRow("the proceed button") << u"btProceed"_s << 0 << true;
    QTest::newRow("Отмена") << u"btCancel"_s << 0 << false;
    QTest::newRow("Enter stops") << QString() << int(Qt::Key_Return) << false;
    QTest::newRow("Escape stops") << QString() << int(Qt::Key_Escape) << false;
}

void TstFaultListDlg::answers() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(bool, proceeds);
    fixture::onNextModal([&](QWidget *modal) {
        QVERIFY(qobject_cast<TFaultListDlg *>(modal));
        if (!button.isEmpty())
            modal->findChild<QPushButton *>(button)->click();
        else {
            // The key goes where the user's would: to the focused control of the dialog,
            // once the window system has made it the active window.
            QVERIFY(QTest::qWaitForWindowActive(modal));
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
    });
    const bool answer =
        TFaultListDlg::Ask(nullptr, u"Выгрузка в банк"_s, u"1 из 2 не будут выгружены."_s,
                           Faults(1, 10), u"Выгрузить остальные"_s);
    QCOMPARE(answer, proceeds);
}

QTEST_MAIN(TstFaultListDlg)
#include "tst_faultlistdlg.moc"
