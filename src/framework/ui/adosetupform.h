#pragma once

#include "framework/data/gridcolumns.h"
#include "framework/data/gridviewstore.h"

#include <QDialog>
#include <QPointer>

#include <array>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TADOExtQuery;
class TExtDBGrid;

// The view setup dialog of a list grid: the visible columns and their order and format,
// the thirteen grid options, up to three filter conditions and three sort fields, and
// the query's SQL text. OK applies the columns and options to the grid, turns the
// conditions and sort fields into the query's filter and sort lines, re-reads the list
// on the same record and stores the view. Created once per grid and reused.
class TADOSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TADOSetupForm(QWidget *parent = nullptr);
    ~TADOSetupForm() override;

    int Execute();
    void ReadData(TExtDBGrid *grid);
    void GetGridData();
    void SetGridData();
    void FillGridBox();
    void FillFieldsBox();
    void AddColumn(int index);
    void DeleteColumn(int index);
    // False when a condition was refused (its message shown) or the database did not
    // take the new text: the list keeps the filter and sort it had.
    bool SetFilter();
    void SaveGrid();
    void LoadGrid(const QString &key);

    // The filter text applied for this grid (WHERESTR).
    QString WhereText() const { return m_whereText; }
    // The conditions and sort fields as the controls hold them, the applied filter, and
    // the sort line of the query (when there is one), as the saved view stores them.
    GridViewFilter ViewFilter() const;

    TExtDBGrid *ExtGrid() const { return m_grid; }
    TADOExtQuery *ExtQuery() const { return m_query; }
    // The working copy of the columns.
    const GridColumns &WorkingColumns() const { return m_columns; }

private:
    void FormShow();
    void ApplyButtonClick();
    void btAddClick();
    void btDeleteClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void FormHelp();
    void readSortBoxes();
    // The filter of the ticked conditions, or the first condition that cannot be built:
    // its number (1 to 3), the box to mend and the message.
    struct ComposedFilter {
        QString where;
        int failed = 0;
        QWidget *box = nullptr;
        QString message;
    };
    ComposedFilter composeFilter() const;
    void showRefusedCondition(const ComposedFilter &composed);
    void offerRelations(int condition);
    void moveColumn(int from, int to);
    QString fieldLabel(const QString &fieldName) const;

    QPointer<TExtDBGrid> m_grid;
    QPointer<TADOExtQuery> m_query;
    GridColumns m_columns;
    QString m_selectedField;
    QString m_whereText;

    QTabWidget *PageControl1;
    TExtDBGrid *DBGrid1; // the working copy as the column format dialog sees it
    QListWidget *Box1;
    QListWidget *Box2;
    QPushButton *btAdd;
    QPushButton *btDelete;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;
    QPushButton *BitBtn5;
    std::array<QComboBox *, 3> SortField;
    std::array<QCheckBox *, 3> cbDescending;
    std::array<QCheckBox *, 3> Filtered;
    std::array<QComboBox *, 3> Field;
    std::array<QComboBox *, 3> Action;
    std::array<QComboBox *, 3> Value;
    std::array<QComboBox *, 2> Add;
    std::array<QCheckBox *, 13> m_options; // in the order of the option bits
    QPlainTextEdit *Memo1;
    QPushButton *ApplyButton;
    QPushButton *CancelButton;
};
