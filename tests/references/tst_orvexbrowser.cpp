// The document lists on the look-up fixture database: the list of all documents with
// its purpose columns, new, open, copy and delete through the editor, the list standing
// on the saved document, and one client's debit and credit lists with their new
// documents starting with the client as party.

#include "support/editorfixture.h"

#include "editor/orvexform.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/extdbgrid.h"
#include "payment/lookupfixture.h"
#include "payment/orvexdata.h"
#include "references/orvexbrowser.h"
#include "references/referencewindows.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TDataSet &ListOf(TOrvexBrowser *list) {
    return *list->MainGrid()->DataSet();
}

QList<int> Keys(TOrvexBrowser *list) {
    TDataSet &ds = ListOf(list);
    QList<int> keys;
    const int key = ds.fieldByName(u"ORVEX_ID"_s).index();
    for (int row = 0; row < ds.recordCount(); ++row)
        keys.append(ds.cellValue(row, key).toInt());
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

class TstOrvexBrowser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listOfAllDocuments();
    void newOpenCopyDelete();
    void clientListsShowTheirDocuments_data();
    void clientListsShowTheirDocuments();
    void newDocumentStartsWithTheClient_data();
    void newDocumentStartsWithTheClient();
    void closingListAsksForItsEditor();

private:
    TOrvexBrowser *openList();
    TOrvexForm *editorOf(TOrvexBrowser *list);

    std::unique_ptr<EditorFixture> f;
};

void TstOrvexBrowser::init() {
    f = std::make_unique<EditorFixture>();
    QVERIFY2(f->main->MainDataModule(), qPrintable(f->messages.join(u"; "_s)));
}

void TstOrvexBrowser::cleanup() {
    f.reset();
}

TOrvexBrowser *TstOrvexBrowser::openList() {
    for (const ReferenceWindow &window : ReferenceWindows()) {
        if (window.className == u"TOrvexBrowser"_s) {
            auto *list =
                qobject_cast<TOrvexBrowser *>(f->main->ShowForm(window.className, window.create));
            list->MainGrid()->setFocus();
            Settle();
            return list;
        }
    }
    return nullptr;
}

TOrvexForm *TstOrvexBrowser::editorOf(TOrvexBrowser *list) {
    return qobject_cast<TOrvexForm *>(list->MainGrid()->EditForm.data());
}

void TstOrvexBrowser::listOfAllDocuments() {
    TOrvexBrowser *list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QApplication::applicationDisplayName());
    QCOMPARE(list->HelpContext(), 20);
    QCOMPARE(Keys(list), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // The one-line purpose stands next to the memo column.
    TDataSetModel *model = list->MainGrid()->Model();
    const int memo = model->columnOfField(u"NKOR"_s);
    QCOMPARE(model->columnOfField(u"NKORSTR"_s), memo + 1);
    QCOMPARE(model->headerData(memo, Qt::Horizontal, Qt::DisplayRole).toString(),
             u"Назначение платежа (memo)"_s);
    QCOMPARE(model->headerData(memo + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
             u"Назначение платежа"_s);
    TDataSet &ds = ListOf(list);
    QVERIFY(ds.locate(u"ORVEX_ID"_s, 1));
    QCOMPARE(ds.fieldByName(u"NKORSTR"_s).asString(), u"Оплата по счету 1 В т.ч. НДС 180-00"_s);
    // The same menu command brings the open list to the front.
    QCOMPARE(openList(), list);
}

void TstOrvexBrowser::newOpenCopyDelete() {
    TOrvexBrowser *list = openList();
    TExtDBGrid *grid = list->MainGrid();
    grid->InsertRecord();
    Settle();
    TOrvexForm *editor = editorOf(list);
    QVERIFY(editor);
    QCOMPARE(editor->OwnerWindow(), list);
    QCOMPARE(list->Editors(), QList<TOrvexForm *>{editor});
    const int key = int(editor->OrvexData()->MainQuery().fieldByName(u"ORVEX_ID"_s).asInteger());
    TypeInto(editor->deINNMFKB, fixture::IvanovInn);
    TypeInto(editor->deND, u"77"_s);
    TypeInto(editor->deNKOR, u"Первая\r\nвторая"_s);
    QPointer<TOrvexForm> alive(editor);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
    QCOMPARE(QApplication::focusWidget(), grid);
    // The list was re-read and stands on the saved document.
    TDataSet &ds = ListOf(list);
    QCOMPARE(ds.recordCount(), 8);
    QCOMPARE(ds.fieldByName(u"ORVEX_ID"_s).asInteger(), key);
    QCOMPARE(ds.fieldByName(u"NAMKL"_s).asString(), u"ИП Иванов"_s);

    // Reopen it: the editor shows the saved document.
    grid->EditRecord();
    Settle();
    editor = editorOf(list);
    QCOMPARE(editor->windowTitle(), u"Платежный документ № 77"_s);
    QCOMPARE(editor->deNAMKL->text(), u"ИП Иванов"_s);
    alive = editor;
    QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    // Cancelled too, the keyboard is the list's again.
    QCOMPARE(QApplication::focusWidget(), grid);

    grid->CopyRecord();
    QCOMPARE(ds.recordCount(), 9);
    const qint64 copy = ds.fieldByName(u"ORVEX_ID"_s).asInteger();
    QVERIFY(copy != key);
    QCOMPARE(f->scalar(u"SELECT ND FROM RKCDOF WHERE ORVEX_ID=?"_s, {copy}).toInt(), 77);
    AnswerNextQuestion(QMessageBox::Ok);
    grid->DeleteRecord();
    Settle();
    QCOMPARE(ds.recordCount(), 8);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM RKCDOF WHERE ORVEX_ID=?"_s, {copy}).toInt(), 0);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM RKCDOF WHERE ORVEX_ID=?"_s, {key}).toInt(), 1);
}

