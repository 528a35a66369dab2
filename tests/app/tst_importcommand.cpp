#include "app/importcommand.h"
#include "app/orvexmainform.h"
#include "apptestsupport.h"
#include "framework/data/connection.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "payment/referenceimport.h"
#include "payment/startup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <shapefil.h>

using namespace Qt::StringLiterals;

class TestImportCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void optionsParsed_data();
    void optionsParsed();
    void importsBanksFromRelativePath();
    void failureKeepsRows_data();
    void failureKeepsRows();
    void menuCommands_data();
    void menuCommands();
    void editorListsShowAnImport();

private:
    int run(const QList<ImportCommand> &commands, QStringList *output, QString *errors);
    int bankRows();

    QTemporaryDir m_dir;
};

void TestImportCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(u"Import"_s));
    QVERIFY(QFile::copy(QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"),
                        m_dir.filePath(u"Import/BNKSEEK.DBF"_s)));
}

int TestImportCommand::run(const QList<ImportCommand> &commands, QStringList *output,
                           QString *errors) {
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(errors);
    const int result = RunImportCommands(commands, m_dir.path(), outStream, errStream);
    *output = out.split(u'\n', Qt::SkipEmptyParts);
    return result;
}

int TestImportCommand::bankRows() {
    OrvexWorkplace workplace = OpenOrvexWorkplace(m_dir.path());
    QSqlQuery query = workplace.data->Connection().exec(u"SELECT COUNT(*) FROM BNKSEEK"_s);
    return query.next() ? query.value(0).toInt() : -1;
}

void TestImportCommand::optionsParsed_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // book number and file, in order
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("banks") << QStringList{u"--import-banks"_s, u"Upd/bnkseek.dbf"_s}
                           << QStringList{u"0 Upd/bnkseek.dbf"_s};
    QTest::newRow("all three, any order")
        << QStringList{u"--import-okato"_s, u"o.dbf"_s,          u"--import-cbc"_s,
                       u"c.dbf"_s,          u"--import-banks"_s, u"b.dbf"_s}
        << QStringList{u"0 b.dbf"_s, u"1 c.dbf"_s, u"2 o.dbf"_s};
}

void TestImportCommand::optionsParsed() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QCommandLineParser parser;
    parser.addOptions(ImportCommandOptions());
    QVERIFY2(parser.parse(QStringList{u"orvex"_s} + arguments), qPrintable(parser.errorText()));
    QStringList found;
    for (const ImportCommand &command : ImportCommandsOf(parser))
        found << u"%1 %2"_s.arg(int(command.book)).arg(command.fileName);
    QCOMPARE(found, expected);
}

void TestImportCommand::importsBanksFromRelativePath() {
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QStringList output;
    QString errors;
    const int result = run({{ReferenceBook::Banks, u"Import/bnkseek.dbf"_s}}, &output, &errors);
    QDir::setCurrent(previous);
    QCOMPARE(result, kImportCommandDone);
    QCOMPARE(output, (QStringList{u"Импорт справочника банков"_s, u"2108 записей загружено"_s}));
    QCOMPARE(errors, QString());

    OrvexWorkplace workplace = OpenOrvexWorkplace(m_dir.path());
    QSqlQuery query = workplace.data->Connection().exec(
        u"SELECT NAMEP, NNP, KSNP FROM BNKSEEK WHERE NEWNUM = '044525225'"_s);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), u"ПАО СБЕРБАНК"_s);
    QCOMPARE(query.value(1).toString(), u"МОСКВА"_s);
    QCOMPARE(query.value(2).toString(), u"30101810400000000225"_s);
}

void TestImportCommand::failureKeepsRows_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("truncated directory") << u"Cut/bnkseek.dbf"_s << u"обрезан"_s;
    QTest::newRow("no table in the folder") << u"Empty/bnkseek.dbf"_s << u"нет файла"_s;
}

