#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The main menu as data: the menus of the menu bar with their groups, and every item
// with its caption, shortcut, help context, hint and what it opens.
struct MainMenuDef {
    QString name; // object name
    QString caption;
    int group; // menu group; -1 for a submenu
    int help;
    QString parent; // submenus: the menu that holds it
};

enum class MenuCommand {
    OpenWindow, // a window class, one window per class
    OpenRecord, // a single-record editor opened on its record every time
    DatabasePath,
    ImportBanks,
    ImportBudgetCodes,
    ImportOkato,
    ImportStatement,
    WindowCascade,
    WindowTile,
    WindowArrange,
    WindowMinimize,
    WindowClose,
    WindowNext,
    WindowPrevious,
    Help,
    WhereToPress,
    About,
    Exit,
    Submenu,
    Separator,
};

struct MainMenuItemDef {
    QString menu; // the menu's object name
    QString name; // the item's object name
    QString caption;
    MenuCommand command;
    int help = 0;
    QKeySequence shortcut;
    QString hint;
    QString windowClass; // the class that OpenWindow/OpenRecord shows
    QString where;       // OpenRecord: the record's condition
};

const QList<MainMenuDef> &MainMenus();
const QList<MainMenuItemDef> &MainMenuItems();
