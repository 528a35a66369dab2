#include "framework/data/connection.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"
#include "support/statementfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The program file's options: which tool runs, and what a wrong call answers.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongCalls_data();
    void statementImportPrintsOneLine_data();
    void statementImportPrintsOneLine();
    void wrongCalls();
    void checkPrintsTheMessages();
    void pdfWritesTheDocument();
    void readOnlyDataFileCheckedAndPrinted();
    void importLoadsTheTable();
    void versionNeedsNoDisplay();
    void toolsWithoutDrawingLoadNoWindowLibraries_data();
    void toolsWithoutDrawingLoadNoWindowLibraries();

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &arguments, bool withDisplay = true,
            const QProcessEnvironment &extra = {}) const;

    QTemporaryDir m_dir;
    QString m_workplace;
};

TestCommandLine::Run TestCommandLine::run(const QStringList &arguments, bool withDisplay,
                                          const QProcessEnvironment &extra) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    if (!withDisplay) {
        environment.remove(u"QT_QPA_PLATFORM"_s);
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVEX_PROGRAM), arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

namespace {

void addDocument(TADOConnection &data) {
    const QVariant date =
        data.dialect().toDatabase(FieldType::Date, QDateTime(QDate(2025, 3, 1), QTime()));
    data.exec(u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, VO, PRIOR, INNMFKB, KPPA, NAMKL, MFKB, "
              "KRKB, LSKL, NAMMFKB, INNMF, KPPB, NAMKOR, MF, KR, LSKOR, NAMMF, NKOR) VALUES (7, "
              "?, 12, 1000, 1, 5, '7707083893', '770101001', 'ООО Ромашка', '041234567', "
              "'30101810500000000567', '40702810500000000001', 'АКБ ПРИМЕР, г. МОСКВА', "
              "'7707654321', '0', 'ИФНС № 1', '041234000', NULL, '40101810800000010001', "
              "'ГУ БАНКА РОССИИ, г. МОСКВА', 'Оплата')"_s,
              {date});
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestCommandLine::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_workplace = m_dir.filePath(u"workplace"_s);
    OrvexWorkplace workplace = OpenOrvexWorkplace(m_workplace);
    addDocument(workplace.data->Connection());
}

// A data file that may not be changed (an archive, a read-only share) is checked and
// printed: the tools write nothing, not even the start-up's clearing of blank accounts.
void TestCommandLine::readOnlyDataFileCheckedAndPrinted() {
    const QString archive = m_dir.filePath(u"archive"_s);
    QString dataFile;
    {
        OrvexWorkplace workplace = OpenOrvexWorkplace(archive);
        addDocument(workplace.data->Connection());
        workplace.data->Connection().exec(u"INSERT INTO ACCOUNT (ACCOUNT_ID) VALUES (50)"_s);
        dataFile = workplace.data->DatabasePath();
    }
    QVERIFY(
        QFile::setPermissions(dataFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileBytes(dataFile);
    const Run check = run({u"--workplace"_s, archive, u"--check"_s, u"7"_s});
    const QString pdf = m_dir.filePath(u"archive.pdf"_s);
    const Run print = run({u"--workplace"_s, archive, u"--pdf"_s, u"7"_s, pdf}, false);
    QVERIFY(QFile::setPermissions(dataFile, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(check.exitCode, 0);
    QCOMPARE(check.out, u"Результат проверки: OK\n"_s);
    QVERIFY2(print.exitCode == 0, qPrintable(print.err));
    QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
    QVERIFY(fileBytes(dataFile) == before);
}

void TestCommandLine::wrongCalls_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("two tools") << QStringList{u"--check"_s, u"7"_s, u"--pdf"_s, u"7"_s, u"x.pdf"_s}
                               << u"Укажите одну команду"_s;
    QTest::newRow("layout alone") << QStringList{u"--layout"_s, u"02"_s}
                                  << u"--layout относится только к команде --pdf"_s;
    QTest::newRow("pdf without file")
        << QStringList{u"--pdf"_s, u"7"_s} << u"укажите один файл PDF"_s;
    QTest::newRow("stray argument") << QStringList{u"lishnee"_s} << u"Лишний аргумент: lishnee"_s;
    QTest::newRow("unknown document") << QStringList{u"--check"_s, u"99"_s} << u"99"_s;
    QTest::newRow("unknown layout")
        << QStringList{u"--pdf"_s, u"7"_s, m_dir.filePath(u"a.pdf"_s), u"--layout"_s, u"03"_s}
        << u"03"_s;
    QTest::newRow("statement with another tool")
        << QStringList{u"--import-statement"_s, u"kl_to_1c.txt"_s, u"--check"_s, u"7"_s}
        << u"Укажите одну команду"_s;
    QTest::newRow("statement without a file name")
        << QStringList{u"--import-statement"_s, u" "_s} << u"укажите файл выписки"_s;
    QTest::newRow("password in the database address")
        << QStringList{u"--database"_s, u"postgresql://buh:Secret1@pg/orvex"_s, u"--check"_s,
                       u"7"_s}
        << u"Адрес базы данных содержит пароль."_s;
}

void TestCommandLine::wrongCalls() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run result = run(QStringList{u"--workplace"_s, m_workplace} + arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!result.err.contains(u"Secret1"_s));
    QVERIFY(result.out.isEmpty());
}

void TestCommandLine::statementImportPrintsOneLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // a part of it; empty: nothing
    const QByteArray statement = statement::Encode(
        statement::Lines({statement::Balance()}, {statement::Document(), statement::Incoming()}),
        "windows-1251");
    QTest::newRow("statement") << statement << 0
                               << u"Выписка: документов 2, сопоставлено 0, новых 1, без пары 1\n"_s
                               << u"Документ № 15 от 18.12.2026 на сумму 20"_s;
    QTest::newRow("no exchange file")
        << QByteArray("PDF") << 1
        << u"Выписка: документов 0, сопоставлено 0, новых 0, без пары 0\n"_s
        << u"не начинается со строки «1CClientBankExchange»"_s;
}

void TestCommandLine::statementImportPrintsOneLine() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString file = m_dir.filePath(u"kl_to_1c.txt"_s);
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(bytes);
    written.close();
    QTemporaryDir workplace;
    const Run result = run({u"--workplace"_s, workplace.path(), u"--import-statement"_s, file});
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, out);
    QVERIFY2(err.isEmpty() ? result.err.isEmpty() : result.err.contains(err),
             qPrintable(result.err));
    if (exitCode == 0) {
        // The same file again changes nothing and says so.
        const Run again = run({u"--workplace"_s, workplace.path(), u"--import-statement"_s, file});
        QCOMPARE(again.out, u"Выписка: документов 2, сопоставлено 1, новых 0, без пары 1\n"_s);
    }
    const Run missing = run({u"--workplace"_s, workplace.path(), u"--import-statement"_s,
                             m_dir.filePath(u"none.txt"_s)});
    QCOMPARE(missing.exitCode, 1);
}

