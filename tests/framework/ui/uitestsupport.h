#pragma once

#include "framework/ui/adoform.h"
#include "framework/ui/errorhandler.h"

#include <QStringList>
#include <QTemporaryDir>

class TADOMainForm;

// Collects what the standard error handler and ShowText would show in boxes.
struct MessageCollector {
    MessageCollector();
    ~MessageCollector();
    QStringList errors;
    QStringList texts;
};

// A child window that binds the list commands while it is active, as a list window
// whose grid has the focus does, and counts the commands run on it.
class TTestList : public TADOForm {
    Q_OBJECT
public:
    explicit TTestList(QWidget *parent = nullptr);
    int opened = 0;

protected:
    void EnableButtons() override;
};

// A second class of list, for the one-window-per-class and shared-position cases.
class TOtherList : public TTestList {
    Q_OBJECT
public:
    using TTestList::TTestList;
};

// The enabled state of every button of the toolbar protocol, by name.
QStringList EnabledButtons(const TADOMainForm &mainForm);

#include "framework/data/connection.h"
#include "framework/data/datamodule.h"
#include "framework/ui/adoeditor.h"

class TDBEditBS;
class TDBLookupComboBoxBS;

// A data database of two small tables: CLIENT (key drawn from LastKey, NAME required)
// and ACCOUNT with its client.
struct TestDataDatabase {
    TestDataDatabase();
    QString scalar(const QString &sql);
    QTemporaryDir dir;
    TADOConnection connection;
};

// A record editor of CLIENT on its own data module, with edits of NAME and INN.
class TClientTestEditor : public TADOEditor {
    Q_OBJECT
public:
    TClientTestEditor(TADOConnection &connection, TADOExtQuery *list);
    TDBEditBS *deNAME;
    TDBEditBS *deINN;

protected:
    void CreateDataModule() override;

private:
    TADOConnection &m_connection;
    TADOExtQuery *m_list;
};
