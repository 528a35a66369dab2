#pragma once

#include <QString>
#include <functional>
#include <utility>

// The standard error handler of the user interface. Every handler that a user action
// runs goes through Guarded (or a slot made by Guard): an error raised inside stops the
// handler where it failed and its message is shown in an error box. Nothing else catches
// errors of the database layer.

// Shows the error in flight; call only inside a catch block.
void HandleCurrentException();

// Runs f; an error it raises is shown and false returned.
template <class F> bool Guarded(F &&f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

// A slot that runs f through the standard error handler:
// connect(btOK, &QPushButton::clicked, this, Guard([this] { btOKClick(); }));
template <class F> auto Guard(F f) {
    return [f = std::move(f)]() {
        Guarded(f);
    };
}

// Plain information in the platform's message box, the application title as caption.
void ShowText(const QString &text);
// An error box with the application title as caption.
void ShowError(const QString &text);

// Where error boxes and information boxes go. The default shows modal message boxes;
// tests install a sink to collect the texts instead. An empty function restores the
// default.
enum class MessageKind { Error, Information };
using MessageSink = std::function<void(MessageKind, const QString &)>;
void SetMessageSink(MessageSink sink);
