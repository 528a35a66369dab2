// The document editor with its real choosers, on the look-up fixture database: every
// way of closing the editor with a chooser open leaves the program running, a new
// document of a client's debit list opens one account chooser, and a chooser only
// chooses (typing moves to a row, Enter and F12 choose, Escape closes).

#include "support/editorfixture.h"

#include "editor/orvexform.h"
#include "framework/data/field.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/extdbgrid.h"
#include "payment/lookupfixture.h"
#include "payment/orvexdata.h"
#include "references/clientselect.h"
#include "references/orvexbrowser.h"
#include "references/orvexchooseropener.h"
#include "references/referencewindows.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString RomashkaAccount2 = u"40702810800000000002"_s;

QString Value(TOrvexForm *form, const QString &column) {
    return form->OrvexData()->MainQuery().fieldByName(column).asString();
}

// Every value of the table, in the order of its first column.
QString Snapshot(EditorFixture &f, const QString &table) {
    QSqlQuery query =
        f.data().Connection().exec(u"SELECT * FROM "_s + table + u" ORDER BY 1"_s, {});
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join(u'|');
    }
    return rows.join(u'\n');
}

// Puts the chooser's grid on the column of that field, as a click on its cell does.
void ToColumn(TADOBrowser *chooser, const QString &fieldName) {
    TExtDBGrid *grid = chooser->MainGrid();
    auto *model = qobject_cast<TDataSetModel *>(grid->model());
    QVERIFY(model);
    for (int column = 0; column < model->columnCount(); ++column) {
        if (TField *field = model->columnField(column);
            field && field->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
            grid->setCurrentIndex(model->index(grid->currentIndex().row(), column));
            return;
        }
    }
    QFAIL(qPrintable(u"no column "_s + fieldName));
}

} // namespace

class TstEditorChoosers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void closingEditorWithChooserOpen_data();
    void closingEditorWithChooserOpen();
    void debitListNewDocumentOpensOneAccountChooser();
    void choosersOnlyChoose_data();
    void choosersOnlyChoose();

private:
    QList<TADOBrowser *> choosers() const;
    TOrvexBrowser *openList();

    std::unique_ptr<EditorFixture> f;
};

void TstEditorChoosers::init() {
    f = std::make_unique<EditorFixture>();
    QVERIFY2(f->main->MainDataModule(), qPrintable(f->messages.join(u"; "_s)));
    InstallOrvexChoosers(f->data());
}

void TstEditorChoosers::cleanup() {
    f.reset();
}

QList<TADOBrowser *> TstEditorChoosers::choosers() const {
    QList<TADOBrowser *> found;
    for (TADOForm *form : f->main->Children())
        if (auto *browser = qobject_cast<TADOBrowser *>(form); browser && browser->IsSelectMode())
            found << browser;
    return found;
}

