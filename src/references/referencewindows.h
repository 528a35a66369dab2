#pragma once

#include <QList>
#include <QString>
#include <functional>

class TADOForm;

// The windows of the reference books that the main menu opens, by window class; the
// shell binds each to the menu item that names its class.
struct ReferenceWindow {
    QString className;
    std::function<TADOForm *()> create;
};

const QList<ReferenceWindow> &ReferenceWindows();