// Runs after the good import: the 2,108 banks survive each failure.
void TestImportCommand::failureKeepsRows() {
    QFETCH(QString, file);
    QFETCH(QString, inMessage);
    QVERIFY(QDir(m_dir.path()).mkpath(u"Cut"_s));
    QVERIFY(QDir(m_dir.path()).mkpath(u"Empty"_s));
    const QString cut = m_dir.filePath(u"Cut/bnkseek.dbf"_s);
    if (!QFile::exists(cut)) {
        QVERIFY(QFile::copy(m_dir.filePath(u"Import/BNKSEEK.DBF"_s), cut));
        QVERIFY(QFile::setPermissions(cut, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::resize(cut, 300000));
    }
    QCOMPARE(bankRows(), 2108);

    QStringList output;
    QString errors;
    QCOMPARE(run({{ReferenceBook::Banks, m_dir.filePath(file)}, {ReferenceBook::Okato, cut}},
                 &output, &errors),
             kImportCommandFailed);
    QVERIFY2(errors.contains(inMessage), qPrintable(errors));
    QVERIFY2(errors.contains(QDir::toNativeSeparators(QFileInfo(m_dir.filePath(file)).path())),
             qPrintable(errors));
    QCOMPARE(errors.count(u'\n'), 1); // the import after the failure did not run
    QCOMPARE(output, QStringList{u"Импорт справочника банков"_s});
    QCOMPARE(bankRows(), 2108);
}

void TestImportCommand::menuCommands_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("initialFile");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("chosen"); // in the Import folder; empty: the dialog is cancelled
    QTest::addColumn<QString>("hint");   // after the command
    QTest::addColumn<QString>("error");  // in the error box; empty: none

    QTest::newRow("banks") << u"N26"_s << u"Открытие файла - справочник банков"_s
                           << u"Справочник банков (bnkseek.dbf *_ED807_full.xml *.zip)"_s
                           << u"BNKSEEK.DBF"_s << u"BNKSEEK"_s << u"BNKSEEK.DBF"_s
                           << u"2108 записей загружено"_s << QString();
    // The archive as downloaded from the Bank of Russia.
    QTest::newRow("banks from ED807")
        << u"N26"_s << u"Открытие файла - справочник банков"_s
        << u"Справочник банков (bnkseek.dbf *_ED807_full.xml *.zip)"_s << u"BNKSEEK.DBF"_s
        << u"BNKSEEK"_s << u"20230518ED01OSBR.zip"_s << u"1627 записей загружено"_s << QString();
    QTest::newRow("budget codes") << u"N23"_s
                                  << u"Открытие файла - классификатор платежей в бюджет"_s
                                  << u"Классификатор платежей в бюджет (CBC.dbf)"_s << u"CBC.dbf"_s
                                  << u"CBC"_s << u"CBC.dbf"_s << u"2 записей загружено"_s
                                  << QString();
    QTest::newRow("OKATO cancelled")
        << u"N24"_s << u"Открытие файла - ОКАТО"_s << u"ОКАТО (OKATO.dbf)"_s << u"OKATO.dbf"_s
        << u"OKATO"_s << QString() << u"Программа готова к работе"_s << QString();
    // The file in the Import folder is not an OKATO list.
    QTest::newRow("OKATO from a foreign file")
        << u"N24"_s << u"Открытие файла - ОКАТО"_s << u"ОКАТО (OKATO.dbf)"_s << u"OKATO.dbf"_s
        << u"OKATO"_s << u"OKATO.dbf"_s << u"Программа готова к работе"_s
        << u"Импорт ОКАТО не выполнен"_s;
}

