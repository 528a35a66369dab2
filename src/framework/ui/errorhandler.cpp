#include "errorhandler.h"

#include "adoapplication.h"
#include "common/errors.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

MessageSink &sink() {
    static MessageSink theSink;
    return theSink;
}

// The window a box belongs to: the open dialog, else the active window, else the main
// window, so that a box never stands apart on the screen's centre while the program shows.
QWidget *BoxParent() {
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<QMainWindow *>(top))
            return top;
    }
    return nullptr;
}

void showBox(MessageKind kind, const QString &text) {
    if (sink()) {
        sink()(kind, text);
        return;
    }
    const QString title = ApplicationTitle();
    if (kind == MessageKind::Error) {
        QMessageBox::critical(BoxParent(), title, text);
        return;
    }
    // A plain box: the text, the title and one OK button, no icon.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, BoxParent());
    box.exec();
}

} // namespace

void HandleCurrentException() {
    try {
        throw;
    } catch (const OrvexError &error) {
        showBox(MessageKind::Error, error.message());
    } catch (const std::bad_alloc &) {
        showBox(MessageKind::Error, u"Недостаточно памяти для выполнения операции."_s);
    } catch (const std::exception &error) {
        showBox(MessageKind::Error, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showBox(MessageKind::Error, u"Неизвестная ошибка."_s);
    }
}

void ShowText(const QString &text) {
    showBox(MessageKind::Information, text);
}

void ShowError(const QString &text) {
    showBox(MessageKind::Error, text);
}

void SetMessageSink(MessageSink newSink) {
    sink() = std::move(newSink);
}
