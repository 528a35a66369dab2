#pragma once

#include <QApplication>
#include <QString>

// The application title: the main window's caption and that of its message boxes and
// status window. Qt's application display name stays unset, because the platform adds
// that name to the title of every top-level window ("База данных — Orvex").
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// The application object. Its notify is the last safety net of the standard error
// handler: an error that escapes a handler not wrapped by Guarded is shown instead of
// ending the program.
class TADOApplication : public QApplication {
    Q_OBJECT
public:
    TADOApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
