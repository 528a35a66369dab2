#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>

// The saved views of the grids: one row of the settings table Grids per view key
// (owner window class + "." + grid name), found without regard to letter case.

// The thirteen grid options in the order of their columns, bit 0 first.
enum GridOption : quint16 {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12,
};
using GridOptions = quint16;
constexpr GridOptions defaultGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize |
                                           dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
                                           dgCancelOnExit;

// What LoadView applies from a found row.
struct GridView {
    QString whereStr;
    QString orderStr;
    GridOptions options = 0;
    QByteArray columns; // GRIDDATA, see gridcolumns.h
};

// The view setup dialog's conditions and sort fields, written only when the dialog was
// opened in the window's life.
struct GridViewCondition {
    bool filtered = false;
    QString field;
    QString action;
    QString value;
    int add = 0; // 0 "И", 1 "ИЛИ"; the third condition has no join column
};
struct GridViewFilter {
    std::array<GridViewCondition, 3> conditions;
    std::array<QString, 3> sortBy;
    std::array<bool, 3> descend{};
    QString whereText;
    std::optional<QString> orderPart; // only when the grid has an extended query
    std::optional<QString> sql;       // the query's full text, written by the dialog's OK
};

class GridViewStore {
public:
    explicit GridViewStore(QSqlDatabase settings) : db(std::move(settings)) {}

    // The row of the key, or nothing. A null option column reads as off.
    std::optional<GridView> load(const QString &key) const;
    // The conditions, sort fields and WHERESTR of the key's row, or nothing; a null
    // reads as off, empty or 0.
    std::optional<GridViewFilter> loadFilter(const QString &key) const;
    // Edits the row of the key, or appends one. The filter and sort columns and SQL are
    // written only with a filter; otherwise an existing row keeps them and a new row has
    // them null. The short texts are cut to their column's width; the filter, the sort
    // line and the SQL text are kept whole (their columns take any length), so a
    // stored view always reads back as it was applied.
    void save(const QString &key, GridOptions options, const QByteArray &columns,
              const GridViewFilter *filter) const;

private:
    QSqlDatabase db;
};
