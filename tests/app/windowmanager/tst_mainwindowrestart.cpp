// The main window under a real window manager, over several starts on one workplace:
// it comes back where it was left, whole on the screen, however it was stored.

#include "../apptestsupport.h"

#include "app/orvexmainform.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr int Starts = 4;

// One start: the window shown and framed by the window manager, then closed as by the
// user; its frame as it stood on the screen, or the step that did not come.
QRect StartAndClose(const TestWorkplace &workplace, QString *missing) {
    auto form = StartMainForm(workplace);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get(), 20000)) {
        *missing = u"not shown"_s;
        return {};
    }
    // Framed: the title bar stands above the inner area. The manager may still place it.
    if (!QTest::qWaitFor([&] { return form->windowHandle()->frameMargins().top() > 0; }, 20000)) {
        *missing = u"not framed"_s;
        return {};
    }
    // Placed: the frame has not moved for half a second (a loaded machine may take a
    // while to deliver the manager's last move), and at most ten seconds are waited.
    QRect frame;
    QDeadlineTimer patience(10000);
    for (int settled = 0; settled < 5 && !patience.hasExpired(); QTest::qWait(100)) {
        const QRect now = form->windowHandle()->frameGeometry();
        settled = now == frame ? settled + 1 : 0;
        frame = now;
    }
    form->close();
    return frame;
}

QRect Stored(const TestWorkplace &workplace) {
    auto value = [&](const char *key) {
        return workplace.param(u"TOrvexMainForm."_s + QLatin1StringView(key)).toInt();
    };
    return QRect(value("Left"), value("Top"), value("Width"), value("Height"));
}

} // namespace

class TstMainWindowRestart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void staysWhereItWasLeft_data();
    void staysWhereItWasLeft();
};

void TstMainWindowRestart::initTestCase() {
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs an X server with a window manager (run-under-wm.sh)");
}

void TstMainWindowRestart::staysWhereItWasLeft_data() {
    QTest::addColumn<QRect>("stored"); // empty: the first start of a workplace
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("first start") << QRect();
    QTest::newRow("left near the top") << QRect(1, 31, 640, 480);
    QTest::newRow("larger than the screen")
        << QRect(0, 20, area.width() + 128, area.height() + 154);
    QTest::newRow("partly off the screen") << QRect(-300, -200, 640, 480);
    QTest::newRow("beyond the bottom right")
        << QRect(area.right() - 50, area.bottom() - 20, 640, 480);
}

void TstMainWindowRestart::staysWhereItWasLeft() {
    QFETCH(QRect, stored);
    CollectedMessages messages;
    TestWorkplace workplace;
    workplace.setParams({{u"CurrentUser.Info3"_s, u"1"_s}});
    if (stored.isValid()) {
        workplace.setParams({{u"TOrvexMainForm.WindowState"_s, u"0"_s},
                             {u"TOrvexMainForm.Left"_s, QString::number(stored.x())},
                             {u"TOrvexMainForm.Top"_s, QString::number(stored.y())},
                             {u"TOrvexMainForm.Width"_s, QString::number(stored.width())},
                             {u"TOrvexMainForm.Height"_s, QString::number(stored.height())}});
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect firstFrame;
    QRect firstStored;
    for (int start = 1; start <= Starts; ++start) {
        QString missing;
        const QRect frame = StartAndClose(workplace, &missing);
        QVERIFY2(frame.isValid(), qPrintable(u"start %1: %2"_s.arg(start).arg(missing)));
        QVERIFY2(area.contains(frame),
                 qPrintable(u"start %1: frame %2,%3 %4x%5 off %6x%7"_s.arg(start)
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(area.width())
                                .arg(area.height())));
        if (start == 1) {
            firstFrame = frame;
            firstStored = Stored(workplace);
            continue;
        }
        QCOMPARE(frame, firstFrame);
        QCOMPARE(Stored(workplace), firstStored);
    }
    // A place that fitted is kept as it was.
    if (stored.isValid() && area.contains(stored.adjusted(-8, -40, 8, 8)))
        QCOMPARE(firstStored, stored);
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
}

QTEST_MAIN(TstMainWindowRestart)
#include "tst_mainwindowrestart.moc"
