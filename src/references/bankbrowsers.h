#pragma once

#include "framework/ui/adobrowser.h"

// The bank directory: every column of the shared qrBank, titled by the column names
// until a saved view titles them. No record editor: open and new do nothing.
class TBankBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TBankBrowser(QWidget *parent = nullptr);

protected:
    void CreateDataModule() override;
};

// The bank chooser of the document editor's BIC boxes (MFKB or MF): it starts on the
// document's bank and, after writing the chosen BIC, lets the editor complete the
// party's bank.
class TBankSelect : public TBankBrowser {
    Q_OBJECT
public:
    explicit TBankSelect(QWidget *parent = nullptr);

protected:
    void LocateFirst() override;
    void DoOnSelect() override;
};
