#pragma once

#include "framework/data/datamodule.h"
#include "framework/data/datasource.h"
#include "framework/data/exttable.h"
#include "framework/ui/adobrowser.h"

class QLabel;

// The stored bank statements: one row per account and period with its balances and
// turnovers (BANKSTMT), and the documents of the current one (BANKSTMTDOC).
class TStatementData : public TADODataModule {
    Q_OBJECT
public:
    explicit TStatementData(TADOConnection &connection, QObject *owner = nullptr);
    void MainQueryAfterOpen(TDataSet &dataSet) override;

    TDataSource MainSource;
    TADOExtTable tbDocuments; // the documents of MainQuery's statement
    TDataSource dsDocuments;
};

// "Выписки банка": the statements by account and period, the check that the opening
// balance plus the credits less the debits gives the closing balance (a mismatch is
// named under the list), and the documents of the statement in the grid below.
class TStatementBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TStatementBrowser(QWidget *parent = nullptr);

    // The check of the current statement as shown: empty without a statement.
    QString BalanceCheckText() const;

protected:
    void CreateDataModule() override;

private:
    void updateCheck();

    QLabel *m_lbBalanceCheck;
    class TExtDBGrid *m_grDocuments;
};
