#include "errorhandler.h"

#include "adoapplication.h"
#include "common/errors.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

MessageSink &sink() {
    static MessageSink theSink;
    return theSink;
}

void showBox(MessageKind kind, const QString &text) {
    if (sink()) {
        sink()(kind, text);
        return;
    }
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    const QString title = ApplicationTitle();
    if (kind == MessageKind::Error)
        QMessageBox::critical(parent, title, text);
    else
        QMessageBox::information(parent, title, text);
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
