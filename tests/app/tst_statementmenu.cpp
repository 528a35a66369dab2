// "Импорт выписки..." of the "&Сервис" menu in the started program: the file chosen in
// the dialog is imported, the result shown, and the open document list shows at once
// which orders the bank executed and which payments came in.

#include "apptestsupport.h"

#include "app/orvexmainform.h"
#include "framework/data/dataset.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "support/nextmodal.h"
#include "support/statementfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Answers the open dialog with the path, as the user types it.
void ChooseInNextDialog(const QString &path, QString *start) {
    fixture::onNextModal([path, start](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "no file dialog");
        auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(edit);
        *start = QDir(dialog->directory()).filePath(edit->text());
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

void Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TstStatementMenu : public QObject {
    Q_OBJECT
private slots:
    void importFromTheMenu_data();
    void importFromTheMenu();
};

void TstStatementMenu::importFromTheMenu_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // what the box says; empty: none
    QTest::addColumn<QString>("error"); // a part of the error box; empty: none
    QTest::addColumn<QString>("state"); // of the stored order in the list afterwards
    QTest::newRow("statement") << statement::Encode(statement::Lines({statement::Balance()},
                                                                     {statement::Document(),
                                                                      statement::Incoming()}),
                                                    "windows-1251")
                               << u"Выписка: документов 2, сопоставлено 1, новых 1, без пары 0"_s
                               << QString() << u"Исполнен"_s;
    QTest::newRow("not a statement")
        << QByteArray("%PDF-1.4") << QString() << u"Выписка не загружена: в файле «%1» не найдено"_s
        << u"Выгружен"_s;
}

void TstStatementMenu::importFromTheMenu() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QString, state);
    CollectedMessages messages;
    TestWorkplace workplace;
    workplace.setParams({{u"CurrentUser.Info3"_s, u"1"_s}}); // no quick-start window
    auto main = StartMainForm(workplace);
    TADOConnection &connection = main->OrvexMainData()->Connection();
    connection.exec(
        u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, LSKL, LSKOR, SOST) VALUES (1000, ?, "
        u"15, 20000.5, ?, ?, 'Выгружен')"_s,
        {connection.dialect().toDatabase(FieldType::Date,
                                         QDateTime(QDate(2026, 12, 18), QTime(0, 0))),
         statement::FirmAccount, statement::OtherAccount});
    main->RunMenuItem(u"N1"_s);
    auto *list = qobject_cast<TADOBrowser *>(main->FindForm(u"TOrvexBrowser"_s));
    QVERIFY(list);
    TDataSet &documents = *list->MainGrid()->DataSet();
    QCOMPARE(documents.recordCount(), 1);

    const QString path = QDir(workplace.folder()).filePath(u"bank/kl_to_1c.txt"_s);
    QVERIFY(QDir(workplace.folder()).mkpath(u"bank"_s));
    Write(path, bytes);
    QString start;
    ChooseInNextDialog(path, &start);
    main->RunMenuItem(u"miImportStatement"_s);
    QCOMPARE(start, QDir(workplace.folder()).filePath(u"kl_to_1c.txt"_s));
    if (text.isEmpty())
        QVERIFY(messages.texts.isEmpty());
    else
        QCOMPARE(messages.texts, QStringList{text});
    if (error.isEmpty())
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u"; "_s)));
    else
        QVERIFY2(messages.errors.value(0).contains(error.arg(QDir::toNativeSeparators(path))),
                 qPrintable(messages.errors.join(u"; "_s)));
    // The open list was read again: the order's state, and the payment that came in.
    QVERIFY(documents.locate(u"ORVEX_ID"_s, 1000));
    QCOMPARE(documents.fieldByName(u"SOST"_s).asString(), state);
    QCOMPARE(documents.recordCount(), text.isEmpty() ? 1 : 2);
}

QTEST_MAIN(TstStatementMenu)
#include "tst_statementmenu.moc"