void TstOrvexBrowser::clientListsShowTheirDocuments_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("documents");
    QTest::newRow("debit, an extra space is another name")
        << false << fixture::RomashkaName << u"ООО Ромашка - Дебетовые платежи"_s
        << QList<int>{1, 2, 3, 4};
    QTest::newRow("credit") << true << fixture::RomashkaName
                            << u"ООО Ромашка - Кредитовые платежи"_s << QList<int>{5, 7};
    QTest::newRow("apostrophe in the name")
        << false << fixture::QuoteName << u"ООО 'Кавычка' - Дебетовые платежи"_s << QList<int>{7};
}

void TstOrvexBrowser::clientListsShowTheirDocuments() {
    QFETCH(bool, credit);
    QFETCH(QString, name);
    auto open = [&]() -> TOrvexBrowser * {
        if (credit)
            return TOrvexByReceiverBrowser::Open(fixture::RomashkaInn, name);
        return TOrvexByPayerBrowser::Open(fixture::RomashkaInn, name);
    };
    TOrvexBrowser *first = open();
    TOrvexBrowser *second = open();
    Settle();
    QVERIFY(first != second);
    QVERIFY(f->messages.isEmpty());
    QTEST(first->windowTitle(), "caption");
    QTEST(Keys(first), "documents");
    QTEST(Keys(second), "documents");
    QCOMPARE(first->HelpContext(), 20);
    // Re-reading the list keeps the client's condition.
    first->MainGrid()->RefreshData();
    QTEST(Keys(first), "documents");
}

void TstOrvexBrowser::newDocumentStartsWithTheClient_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("innField");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QString>("bicField");
    QTest::addColumn<QString>("accountField");
    QTest::newRow("debit list: payer")
        << false << u"INNMFKB"_s << u"NAMKL"_s << u"MFKB"_s << u"LSKL"_s;
    QTest::newRow("credit list: receiver")
        << true << u"INNMF"_s << u"NAMKOR"_s << u"MF"_s << u"LSKOR"_s;
}

void TstOrvexBrowser::newDocumentStartsWithTheClient() {
    QFETCH(bool, credit);
    TOrvexBrowser *list = credit ? static_cast<TOrvexBrowser *>(TOrvexByReceiverBrowser::Open(
                                       fixture::IvanovInn, u"ИП Иванов"_s))
                                 : TOrvexByPayerBrowser::Open(fixture::IvanovInn, u"ИП Иванов"_s);
    Settle();
    list->MainGrid()->InsertRecord();
    Settle();
    TOrvexForm *editor = editorOf(list);
    QVERIFY(editor);
    TDataSet &doc = editor->OrvexData()->MainQuery();
    QFETCH(QString, innField);
    QFETCH(QString, nameField);
    QFETCH(QString, bicField);
    QFETCH(QString, accountField);
    QCOMPARE(doc.fieldByName(innField).asString(), fixture::IvanovInn);
    QCOMPARE(doc.fieldByName(nameField).asString(), u"ИП Иванов"_s);
    QCOMPARE(doc.fieldByName(bicField).asString(), fixture::BankC);
    QCOMPARE(doc.fieldByName(accountField).asString(), u"40802810900000000003"_s);
    QCOMPARE(doc.fieldByName(u"DD"_s).asDate(), QDate::currentDate());
    // The other party is untouched.
    QVERIFY(doc.fieldByName(credit ? u"INNMFKB"_s : u"INNMF"_s).isNull());
}

void TstOrvexBrowser::closingListAsksForItsEditor() {
    TOrvexBrowser *list = openList();
    QPointer<TOrvexBrowser> listAlive(list);
    list->MainGrid()->EditRecord();
    Settle();
    TOrvexForm *editor = editorOf(list);
    QPointer<TOrvexForm> editorAlive(editor);
    TypeInto(editor->deNAMKOR, u"ООО Другой"_s);
    QString question;
    AnswerNextQuestion(QMessageBox::Cancel, &question);
    list->close();
    Settle();
    QCOMPARE(question, u"Сохранить изменения?"_s);
    QVERIFY(listAlive);
    QVERIFY(editorAlive);
    AnswerNextQuestion(QMessageBox::No);
    list->close();
    Settle();
    QVERIFY(!listAlive);
    QVERIFY(!editorAlive);
}

QTEST_MAIN(TstOrvexBrowser)
#include "tst_orvexbrowser.moc"
