#include "dbcontrols.h"

#include "common/errors.h"
#include "errorhandler.h"
#include "fieldlink.h"
#include "framework/data/datasource.h"
#include "framework/data/editmask.h"
#include "framework/data/extquery.h"
#include "framework/data/field.h"

#include <QKeyEvent>
#include <QToolTip>

using namespace Qt::StringLiterals;

bool LeavesControl(const QFocusEvent *event) {
    return event->reason() != Qt::ActiveWindowFocusReason &&
           event->reason() != Qt::PopupFocusReason;
}

bool IsClearFieldKey(const QKeyEvent *event) {
    return event->key() == Qt::Key_Backspace &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// --- TDBEdit ---

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(new TFieldLink(this)) {
    m_link->onShow = [this] {
        // The record that the user is typing into keeps the typed text.
        if (m_dirty && m_link->editing())
            return;
        showField();
    };
    m_link->onUpdate = [this] {
        UpdateRecord();
    };
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { Guarded([this] { UpdateRecord(); }); });
    // What does not fit into the field is not dropped in silence.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        const TField *current = m_link->field();
        if (!current || current->size() <= 0 || text().size() < maxLength())
            return;
        QToolTip::showText(mapToGlobal(QPoint(0, height())),
                           u"Поле «%1» вмещает не более %2 знаков: лишнее не записано."_s.arg(
                               current->displayLabel(), QString::number(maxLength())),
                           this);
    });
}

void TDBEdit::setDataSource(TDataSource *source) {
    m_link->setDataSource(source);
}
TDataSource *TDBEdit::dataSource() const {
    return m_link->dataSource();
}
void TDBEdit::setDataField(const QString &name) {
    m_link->setDataField(name);
}
QString TDBEdit::dataField() const {
    return m_link->dataField();
}
TField *TDBEdit::field() const {
    return m_link->field();
}

namespace {

// An amount shows as the lists show it ("1 500,50"), and so does a code kept as a number
// with its leading zeros ("01"); either form may be typed and reads as the same value.
bool ShownFormatted(const TField &field) {
    if (field.dataType() == FieldType::Float)
        return true;
    const QString &format = field.def().displayFormat;
    return (field.dataType() == FieldType::Int16 || field.dataType() == FieldType::Int32) &&
           !format.isEmpty() && format.count(u'0') == format.size();
}

} // namespace

QString TDBEdit::textOf(const TField &field) const {
    if (!field.isNull() && ShownFormatted(field))
        return field.displayText();
    return field.asString();
}

QVariant TDBEdit::valueOf(const QString &text) const {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void TDBEdit::showField() {
    m_dirty = false;
    TField *current = m_link->field();
    setText(current ? textOf(*current) : QString());
    // A field that cannot be changed now takes no typing (a read-only data set, or no
    // automatic editing while browsing).
    setReadOnly(!m_link->canModify());
    if (current && current->size() > 0)
        setMaxLength(current->size());
    setCursorPosition(0);
}

void TDBEdit::userEdited() {
    if (m_dirty)
        return;
    // Marked first: starting the edit re-shows the record, which must keep the text
    // just typed.
    m_dirty = true;
    const bool started = Guarded([this] {
        if (!m_link->canModify())
            throw DatabaseError(u"Данные нельзя изменить: набор данных не редактируется."_s);
        m_link->edit();
    });
    if (!started)
        showField();
}

void TDBEdit::UpdateRecord() {
    if (!m_dirty)
        return;
    m_link->setValue(valueOf(text()));
    m_dirty = false;
    // An amount or a code typed in another form shows as stored.
    if (const TField *current = m_link->field();
        current && ShownFormatted(*current) && text() != textOf(*current))
        showField();
}

bool TDBEdit::WritesToField() const {
    return m_link->writing();
}

void TDBEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // Only leaving the control within its window writes the text: the focus also goes
    // to the error box that a wrong text brings up.
    if (!m_dirty || !LeavesControl(event))
        return;
    if (!Guarded([this] { UpdateRecord(); }))
        setFocus();
}

