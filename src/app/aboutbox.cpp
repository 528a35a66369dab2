#include "aboutbox.h"

#include "framework/ui/adoapplication.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

TAboutBox::TAboutBox(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"AboutBox"_s);
    setWindowTitle(u"О программе"_s);
    setFixedSize(321, 213);

    auto *outer = new QFrame(this);
    outer->setObjectName(u"Panel1"_s);
    outer->setFrameShape(QFrame::Panel);
    outer->setFrameShadow(QFrame::Raised);
    outer->setLineWidth(2);
    outer->setGeometry(8, 8, 305, 161);
    auto *inner = new QFrame(outer);
    inner->setFrameShape(QFrame::Panel);
    inner->setFrameShadow(QFrame::Sunken);
    inner->setGeometry(6, 6, 293, 149);

    auto *ProgramIcon = new QLabel(inner);
    ProgramIcon->setObjectName(u"ProgramIcon"_s);
    ProgramIcon->setGeometry(12, 12, 49, 49);
    ProgramIcon->setPixmap(QPixmap(u":/icons/orvex49.png"_s));

    auto *ProductName = new QLabel(ApplicationTitle().toUpper(), inner);
    ProductName->setObjectName(u"ProductName"_s);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    ProductName->setFont(bold);
    ProductName->setGeometry(76, 16, 205, 28);

    auto *Comments = new QLabel(
        u"Подготовка, проверка и печать платежных поручений и других расчетных документов "
        // A no-break space: the version number never stands on a line of its own.
        u"банка. Версия\u00A0%1."_s.arg(QStringLiteral(ORVEX_VERSION)),
        inner);
    Comments->setObjectName(u"Comments"_s);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->setGeometry(12, 72, 269, 66);

    auto *OKButton = new QPushButton(u"OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setGeometry(123, 178, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
