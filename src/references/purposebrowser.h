#pragma once

#include "framework/data/extquery.h"
#include "framework/ui/adobrowser.h"

// The purpose chooser of the document editor: the purposes of earlier documents between
// the document's payer and receiver (of the one party known, or of all documents),
// each on one line; the choice copies the whole purpose, all lines, into NKOR.
class TPurposeBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TPurposeBrowser(QWidget *parent = nullptr);

    TADOExtQuery qrPurpose;

    void qrPurposeBuildSQL(TADOExtQuery &query);
    void qrPurposeCalcFields(TDataSet &dataSet);

protected:
    void CreateDataModule() override;
    void DoOnSelect() override;
};
