#pragma once

#include "framework/data/connection.h"
#include "framework/data/extquery.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TField;

// Base of every window's own data module: its MainQuery, and the list data set that
// shows each saved record.
class TADODataModule : public QObject {
    Q_OBJECT
public:
    explicit TADODataModule(TADOConnection &connection, QObject *owner = nullptr);
    ~TADODataModule() override;

    TADOConnection &connection() const { return *m_connection; }
    TADOExtQuery &MainQuery() { return m_mainQuery; }
    TADOExtQuery *ListDataSet() const { return m_listDataSet; }
    void setListDataSet(TADOExtQuery *dataSet) { m_listDataSet = dataSet; }

    // Bound to MainQuery's after-open and after-post events.
    virtual void MainQueryAfterOpen(TDataSet &dataSet);
    // Puts ListDataSet on the record just saved, read again alone and shown in its
    // place in the list's order; the whole list is read again only where that place
    // cannot be told (see TDataSet::refreshRecord).
    virtual void MainQueryAfterPost(TDataSet &dataSet);

private:
    TADOConnection *m_connection;
    TADOExtQuery m_mainQuery;
    QPointer<TADOExtQuery> m_listDataSet;
};

// Base of the main data module: the data connection and the key drawing for any field.
class TADOMainDataModule : public QObject {
    Q_OBJECT
public:
    explicit TADOMainDataModule(QObject *owner = nullptr);
    ~TADOMainDataModule() override;

    TADOConnection &Connection() { return m_connection; }
    QString DatabasePath() const { return m_databasePath; }
    void setDatabasePath(const QString &path) { m_databasePath = path; }

    // Draws the next key for the field's name from LastKey on Connection and stores it
    // in the field, putting its data set into edit or insert first.
    void NextKey(TField &field);

private:
    TADOConnection m_connection;
    QString m_databasePath;
};