TOrvexBrowser *TstEditorChoosers::openList() {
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

void TstEditorChoosers::closingEditorWithChooserOpen_data() {
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<QString>("closeBy");
    for (const char *chooser : {"payer INN", "payer name", "bank", "account"})
        for (const char *closeBy : {"OK", "Отмена", "close box", "list", "program"})
            QTest::addRow("%s, %s", chooser, closeBy)
                << QString::fromUtf8(chooser) << QString::fromUtf8(closeBy);
}

void TstEditorChoosers::closingEditorWithChooserOpen() {
    QFETCH(QString, chooser);
    QFETCH(QString, closeBy);
    QPointer<TOrvexBrowser> list = openList();
    QVERIFY(list);
    list->MainGrid()->InsertRecord();
    Settle();
    QPointer<TOrvexForm> editor = qobject_cast<TOrvexForm *>(list->MainGrid()->EditForm.data());
    QVERIFY(editor);
    if (chooser == u"payer INN"_s) {
        FocusTo(editor->deINNMFKB);
        QTest::keyClick(editor->deINNMFKB, Qt::Key_Return, Qt::ControlModifier);
    } else if (chooser == u"payer name"_s) {
        QTest::mouseDClick(editor->deNAMKL, Qt::LeftButton);
    } else if (chooser == u"bank"_s) {
        QTest::mouseDClick(editor->deMFKB, Qt::LeftButton);
    } else {
        TypeInto(editor->deINNMFKB, fixture::RomashkaInn);
        FocusTo(editor->deKPPA);
    }
    Settle();
    QCOMPARE(choosers().size(), 1);
    QPointer<TADOBrowser> open = choosers().first();

    // A question about unsaved changes is answered "Нет".
    AnswerNextQuestion(QMessageBox::No);
    if (closeBy == u"OK"_s)
        editor->OKButton()->click();
    else if (closeBy == u"Отмена"_s)
        editor->CancelButton()->click();
    else if (closeBy == u"close box"_s)
        editor->close();
    else if (closeBy == u"list"_s)
        list->close();
    else
        f->main->close();
    Settle();
    QVERIFY(!editor);
    QVERIFY(!open);
    QCOMPARE(list.isNull(), closeBy == u"list"_s || closeBy == u"program"_s);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
}

void TstEditorChoosers::debitListNewDocumentOpensOneAccountChooser() {
    TOrvexByPayerBrowser *list =
        TOrvexByPayerBrowser::Open(fixture::RomashkaInn, fixture::RomashkaName);
    Settle();
    list->MainGrid()->InsertRecord();
    Settle();
    auto *editor = qobject_cast<TOrvexForm *>(list->MainGrid()->EditForm.data());
    QVERIFY(editor);
    QCOMPARE(choosers().size(), 1);
    TADOBrowser *accounts = choosers().first();
    QVERIFY(qobject_cast<TAccSelBrowser *>(accounts));
    QVERIFY(accounts->windowTitle().endsWith(u" - Выбор счета плательщика"_s));
    // Back in the editor and out of the INN box again: still the one chooser.
    FocusTo(editor->deINNMFKB);
    FocusTo(editor->deKPPA);
    Settle();
    QCOMPARE(choosers().size(), 1);

    TDataSet *rows = accounts->MainGrid()->DataSet();
    QVERIFY(rows->locate(u"ACCOUNT"_s, QVariant(RomashkaAccount2)));
    QTest::keyClick(accounts->MainGrid(), Qt::Key_Return);
    Settle();
    QVERIFY(choosers().isEmpty());
    QCOMPARE(Value(editor, u"LSKL"_s), RomashkaAccount2);
    FocusTo(editor->deINNMFKB);
    FocusTo(editor->deKPPA);
    Settle();
    QVERIFY(choosers().isEmpty());
    QCOMPARE(Value(editor, u"LSKL"_s), RomashkaAccount2);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
}

void TstEditorChoosers::choosersOnlyChoose_data() {
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("key");
    const struct {
        const char *name;
        const char *chooser;
        const char *table;
        const char *column;
        const char16_t *typed;
        const char *target;
        const char16_t *chosen;
    } choosers[] = {
        {"budget code", "deCODBCLAS", "CBC", "CODE", u"1821030", "CODBCLAS",
         u"18210301000011000110"},
        {"bank", "deMFKB", "BNKSEEK", "NEWNUM", u"04123422", "MFKB", u"041234225"},
        {"payer", "deNAMKL", "CLIENT", "NAME", u"ип", "INNMFKB", u"500100732259"},
    };
    for (const auto &c : choosers) {
        for (const auto &[keyName, key] :
             {std::pair{"Enter", int(Qt::Key_Return)}, std::pair{"F12", int(Qt::Key_F12)},
              std::pair{"Escape", int(Qt::Key_Escape)}})
            QTest::addRow("%s, %s", c.name, keyName)
                << QString::fromLatin1(c.chooser) << QString::fromLatin1(c.table)
                << QString::fromLatin1(c.column) << QString::fromUtf16(c.typed)
                << QString::fromLatin1(c.target)
                << (key == Qt::Key_Escape ? QString() : QString::fromUtf16(c.chosen)) << key;
    }
}

void TstEditorChoosers::choosersOnlyChoose() {
    QFETCH(QString, chooser);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, key);
    const QString cbc = u"INSERT INTO CBC (CODE, NAME) VALUES (?, ?)"_s;
    f->exec(cbc, {u"18210102010011000110"_s, u"НДФЛ"_s});
    f->exec(cbc, {u"18210301000011000110"_s, u"НДС"_s});
    f->exec(cbc, {u"39211302991060000130"_s, u"Прочие доходы"_s});
    f->data().qrCBC.Requery();
    const QString before = Snapshot(*f, table);

    TOrvexForm *form = f->newDocument();
    auto *field = form->findChild<QWidget *>(chooser);
    QVERIFY(field);
    form->PageControl1->setCurrentWidget(form->tsTax);
    FocusTo(field);
    QTest::mouseDClick(field, Qt::LeftButton);
    Settle();
    QCOMPARE(choosers().size(), 1);
    QPointer<TADOBrowser> open = choosers().first();
    TExtDBGrid *grid = open->MainGrid();
    ToColumn(open, column);
    FocusTo(grid);
    TypeText(grid, typed);
    QVERIFY(!grid->DataSet()->isEditing());
    QVERIFY(grid->currentIndex().data().toString().startsWith(typed, Qt::CaseInsensitive));
    QTest::keyClick(grid, Qt::Key(key));
    Settle();
    QVERIFY(!open);
    QFETCH(QString, target);
    QTEST(Value(form, target), "chosen");
    QCOMPARE(Snapshot(*f, table), before);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
}

QTEST_MAIN(TstEditorChoosers)
#include "tst_editorchoosers.moc"