// --- TDBEditBS ---

void TDBEditBS::keyPressEvent(QKeyEvent *event) {
    if (!IsClearFieldKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    Guarded([this] {
        link()->clearField();
        showField();
    });
}

// --- TDBDateEdit ---

TDBDateEdit::TDBDateEdit(QWidget *parent) : TDBEditBS(parent) {
    setEditMask(u"!99/99/0000;1;_"_s);
}

void TDBDateEdit::setEditMask(const QString &mask) {
    const EditMask translated = translateEditMask(mask, DateSeparator());
    m_blank = translated.blank;
    setInputMask(translated.inputMask);
}

QString TDBDateEdit::textOf(const TField &field) const {
    return field.isNull() ? QString() : field.asDate().toString(ShortDateFormat());
}

QVariant TDBDateEdit::valueOf(const QString &text) const {
    QString digits = text;
    digits.remove(m_blank).remove(DateSeparator()).remove(u' ');
    if (digits.isEmpty())
        return QVariant();
    const QDate date = QDate::fromString(text.trimmed(), ShortDateFormat());
    if (!date.isValid())
        throw ConversionError(u"«%1» не является правильной датой."_s.arg(text));
    return QDateTime(date, QTime(0, 0));
}

// --- TDBMemo ---

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new TFieldLink(this)) {
    m_link->onShow = [this] {
        if (m_dirty && m_link->editing())
            return;
        showField();
    };
    m_link->onUpdate = [this] {
        UpdateRecord();
    };
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing || m_dirty)
            return;
        m_dirty = true;
        const bool started = Guarded([this] {
            if (!m_link->canModify())
                throw DatabaseError(u"Данные нельзя изменить: набор данных не редактируется."_s);
            m_link->edit();
        });
        if (!started)
            showField();
    });
}

void TDBMemo::setDataSource(TDataSource *source) {
    m_link->setDataSource(source);
}
void TDBMemo::setDataField(const QString &name) {
    m_link->setDataField(name);
}
TField *TDBMemo::field() const {
    return m_link->field();
}

void TDBMemo::showField() {
    m_showing = true;
    m_dirty = false;
    TField *current = m_link->field();
    setPlainText(current ? current->asString() : QString());
    setReadOnly(!m_link->canModify());
    m_showing = false;
}

void TDBMemo::UpdateRecord() {
    if (!m_dirty)
        return;
    const QString text = toPlainText();
    m_link->setValue(text.isEmpty() ? QVariant() : QVariant(text));
    m_dirty = false;
}

void TDBMemo::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    if (!m_dirty || !LeavesControl(event))
        return;
    if (!Guarded([this] { UpdateRecord(); }))
        setFocus();
}