void TestCommandLine::checkPrintsTheMessages() {
    const Run result = run({u"--workplace"_s, m_workplace, u"--check"_s, u"7"_s});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, u"Результат проверки: OK\n"_s);
    // The same file named for the run from another, empty workplace.
    QTemporaryDir other;
    const Run named = run({u"--workplace"_s, other.path(), u"--database"_s,
                           QDir(m_workplace).filePath(u"Orvex.dat"_s), u"--check"_s, u"7"_s});
    QCOMPARE(named.out, u"Результат проверки: OK\n"_s);
    QVERIFY(!QFile::exists(QDir(other.path()).filePath(u"Orvex.dat"_s)));
}

void TestCommandLine::pdfWritesTheDocument() {
    const QString file = m_dir.filePath(u"doc.pdf"_s);
    // No display: the form is drawn all the same.
    const Run result = run(
        {u"--workplace"_s, m_workplace, u"--pdf"_s, u"7"_s, file, u"--layout"_s, u"01"_s}, false);
    QCOMPARE(result.exitCode, 0);
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

void TestCommandLine::importLoadsTheTable() {
    const QString file = QStringLiteral(ORVEX_TEST_DATA) + u"/bic-2017-10-16/BNKSEEK.DBF"_s;
    const Run result = run({u"--workplace"_s, m_workplace, u"--import-banks"_s, file});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.endsWith(u"2108 записей загружено\n"_s), qPrintable(result.out));
    const Run missing =
        run({u"--workplace"_s, m_workplace, u"--import-okato"_s, m_dir.filePath(u"no.dbf"_s)});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(!missing.err.isEmpty());
}

void TestCommandLine::versionNeedsNoDisplay() {
    const Run result = run({u"--version"_s}, false);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.startsWith(u"Orvex "_s));
}

// The tools that draw nothing run in a process that loads none of the window system's
// libraries (half the start-up); the drawing ones and the desktop in the desktop
// program. Both keep the settings name of the program file the user ran.
void TestCommandLine::toolsWithoutDrawingLoadNoWindowLibraries_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("drawing");
    QTest::newRow("version") << QStringList{u"--version"_s} << false;
    QTest::newRow("wrong call") << QStringList{u"--check"_s, u"7"_s, u"--pdf"_s, u"7"_s, u"x.pdf"_s}
                                << false;
    QTest::newRow("check") << QStringList{u"--check"_s, u"7"_s} << false;
    QTest::newRow("bank export") << QStringList{u"--bank-export"_s, m_dir.filePath(u"none.txt"_s),
                                                u"--from"_s,        u"01.01.2000"_s,
                                                u"--to"_s,          u"01.01.2000"_s}
                                 << false;
    QTest::newRow("pdf") << QStringList{u"--pdf"_s, u"7"_s, m_dir.filePath(u"gui.pdf"_s)} << true;
}

void TestCommandLine::toolsWithoutDrawingLoadNoWindowLibraries() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, drawing);
    QTemporaryDir workplace;
    QVERIFY(QFile::copy(QDir(m_workplace).filePath(u"Orvex.dat"_s),
                        QDir(workplace.path()).filePath(u"Orvex.dat"_s)));
    // The loader names each library it loads, at start or later.
    QProcessEnvironment loader;
    loader.insert(u"LD_DEBUG"_s, u"files"_s);
    const Run result =
        run(QStringList{u"--workplace"_s, workplace.path()} + arguments, false, loader);
    QVERIFY2(result.exitCode >= 0, qPrintable(result.err.right(2000)));
    QCOMPARE(result.err.contains(u"libQt6Gui.so"_s), drawing);
    QCOMPARE(result.err.contains(u"libQt6Widgets.so"_s), drawing);
    QVERIFY(!QFile::exists(QDir(workplace.path()).filePath(u"orvex-desktop.wpl"_s)));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
