#pragma once

#include "framework/data/datamodule.h"

#include <QDate>
#include <functional>

// The data module of every window that shows payment documents (the document lists and
// the document editor): its MainQuery reads RKCDOF with every declared column and the
// one-line purpose NKORSTR, gives a new document today's date, and lets an owning
// editor check a document as soon as it is loaded.
class TOrvexData : public TADODataModule {
    Q_OBJECT
public:
    // connection: the main data module's Connection.
    explicit TOrvexData(TADOConnection &connection, QObject *owner = nullptr);

    void MainQueryNewRecord(TDataSet &dataSet);
    // The purpose on one line, as the list's NKORSTR shows it.
    static QString OneLinePurpose(const QString &memo);
    void MainQueryAfterOpen(TDataSet &dataSet) override;

    // Set by an owning document editor to its Check; runs after every open.
    std::function<void()> OwnerCheck;
    // Today's date for a new document; the system clock unless a caller sets another.
    std::function<QDate()> Today = [] {
        return QDate::currentDate();
    };
};

// The documents of one client, as payer (NAMKL) or as receiver (NAMKOR), matched by
// the exact party name. The condition is set on every composition of the statement,
// so the list's view filter and sort always combine with it.
class TOrvexDataBC : public TOrvexData {
    Q_OBJECT
public:
    explicit TOrvexDataBC(TADOConnection &connection, QObject *owner = nullptr);

    // Set by the owning client list when it opens: the client's name and whether the
    // list shows its credit (receiver) documents.
    void setClient(const QString &clientName, bool isCredit);
    QString ClientName() const { return m_clientName; }
    bool IsCredit() const { return m_isCredit; }

    void MainQueryBuildSQL(TADOExtQuery &query);

private:
    QString m_clientName;
    bool m_isCredit = false;
};
