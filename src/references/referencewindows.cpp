#include "references/referencewindows.h"

#include "references/bankbrowsers.h"
#include "references/clientwindows.h"
#include "references/codelistbrowsers.h"
#include "references/constform.h"
#include "references/orvexbrowser.h"
#include "references/statementbrowser.h"

using namespace Qt::StringLiterals;

const QList<ReferenceWindow> &ReferenceWindows() {
    static const QList<ReferenceWindow> windows = [] {
        QList<ReferenceWindow> list;
        list.append({u"TBankBrowser"_s, [] {
                         return new TBankBrowser;
                     }});
        list.append({u"TClientBrowser"_s, [] {
                         return new TClientBrowser;
                     }});
        list.append({u"TOrvexBrowser"_s, [] {
                         return new TOrvexBrowser;
                     }});
        for (const CodeListDefinition &d : CodeListDefinitions())
            list.append({d.className.toString(), [create = d.create] {
                             return create(nullptr);
                         }});
        list.append({u"TConstForm"_s, [] {
                         return new TConstForm;
                     }});
        list.append({u"TStatementBrowser"_s, [] {
                         return new TStatementBrowser;
                     }});
        return list;
    }();
    return windows;
}
