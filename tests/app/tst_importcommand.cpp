#include "app/importcommand.h"
#include "framework/data/connection.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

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

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