void TDBMemo::keyPressEvent(QKeyEvent *event) {
    if (IsClearFieldKey(event)) {
        event->accept();
        Guarded([this] {
            m_link->clearField();
            showField();
        });
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- TDBCheckBox ---

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(new TFieldLink(this)) {
    m_link->onShow = [this] {
        showField();
    };
}

void TDBCheckBox::setDataSource(TDataSource *source) {
    m_link->setDataSource(source);
}
void TDBCheckBox::setDataField(const QString &name) {
    m_link->setDataField(name);
}
TField *TDBCheckBox::field() const {
    return m_link->field();
}

void TDBCheckBox::showField() {
    TField *current = m_link->field();
    bool checked = false;
    if (current && !current->isNull()) {
        checked = current->dataType() == FieldType::Bool
                      ? current->asBoolean()
                      : current->asString().compare(m_checked, Qt::CaseInsensitive) == 0;
    }
    setChecked(checked);
}

void TDBCheckBox::nextCheckState() {
    Guarded([this] {
        TField *current = m_link->field();
        if (!current || !m_link->canModify())
            throw DatabaseError(u"Данные нельзя изменить: набор данных не редактируется."_s);
        const bool checked = !isChecked();
        m_link->edit();
        if (current->dataType() == FieldType::Bool)
            m_link->setValue(checked);
        else
            m_link->setValue(checked ? m_checked : m_unchecked);
        showField();
    });
}

// --- TDBLookupComboBox ---

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_link(new TFieldLink(this)) {
    setEditable(false);
    m_link->onShow = [this] {
        showField();
    };
    connect(this, &QComboBox::activated, this, [this](int index) { userChose(index); });
}

void TDBLookupComboBox::setDataSource(TDataSource *source) {
    m_link->setDataSource(source);
}
TDataSource *TDBLookupComboBox::dataSource() const {
    return m_link->dataSource();
}
void TDBLookupComboBox::setDataField(const QString &name) {
    m_link->setDataField(name);
}
TField *TDBLookupComboBox::field() const {
    return m_link->field();
}

void TDBLookupComboBox::setListSource(TDataSource *source) {
    for (const QMetaObject::Connection &connection : m_listConnections)
        disconnect(connection);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        m_listConnections << connect(source, &TDataSource::dataSetChanged, this,
                                     [this] { RefreshList(); });
        m_listConnections << connect(source, &TDataSource::stateChanged, this,
                                     [this] { RefreshList(); });
        m_listConnections << connect(source, &TDataSource::dataSetReplaced, this,
                                     [this] { RefreshList(); });
    }
    RefreshList();
}

void TDBLookupComboBox::setKeyField(const QString &name) {
    m_keyField = name;
    RefreshList();
}

void TDBLookupComboBox::setListField(const QString &name) {
    m_listField = name;
    RefreshList();
}

TField *TDBLookupComboBox::keyTarget() const {
    TField *current = m_link->field();
    if (!current || current->kind() != FieldKind::Lookup)
        return current;
    const QString keyName = current->def().lookupKeyFields.trimmed();
    if (keyName.isEmpty() || keyName.contains(u';'))
        return nullptr;
    return current->dataSet().findField(keyName);
}

void TDBLookupComboBox::RefreshList() {
    m_showing = true;
    clear();
    TDataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    if (list && list->active() && !m_keyField.isEmpty()) {
        const TField *key = list->findField(m_keyField);
        const TField *shown = list->findField(m_listField.isEmpty() ? m_keyField : m_listField);
        if (key && shown) {
            for (int row = 0; row < list->recordCount(); ++row)
                addItem(list->cellText(row, shown->index()), list->cellValue(row, key->index()));
        }
    }
    m_showing = false;
    showField();
}

void TDBLookupComboBox::showField() {
    m_showing = true;
    TField *target = keyTarget();
    int index = -1;
    if (target && !target->isNull()) {
        const QString key = target->asString();
        for (int i = 0; i < count(); ++i) {
            if (itemData(i).toString() == key) {
                index = i;
                break;
            }
        }
    }
    setCurrentIndex(index);
    m_showing = false;
}

void TDBLookupComboBox::userChose(int index) {
    if (m_showing)
        return;
    const bool written = Guarded([this, index] {
        TField *target = keyTarget();
        if (!target)
            return;
        if (!m_link->canModify())
            throw DatabaseError(u"Данные нельзя изменить: набор данных не редактируется."_s);
        m_link->edit();
        m_link->dataSource()->setFieldValue(*target, index < 0 ? QVariant() : itemData(index));
    });
    if (!written)
        showField();
}

// --- TDBLookupComboBoxBS ---

void TDBLookupComboBoxBS::keyPressEvent(QKeyEvent *event) {
    TDBLookupComboBox::keyPressEvent(event);
    if (!IsClearFieldKey(event))
        return;
    Guarded([this] {
        TDataSource *source = dataSource();
        if (!source)
            return;
        if (source->state() != DataSetState::Insert)
            link()->edit();
        if (TField *target = keyTarget())
            source->setFieldValue(*target, QVariant());
    });
    showField();
}
