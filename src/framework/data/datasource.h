#pragma once

#include "framework/data/dataset.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TADOExtQuery;

// The link between data-aware controls and a data set. Controls listen to its
// signals and write through it: with autoEdit, changing a field of a browsing record
// puts the data set into edit, of an empty data set into insert.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TDataSet *dataSet() const;
    void setDataSet(TDataSet *dataSet);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    DataSetState state() const; // Inactive without a data set

    // Whether a control may change a field now (editing, or autoEdit on an open,
    // writable data set).
    bool canModify() const;
    // Puts the data set into edit (insert when it is empty) unless it is editing.
    void edit();
    // What a control does when the user changes its field: edit() when autoEdit and
    // not editing, then set the value. Throws DatabaseError when editing is not possible.
    void setFieldValue(TField &field, const QVariant &value);
    void setFieldValue(const QString &fieldName, const QVariant &value);

    // Published event handlers.
    std::function<void(TDataSource &)> OnStateChange;
    std::function<void(TDataSource &, TField *)> OnDataChange; // nullptr: the whole record

signals:
    void dataSetReplaced(); // setDataSet bound another data set
    void stateChanged();
    void dataChanged(TField *field); // nullptr: the whole record (scroll, open, cancel, post)
    void dataSetChanged();           // rows as a whole (grids re-read)
    void rowChanged(int row);
    void updateData(); // before post: write pending control text into fields

private:
    void connectDataSet();
    QPointer<TDataSet> m_dataSet;
    bool m_autoEdit = true;
    QList<QMetaObject::Connection> m_connections;
};

// A data source whose grid shows one data set while the view operations compose
// another query.
class TExtDataSource : public TDataSource {
    Q_OBJECT
public:
    using TDataSource::TDataSource;
    TADOExtQuery *Query() const;
    void setQuery(TADOExtQuery *query);

private:
    // Held as a QObject so that this header needs no complete query type.
    QPointer<QObject> m_query;
};
