#pragma once

#include "editor/orvexdocument.h"
#include "framework/ui/adobrowser.h"

class TExtDBGrid;
class TOrvexForm;

// The list of all payment documents, captioned with the application title. Open, new
// and copy work through the document editor; the list is re-read on the saved document.
class TOrvexBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TOrvexBrowser(QWidget *parent = nullptr);

    // The grid's edit-form event: a document editor owned by this list.
    void MainGridEditFormCreate(TExtDBGrid &grid);
    // The editors opened from this list and still open.
    QList<TOrvexForm *> Editors() const;
    // The keys of the documents a command on "the chosen documents" works on: the rows
    // selected in the grid, else every row the list shows; in the list's order.
    QList<qint64> ChosenKeys() const;
    // "Выгрузить в банк...": the chosen documents into the bank's exchange file.
    void UploadToBank();

protected:
    void CreateDataModule() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void updateUploadCommand();
};

// The documents of one client, as payer or as receiver, matched by the client's name.
class TOrvexByClientBrowser : public TOrvexBrowser, public OrvexClientDocuments {
    Q_OBJECT
public:
    // The client is given at creation, before the list composes its statement.
    TOrvexByClientBrowser(const QString &clientINN, const QString &clientName, bool isCredit,
                          QWidget *parent = nullptr);

    QString ClientINN() const override { return m_clientINN; }
    QString ClientName() const { return m_clientName; }
    bool IsCredit() const override { return m_isCredit; }

protected:
    void CreateDataModule() override;

private:
    QString m_clientINN;
    QString m_clientName;
    bool m_isCredit;
};

// One client's debit payments (the client is the payer).
class TOrvexByPayerBrowser : public TOrvexByClientBrowser {
    Q_OBJECT
public:
    TOrvexByPayerBrowser(const QString &clientINN, const QString &clientName,
                         QWidget *parent = nullptr);
    // A new window on the client's debit payments, added to the main window and shown.
    static TOrvexByPayerBrowser *Open(const QString &clientINN, const QString &clientName);
};

// One client's credit payments (the client is the receiver).
class TOrvexByReceiverBrowser : public TOrvexByClientBrowser {
    Q_OBJECT
public:
    TOrvexByReceiverBrowser(const QString &clientINN, const QString &clientName,
                            QWidget *parent = nullptr);
    static TOrvexByReceiverBrowser *Open(const QString &clientINN, const QString &clientName);
};
