#pragma once

#include <QApplication>

// The application object. Its notify is the last safety net of the standard error
// handler: an error that escapes a handler not wrapped by Guarded is shown instead of
// ending the program.
class TADOApplication : public QApplication {
    Q_OBJECT
public:
    TADOApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
