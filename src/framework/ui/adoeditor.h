#pragma once

#include "adoform.h"

#include <QPixmap>

class QAction;
class QLabel;
class QPushButton;
class TADOExtQuery;
class TDataSet;

// The base of every window that shows and edits one record: OK and Отмена, the data
// set's state as an icon in the status bar, the save commands on the toolbar (btSave,
// btSaveClose) and in "&Действия" (F11, F12), Enter pressing OK and Escape cancelling.
// Its main data set is the data set of MainSource: the own data module's MainQuery, or
// a query of the main data module that a derived editor binds.
class TADOEditor : public TADOForm {
    Q_OBJECT
public:
    explicit TADOEditor(QWidget *parent = nullptr);

    // Opens the record the condition selects (e.g. "(CLIENT_ID=5)") and shows the window.
    virtual void OpenRecord(const QString &where);
    // Opens the data set with no rows; the record starts with the user's first change.
    virtual void NewRecord();
    // Posts the main data set when it is editing; derived editors do their own work
    // first and then call this.
    virtual void SaveRecord();
    // SaveRecord, then close; the window stays open when the save fails.
    void SaveClose();
    virtual void btOKClick();
    virtual void btCancelClick();
    // Whether Enter presses OK and Escape presses Отмена; a window turns them off while
    // a drop-down list or a calendar of its own takes those keys.
    bool OKIsDefault() const;
    void SetOKDefault(bool isDefault);
    bool CancelIsCancel() const { return m_cancelRole; }
    void SetCancelRole(bool isCancel) { m_cancelRole = isCancel; }
    // Shows the main data set's SQL text.
    void pnBottom3DblClick();

    // The area for the editor's own controls (left of the buttons).
    QWidget *Fields() const { return m_fields; }
    QPushButton *OKButton() const { return m_btOK; }
    QPushButton *CancelButton() const { return m_btCancel; }
    // Icon places of the status bar: 1 shows the state, 2 to 5 are free.
    QLabel *Image(int number) const;
    QAction *miSave() const { return m_miSave; }
    QAction *miPreview() const { return m_miPreview; }
    QAction *miPrint() const { return m_miPrint; }
    QAction *miSaveClose() const { return m_miSaveClose; }

    // The main data set (MainSource's); null when none is bound.
    TDataSet *MainDataSet() const;

protected:
    void EnableButtons() override;
    void FormDestroy() override;
    // The main data set as the extended query it must be for OpenRecord and NewRecord;
    // throws when it is something else.
    TADOExtQuery &MainExtQuery() const;
    void MainSourceStateChange();

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the focus in the first field unless one of the fields has it already: a
    // window opened on its OK button would store the record at the first Space typed.
    void focusFirstField();
    QWidget *m_fields;
    QPushButton *m_btOK;
    QPushButton *m_btCancel;
    QList<QLabel *> m_images;
    QPixmap m_imView;
    QPixmap m_imEdit;
    QPixmap m_imInsert;
    QAction *m_miSave;
    QAction *m_miPreview;
    QAction *m_miPrint;
    QAction *m_miSaveClose;
    QMetaObject::Connection m_saveConnection;
    QMetaObject::Connection m_saveCloseConnection;
    bool m_cancelRole = true;
};
