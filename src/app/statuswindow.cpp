#include "statuswindow.h"

#include "framework/ui/adoapplication.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// Start-up runs outside the event loop, and what is painted before the window system has
// put the window on the screen is lost: wait for that, taking no input meanwhile.
void WaitUntilOnScreen(QWidget &widget) {
    const QDeadlineTimer deadline(2000);
    for (;;) {
        const QWindow *window = widget.windowHandle();
        if (!window || window->isExposed() || deadline.hasExpired())
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (!window->isExposed())
            QThread::msleep(2);
    }
}

} // namespace

TForm1::TForm1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint) {
    setObjectName(u"Form1"_s);
    setWindowTitle(ApplicationTitle());
    setModal(false);
    setFixedSize(455, 59);

    auto *ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(u"ProgramIcon"_s);
    ProgramIcon->setGeometry(5, 5, 49, 49);
    ProgramIcon->setPixmap(QPixmap(u":/icons/orvex49.png"_s));

    Label2 = new QLabel(u"Состояние"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(64, 9, 385, 41);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::SetStatus(const QString &text) {
    Label2->setText(text);
    if (!isVisible())
        return;
    // Waited for once: a window that never comes (hidden by the platform) costs no
    // more than one wait.
    if (!m_waited) {
        WaitUntilOnScreen(*this);
        m_waited = true;
    }
    repaint();
}

QString TForm1::Status() const {
    return Label2->text();
}
