#include "adoapplication.h"

#include "errorhandler.h"

TADOApplication::TADOApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TADOApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
