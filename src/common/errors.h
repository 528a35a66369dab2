#pragma once

#include <QString>
#include <exception>

// The error every layer of the program raises: it carries the text that the standard
// error handler shows to the user, in Russian.
class OrvexError : public std::exception {
public:
    explicit OrvexError(QString message) : m_message(std::move(message)) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    mutable QByteArray m_utf8;
};

// A text that was to be read as a number and is not one; the message names the text.
class ConversionError : public OrvexError {
public:
    using OrvexError::OrvexError;
};

// An error of the database layer, with the layer's own message.
class DatabaseError : public OrvexError {
public:
    using OrvexError::OrvexError;
};

// The database is held by another program (locked, busy): the same action may succeed
// when tried again a moment later.
class DatabaseBusyError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
