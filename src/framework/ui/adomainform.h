#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolButton;
class TADOConnection;
class TADOForm;
class TADOMainDataModule;
class THelpWindow;
class ParamStore;
class Workplace;

// The main window base: the multiple-document frame with the toolbar ptTools whose
// buttons act on the active child window, the status bar with the hint line and the
// progress bar, the window commands, help, the parameter store and window positions.
// Every window reaches it through MainForm().
class TADOMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TADOMainForm(QWidget *parent = nullptr);
    ~TADOMainForm() override;

    // Runs the creation handler (FormCreate) through the standard error handler; the
    // window is usable whatever step failed.
    void Create();

    // --- the parameter store (settings database, table params) ---
    // Each throws DatabaseError when the settings database is not open.
    void SaveParam(const QString &key, const QVariant &value);
    int LoadIntParam(const QString &key, int defaultValue);
    bool LoadBoolParam(const QString &key, bool defaultValue);
    QString LoadStrParam(const QString &key, const QString &defaultValue);
    bool HasSettings() const;
    TADOConnection *Connection() const { return m_connection.get(); }
    ParamStore *Params() const { return m_params.get(); }
    // The workplace folder of this run (settings file, default data file, Import).
    const Workplace &CurrentWorkplace() const { return *m_workplace; }
    void SetWorkplace(const Workplace &workplace);

    // Window positions under the window's class name; a window is the main window or a
    // child window (then relative to the frame's client area). Without a settings
    // database (start-up failed and said so) positions are not kept.
    // A top-level window keeps the place of its inner area and comes back whole on the
    // available area of its screen.
    virtual void LoadPosition(QWidget *window);
    virtual void SavePosition(QWidget *window);
    // The inner area of a window moved and shrunk as little as needed so that, with its
    // frame, it lies in the area.
    static QRect FitOnScreen(const QRect &inner, const QMargins &frame, const QRect &area);
    static QMargins FrameMargins(const QWidget *window);

    TADOMainDataModule *MainDataModule() const { return m_mainDataModule; }

    // --- child windows ---
    QMdiArea *ClientArea() const { return m_mdiArea; }
    QList<TADOForm *> Children() const;
    TADOForm *ActiveChild() const;
    // Some child window has exactly this class name.
    bool ExistForm(const QString &className) const;
    TADOForm *FindForm(const QString &className) const;
    // The menu's way of opening a window: the open window of that class is brought to
    // the front, otherwise create() makes one, which is added, created and shown.
    TADOForm *ShowForm(const QString &className, const std::function<TADOForm *()> &create);
    // Adds a new child window to the frame, runs its creation and shows it (editors and
    // choosers, created anew for every use).
    void AddForm(TADOForm *form);

    // --- toolbar protocol ---
    // The fourteen buttons that child windows bind, in the order they are disabled.
    static const QStringList &BoundButtonNames();
    QToolButton *Button(const QString &name) const;
    // Enables the button with the owner's command as its click handler; the command
    // runs through the standard error handler.
    void BindButton(const QString &name, TADOForm *owner, std::function<void()> command);
    // Disables every button the owner bound and removes its handler.
    void UnbindButtons(TADOForm *owner);
    TADOForm *ButtonOwner(const QString &name) const;

    // --- status bar ---
    QLabel *HintLabel() const { return m_lbHint; }
    QProgressBar *Gauge() const { return m_gauge; }
    void ShowHint(const QString &hint);

    // --- menus ---
    // The main menu bar's menus carry a group: the active child's "&Действия" menu
    // (group 1) goes after those of group 0 and before the others.
    QMenu *AddMainMenu(const QString &title, const QString &name, int group);
    void SetWindowMenu(QMenu *menu);
    // Enables the four window commands when at least one child window is open.
    void UpdateMenuItems();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void WindowCloseItemClick(); // the active child, Ctrl+F4
    // Ctrl+Tab: the window active before, further back while Ctrl is held.
    void WindowNextItemClick();
    void WindowPreviousItemClick(); // Ctrl+Shift+Tab: the other way
    void ExitItemClick();

    // --- help ---
    int CurrentHelpContext() const { return m_currentHelpContext; }
    void SetCurrentHelpContext(int context) { m_currentHelpContext = context; }
    bool ValidateHelpSystem();
    void SetHelpFile(const QString &folder);
    QString HelpFile() const { return m_helpFile; }
    // Shows that topic; does nothing without a help system.
    void GetHelp(int context);
    THelpWindow *HelpSystem() const { return m_helpSystem; }
    // Marks a menu item or dialog with its help context (F1 on a highlighted item).
    static void SetHelpContext(QObject *object, int context);

    // Called by a child window while it is destroyed.
    void ChildDestroyed(TADOForm *form);

protected:
    // Opens the settings database and creates the main data module.
    virtual void FormCreate();
    virtual void CreateMainDataModule();
    virtual void FormShow();
    // Shutdown: the child windows first, then the main window's own position.
    virtual void FormDestroy();

    void SetMainDataModule(TADOMainDataModule *module);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildStatusBar();
    void subWindowActivated(QMdiSubWindow *window);
    void fillWindowMenu();
    void destroyChildren();
    void keepFrameInView();
    void walkWindows(int step);
    void noteRecentChild(TADOForm *form);
    // Asks each child window to close, as its own close box does; false as soon as one
    // stays open (what was typed in it could not be saved).
    bool closeChildren();

    QMdiArea *m_mdiArea;
    QFrame *m_ptTools = nullptr;
    QHash<QString, QToolButton *> m_buttons;
    struct Binding {
        QPointer<TADOForm> owner;
        QMetaObject::Connection connection;
    };
    QHash<QString, Binding> m_bindings;
    QLabel *m_lbHint = nullptr;
    QProgressBar *m_gauge = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QPointer<TADOForm> m_activeChild;
    QList<QPointer<TADOForm>> m_recentChildren; // the most recently active first
    QList<QPointer<TADOForm>> m_windowWalk;     // a Ctrl+Tab walk through them
    int m_windowWalkIndex = -1;
    bool m_walkingWindows = false;

    std::unique_ptr<TADOConnection> m_connection;
    std::unique_ptr<Workplace> m_workplace;
    std::unique_ptr<ParamStore> m_params;
    TADOMainDataModule *m_mainDataModule = nullptr;
    THelpWindow *m_helpSystem = nullptr;
    QString m_helpFile;
    int m_currentHelpContext = 10;
    bool m_shown = false;
    bool m_keepFrameInView = false;
    bool m_destroyed = false;
};

// The application's main window; null before it is created.
TADOMainForm *MainForm();
