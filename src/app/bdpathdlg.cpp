#include "bdpathdlg.h"

#include "framework/data/databaseurl.h"
#include "framework/data/datamodule.h"
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "payment/schema.h"
#include "payment/startup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 230;
const QString ServerDriver = u"QPSQL"_s;
const QString FileDriver = u"QSQLITE"_s;

QFrame *bevel(QWidget *parent, const QString &name, const QRect &geometry) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(geometry);
    return frame;
}

QLineEdit *serverEdit(QFrame *frame, const QString &name, const QString &caption, int row) {
    const int top = 10 + row * 28;
    auto *label = new QLabel(caption, frame);
    label->setGeometry(12, top, 110, 23);
    auto *edit = new QLineEdit(frame);
    edit->setObjectName(name);
    edit->setGeometry(128, top, 253, 23);
    label->setBuddy(edit);
    return edit;
}
} // namespace

TBDPathDlg::TBDPathDlg(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"BDPathDlg"_s);
    setWindowTitle(u"База данных"_s);
    setFixedSize(409, 382);
    TADOMainForm::SetHelpContext(this, HelpContext);

    rbFile = new QRadioButton(u"&Файл базы данных"_s, this);
    rbFile->setObjectName(u"rbFile"_s);
    rbFile->setGeometry(8, 6, 393, 22);
    Bevel1 = bevel(this, u"Bevel1"_s, QRect(8, 30, 393, 70));
    auto *label = new QLabel(u"Введите путь к базе данных"_s, Bevel1);
    label->setGeometry(12, 8, 353, 16);
    edBD = new QLineEdit(Bevel1);
    edBD->setObjectName(u"edBD"_s);
    edBD->setGeometry(12, 30, 353, 23);
    label->setBuddy(edBD);
    BitBtn1 = new QPushButton(Bevel1);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setGeometry(367, 30, 23, 23);
    BitBtn1->setIcon(QIcon(u":/icons/open.png"_s));
    BitBtn1->setToolTip(u"Выбрать файл базы данных"_s);
    BitBtn1->setAutoDefault(false);

    rbServer = new QRadioButton(u"&Сервер PostgreSQL"_s, this);
    rbServer->setObjectName(u"rbServer"_s);
    rbServer->setGeometry(8, 106, 393, 22);
    Bevel2 = bevel(this, u"Bevel2"_s, QRect(8, 130, 393, 207));
    edHost = serverEdit(Bevel2, u"edHost"_s, u"С&ервер:"_s, 0);
    edHost->setPlaceholderText(u"имя или папка сокета"_s);
    auto *portLabel = new QLabel(u"По&рт:"_s, Bevel2);
    portLabel->setGeometry(12, 38, 110, 23);
    edPort = new QSpinBox(Bevel2);
    edPort->setObjectName(u"edPort"_s);
    edPort->setGeometry(128, 38, 120, 23);
    edPort->setRange(0, 65535);
    edPort->setSpecialValueText(u"по умолчанию"_s);
    portLabel->setBuddy(edPort);
    edDatabase = serverEdit(Bevel2, u"edDatabase"_s, u"&База данных:"_s, 2);
    edUser = serverEdit(Bevel2, u"edUser"_s, u"&Пользователь:"_s, 3);
    edService = serverEdit(Bevel2, u"edService"_s, u"С&лужба:"_s, 4);
    edService->setPlaceholderText(u"из файла служб PostgreSQL"_s);
    auto *passwordNote =
        new QLabel(u"Пароль не хранится в настройках: его берут из файла ~/.pgpass, файла служб "
                   u"PostgreSQL (PGSERVICEFILE) или переменной окружения PGPASSWORD."_s,
                   Bevel2);
    passwordNote->setObjectName(u"lbPassword"_s);
    passwordNote->setWordWrap(true);
    passwordNote->setGeometry(12, 148, 369, 52);

    auto *forms = new QButtonGroup(this);
    forms->addButton(rbFile);
    forms->addButton(rbServer);
    rbFile->setChecked(true);

    HelpBtn = new QPushButton(u"Справка"_s, this);
    HelpBtn->setObjectName(u"HelpBtn"_s);
    HelpBtn->setGeometry(8, 347, 75, 25);
    HelpBtn->setAutoDefault(false);
    OKBtn = new QPushButton(u"OK"_s, this);
    OKBtn->setObjectName(u"OKBtn"_s);
    OKBtn->setGeometry(245, 347, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    CancelBtn->setGeometry(326, 347, 75, 25);
    CancelBtn->setAutoDefault(false);

    const QList<QWidget *> tabOrder = {rbFile,     edBD,   BitBtn1,   rbServer, edHost,    edPort,
                                       edDatabase, edUser, edService, OKBtn,    CancelBtn, HelpBtn};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(rbFile, &QRadioButton::toggled, this, [this] { updateForms(); });
    connect(BitBtn1, &QPushButton::clicked, this, Guard([this] { BitBtn1Click(); }));
    connect(OKBtn, &QPushButton::clicked, this, Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, Guard([this] { FormHelp(); }));
    updateForms();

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

void TBDPathDlg::updateForms() {
    Bevel1->setEnabled(rbFile->isChecked());
    Bevel2->setEnabled(rbServer->isChecked());
}

TBDPathDlg::ServerFields TBDPathDlg::typedServer() const {
    return {edHost->text().trimmed(), edPort->value(), edDatabase->text().trimmed(),
            edUser->text().trimmed(), edService->text().trimmed()};
}

void TBDPathDlg::FormShow() {
    TADOMainForm *main = MainForm();
    const TADOMainDataModule *data = main ? main->MainDataModule() : nullptr;
    // The path has the file in use as its default; with a server in use, the default
    // file of the workplace.
    QString inUse = data ? data->DatabasePath() : QString();
    if (main && inUse.contains(u"://"_s))
        inUse = main->CurrentWorkplace().filePath(DefaultDataFileName());
    const auto load = [main](const QString &key) {
        return main ? main->LoadStrParam(key, QString()).trimmed() : QString();
    };
    m_shownPath = main ? main->LoadStrParam(DataPathParam(), inUse) : inUse;
    edBD->setText(m_shownPath);
    m_shownServer = load(DataDriverParam()).toUpper() == ServerDriver;
    // A stored port that is no number shows as the default; OK stores a valid one.
    m_shownFields = {load(DataHostParam()), qBound(0, load(DataPortParam()).toInt(), 65535),
                     load(DataDatabaseParam()), load(DataUserParam()), load(DataServiceParam())};
    edHost->setText(m_shownFields.host);
    edPort->setValue(m_shownFields.port);
    edDatabase->setText(m_shownFields.database);
    edUser->setText(m_shownFields.user);
    edService->setText(m_shownFields.service);
    (m_shownServer ? rbServer : rbFile)->setChecked(true);
    updateForms();
    (m_shownServer ? static_cast<QWidget *>(edDatabase) : edBD)->setFocus();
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
    TADOMainForm *main = MainForm();
    const bool server = rbServer->isChecked();
    const ServerFields fields = typedServer();
    if (server && fields.database.isEmpty() && fields.service.isEmpty()) {
        ShowError(u"Укажите имя базы данных на сервере или службу PostgreSQL."_s);
        edDatabase->setFocus();
        return;
    }
    if (server && !fields.service.isEmpty() && !IsValidServiceName(fields.service)) {
        ShowError(
            u"Неверное имя службы «%1»: допустимы латинские буквы, цифры, «_», «-» и «.»."_s.arg(
                fields.service));
        edService->setFocus();
        return;
    }
    if (main) {
        if (server) {
            main->SaveParam(DataDriverParam(), ServerDriver);
            main->SaveParam(DataHostParam(), fields.host);
            main->SaveParam(DataPortParam(), fields.port);
            main->SaveParam(DataDatabaseParam(), fields.database);
            main->SaveParam(DataUserParam(), fields.user);
            main->SaveParam(DataServiceParam(), fields.service);
        } else {
            main->SaveParam(DataPathParam(), edBD->text());
            if (m_shownServer)
                main->SaveParam(DataDriverParam(), FileDriver);
        }
    }
    if (server && (!m_shownServer || fields != m_shownFields))
        ShowText(u"Параметры сервера базы данных изменены.\n"
                 u"Для открытия БД необходимо перезапустить программу"_s);
    else if (!server && (m_shownServer || edBD->text() != m_shownPath))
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
