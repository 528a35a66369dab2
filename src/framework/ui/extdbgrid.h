#pragma once

#include "framework/data/gridcolumns.h"
#include "framework/data/gridviewstore.h"

#include <QPointer>
#include <QTableView>

#include <functional>

class TADOEditor;
class TADOExtQuery;
class TADOSearchForm;
class TADOSetupForm;
class TADOForm;
class TDataSet;
class TDataSetModel;
class TDataSource;
class TField;

// The grid of every list window: the rows of its data source's data set, a column
// list with display properties, the thirteen options, in-place editing through the
// data set, record commands that go through an editor window the owner supplies, a
// saved view per owner window class and grid name, refresh on the same record and
// column, and the binding of the main toolbar and the owner's action menu to itself.
class TExtDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TExtDBGrid(QWidget *parent = nullptr);
    ~TExtDBGrid() override;

    void setDataSource(TDataSource *source);
    TDataSource *DataSource() const;
    TDataSet *DataSet() const;
    TDataSetModel *Model() const { return m_model; }

    GridOptions Options() const { return m_options; }
    void setOptions(GridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // The column list in display order, with the widths and properties as shown.
    GridColumns Columns() const;
    // Replaces the column list; an empty list shows every visible field.
    void setColumns(const GridColumns &columns);
    // Without a column list: the columns that come first, titled; the other fields
    // follow, those named last at the end.
    void setLeadingColumns(const GridColumns &columns, const QStringList &last = {});
    int SelectedIndex() const;
    void setSelectedIndex(int column);
    TField *SelectedField() const;
    // The rows selected in multi-select (0-based), in ascending order; empty when none.
    QList<int> SelectedRows() const;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    // The window that owns the grid (its nearest child-window ancestor).
    TADOForm *Owner() const;
    // Owner window class + "." + the grid's object name.
    QString ViewKey() const;
    TADOExtQuery *ExtQuery() const;

    std::function<void(TExtDBGrid &)> OnEditFormCreate;
    std::function<void(TExtDBGrid &)> OnDeleteRecord;
    // The editor most recently supplied by OnEditFormCreate; not owned.
    QPointer<TADOEditor> EditForm;

    // Commands.
    virtual void EditRecord();
    void InsertRecord();
    void CopyRecord();
    void DeleteRecord();
    void RefreshData();
    // The export file and the workbook of the list in the workplace folder, the
    // workbook then opened in the desktop's program for spreadsheets.
    void ExportToExcel();
    void Search();
    void Setup();
    void SaveView();
    void LoadView();
    // Opens the data set. When the saved view's filter or sort makes the database refuse
    // the statement (a field gone, a text the engine does not take), the list opens
    // with its designed statement after a message; the stored view is kept.
    void OpenDataSet();
    // The dialogs, created on first use and owned by the owner window.
    TADOSearchForm *SearchForm() const;
    TADOSetupForm *SetupForm() const;
    void ActivateCommands();
    // Enables the bound commands that can work now: none while the data set is
    // closed; open, copy and delete only on a current record.
    void UpdateCommands();
    void ProtectAutoKeyColumn();
    // Writes the text of an open cell editor into its field and closes the editor, so
    // that what was typed is part of the record before the record is saved, copied or
    // re-read. A text the field refuses keeps the editor open with it: false.
    bool CommitEdit();
    // Writes the text of an open cell editor into its field; false when refused.
    bool WriteEditor();

    // The condition that finds the data set's current record by its extended query's
    // key fields: "(ACCOUNT_ID=12) and (CLIENT_ID is Null)".
    static QString KeyWhereText(const TDataSet &dataSet);

signals:
    void entered();       // the grid received the input focus
    void doubleClicked(); // a double click on a row

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The stored columns whose fields the data set has.
    GridColumns knownColumns(const GridColumns &columns) const;
    void applyOptions();
    void applyWidths();
    void fillLastColumn();
    // A column dragged to another place: the column list takes the new order.
    void adoptVisualOrder();
    void syncToDataSet(int row);
    void returnFocus();
    bool cancelUnchangedInsert();
    bool canModify() const;
    void appendOrInsert(bool append);
    QString commandCaption() const;
    bool commandAvailable(int command) const;

    TDataSetModel *m_model;
    QPointer<TADOExtQuery> m_extQuery;
    QPointer<TADOSearchForm> m_searchForm;
    QPointer<TADOSetupForm> m_setupForm;
    QString m_designWhere; // the query's own lines, before a saved view replaced them
    QString m_designOrder;
    bool m_viewApplied = false;
    QPointer<QObject> m_owner; // stays set while the owner is being destroyed
    QString m_viewKey;
    GridOptions m_options = defaultGridOptions;
    bool m_readOnly = false;
    QString m_caption;
    int m_column = 0;       // the selected column, kept across re-reads
    bool m_syncing = false; // the view follows the data set, not the other way
    bool m_applyingWidths = false;
    QMetaObject::Connection m_stateConnection;
};
