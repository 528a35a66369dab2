// The statement window on the look-up fixture database after an import: the stored
// statements by account and period, the balance check of the current one (a mismatch
// named), and the documents of that statement below.

#include "support/editorfixture.h"

#include "framework/data/datasource.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/extdbgrid.h"
#include "payment/statementimport.h"
#include "references/referencewindows.h"
#include "references/statementbrowser.h"
#include "support/statementfixture.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class TstStatementBrowser : public QObject {
    Q_OBJECT
private slots:
    void showsStatementsWithTheirCheck();
};

void TstStatementBrowser::showsStatementsWithTheirCheck() {
    EditorFixture f;
    QVERIFY2(f.main->MainDataModule(), qPrintable(f.messages.join(u"; "_s)));
    statement::Balance earlier;
    earlier.from = earlier.to = u"17.12.2026"_s;
    earlier.opening = u"90000.00"_s;
    earlier.credit = u"10000.00"_s;
    earlier.debit = u"0"_s;
    earlier.closing = u"100000.01"_s; // a kopeck more than the turnovers give
    const BankStatement read = ReadBankStatement(
        statement::Encode(statement::Lines({statement::Balance(), earlier},
                                           {statement::Document(), statement::Incoming()}),
                          "windows-1251"));
    ImportBankStatement(f.data(), read, u"kl_to_1c.txt"_s, QDateTime::currentDateTime());

    TStatementBrowser *window = nullptr;
    for (const ReferenceWindow &entry : ReferenceWindows())
        if (entry.className == u"TStatementBrowser"_s)
            window =
                qobject_cast<TStatementBrowser *>(f.main->ShowForm(entry.className, entry.create));
    QVERIFY(window);
    Settle();
    QCOMPARE(window->windowTitle(), u"Выписки банка"_s);
    TDataSet &statements = *window->MainGrid()->DataSet();
    QCOMPARE(statements.recordCount(), 2);
    auto *documents = window->findChild<TExtDBGrid *>(u"grDocuments"_s);
    QVERIFY(documents);
    auto *check = window->findChild<QLabel *>(u"lbBalanceCheck"_s);
    QVERIFY(check);

    // Ordered by account and period: the 17th first, its figures a kopeck off.
    QCOMPARE(statements.fieldByName(u"DFROM"_s).asDate(), QDate(2026, 12, 17));
    QVERIFY2(check->text().contains(u"Остатки не сходятся"_s), qPrintable(check->text()));
    QVERIFY2(check->text().contains(u"(расхождение 0,01)"_s), qPrintable(check->text()));
    QCOMPARE(documents->DataSet()->recordCount(), 0);

    statements.next();
    QCOMPARE(statements.fieldByName(u"DFROM"_s).asDate(), QDate(2026, 12, 18));
    QCOMPARE(check->text(),
             u"Остатки сходятся: начальный остаток + поступило − списано = конечный остаток."_s);
    TDataSet &rows = *documents->DataSet();
    QCOMPARE(rows.recordCount(), 2);
    QStringList outcomes;
    for (rows.first(); !rows.eof(); rows.next())
        outcomes << rows.fieldByName(u"DOCNUM"_s).asString() + u' ' +
                        rows.fieldByName(u"OUTCOME"_s).asString();
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{u"15 Без пары"_s, u"301 Новый"_s}));
    // The document, its amount and what the import did come first.
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << documents->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{u"№ док-та"_s, u"Дата"_s, u"Сумма"_s, u"Итог"_s}));
    // The links between the rows are no columns for the user.
    QCOMPARE(documents->Model()->columnOfField(u"DOCKEY"_s), -1);
    QVERIFY(f.messages.isEmpty());
}

QTEST_MAIN(TstStatementBrowser)
#include "tst_statementbrowser.moc"
