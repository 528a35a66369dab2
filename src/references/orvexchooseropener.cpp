#include "references/orvexchooseropener.h"

#include "editor/orvexchoosers.h"
#include "payment/orvexmaindata.h"
#include "references/bankbrowsers.h"
#include "references/clientselect.h"
#include "references/clientwindows.h"
#include "references/codelistbrowsers.h"
#include "references/orvexbrowser.h"
#include "references/purposebrowser.h"

TADOBrowser *CreateOrvexChooser(const OrvexChooserRequest &request) {
    TADOBrowser *chooser = nullptr;
    switch (request.kind) {
    case OrvexChooserKind::PayerClient:
        chooser = new TClnSelBrowserA;
        break;
    case OrvexChooserKind::ReceiverClient:
        chooser = new TClnSelBrowserB;
        break;
    case OrvexChooserKind::PayerBank:
    case OrvexChooserKind::ReceiverBank:
        chooser = new TBankSelect;
        break;
    case OrvexChooserKind::BudgetCode:
        chooser = new TCBCSelect;
        break;
    case OrvexChooserKind::Purpose:
        chooser = new TPurposeBrowser;
        break;
    }
    if (chooser && !request.caption.isEmpty())
        chooser->setWindowTitle(request.caption);
    return chooser;
}

void InstallOrvexChoosers(TOrvexMainData &data) {
    SetOrvexChooserOpener([](const OrvexChooserRequest &request) {
        if (!request.target)
            return;
        if (TADOBrowser *chooser = CreateOrvexChooser(request))
            chooser->CreateSelect(request.owner, request.target);
    });
    data.OnChooseAccount = [](const AccountChoice &choice) {
        TAccSelBrowser::Open(choice);
    };
    // The client windows open the client's debit and credit document lists.
    SetClientDocumentsOpener([](QWidget *, const QString &inn, const QString &name, bool isCredit) {
        if (isCredit)
            TOrvexByReceiverBrowser::Open(inn, name);
        else
            TOrvexByPayerBrowser::Open(inn, name);
    });
}
