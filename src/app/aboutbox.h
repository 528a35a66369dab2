#pragma once

#include <QDialog>

// The About window: the program icon, its title and a line on what it does with
// its version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *owner);
};
