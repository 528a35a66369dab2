#include "bdpathdlg.h"

#include "framework/data/datamodule.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {
const QString PathParam = u"Connection.DBQ"_s;
constexpr int HelpContext = 230;
} // namespace

TBDPathDlg::TBDPathDlg(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"BDPathDlg"_s);
    setWindowTitle(u"База данных"_s);
    setFixedSize(409, 135);
    TADOMainForm::SetHelpContext(this, HelpContext);

    auto *Bevel1 = new QFrame(this);
    Bevel1->setObjectName(u"Bevel1"_s);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 393, 81);
    auto *label = new QLabel(u"Введите путь к базе данных"_s, Bevel1);
    label->setGeometry(12, 12, 353, 16);
    edBD = new QLineEdit(Bevel1);
    edBD->setObjectName(u"edBD"_s);
    edBD->setGeometry(12, 36, 353, 23);
    label->setBuddy(edBD);
    BitBtn1 = new QPushButton(Bevel1);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setGeometry(367, 36, 23, 23);
    BitBtn1->setIcon(QIcon(u":/icons/open.png"_s));
    BitBtn1->setToolTip(u"Выбрать файл базы данных"_s);
    BitBtn1->setAutoDefault(false);

    HelpBtn = new QPushButton(u"Справка"_s, this);
    HelpBtn->setObjectName(u"HelpBtn"_s);
    HelpBtn->setGeometry(8, 100, 75, 25);
    HelpBtn->setAutoDefault(false);
    OKBtn = new QPushButton(u"OK"_s, this);
    OKBtn->setObjectName(u"OKBtn"_s);
    OKBtn->setGeometry(245, 100, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    CancelBtn->setGeometry(326, 100, 75, 25);
    CancelBtn->setAutoDefault(false);

    connect(BitBtn1, &QPushButton::clicked, this, Guard([this] { BitBtn1Click(); }));
    connect(OKBtn, &QPushButton::clicked, this, Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, Guard([this] { FormHelp(); }));

    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TBDPathDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TBDPathDlg::FormShow() {
    TADOMainForm *main = MainForm();
    const QString inUse =
        main && main->MainDataModule() ? main->MainDataModule()->DatabasePath() : QString();
    m_shownPath = main ? main->LoadStrParam(PathParam, inUse) : inUse;
    edBD->setText(m_shownPath);
}

void TBDPathDlg::BitBtn1Click() {
    // "Все файлы" in the platform's filter notation: "*" matches every name, also one
    // without an extension.
    const QString file = QFileDialog::getOpenFileName(this, u"Открытие файла - база данных"_s,
                                                      edBD->text(), u"Все файлы (*)"_s);
    if (!file.isEmpty())
        edBD->setText(QDir::toNativeSeparators(file));
}

void TBDPathDlg::OKBtnClick() {
    if (MainForm())
        MainForm()->SaveParam(PathParam, edBD->text());
    if (edBD->text() != m_shownPath)
        ShowText(u"Путь к БД изменен.\nДля открытия БД необходимо перезапустить программу"_s);
    accept();
}

void TBDPathDlg::FormHelp() {
    if (MainForm())
        MainForm()->GetHelp(HelpContext);
}

void TBDPathDlg::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Guarded([this] { FormHelp(); });
        return;
    }
    QDialog::keyPressEvent(event);
}
