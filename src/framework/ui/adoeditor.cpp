#include "adoeditor.h"

#include "adomainform.h"
#include "common/errors.h"
#include "errorhandler.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString stateHint(DataSetState state) {
    switch (state) {
    case DataSetState::Edit:
        return u"Изменение данных"_s;
    case DataSetState::Insert:
        return u"Добавление данных"_s;
    default:
        return u"Просмотр"_s;
    }
}

} // namespace

TADOEditor::TADOEditor(QWidget *parent) : TADOForm(parent) {
    setObjectName(u"ADOEditor"_s);
    setWindowTitle(u"Правка"_s);
    resize(612, 408);

    m_fields = new QWidget(Client());
    m_fields->setObjectName(u"EditorFields"_s);
    m_btOK = new QPushButton(u"OK"_s, Client());
    m_btOK->setObjectName(u"btOK"_s);
    m_btOK->setIcon(QIcon(u":/icons/ok.png"_s));
    m_btOK->setFixedSize(75, 25);
    m_btOK->setDefault(true);
    m_btCancel = new QPushButton(u"Отмена"_s, Client());
    m_btCancel->setObjectName(u"btCancel"_s);
    m_btCancel->setIcon(QIcon(u":/icons/cancel.png"_s));
    m_btCancel->setFixedSize(75, 25);
    connect(m_btOK, &QPushButton::clicked, this, Guard([this] { btOKClick(); }));
    connect(m_btCancel, &QPushButton::clicked, this, Guard([this] { btCancelClick(); }));

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addWidget(m_btOK);
    buttons->addWidget(m_btCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(Client());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(m_fields, 1);
    layout->addLayout(buttons);

    m_imView = QPixmap(u":/icons/stateview.png"_s);
    m_imEdit = QPixmap(u":/icons/stateedit.png"_s);
    m_imInsert = QPixmap(u":/icons/stateinsert.png"_s);

    pnBottom1()->setFixedWidth(140);
    pnBottom2()->setFixedWidth(149);
    auto *icons = new QHBoxLayout(pnBottom1());
    icons->setContentsMargins(2, 0, 2, 0);
    icons->setSpacing(0);
    for (int number = 1; number <= 5; ++number) {
        auto *image = new QLabel(pnBottom1());
        image->setObjectName(u"Image%1"_s.arg(number));
        image->setFixedSize(16, 18);
        image->setAlignment(Qt::AlignCenter);
        icons->addWidget(image);
        m_images.append(image);
    }
    icons->addStretch();
    pnBottom3()->installEventFilter(this);
    pnBottom3()->setToolTip(u"Двойной щелчок показывает текст запроса"_s);

    struct MenuItem {
        const char16_t *name;
        const char16_t *caption;
        QKeySequence shortcut;
        QAction **action;
    };
    const MenuItem items[] = {
        {u"miSave", u"&Сохранить", QKeySequence(Qt::Key_F11), &m_miSave},
        {u"miPreview", u"П&редварительный просмотр", QKeySequence(Qt::SHIFT | Qt::Key_F9),
         &m_miPreview},
        {u"miPrint", u"&Печать", QKeySequence(Qt::Key_F9), &m_miPrint},
        {u"miSaveClose", u"Сохранить и &закрыть", QKeySequence(Qt::Key_F12), &m_miSaveClose},
    };
    for (const MenuItem &item : items) {
        QAction *action = ActionsMenu()->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QString::fromUtf16(item.name));
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        *item.action = action;
    }
    // The shortcuts work while the editor has the focus, also with the menu unmerged.
    addActions({m_miSave, m_miPreview, m_miPrint, m_miSaveClose});
    for (QAction *action : {m_miSave, m_miPreview, m_miPrint, m_miSaveClose})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(MainSource(), &TDataSource::stateChanged, this, [this] { MainSourceStateChange(); });
    connect(MainSource(), &TDataSource::dataSetReplaced, this, [this] { MainSourceStateChange(); });
    MainSourceStateChange();
}

QLabel *TADOEditor::Image(int number) const {
    return number >= 1 && number <= m_images.size() ? m_images.at(number - 1) : nullptr;
}

bool TADOEditor::OKIsDefault() const {
    return m_btOK->isDefault();
}

void TADOEditor::SetOKDefault(bool isDefault) {
    m_btOK->setDefault(isDefault);
}

TDataSet *TADOEditor::MainDataSet() const {
    return MainSource()->dataSet();
}

TADOExtQuery &TADOEditor::MainExtQuery() const {
    auto *query = qobject_cast<TADOExtQuery *>(MainDataSet());
    if (!query)
        throw OrvexError(u"У окна «%1» нет запроса записи."_s.arg(windowTitle()));
    return *query;
}

void TADOEditor::OpenRecord(const QString &where) {
    TADOExtQuery &query = MainExtQuery();
    query.ParseSQL();
    query.setExtWhere(where);
    query.BuildSQL();
    query.open();
    show();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    focusFirstField();
}

void TADOEditor::focusFirstField() {
    if (QWidget *focused = focusWidget(); focused && m_fields->isAncestorOf(focused))
        return;
    for (QWidget *widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain()) {
        if (m_fields->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isEnabled() && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TADOEditor::NewRecord() {
    OpenRecord(u"FALSE"_s);
}

void TADOEditor::SaveRecord() {
    if (TDataSet *dataSet = MainDataSet())
        PostIfEditing(*dataSet);
}

void TADOEditor::SaveClose() {
    SaveRecord();
    close();
}

void TADOEditor::btOKClick() {
    SaveClose();
}

void TADOEditor::btCancelClick() {
    close();
}

void TADOEditor::pnBottom3DblClick() {
    if (TDataSet *dataSet = MainDataSet())
        ShowText(dataSet->statementText());
}

void TADOEditor::EnableButtons() {
    TADOMainForm *main = MainForm();
    if (!main)
        return;
    main->BindButton(u"btSave"_s, this, [this] { SaveRecord(); });
    main->BindButton(u"btSaveClose"_s, this, [this] { SaveClose(); });
    disconnect(m_saveConnection);
    disconnect(m_saveCloseConnection);
    m_saveConnection =
        connect(m_miSave, &QAction::triggered, this, Guard([this] { SaveRecord(); }));
    m_saveCloseConnection =
        connect(m_miSaveClose, &QAction::triggered, this, Guard([this] { SaveClose(); }));
    m_miSave->setEnabled(true);
    m_miSaveClose->setEnabled(true);
}

void TADOEditor::FormDestroy() {
    TADOForm::FormDestroy();
    if (MainForm())
        MainForm()->SetCurrentHelpContext(10);
}

void TADOEditor::MainSourceStateChange() {
    const DataSetState state = MainSource()->state();
    const QPixmap &picture = state == DataSetState::Edit     ? m_imEdit
                             : state == DataSetState::Insert ? m_imInsert
                                                             : m_imView;
    m_images.first()->setPixmap(picture);
    m_images.first()->setToolTip(stateHint(state));
}

void TADOEditor::keyPressEvent(QKeyEvent *event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // Enter on a focused button presses that button, elsewhere the default one.
        auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
        if (focused && qobject_cast<QPushButton *>(focused))
            focused->click();
        else if (m_btOK->isDefault())
            m_btOK->click();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_cancelRole)
            m_btCancel->click();
        return;
    }
    TADOForm::keyPressEvent(event);
}

bool TADOEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnBottom3() && event->type() == QEvent::MouseButtonDblClick) {
        Guarded([this] { pnBottom3DblClick(); });
        return true;
    }
    return TADOForm::eventFilter(watched, event);
}
