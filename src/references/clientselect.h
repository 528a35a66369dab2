#pragma once

#include "framework/ui/adobrowser.h"

struct AccountChoice;
class OrvexChooserTarget;

// The editor whose record a chooser fills: from the chooser's owner up its parent chain,
// else from the chosen field's data set up its chain; nullptr when there is none.
OrvexChooserTarget *ChooserTargetOf(const TADOBrowser &chooser);

// The client chooser: one row per client and account (qrFullClient); choosing a row
// writes the party's INN, KPP, name, bank and account into the document. The view is
// read-only: open, new and delete do nothing.
class TClnSelBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TClnSelBrowser(QWidget *parent = nullptr);

protected:
    void CreateDataModule() override;
    // The row of the document's party INN and account.
    void LocateFirst() override;
    void DoOnSelect() override;
};

// The payer chooser (a taller window), for INNMFKB.
class TClnSelBrowserA : public TClnSelBrowser {
    Q_OBJECT
public:
    explicit TClnSelBrowserA(QWidget *parent = nullptr);
};

// The receiver chooser, for INNMF.
class TClnSelBrowserB : public TClnSelBrowser {
    Q_OBJECT
public:
    explicit TClnSelBrowserB(QWidget *parent = nullptr);
};

// The account chooser that the client and bank look-ups open when a party has several
// accounts: the rows of qrFullAcc as the look-up filtered them. The document is already
// being edited; the choice fills the account (and, for a BIC target, the bank).
class TAccSelBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TAccSelBrowser(QWidget *parent = nullptr);

    // The window of a look-up's choice, created in select mode on its target field.
    static TAccSelBrowser *Open(const AccountChoice &choice);

protected:
    void CreateDataModule() override;
    void DoOnSelect() override;
};
