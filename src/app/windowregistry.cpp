#include "orvexmainform.h"
#include "wheretopressform.h"

using namespace Qt::StringLiterals;

// Every window that a menu item opens is bound here, by the item's name (see the menu
// table in mainmenu.cpp). Items without a binding stay disabled.
void RegisterOrvexWindows(TOrvexMainForm &mainForm) {
    mainForm.RegisterMenuWindow(u"miWhereToPress"_s, [] { return new TWhereToPressForm; });
}