// The three commands of the service menu: the file dialog with its title, filter and
// initial file in the workplace's Import folder, then the import with its count in the
// hint line; a cancelled dialog leaves the table as it was.
void TestImportCommand::menuCommands() {
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, initialFile);
    QFETCH(QString, table);
    QFETCH(QString, chosen);
    QFETCH(QString, hint);
    QFETCH(QString, error);

    TestWorkplace workplace;
    const QString import = workplace.folder() + u"/Import/"_s;
    QVERIFY(QDir().mkpath(import));
    // The distribution's own spelling of the directory file.
    QVERIFY(QFile::copy(QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"),
                        import + u"BNKSEEK.DBF"_s));
    QVERIFY(QFile::copy(QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"),
                        import + u"OKATO.dbf"_s));
    QVERIFY(QFile::copy(QStringLiteral(ORVEX_TEST_DATA "/ed807/20230518ED01OSBR.zip"),
                        import + u"20230518ED01OSBR.zip"_s));
    DBFHandle codes = DBFCreate(QFile::encodeName(import + u"CBC.dbf"_s).constData());
    QVERIFY(codes);
    DBFAddField(codes, "CODE", FTString, 20, 0);
    DBFAddField(codes, "NAME", FTString, 40, 0);
    DBFWriteStringAttribute(codes, 0, 0, "18210102010011000110");
    DBFWriteStringAttribute(codes, 0, 1, "NDFL");
    DBFWriteStringAttribute(codes, 1, 0, "18210301000011000110");
    DBFWriteStringAttribute(codes, 1, 1, "NDS");
    DBFClose(codes);

    CollectedMessages messages;
    std::unique_ptr<TOrvexMainForm> form = StartMainForm(workplace);
    TADOConnection &data = form->OrvexMainData()->Connection();
    auto rows = [&data, &table] {
        QSqlQuery query = data.exec(u"SELECT COUNT(*) FROM "_s + table);
        return query.next() ? query.value(0).toInt() : -1;
    };
    if (table != u"BNKSEEK"_s) // a row that a failed or cancelled import must keep
        data.exec(u"INSERT INTO %1 (CODE, NAME) VALUES ('00000000000', 'Прежняя')"_s.arg(table));
    const int before = rows();
    QVERIFY(before > 0 || table == u"BNKSEEK"_s);

    QString seenTitle, seenFilter, seenFile, seenFolder;
    bool openEnabled = false;
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, answer);
            return;
        }
        seenTitle = dialog->windowTitle();
        seenFilter = dialog->nameFilters().join(u";;"_s);
        seenFolder = dialog->directory().absolutePath();
        auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        if (!edit) {
            dialog->reject();
            return;
        }
        seenFile = edit->text();
        if (chosen.isEmpty()) {
            dialog->reject();
            return;
        }
        // The user picks the file, unless it is the one offered, and confirms it.
        if (chosen != seenFile)
            dialog->selectFile(chosen);
        // The offered file is the one on disk: "Открыть" is available for it.
        openEnabled =
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open)->isEnabled();
        QTest::keyClick(edit, Qt::Key_Return);
    };
    QTimer::singleShot(0, answer);
    form->MenuItem(item)->trigger();

    QCOMPARE(seenTitle, title);
    QCOMPARE(seenFilter, filter);
    QCOMPARE(seenFile, initialFile);
    QCOMPARE(seenFolder, QDir(import).absolutePath());
    if (!chosen.isEmpty())
        QVERIFY(openEnabled);
    QCOMPARE(messages.errors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(messages.errors.first().contains(error), qPrintable(messages.errors.first()));
    QCOMPARE(form->findChild<QLabel *>(u"lbHint"_s)->text(), hint);
    QVERIFY(!form->findChild<QProgressBar *>(u"Gauge1"_s)->isVisible());
    QCOMPARE(rows(),
             chosen.isEmpty() || !error.isEmpty() ? before : hint.section(u' ', 0, 0).toInt());
    QVERIFY(!QApplication::overrideCursor());
    // The shared list of the table, which the lists, drop-downs and choosers show, holds
    // the loaded rows without a refresh.
    if (!chosen.isEmpty() && error.isEmpty()) {
        TOrvexMainData &main = *form->OrvexMainData();
        const TDataSet &list = table == u"BNKSEEK"_s ? main.qrBank
                               : table == u"CBC"_s   ? main.qrCBC
                                                     : main.qrOKATO;
        QVERIFY(list.active());
        QCOMPARE(list.recordCount(), rows());
    }
    // A directory of long ago asks to be loaded anew.
    if (table == u"BNKSEEK"_s && !chosen.isEmpty() && error.isEmpty())
        QVERIFY2(messages.texts.join(u'\n').contains(u"старше 30 дней"_s),
                 qPrintable(messages.texts.join(u'\n')));
    // The editor's look-ups see the new directory at once.
    if (chosen.endsWith(u".zip"_s))
        QCOMPARE(form->OrvexMainData()->BankNamePlace(u"017003983"_s).corrAccount,
                 u"40102810445370000059"_s);
}

// A document editor open while a code list is loaded offers the new codes at once.
void TestImportCommand::editorListsShowAnImport() {
    TestWorkplace workplace;
    workplace.setParams({{u"CurrentUser.Info3"_s, u"1"_s}}); // no quick-start window
    CollectedMessages messages;
    std::unique_ptr<TOrvexMainForm> form = StartMainForm(workplace);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->RunMenuItem(u"N1"_s);
    auto *documents = qobject_cast<TADOBrowser *>(form->FindForm(u"TOrvexBrowser"_s));
    QVERIFY(documents);
    documents->MainGrid()->InsertRecord();
    auto *okato = form->ActiveChild()->findChild<QComboBox *>(u"cbOKATO"_s);
    QVERIFY(okato);
    // The list has been dropped down once, so it has read its rows before the import.
    okato->showPopup();
    okato->hidePopup();
    QCOMPARE(okato->model()->rowCount(), 0);
    const QString file = workplace.folder() + u"/OKATO.dbf"_s;
    DBFHandle codes = DBFCreate(QFile::encodeName(file).constData());
    QVERIFY(codes);
    DBFAddField(codes, "CODE", FTString, 11, 0);
    DBFAddField(codes, "NAME", FTString, 40, 0);
    for (int row = 0; row < 3; ++row) {
        DBFWriteStringAttribute(codes, row, 0, QByteArray::number(45000000000 + row).constData());
        DBFWriteStringAttribute(codes, row, 1, "Moskva");
    }
    DBFClose(codes);
    QCOMPARE(ImportOKATO(form->OrvexMainData()->Connection(), file, {}), 3);
    QCOMPARE(okato->model()->rowCount(), 3);
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
}

QTEST_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
