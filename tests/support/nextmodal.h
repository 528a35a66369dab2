#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace fixture {

// Runs the step on the next modal dialog as soon as it is shown (a modal dialog's own
// event loop runs it); the step closes the dialog, or it is closed after the step.
inline void onNextModal(std::function<void(QWidget *)> step) {
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, step = std::move(step)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> dialog(modal);
        step(modal);
        // A step that failed half-way leaves its dialog open: close it, so the test ends.
        if (dialog && dialog->isVisible())
            dialog->close();
    });
    poll->start();
}

} // namespace fixture
