#pragma once

#include "framework/data/field.h"
#include "framework/data/fielddef.h"
#include "framework/data/rowbuffer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class TADOConnection;
class TDataSource;
struct TDataSetData;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// A position in a data set that survives navigation, inserts and deletes of other
// records; it is invalidated when the data set closes.
struct TBookmark {
    quint64 generation = 0;
    int row = -1;
    bool isValid() const { return row >= 0; }
    friend bool operator==(const TBookmark &, const TBookmark &) = default;
};

using DataSetEvent = std::function<void(TDataSet &)>;
using FieldEvent = std::function<void(TField &)>;

// Rows read from SQLite by TDataSet::readBlocks, not yet stored.
class SqliteRowBlock {
public:
    int rowCount() const;
    int firstRow() const; // the position in the read of the block's first row
    // The block's stores, one per field, as open() would store the rows; safe on any
    // thread. Throws DatabaseError as open() does for a value that does not convert.
    std::vector<ColumnStore> stores() const;
    // One cell as stores() would give it (a few cells read ahead); null when it does not
    // convert.
    QVariant value(int row, int field) const;
    // An integer cell as SQLite gave it; nullopt for any other cell.
    std::optional<qint64> integerAt(int row, int field) const;

    struct Data;

private:
    friend class TDataSet;
    std::shared_ptr<const Data> d;
};

// A data set with a static cursor: open reads every row of its statement into a
// compact row buffer; navigation, locate, bookmarks and the record count work on that
// buffer. Editing goes through one record buffer; post writes one row of the main
// table by its key fields with bound values. Field lookup by name ignores letter case.
//
// Notifications: the published handlers (one each, assignable) run first, then the
// Qt signals tell observers (data sources, controls, grids). While controls are
// disabled the signals are held; enableControls sends one dataSetChanged.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    void setConnection(TADOConnection *connection);
    TADOConnection *connection() const;

    // Declared fields: with declarations, the data set has exactly these fields, in
    // this order (every data field must be a column of the result, other columns
    // are ignored); without, one field per result column with a default definition
    // (label = column name).
    void setFieldDefs(const FieldDefs &defs);
    const FieldDefs &fieldDefs() const;
    // A calculated field computed from one field of its record whenever it is read,
    // not kept beside the others (the one-line form of a memo). OnCalcFields does not
    // set it; it holds for every opening after this call.
    using FieldFormula = std::function<QVariant(const QVariant &source)>;
    void setFieldFormula(const QString &field, const QString &sourceField, FieldFormula formula);
    // Binds the data set that look-up fields name in FieldDef::lookupDataSet.
    void setLookupSource(const QString &lookupDataSetName, TDataSet *source);

    // A read-only data set refuses insert, edit and delete. Data sets on a view of
    // the database are read-only by themselves.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Reads every row; throws DatabaseError (the data set stays closed).
    void open();
    // Reads the rows on SQLite in blocks of `rows` rows, each block handed to sink as soon
    // as it is read and kept nowhere else; a block's stores (one per field, in the order of
    // fields(), holding the values as open() would store them) are made later, on any
    // thread. The fields are set up as open() sets them; the data set stays closed.
    // Calculated and look-up fields are null in the blocks. False, and nothing read, on
    // another engine, for a detail set, a statement with bound values or fields not
    // declared. Throws DatabaseError as open() does.
    bool readBlocks(int rows, const std::function<void(SqliteRowBlock &&)> &sink);
    void close();
    void setActive(bool active);
    bool active() const;
    DataSetState state() const;
    bool isEditing() const; // Edit or Insert

    // Fields
    int fieldCount() const;
    TField *field(int index) const;
    QList<TField *> fields() const;
    TField *findField(const QString &name) const;   // nullptr when absent
    TField &fieldByName(const QString &name) const; // throws DatabaseError naming the field

    // Navigation; a record being edited is posted first, as by post().
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recNo() const; // 1-based; 0 when empty or closed
    void setRecNo(int recNo);
    int recordCount() const;

    TBookmark bookmark() const;
    bool bookmarkValid(const TBookmark &bookmark) const;
    void gotoBookmark(const TBookmark &bookmark); // throws DatabaseError when not valid

    // The first record whose fields (names separated by ";") equal the values exactly
    // (letter case counts, null equals null) becomes current; false leaves the cursor.
    bool locate(const QString &fieldNames, const QVariantList &values);
    bool locate(const QString &fieldName, const QVariant &value);
    // The value of resultField in the first record matching as locate does, without
    // moving the cursor; invalid when none matches.
    QVariant lookup(const QString &fieldNames, const QVariantList &values,
                    const QString &resultField) const;

    // One key of the order the statement sorts its rows by.
    struct SortKey {
        int field = -1; // an index of fields(), a data field
        bool descending = false;
    };
    // Reads again the one record whose fields keyFields (names separated by ";") hold
    // keyValues, by the statement restricted to it, and shows it as reading the whole
    // statement again would: in its place while the order keeps it there, else where
    // the order puts it; a new record where the order puts it (at the end without an
    // order); a record the statement no longer selects is gone. The record becomes
    // current, the first record when it is gone. False, with nothing changed, where the
    // place cannot be told here (texts in the order on a server, ODBC, a detail, a
    // record being edited, a key that several records share): the caller then reads
    // the whole statement again. Throws DatabaseError.
    bool refreshRecord(const QString &keyFields, const QVariantList &keyValues,
                       const QList<SortKey> &order);

    // Editing
    void insert(); // a new record before the current one
    void append(); // a new record at the end
    void edit();   // on an empty data set: insert
    void post();   // throws DatabaseError; the record then stays in Edit/Insert with its values
    void cancel();
    void deleteRecord();
    bool modified() const; // a field of the edited record was changed

    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Master-detail: this data set holds the rows whose linkFields equal the master's
    // masterFields (names separated by ";") and re-reads them whenever the master
    // moves or changes; a new record takes the master's values into its link fields.
    void setMasterSource(TDataSource *master, const QString &masterFields,
                         const QString &linkFields);
    TDataSource *masterSource() const;

    // Direct reading for grids: row is 0-based over recordCount() and field an index
    // of fields(). Nothing is copied and the cursor does not move; the current row
    // shows the record being edited.
    QVariant cellValue(int row, int field) const;
    bool isCellNull(int row, int field) const;
    QString cellText(int row, int field) const; // FormatFieldValue of cellValue
    // A stored date cell as its day serial number, without forming a date (which costs
    // a time-zone look-up); false for null, the edited row and cells of other kinds.
    bool cellDateSerial(int row, int field, double *serial) const;
    // A stored integer cell (Int16, Int32) without a QVariant; false for null, the
    // edited row and cells of other kinds.
    bool cellInteger(int row, int field, qint64 *value) const;
    // A stored text cell without a copy (empty for null), valid until the data set
    // changes; false for the edited row and cells of other kinds.
    bool cellTextView(int row, int field, QStringView *view) const;
    // Brings a row's stored cells into the cache ahead of reading them out of order: first
    // with texts false (their places), then, a little later, with texts true.
    void prefetchRow(int row, bool texts) const;
    int currentRow() const; // recNo() - 1

    // The statement text this data set opens (for messages and the editor's SQL box).
    virtual QString statementText() const;

    // Published event handlers.
    DataSetEvent AfterOpen;
    DataSetEvent BeforeClose;
    DataSetEvent OnNewRecord;
    DataSetEvent BeforePost;
    DataSetEvent AfterPost;
    DataSetEvent AfterCancel;
    DataSetEvent BeforeDelete; // throw to keep the record
    DataSetEvent AfterDelete;
    DataSetEvent AfterScroll;
    DataSetEvent OnCalcFields; // set the calculated fields of the current record
    DataSetEvent OnStateChange;
    FieldEvent OnFieldChange;

