#pragma once

#include "framework/data/datasource.h"
#include "framework/data/extquery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

class TField;
class TFieldLink;

// Data-aware controls: each shows one field of its data source's current record and
// changes it only through the data source (typing starts editing when the source
// allows it; the typed text is written when the control is left, on Enter and before
// the data set posts). What they show follows the data set's notifications.

// A single-line edit of a field.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    void setDataSource(TDataSource *source);
    TDataSource *dataSource() const;
    void setDataField(const QString &name);
    QString dataField() const;
    TField *field() const;

    // Writes the typed text into the field, if the user changed it; throws the
    // layer's error (a text that is not a number, a data set not editing).
    void UpdateRecord();
    // The control is writing into its field now (typed text, Ctrl+Backspace): the field's
    // change notifications at this moment come from the user's input in this control.
    bool WritesToField() const;

protected:
    TFieldLink *link() const { return m_link; }
    void focusOutEvent(QFocusEvent *event) override;
    // The text shown for the field's value, and the value a text stands for.
    virtual QString textOf(const TField &field) const;
    virtual QVariant valueOf(const QString &text) const;
    virtual void showField();

private:
    void userEdited();

    TFieldLink *m_link;
    bool m_dirty = false;
};

// The editors' edit: Ctrl+Backspace empties the field (null).
class TDBEditBS : public TDBEdit {
    Q_OBJECT
public:
    using TDBEdit::TDBEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A date edit with an edit mask in the field definitions' notation (default
// "!99/99/0000;1;_", dd/mm/yyyy); an edit with no digits typed stands for null.
class TDBDateEdit : public TDBEditBS {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr);
    void setEditMask(const QString &mask);

protected:
    QString textOf(const TField &field) const override;
    QVariant valueOf(const QString &text) const override;

private:
    QChar m_blank = u'_';
};

// A multi-line edit of a text field.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    void setDataSource(TDataSource *source);
    void setDataField(const QString &name);
    TField *field() const;
    void UpdateRecord();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showField();
    TFieldLink *m_link;
    bool m_dirty = false;
    bool m_showing = false;
};

// A check box of a field: a Boolean field takes true/false, a text field the texts of
// ValueChecked and ValueUnchecked ("True" and "False" unless set otherwise).
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    void setDataSource(TDataSource *source);
    void setDataField(const QString &name);
    TField *field() const;
    void setValueChecked(const QString &value) { m_checked = value; }
    void setValueUnchecked(const QString &value) { m_unchecked = value; }

protected:
    void nextCheckState() override;

private:
    void showField();
    TFieldLink *m_link;
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
};

// A look-up combo box: shows ListField of the rows of ListSource and writes the
// chosen row's KeyField into the control's field. When the control's field is a
// look-up field, the key goes into the data set's field named by its look-up key.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    void setDataSource(TDataSource *source);
    TDataSource *dataSource() const;
    void setDataField(const QString &name);
    TField *field() const;
    void setListSource(TDataSource *source);
    void setKeyField(const QString &name);
    void setListField(const QString &name);
    // Re-reads the rows of the list.
    void RefreshList();

protected:
    TFieldLink *link() const { return m_link; }
    // The field of the data set that holds the key the control writes.
    TField *keyTarget() const;
    void showField();

private:
    void userChose(int index);

    TFieldLink *m_link;
    QPointer<TDataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    QList<QMetaObject::Connection> m_listConnections;
    bool m_showing = false;
};

// The editors' look-up combo box: Ctrl+Backspace empties its field (null), for a
// look-up field the key field behind it.
class TDBLookupComboBoxBS : public TDBLookupComboBox {
    Q_OBJECT
public:
    using TDBLookupComboBox::TDBLookupComboBox;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Ctrl+Backspace: the key that empties a field.
bool IsClearFieldKey(const QKeyEvent *event);
// The focus moves to another control of the window (not to another window or a popup).
bool LeavesControl(const QFocusEvent *event);
