// The record editor on a real database file: OK, Отмена, Enter, Escape, F11 and F12,
// the state icon, the list re-read on the saved record, and a rejected post.

#include "uitestsupport.h"

#include "framework/data/extquery.h"
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/dbcontrols.h"

#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TstEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void escapeLeavesListUnchanged();
    void saveKeepsEditorOpen_data();
    void saveKeepsEditorOpen();
    void enterInEditPressesOK();
    void enterOnFocusedCancelCancels();
    void untouchedNewRecordIsNotInserted();
    void typedNewRecordIsInsertedWithKey();
    void failedSaveCloseKeepsWindow();
    void twoEditorsOfOneList();
    void sqlShownOnDoubleClick();

private:
    TClientTestEditor *openEditor(const QString &where);
    QString stateHint(TADOEditor *editor) const;
    void type(QWidget *edit, const QString &text);

    std::unique_ptr<MessageCollector> m_messages;
    std::unique_ptr<QTemporaryDir> m_workplace;
    std::unique_ptr<TADOMainForm> m_main;
    std::unique_ptr<TestDataDatabase> m_db;
    std::unique_ptr<TADOExtQuery> m_list;
};

void TstEditor::init() {
    m_messages = std::make_unique<MessageCollector>();
    m_workplace = std::make_unique<QTemporaryDir>();
    m_main = std::make_unique<TADOMainForm>();
    m_main->SetWorkplace(Workplace(m_workplace->path()));
    m_main->Create();
    m_main->resize(900, 700);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    m_db = std::make_unique<TestDataDatabase>();
    m_list = std::make_unique<TADOExtQuery>();
    m_list->setConnection(&m_db->connection);
    m_list->setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY CLIENT_ID"_s});
    m_list->setExtKeyFields(u"CLIENT_ID"_s);
    m_list->open();
    m_list->last();
}

void TstEditor::cleanup() {
    m_main.reset();
    m_list.reset();
    m_db.reset();
    m_workplace.reset();
    m_messages.reset();
}

TClientTestEditor *TstEditor::openEditor(const QString &where) {
    auto *editor = new TClientTestEditor(m_db->connection, m_list.get());
    m_main->AddForm(editor);
    if (where.isEmpty())
        editor->NewRecord();
    else
        editor->OpenRecord(where);
    editor->deNAME->setFocus();
    return editor;
}

QString TstEditor::stateHint(TADOEditor *editor) const {
    return editor->Image(1)->toolTip();
}

void TstEditor::type(QWidget *edit, const QString &text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    // Typed as a keyboard does, Cyrillic letters included.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(ch), Qt::NoModifier);
}

void TstEditor::escapeLeavesListUnchanged() {
    m_list->first();
    TClientTestEditor *editor = openEditor(u"(CLIENT_ID=1)"_s);
    QCOMPARE(editor->deNAME->text(), u"ООО Ромашка"_s);
    QCOMPARE(stateHint(editor), u"Просмотр"_s);
    type(editor->deNAME, u" и К"_s);
    QCOMPARE(stateHint(editor), u"Изменение данных"_s);
    QTest::keyClick(editor->deNAME, Qt::Key_Escape);
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=1"_s), u"ООО Ромашка"_s);
    QCOMPARE(m_list->recNo(), 1);
    QVERIFY(m_messages->errors.isEmpty());
}

void TstEditor::saveKeepsEditorOpen_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("F11") << u"F11"_s;
    QTest::newRow("toolbar btSave") << u"button"_s;
}

void TstEditor::saveKeepsEditorOpen() {
    QFETCH(QString, how);
    m_list->first();
    TClientTestEditor *editor = openEditor(u"(CLIENT_ID=2)"_s);
    type(editor->deINN, u"9"_s);
    int posts = 0; // each post shows the saved record in the list, without reading it again
    m_list->AfterOpen = [](TDataSet &) {
        QFAIL("the list was read again");
    };
    QObject scope;
    connect(m_list.get(), &TDataSet::rowChanged, &scope, [&posts] { ++posts; });
    const auto save = [&] {
        if (how == u"F11"_s)
            QTest::keyClick(editor->deINN, Qt::Key_F11);
        else
            QTest::mouseClick(m_main->Button(u"btSave"_s), Qt::LeftButton);
    };
    save();
    QCOMPARE(posts, 1);
    QVERIFY(m_main->Children().contains(editor));
    QCOMPARE(stateHint(editor), u"Просмотр"_s);
    QCOMPARE(m_db->scalar(u"SELECT INN FROM CLIENT WHERE CLIENT_ID=2"_s), u"77010000029"_s);
    // The list stands on the saved record, which shows what was saved.
    QCOMPARE(m_list->fieldByName(u"CLIENT_ID"_s).asInteger(), 2);
    QCOMPARE(m_list->fieldByName(u"INN"_s).asString(), u"77010000029"_s);
    save();
    QCOMPARE(posts, 1);
    QVERIFY(m_messages->errors.isEmpty());
}

