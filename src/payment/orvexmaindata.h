#pragma once

#include "framework/data/connection.h"
#include "framework/data/datamodule.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "payment/orvexlookups.h"

#include <QHash>

#include <QObject>
#include <functional>

// The main data module (component name "OrvexMainData"): the data connection, the
// reference queries that every window shares, and the operations that complete a
// document from the reference books and write it back. Created by the main window
// before anything else and alive for the whole run. Each query carries its design
// statement, key fields, auto-key field and the field definitions of the schema.
class TOrvexMainData : public TADOMainDataModule {
    Q_OBJECT
public:
    explicit TOrvexMainData(QObject *owner = nullptr);
    ~TOrvexMainData() override;

    // Components, in declaration order.
    TADOExtQuery qrBank;
    TADOExtQuery qrVP;
    TDataSource dsVP;
    TADOExtQuery qrTNP;
    TDataSource dsTNP;
    TADOExtQuery qrConst;
    TADOExtQuery qrClient;
    TDataSource dsClient;
    TADOExtQuery qrAccount;
    TDataSource dsAccount;
    TADOExtQuery qrFullAcc;
    TADOExtQuery qrFullClient;
    TADOExtQuery qrTaxStatus;
    TDataSource dsTaxStatus;
    TADOExtQuery qrCBC;
    TDataSource dsCBC;
    TADOExtQuery qrOKATO;
    TDataSource dsOKATO;
    TADOExtQuery qrTaxBase;
    TDataSource dsTaxBase;
    TADOExtQuery qrTaxType;
    TDataSource dsTaxType;
    TADOExtQuery qrTaxPeriod;
    TDataSource dsTaxPeriod;
    TADOExtQuery qrVO;
    TDataSource dsVO;
    TADOExtQuery qrPayOrd;
    TDataSource dsPayOrd;
    TADOExtQuery qrLastNum;
    TDataSource dsLastNum;
    TADOExtQuery qrParticipiant;
    TDataSource dsParticipiant;
    TADOExtQuery Query1;    // work query: import target and the client cascade delete
    TADOExtQuery ADOQuery1; // work query of ClearBlankAccounts

    // Deletes the accounts that have neither a number nor a BIC.
    void ClearBlankAccounts();
    // After committed writes (an import, a save in any window): every open shared list
    // that reads one of the tables, directly or through a view, is read again, except
    // the list that wrote the rows. The connection calls it.
    void RereadLists(const QList<TADOConnection::TableWrite> &writes);

    // Look-ups and event handlers of the queries (orvexlookups.cpp). The look-ups take
    // the fields of the calling window's document record and write into it.
    BankPlace BankNamePlace(const QString &bic);
    void GetBank(TField &inn, TField &bic, TField &bankName, TField &korr, TField &account);
    void GetClient(TField &inn, TField &kpp, TField &name, TField &bic, TField &bankName,
                   TField &korr, TField &account);
    void SaveClient(TField &inn, TField &kpp, TField &name, TField &bic, TField &account,
                    bool canPay);
    // Runs save (a document's parties written back with SaveClient, then the document
    // posted) in one write transaction on the data connection: after a failure or a
    // crash neither the client book nor the document holds part of it. The error of a
    // failed save is passed on, the shared client lists showing the database again.
    void SaveDocument(const std::function<void()> &save);
    // qrLastNum: one row whose LASTNUM is the payer's highest number of the year plus one
    // (null without documents), and no row when that would not fit the int16 ND.
    void GetNextOrvexNum(const QString &inn, int year);
    void qrClientBeforeDelete(TDataSet &dataSet);
    void qrFullAccCalcFields(TDataSet &dataSet);
    void qrFullClientCalcFields(TDataSet &dataSet);
    // Opens the account-choice window when a party has several accounts; unbound, no
    // window opens and the fields stay as the look-up left them.
    std::function<void(const AccountChoice &)> OnChooseAccount;

private:
    void setUpQueries();
    void setUpLookups();
    void clientBookRolledBack();
    // The designation (qrTNP's TNP) of a settlement type code, as the look-up field NP
    // of the account views gives it.
    QString designation(const QString &settlementType);

    QHash<QString, QString> m_designations;
};
