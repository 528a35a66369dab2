#pragma once

#include <QMdiSubWindow>

class QLabel;
class QMenu;
class QTimer;
class QVBoxLayout;
class TADODataModule;
class TDataSource;

// The base of every child window of the main window's frame: restores and saves the
// position of its class, creates or binds its data, carries a status bar and the
// "&Действия" menu that is merged into the main menu bar while the window is active,
// and takes part in the toolbar protocol (buttons bound only by the active child).
//
// Life: construct → the main window adds it (MainForm()->AddForm or ShowForm), which
// runs Create() (FormCreate: LoadPosition, CreateDataModule) and shows it → activated
// (FormActivate, EnableButtons) ⇄ deactivated (FormDeactivate) → closed (FormClose,
// then FormDestroy: position saved, buttons unbound) → deleted. Closing always
// destroys; a window is never hidden and reused.
class TADOForm : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TADOForm(QWidget *parent = nullptr);
    ~TADOForm() override;

    // Runs FormCreate through the standard error handler; a failed step leaves the
    // window open with what was created. Returns whether creation succeeded.
    bool Create();
    // Destroys the window now (shutdown): FormDestroy, then delete.
    void Destroy();
    bool IsDestroyed() const { return m_destroyed; }

    // The area for the window's own controls, above the status bar.
    QWidget *Client() const { return m_client; }
    QLabel *pnBottom1() const { return m_pnBottom1; }
    QLabel *pnBottom2() const { return m_pnBottom2; }
    QLabel *pnBottom3() const { return m_pnBottom3; }
    QTimer *Timer1() const { return m_timer; }
    // The window's "&Действия" menu (miActions of MainMenu1).
    QMenu *ActionsMenu() const { return m_miActions; }
    TDataSource *MainSource() const { return m_mainSource; }
    TADODataModule *DataModule() const { return m_dataModule; }

    // The help context this window puts into CurrentHelpContext when it becomes
    // active; 0 leaves it unchanged.
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

    // Called by the main window when this window becomes or stops being the active
    // child; both run through the standard error handler.
    void Activated();
    void Deactivated();

signals:
    // Sent once when the window starts to go (closed, destroyed at shutdown or deleted),
    // while it and its children are still whole: the windows it opened close then.
    void Going();

protected:
    // LoadPosition, then CreateDataModule; derived windows call the base first.
    virtual void FormCreate();
    virtual void LoadPosition();
    virtual void FormClose();
    // Creates the window's data module (stored with SetDataModule) and binds
    // MainSource, or binds MainSource to a query of the main data module.
    virtual void CreateDataModule();
    virtual void EnableButtons();
    // Unbinds every toolbar button this window bound.
    virtual void DisableButtons();
    virtual void FormActivate();
    virtual void FormDeactivate();
    // Saves the position, then DisableButtons.
    virtual void FormDestroy();

    // Takes ownership of the module; it ends with the window.
    void SetDataModule(TADODataModule *module);

    void closeEvent(QCloseEvent *event) override;

private:
    void runDestroy();

    QWidget *m_client;
    QLabel *m_pnBottom1;
    QLabel *m_pnBottom2;
    QLabel *m_pnBottom3;
    QTimer *m_timer;
    QMenu *m_miActions;
    TDataSource *m_mainSource;
    TADODataModule *m_dataModule = nullptr;
    int m_helpContext = 0;
    bool m_destroyed = false;
};
