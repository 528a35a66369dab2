// The data-aware controls on a real database file: Ctrl+Backspace in the clearing
// edit and look-up combo box, the check box's stored texts, the date edit's mask, and
// the message list dialog.

#include "uitestsupport.h"

#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/data/field.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/memodlg.h"

#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

FieldDef dataField(const QString &name, FieldType type, int size = 0) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    return def;
}

void ctrlBackspace(QWidget *widget) {
    QTest::keyClick(widget, Qt::Key_Backspace, Qt::ControlModifier);
}

// Closes the next modal dialog and tells whether one came up.
struct ModalWatch {
    bool shown = false;
    void arm() {
        QTimer::singleShot(0, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = true;
                modal->close();
            }
        });
    }
};

} // namespace

class TstDbControls : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clearEditOverBrowsingRecord();
    void clearEditOfNewEmptyRecordStartsInsert();
    void clearEditWithoutAutoEditFails();
    void clearLookupComboEmptiesKeyField();
    void checkBoxStoresTexts();
    void dateEditMask_data();
    void dateEditMask();
    void memoDialogLines();

private:
    std::unique_ptr<MessageCollector> m_messages;
    std::unique_ptr<TestDataDatabase> m_db;
    std::unique_ptr<TADOExtQuery> m_query;
    std::unique_ptr<TDataSource> m_source;
};

void TstDbControls::init() {
    m_messages = std::make_unique<MessageCollector>();
    m_db = std::make_unique<TestDataDatabase>();
    m_query = std::make_unique<TADOExtQuery>();
    m_query->setConnection(&m_db->connection);
    m_query->setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE CLIENT_ID=1"_s});
    m_query->setExtKeyFields(u"CLIENT_ID"_s);
    m_query->setExtAutoKeyField(u"CLIENT_ID"_s);
    m_source = std::make_unique<TDataSource>();
    m_source->setDataSet(m_query.get());
}

void TstDbControls::cleanup() {
    m_source.reset();
    m_query.reset();
    m_db.reset();
    m_messages.reset();
}

void TstDbControls::clearEditOverBrowsingRecord() {
    m_query->open();
    TDBEditBS edit;
    edit.setDataSource(m_source.get());
    edit.setDataField(u"INN"_s);
    QCOMPARE(edit.text(), u"7701000001"_s);
    ctrlBackspace(&edit);
    QCOMPARE(m_query->state(), DataSetState::Edit);
    QVERIFY(m_query->fieldByName(u"INN"_s).isNull());
    QCOMPARE(edit.text(), QString());
    m_query->post();
    QCOMPARE(m_db->scalar(u"SELECT INN IS NULL FROM CLIENT WHERE CLIENT_ID=1"_s), u"1"_s);
    QVERIFY(m_messages->errors.isEmpty());
}

void TstDbControls::clearEditOfNewEmptyRecordStartsInsert() {
    m_query->ParseSQL();
    m_query->setExtWhere(u"FALSE"_s);
    m_query->BuildSQL();
    m_query->open();
    QVERIFY(m_query->isEmpty());
    TDBEditBS edit;
    edit.setDataSource(m_source.get());
    edit.setDataField(u"INN"_s);
    ctrlBackspace(&edit);
    QCOMPARE(m_query->state(), DataSetState::Insert);
    QCOMPARE(m_query->fieldByName(u"CLIENT_ID"_s).asInteger(), 3);
    QVERIFY(m_query->fieldByName(u"INN"_s).isNull());
    QCOMPARE(m_db->scalar(u"SELECT KEYVALUE FROM LastKey"_s), u"3"_s);
}

void TstDbControls::clearEditWithoutAutoEditFails() {
    m_query->open();
    m_source->setAutoEdit(false);
    TDBEditBS edit;
    edit.setDataSource(m_source.get());
    edit.setDataField(u"INN"_s);
    // Typing is refused quietly: the edit takes no keys while nothing can change.
    QVERIFY(edit.isReadOnly());
    QTest::keyClicks(&edit, u"5"_s);
    QCOMPARE(edit.text(), u"7701000001"_s);
    QVERIFY(m_messages->errors.isEmpty());
    ctrlBackspace(&edit);
    QCOMPARE(m_messages->errors.size(), 1);
    QCOMPARE(m_query->state(), DataSetState::Browse);
    QCOMPARE(m_query->fieldByName(u"INN"_s).asString(), u"7701000001"_s);
    QCOMPARE(edit.text(), u"7701000001"_s);
}

