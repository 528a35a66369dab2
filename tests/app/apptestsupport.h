#pragma once

#include "framework/ui/errorhandler.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TOrvexMainForm;

// Collects what the standard error handler and ShowText would show in boxes.
struct CollectedMessages {
    CollectedMessages();
    ~CollectedMessages();
    QStringList errors;
    QStringList texts;
};

// A workplace folder of its own for each case, with helpers to prepare its files.
struct TestWorkplace {
    TestWorkplace();
    QString folder() const { return dir.path(); }
    QString settingsPath() const;
    QString defaultDataPath() const;
    // Writes parameters into the settings database before the program starts.
    void setParams(const QList<std::pair<QString, QString>> &params) const;
    QString param(const QString &key) const; // empty when absent
    bool hasParam(const QString &key) const;
    // A file that is not a database.
    static void writeGarbage(const QString &path);

    QTemporaryDir dir;
};

// Creates the main window on the workplace (start-up runs) without showing it.
std::unique_ptr<TOrvexMainForm> StartMainForm(const TestWorkplace &workplace);
