#pragma once

#include "framework/ui/adoform.h"

#include <QElapsedTimer>
#include <QPointer>

class QAction;
class QKeyEvent;
class TDataSet;
class TExtDBGrid;
class TField;

// The base of every list window: the window's main data set in an extended grid that
// fills the window, the list commands in the "&Действия" menu and on the main toolbar
// (bound by the grid when it gets the focus), the record position and the current
// column in the status bar, and a select mode in which the list writes the chosen
// record's value into a field of the window that asked, then closes.
class TADOBrowser : public TADOForm {
    Q_OBJECT
public:
    explicit TADOBrowser(QWidget *parent = nullptr);
    ~TADOBrowser() override;

    // Select mode: the field that receives the choice, of the calling window's record.
    // Set before the window is created (so that creation and LocateFirst see it); the
    // chooser closes when its owner goes.
    void SetSelectMode(QObject *owner, TField *selectField);
    // The select-mode creation: SetSelectMode, then the window is added to the main
    // window, created and shown. The caller sets the caption first.
    void CreateSelect(QObject *owner, TField *selectField);
    bool IsSelectMode() const { return m_selectMode; }
    // The field to fill, found again by name on its data set; nullptr outside select
    // mode or when that data set is gone.
    TField *SelectField() const;
    QObject *SelectOwner() const { return m_selectOwner; }

    TExtDBGrid *MainGrid() const { return m_grid; }
    QAction *MenuItem(const QString &name) const;

    // Select mode only: DoOnSelect, then close.
    void Select();
    // Saves the row typed in the grid (an untouched new row is given up); false when
    // the field or the database refused it, after its message.
    bool SaveTypedRow();
    // Select mode: what the user types moves to the first row whose current column
    // starts with all that was typed within the keyboard interval; false, and the list
    // stays, when no row does.
    bool TypeAhead(const QString &text);

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy() override;
    // Moves to the record that matches the current value of SelectField.
    virtual void LocateFirst();
    // Writes the chosen record's value into SelectField.
    virtual void DoOnSelect();
    virtual void Timer1Timer();
    void MainGridEnter();
    void pnBottom3DblClick();
    // The SQL text of the list: the grid's extended query, else the query of its
    // extended data source.
    QString ListSQL() const;

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    // The keys of select mode on the grid: Enter chooses, Escape closes without choosing,
    // letters and digits search; true when the key was taken.
    bool selectModeKey(const QKeyEvent *key);

    TExtDBGrid *m_grid;
    bool m_selectMode = false;
    QPointer<QObject> m_selectOwner;
    QPointer<TDataSet> m_selectDataSet;
    QString m_selectFieldName;
    QString m_typed;
    QElapsedTimer m_typedAt;
};
