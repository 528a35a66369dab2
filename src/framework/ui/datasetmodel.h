#pragma once

#include "framework/data/gridcolumns.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPointer>

class TDataSource;
class TDataSet;
class TField;

// The rows of a data set as a table model. Cells are read from the data set's row
// buffer on demand: the model keeps no copy of any row, only its column list. The
// columns are those of the grid's column list, or every visible field when the list
// is empty. Edits go through the data source, so the data set is the only path.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject *parent = nullptr);

    void setDataSource(TDataSource *source);
    TDataSource *dataSource() const;
    TDataSet *dataSet() const;

    // The designed or stored column list; empty means one column per visible field.
    void setColumns(const GridColumns &columns);
    const GridColumns &designColumns() const { return m_design; }
    // The columns as shown: the column list's columns whose field exists, else the
    // default columns.
    const GridColumns &columns() const { return m_columns; }
    bool hasDefaultColumns() const { return m_design.isEmpty(); }
    // The columns the default columns start with, with their titles and widths, in
    // this order; every other visible field follows them, the fields named last (an
    // internal key) at the end.
    void setLeadingColumns(const GridColumns &columns, const QStringList &last = {});
    // The field whose default column is read-only (the key the database gives).
    void setReadOnlyField(const QString &fieldName);
    void setColumnProperties(int column, const GridColumn &properties);
    // The width the user gave a column; it becomes part of the column list (default
    // columns turn into a list of their own), so re-reading the rows keeps it.
    void setColumnWidth(int column, int width);
    // The field behind a column; nullptr while the data set is closed or lacks it.
    TField *columnField(int column) const;
    int columnOfField(const QString &fieldName) const;

    // The grid's own look that columns without a font or colour follow.
    void setGridFonts(const QFont &font, const QFont &titleFont);
    void setEditable(bool editable);
    // The row shown with the indicator (the data set's current record).
    void setIndicatorShown(bool shown) { m_indicator = shown; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Whether the last text written from a cell editor was refused (its message shown).
    bool writeRefused() const { return m_writeRefused; }

    // The default width of a column in pixels for the font: the field's display width.
    int defaultWidth(int column, const QFont &font) const;

signals:
    // The data set's current record moved (or the rows were re-read).
    void currentRowChanged(int row);

private:
    void reset();
    void resolveColumns();
    void connectSource();
    int fieldIndexOf(int column) const;

    QPointer<TDataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    GridColumns m_design;
    GridColumns m_leading;
    QStringList m_last;
    QString m_readOnlyField;
    GridColumns m_columns;
    QList<int> m_fieldIndex; // per shown column, the index in the data set's fields
    QFont m_font;
    QFont m_titleFont;
    bool m_editable = true;
    bool m_indicator = true;
    int m_rows = 0;
    bool m_writeRefused = false;
};

// The widget-free column properties as Qt values, falling back to the given defaults.
QFont columnFont(const std::optional<ColumnFont> &font, const QFont &fallback);
ColumnFont storedFont(const QFont &font, quint32 color);
Qt::Alignment columnAlignment(ColumnAlign align);
