#pragma once

#include "framework/data/datamodule.h"
#include "framework/data/datasource.h"
#include "framework/data/exttable.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/adoeditor.h"

#include <functional>

class QPushButton;
class TDBCheckBox;
class TDBEditBS;
class TExtDBGrid;

// Opens a new document list of a client: its payer documents ("Дебетовые платежи") or,
// with isCredit, its receiver documents ("Кредитовые платежи"), owned by the window
// that asked. The document lists live beside these windows and install the hook at
// start-up; without it the client windows offer no such command.
using ClientDocumentsOpener =
    std::function<void(QWidget *opener, const QString &inn, const QString &name, bool isCredit)>;
void SetClientDocumentsOpener(ClientDocumentsOpener opener);
bool HasClientDocumentsOpener();
// False when no opener is installed.
bool OpenClientDocuments(QWidget *opener, const QString &inn, const QString &name, bool isCredit);

// The data of one client editor: the client's row and, as its detail, its accounts
// with the bank name of each BIC from the directory.
class TClientData : public TADODataModule {
    Q_OBJECT
public:
    explicit TClientData(TADOConnection &connection, QObject *owner = nullptr);

    TDataSource MainSource;
    TADOExtTable tbAccount;
    TDataSource dsAccount;

    void MainQueryAfterOpen(TDataSet &dataSet) override;
};

// The client editor: name, INN, KPP, whether the client may pay, and the accounts
// typed in place; "Дебет" and "Кредит" open the client's document lists.
class TClientForm : public TADOEditor {
    Q_OBJECT
public:
    explicit TClientForm(QWidget *parent = nullptr);

    TClientData *ClientData() const;
    TExtDBGrid *grAccount() const { return m_grAccount; }

    // Writes the account being typed, then the client.
    void SaveRecord() override;
    void BitBtn1Click(); // the payer documents
    void BitBtn2Click(); // the receiver documents

protected:
    void CreateDataModule() override;
    void DBEditBS1Change();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBEditBS *m_name;
    TDBEditBS *m_inn;
    TDBEditBS *m_kpp;
    TDBCheckBox *m_canPay;
    TExtDBGrid *m_grAccount;
    QPushButton *m_btDebit;
    QPushButton *m_btCredit;
};

// The client book: the shared qrClient, each client opened in a TClientForm; N1 and N2
// open the current client's document lists.
class TClientBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TClientBrowser(QWidget *parent = nullptr);

    void N1Click(); // "&Дебетовые платежи"
    void N2Click(); // "К&редитовые платежи"

protected:
    void CreateDataModule() override;
    void FormActivate() override;
    void MainGridEditFormCreate(TExtDBGrid &grid);

private:
    void openDocuments(bool isCredit);
    void updateDocumentCommands();
};