void TstDbControls::clearLookupComboEmptiesKeyField() {
    TADOExtQuery clients;
    clients.setConnection(&m_db->connection);
    clients.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    clients.open();
    TDataSource clientSource;
    clientSource.setDataSet(&clients);

    TADOExtQuery accounts;
    accounts.setConnection(&m_db->connection);
    accounts.setSQL({u"SELECT *"_s, u"FROM ACCOUNT"_s});
    FieldDefs defs;
    defs.append(dataField(u"ACCOUNT_ID"_s, FieldType::Int32));
    defs.append(dataField(u"CLIENT_ID"_s, FieldType::Int32));
    defs.append(dataField(u"ACCOUNT"_s, FieldType::Text, 20));
    FieldDef clientName = dataField(u"CLIENTNAME"_s, FieldType::Text, 160);
    clientName.kind = FieldKind::Lookup;
    clientName.lookupKeyFields = u"CLIENT_ID"_s;
    clientName.lookupDataSet = u"clients"_s;
    clientName.lookupResultField = u"NAME"_s;
    clientName.keyFields = u"CLIENT_ID"_s;
    defs.append(clientName);
    accounts.setFieldDefs(defs);
    accounts.setLookupSource(u"clients"_s, &clients);
    accounts.open();
    TDataSource accountSource;
    accountSource.setDataSet(&accounts);

    TDBLookupComboBoxBS combo;
    combo.setDataSource(&accountSource);
    combo.setDataField(u"CLIENTNAME"_s);
    combo.setListSource(&clientSource);
    combo.setKeyField(u"CLIENT_ID"_s);
    combo.setListField(u"NAME"_s);
    QCOMPARE(combo.currentText(), u"ЗАО Василек"_s);

    ctrlBackspace(&combo);
    QCOMPARE(accounts.state(), DataSetState::Edit);
    QVERIFY(accounts.fieldByName(u"CLIENT_ID"_s).isNull());
    QCOMPARE(combo.currentText(), QString());
    QCOMPARE(accounts.fieldByName(u"CLIENTNAME"_s).asString(), QString());

    // Choosing a row writes its key.
    combo.setCurrentIndex(0);
    emit combo.activated(0);
    QCOMPARE(accounts.fieldByName(u"CLIENT_ID"_s).asInteger(), 1);
    QVERIFY(m_messages->errors.isEmpty());
}

void TstDbControls::checkBoxStoresTexts() {
    m_db->connection.exec(u"ALTER TABLE CLIENT ADD COLUMN FLAG VARCHAR(5)"_s);
    m_query->open();
    TDBCheckBox box;
    box.setDataSource(m_source.get());
    box.setDataField(u"FLAG"_s);
    QVERIFY(!box.isChecked());
    box.click();
    QCOMPARE(m_query->fieldByName(u"FLAG"_s).asString(), u"True"_s);
    box.click();
    QCOMPARE(m_query->fieldByName(u"FLAG"_s).asString(), u"False"_s);
    m_query->cancel();
    QVERIFY(!box.isChecked());
}

void TstDbControls::dateEditMask_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // after the record took it
    QTest::addColumn<QDate>("stored");  // invalid: null
    QTest::addColumn<int>("errors");
    QTest::newRow("full date") << u"C"_s << u"01022024"_s << u"01/02/2024"_s << QDate(2024, 2, 1)
                               << 0;
    QTest::newRow("Russian separator")
        << u"ru_RU"_s << u"01022024"_s << u"01.02.2024"_s << QDate(2024, 2, 1) << 0;
    QTest::newRow("nothing typed is null")
        << u"C"_s << QString() << u"__/__/____"_s << QDate() << 0;
    QTest::newRow("nothing typed, Russian")
        << u"ru_RU"_s << QString() << u"__.__.____"_s << QDate() << 0;
    QTest::newRow("impossible date") << u"C"_s << u"31022024"_s << QString() << QDate() << 1;
}

void TstDbControls::dateEditMask() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QDate, stored);
    QFETCH(int, errors);
    m_db->connection.exec(u"ALTER TABLE CLIENT ADD COLUMN DD REAL"_s);
    const FieldDefs defs = {
        dataField(u"CLIENT_ID"_s, FieldType::Int32), dataField(u"NAME"_s, FieldType::Text, 160),
        dataField(u"INN"_s, FieldType::Text, 12), dataField(u"DD"_s, FieldType::Date)};
    m_query->setFieldDefs(defs);
    m_query->open();
    QLocale::setDefault(QLocale(locale));
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    TDBDateEdit edit;
    edit.setDataSource(m_source.get());
    edit.setDataField(u"DD"_s);
    QCOMPARE(edit.inputMask().isEmpty(), false);
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, typed.isEmpty() ? u"1"_s : typed);
    if (typed.isEmpty()) {
        QTest::keyClick(&edit, Qt::Key_Backspace);
    }
    const bool written = Guarded([&edit] { edit.UpdateRecord(); });
    QCOMPARE(written, errors == 0);
    QCOMPARE(m_messages->errors.size(), errors);
    if (errors == 0) {
        QCOMPARE(m_query->fieldByName(u"DD"_s).asDate(), stored);
        QCOMPARE(edit.displayText(), shown); // the mask's separator too
    }
}

void TstDbControls::memoDialogLines() {
    TMemoDlg dialog;
    QCOMPARE(MemoDlg(), &dialog);
    QCOMPARE(dialog.windowTitle(), u"Сообщения"_s);
    ModalWatch watch;
    dialog.Add(QString());
    dialog.Add(QString());
    QVERIFY(dialog.Lines().isEmpty());
    watch.arm();
    dialog.ShowNotEmpty();
    QVERIFY(!watch.shown);

    dialog.Add(u"Не заполнен ИНН плательщика"_s);
    watch.arm();
    dialog.ShowNotEmpty();
    QVERIFY(watch.shown);
    dialog.Add(u"Неверный ключ счета"_s);
    QCOMPARE(dialog.Lines().size(), 2);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText(),
             u"Не заполнен ИНН плательщика\nНеверный ключ счета"_s);
    dialog.Clear();
    QVERIFY(dialog.Lines().isEmpty());
    watch.arm();
    QCOMPARE(dialog.ShowMsg({u"Одна строка"_s}), int(QDialog::Rejected));
    QCOMPARE(dialog.Lines(), QStringList{u"Одна строка"_s});
}

QTEST_MAIN(TstDbControls)
#include "tst_dbcontrols.moc"
