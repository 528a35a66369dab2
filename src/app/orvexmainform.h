#pragma once

#include "framework/ui/adomainform.h"

#include "framework/data/connection.h"

#include <QHash>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class TForm1;
class TOrvexMainData;
enum class ReferenceBook;

// The main window of the program: the menu of the lists, reference books, service
// commands, windows and help, the start-up with its status window, and the first show
// with the quick-start window.
class TOrvexMainForm : public TADOMainForm {
    Q_OBJECT
public:
    explicit TOrvexMainForm(QWidget *parent = nullptr);
    ~TOrvexMainForm() override;

    using FormFactory = std::function<TADOForm *()>;
    // Binds a menu item (by its name, e.g. "N2" for "&Банки") to the window class it
    // opens: the item opens at most one window of that class, the factory creating it
    // when none is open. The item is enabled from then on (once the main data module
    // exists). An item that nobody bound stays disabled.
    void RegisterMenuWindow(const QString &itemName, FormFactory create);
    // The menu item by its name (N1 … N27, miWhereToPress, ExitItem, Window…Item).
    QAction *MenuItem(const QString &itemName) const;
    // Runs the command of a menu item, as choosing it does.
    void RunMenuItem(const QString &itemName);

    TOrvexMainData *OrvexMainData() const;
    // The data database of this run in place of the one of the parameters (--database);
    // set before Create.
    void SetDataDatabase(const std::optional<ConnectionSettings> &database) {
        m_dataDatabase = database;
    }
    TForm1 *StatusWindow() const { return m_statusWindow; }

    // What to do first, said at start-up in the status bar and the quick-start window:
    // which reference books are still empty and the files they come from, else a bank
    // directory older than 30 days. Empty when there is nothing to say.
    QString StartNotice() const;
    QLabel *NoticeLabel() const { return m_lbNotice; }
    void UpdateNotice();

    // The commands that are not plain window openings.
    void N25Click(); // the database path dialog
    void N27Click(); // help for the window in use
    void miWhereToPressClick();
    void N21Click(); // About
    void ImportReferenceBook(ReferenceBook book);
    // "Импорт выписки...": the bank's statement chosen in a file dialog.
    void ImportStatement();
    // The same without the dialog (tests, and the dialog's choice).
    void ImportStatementFile(const QString &file);

protected:
    void FormCreate() override;
    void CreateMainDataModule() override;
    void FormShow() override;

private:
    void buildMenus();
    void openMenuWindow(const QString &itemName);
    void updateCommands();
    void setStatus(const QString &text);

    QHash<QString, QAction *> m_items;
    QHash<QString, FormFactory> m_factories;
    TForm1 *m_statusWindow = nullptr;
    QLabel *m_lbNotice = nullptr;
    std::optional<ConnectionSettings> m_dataDatabase;
};

// Registers the windows of the program with their menu items.
void RegisterOrvexWindows(TOrvexMainForm &mainForm);