signals:
    void stateChanged();
    void dataSetChanged();            // rows or fields changed as a whole: re-read everything
    void currentChanged();            // the current record moved
    void fieldChanged(TField *field); // a value of the current record changed
    void rowChanged(int row);         // one row's values changed (after post)
    void updatingRecord();            // before post: controls write their pending text

protected:
    // The statement and its bound values that open() runs.
    virtual QString selectStatement() const = 0;
    virtual QVariantList selectBindValues() const;
    // The table post writes into; empty when the data set cannot be written.
    virtual QString mainTableName() const = 0;
    // The fields that identify a row for post and delete; empty: the table's primary key.
    virtual QStringList keyFieldNames() const;
    // The new-record handling: master link fields, then OnNewRecord. Derived data sets
    // add their own steps; an exception abandons the new record.
    virtual void doNewRecord();
    // Writes a field of the record being edited as the data set itself does (keys,
    // link fields, copies): a read-only field is written too.
    void assignFieldValue(TField &field, const QVariant &value);

private:
    friend class TField;
    friend struct TDataSetData;
    std::unique_ptr<TDataSetData> d;
};

// Routines on any data set.
void EnsureEditing(TDataSet &dataSet); // edit when it has records, insert when it has none
void PostIfEditing(TDataSet &dataSet);
bool IsEditing(const TDataSet &dataSet);
void OpenIfClosed(TDataSet &dataSet);
