#include "mainmenu.h"
#include "orvexmainform.h"
#include "references/referencewindows.h"
#include "wheretopressform.h"

using namespace Qt::StringLiterals;

// Every window that a menu item opens is bound here, by the item's name (see the menu
// table in mainmenu.cpp). Items without a binding stay disabled.
void RegisterOrvexWindows(TOrvexMainForm &mainForm) {
    mainForm.RegisterMenuWindow(u"miWhereToPress"_s, [] { return new TWhereToPressForm; });
    // The reference book windows, each on the item that names its class.
    for (const ReferenceWindow &window : ReferenceWindows()) {
        for (const MainMenuItemDef &item : MainMenuItems()) {
            if (item.windowClass == window.className)
                mainForm.RegisterMenuWindow(item.name, window.create);
        }
    }
}
