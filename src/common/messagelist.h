#pragma once

#include <QString>

// A list of message lines shown to the user on request: the application's message list
// dialog implements it, and so does anything else that collects the lines of a check
// (the command line, tests).
class MessageList {
public:
    virtual ~MessageList() = default;

    virtual void Clear() = 0;
    // Appends one line; an empty text adds nothing.
    virtual void Add(const QString &line) = 0;
    virtual int Count() const = 0;
    // Shows the list and waits for the user, only when it holds at least one line.
    virtual void ShowNotEmpty() = 0;
};