void TstEditor::enterInEditPressesOK() {
    TClientTestEditor *editor = openEditor(u"(CLIENT_ID=1)"_s);
    type(editor->deNAME, u"!"_s);
    QTest::keyClick(editor->deNAME, Qt::Key_Return);
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=1"_s), u"ООО Ромашка!"_s);
    QCOMPARE(m_list->fieldByName(u"CLIENT_ID"_s).asInteger(), 1);
    QVERIFY(m_messages->errors.isEmpty());
}

void TstEditor::enterOnFocusedCancelCancels() {
    TClientTestEditor *editor = openEditor(u"(CLIENT_ID=1)"_s);
    type(editor->deNAME, u"!"_s);
    editor->CancelButton()->setFocus();
    QTest::keyClick(editor->CancelButton(), Qt::Key_Return);
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=1"_s), u"ООО Ромашка"_s);
}

void TstEditor::untouchedNewRecordIsNotInserted() {
    int reads = 0;
    m_list->AfterOpen = [&reads](TDataSet &) {
        ++reads;
    };
    TClientTestEditor *editor = openEditor(QString());
    QVERIFY(editor->MainDataSet()->isEmpty());
    QCOMPARE(editor->MainDataSet()->state(), DataSetState::Browse);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM CLIENT"_s), u"2"_s);
    QCOMPARE(m_db->scalar(u"SELECT KEYVALUE FROM LastKey"_s), u"2"_s);
    QCOMPARE(reads, 0);
}

void TstEditor::typedNewRecordIsInsertedWithKey() {
    TClientTestEditor *editor = openEditor(QString());
    type(editor->deNAME, u"ИП Петров"_s);
    QCOMPARE(stateHint(editor), u"Добавление данных"_s);
    QTest::keyClick(editor->deNAME, Qt::Key_F12);
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=3"_s), u"ИП Петров"_s);
    QCOMPARE(m_list->fieldByName(u"CLIENT_ID"_s).asInteger(), 3);
}

void TstEditor::failedSaveCloseKeepsWindow() {
    TClientTestEditor *editor = openEditor(QString());
    type(editor->deINN, u"7702"_s); // NAME is required and stays empty
    QTest::mouseClick(m_main->Button(u"btSaveClose"_s), Qt::LeftButton);
    QCOMPARE(m_messages->errors.size(), 1);
    QVERIFY(m_main->Children().contains(editor));
    QCOMPARE(editor->MainDataSet()->state(), DataSetState::Insert);
    QCOMPARE(editor->deINN->text(), u"7702"_s);
    QCOMPARE(stateHint(editor), u"Добавление данных"_s);
    // Corrected, the same command saves and closes.
    type(editor->deNAME, u"ООО Лютик"_s);
    QTest::keyClick(editor->deNAME, Qt::Key_F12);
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT INN FROM CLIENT WHERE NAME='ООО Лютик'"_s), u"7702"_s);
}

void TstEditor::twoEditorsOfOneList() {
    TClientTestEditor *first = openEditor(u"(CLIENT_ID=1)"_s);
    TClientTestEditor *second = openEditor(u"(CLIENT_ID=2)"_s);
    QCOMPARE(m_main->Children().size(), 2);
    QCOMPARE(m_main->ButtonOwner(u"btSave"_s), second);
    type(second->deINN, u"5"_s);
    QTest::keyClick(second->deINN, Qt::Key_F11);
    QCOMPARE(m_list->fieldByName(u"CLIENT_ID"_s).asInteger(), 2);
    m_main->ClientArea()->setActiveSubWindow(first);
    QCOMPARE(m_main->ButtonOwner(u"btSave"_s), first);
    type(first->deINN, u"1"_s);
    QTest::mouseClick(m_main->Button(u"btSave"_s), Qt::LeftButton);
    QCOMPARE(m_list->fieldByName(u"CLIENT_ID"_s).asInteger(), 1);
    QCOMPARE(m_db->scalar(u"SELECT INN FROM CLIENT WHERE CLIENT_ID=1"_s), u"77010000011"_s);
    QVERIFY(m_messages->errors.isEmpty());
}

void TstEditor::sqlShownOnDoubleClick() {
    TClientTestEditor *editor = openEditor(u"(CLIENT_ID=1)"_s);
    QTest::mouseDClick(editor->pnBottom3(), Qt::LeftButton);
    QCOMPARE(m_messages->texts, QStringList{u"SELECT *\nFROM CLIENT\nWHERE (CLIENT_ID=1)"_s});
}

QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
