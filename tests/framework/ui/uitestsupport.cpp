/*
 * Supports tests of the form framework with a message sink that fills string lists, a child window
 * whose commands bump a counter, a reader of button states, a scratch database and a record
 * editor. The window binds its commands to buttons of the main form, and EnabledButtons reads
 * those states back from a main form. The editor builds its data module on whatever connection it
 * is given, so it can run on the one the scratch database opens.
 */
#include "uitestsupport.h"

#include "framework/ui/adomainform.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

MessageCollector::MessageCollector() {
    // The sink keeps a pointer to this object, so the collector must stay in place while it is
    // installed.
    SetMessageSink([this](MessageKind kind, const QString &text) {
        (kind == MessageKind::Error ? errors : texts).append(text);
    });
}

MessageCollector::~MessageCollector() {
    // Runs before the lists are destroyed, so no later message reaches them. An earlier sink is
    // not restored.
    SetMessageSink({});
}

TTestList::TTestList(QWidget *parent) : TADOForm(parent) {
    resize(300, 200);
}

void TTestList::EnableButtons() {
    static const QStringList listButtons = {u"btOpen"_s,    u"btNew"_s,    u"btCopy"_s,
                                            u"btDelete"_s,  u"btSearch"_s, u"btFields"_s,
                                            u"btRefresh"_s, u"btToExcel"_s};
    // One handler serves all the names, so the counter tells how many commands ran, not which.
    for (const QString &name : listButtons)
        MainForm()->BindButton(name, this, [this] { ++opened; });
}

QStringList EnabledButtons(const TADOMainForm &mainForm) {
    QStringList enabled;
    for (const QString &name : TADOMainForm::BoundButtonNames()) {
        if (mainForm.Button(name)->isEnabled())
            enabled.append(name);
    }
    return enabled;
}

#include "framework/ui/dbcontrols.h"

#include <QFormLayout>
#include <QSqlQuery>

TestDataDatabase::TestDataDatabase() {
    ConnectionSettings settings;
    // The directory is declared before the connection, so it is destroyed after it and the file is
    // no longer held by the connection when the directory goes.
    settings.databasePath = dir.filePath(u"test.dat"_s);
    settings.createIfMissing = true;
    connection.open(settings);
    connection.exec(
        u"CREATE TABLE LastKey (KEYNAME VARCHAR(50) PRIMARY KEY, KEYVALUE VARCHAR(20))"_s);
    connection.exec(
        u"CREATE TABLE CLIENT (CLIENT_ID INTEGER PRIMARY KEY, NAME VARCHAR(160) NOT NULL, "
        "INN VARCHAR(12))"_s);
    connection.exec(u"CREATE TABLE ACCOUNT (ACCOUNT_ID INTEGER PRIMARY KEY, CLIENT_ID INTEGER, "
                    "ACCOUNT VARCHAR(20))"_s);
    // The stored key equals the highest CLIENT_ID inserted below; change them together.
    connection.exec(u"INSERT INTO LastKey VALUES ('CLIENT_ID', '2')"_s);
    connection.exec(u"INSERT INTO CLIENT VALUES (1, 'ООО Ромашка', '7701000001')"_s);
    connection.exec(u"INSERT INTO CLIENT VALUES (2, 'ЗАО Василек', '7701000002')"_s);
    connection.exec(u"INSERT INTO ACCOUNT VALUES (1, 2, '40702810000000000001')"_s);
}

QString TestDataDatabase::scalar(const QString &sql) {
    QSqlQuery query = connection.exec(sql);
    // A query without rows gives a null string.
    return query.next() ? query.value(0).toString() : QString();
}

TClientTestEditor::TClientTestEditor(TADOConnection &connection, TADOExtQuery *list)
    : m_connection(connection), m_list(list) {
    setWindowTitle(u"Клиент"_s);
    auto *layout = new QFormLayout(Fields());
    deNAME = new TDBEditBS(Fields());
    deNAME->setObjectName(u"deNAME"_s);
    deINN = new TDBEditBS(Fields());
    deINN->setObjectName(u"deINN"_s);
    layout->addRow(u"Наименование"_s, deNAME);
    layout->addRow(u"ИНН"_s, deINN);
}

void TClientTestEditor::CreateDataModule() {
    auto *module = new TADODataModule(m_connection);
    SetDataModule(module);
    TADOExtQuery &query = module->MainQuery();
    query.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    query.setExtKeyFields(u"CLIENT_ID"_s);
    query.setExtAutoKeyField(u"CLIENT_ID"_s);
    module->setListDataSet(m_list);
    // Both edits hang on this one source, so they follow the same record.
    MainSource()->setDataSet(&query);
    deNAME->setDataSource(MainSource());
    deNAME->setDataField(u"NAME"_s);
    deINN->setDataSource(MainSource());
    deINN->setDataField(u"INN"_s);
}
