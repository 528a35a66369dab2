#include "statuswindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

using namespace Qt::StringLiterals;

TForm1::TForm1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint) {
    setObjectName(u"Form1"_s);
    setWindowTitle(QApplication::applicationDisplayName());
    setModal(false);
    setFixedSize(455, 59);

    auto *ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(u"ProgramIcon"_s);
    ProgramIcon->setGeometry(5, 5, 49, 49);
    ProgramIcon->setPixmap(QPixmap(u":/icons/orvex49.png"_s));

    Label2 = new QLabel(u"Состояние"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(64, 9, 385, 41);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::SetStatus(const QString &text) {
    Label2->setText(text);
    if (isVisible())
        repaint();
}

QString TForm1::Status() const {
    return Label2->text();
}
