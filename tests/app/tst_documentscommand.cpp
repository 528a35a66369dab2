#include "app/documentscommand.h"
#include "documentrows.h"
#include "framework/data/connection.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;
using fixture::PaymentOrder;
using fixture::With;

namespace {

QString PdfText(const QString &file, int page = 0) {
    QProcess process;
    QStringList arguments{u"-layout"_s};
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    process.start(u"pdftotext"_s, arguments << file << u"-"_s);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return u"pdftotext failed"_s;
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString &file) {
    QProcess process;
    process.start(u"pdfinfo"_s, {file});
    process.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

} // namespace

class TestDocumentsCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void manyDocumentsInOnePdf();
    void layoutForAll();
    void refusals_data();
    void refusals();
    void registerOfPeriod();
    void exitCodesOfTheProgram_data();
    void exitCodesOfTheProgram();

private:
    void insert(const QVariantMap &columns);
    int run(const DocumentsCommand &command, QString *errors = nullptr);
    QString file() const { return m_dir.filePath(u"out.pdf"_s); }

    QTemporaryDir m_dir;
    OrvexWorkplace m_workplace;
};

void TestDocumentsCommand::insert(const QVariantMap &columns) {
    fixture::InsertDocument(m_workplace.data->Connection(), columns);
}

int TestDocumentsCommand::run(const DocumentsCommand &command, QString *errors) {
    QFile::remove(command.file);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = RunDocumentsCommand(command, m_workplace, outStream, errStream);
    if (errors)
        *errors = err;
    return code;
}

void TestDocumentsCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_workplace = OpenOrvexWorkplace(m_dir.filePath(u"workplace"_s));
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 1}}));
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 2},
                                 {u"ND"_s, 4},
                                 {u"VO"_s, 2},
                                 {u"SU"_s, 250.25},
                                 {u"DD"_s, QDateTime(QDate(2026, 12, 2), QTime())}}));
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 3},
                                 {u"ND"_s, 5},
                                 {u"VO"_s, 16},
                                 {u"DD"_s, QDateTime(QDate(2026, 12, 2), QTime())}}));
    // Its check fails: no receiver INN.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 4},
                                 {u"ND"_s, 6},
                                 {u"INNMF"_s, QVariant()},
                                 {u"DD"_s, QDateTime(QDate(2026, 12, 5), QTime())}}));
}

void TestDocumentsCommand::manyDocumentsInOnePdf() {
    DocumentsCommand command;
    command.file = file();
    command.keys = {3, 1, 2};
    QString errors;
    QCOMPARE(run(command, &errors), kDocumentsDone);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(PdfPages(file()), 3);
    // In the order asked for, each on the layout of its kind.
    QVERIFY(PdfText(file(), 1).contains(u"0401066"_s));
    QVERIFY(PdfText(file(), 2).contains(u"0401060"_s));
    QVERIFY(PdfText(file(), 3).contains(u"0401061"_s));
    QVERIFY(PdfText(file(), 3).contains(u"250-25"_s));

    command.keys.clear();
    command.from = QDate(2026, 12, 2);
    command.to = QDate(2026, 12, 2);
    QCOMPARE(run(command), kDocumentsDone);
    QCOMPARE(PdfPages(file()), 2);
}

void TestDocumentsCommand::layoutForAll() {
    DocumentsCommand command;
    command.file = file();
    command.keys = {1, 2};
    command.layoutCode = u"09"_s;
    QCOMPARE(run(command), kDocumentsDone);
    QCOMPARE(PdfText(file(), 1).count(u"0401108"_s), 1);
    QCOMPARE(PdfText(file(), 2).count(u"0401108"_s), 1);
}

void TestDocumentsCommand::refusals_data() {
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("a document fails its check")
        << QList<qint64>{1, 4} << QString() << kDocumentsRefused << u"№ 6 от 05.12.2026"_s;
    QTest::newRow("no such document")
        << QList<qint64>{1, 99} << QString() << kDocumentsWrongCall << u"99"_s;
    QTest::newRow("no such layout") << QList<qint64>{1} << u"03"_s << kDocumentsWrongCall
                                    << u"Неизвестный вид печатной формы «03»"_s;
}

// Nothing is written when a document fails or is missing, as in the upload.
void TestDocumentsCommand::refusals() {
    QFETCH(QList<qint64>, keys);
    QFETCH(QString, layout);
    QFETCH(int, code);
    QFETCH(QString, message);
    DocumentsCommand command;
    command.file = file();
    command.keys = keys;
    command.layoutCode = layout;
    QString errors;
    QCOMPARE(run(command, &errors), code);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QVERIFY(!QFile::exists(file()));
}

void TestDocumentsCommand::registerOfPeriod() {
    DocumentsCommand command;
    command.output = DocumentsCommand::Output::Register;
    command.file = file();
    command.from = QDate(2026, 12, 1);
    command.to = QDate(2026, 12, 31);
    QCOMPARE(run(command), kDocumentsDone);
    const QString text = PdfText(file());
    // The register lists every document of the period, the faulty one too.
    for (const QString &expected :
         {u"за период с 01.12.2026 по 31.12.2026"_s, u"Всего документов: 4 (Четыре документа)"_s,
          u"На сумму: 3250-25"_s, u"Три тысячи двести пятьдесят рублей 25 копеек"_s,
          u"Плательщик: ООО «Ромашка», ИНН 7707083893"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));

    command.from = QDate(2027, 1, 1);
    command.to = QDate(2027, 1, 31);
    QString errors;
    QCOMPARE(run(command, &errors), kDocumentsRefused);
    QVERIFY(errors.contains(u"Нет документов"_s));
}

void TestDocumentsCommand::exitCodesOfTheProgram_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString out = file();
    QTest::newRow("many into one PDF")
        << QStringList{u"--pdf"_s, out, u"--ids"_s, u"1,2,3"_s} << 0 << u"Документов в файле: 3"_s;
    QTest::newRow("by dates") << QStringList{u"--pdf"_s,      out,       u"--from"_s,
                                             u"01.12.2026"_s, u"--to"_s, u"02.12.2026"_s}
                              << 0 << u"Документов в файле: 3"_s;
    QTest::newRow("register") << QStringList{u"--register"_s, out,       u"--from"_s,
                                             u"01.12.2026"_s, u"--to"_s, u"31.12.2026"_s}
                              << 0 << u"Реестр документов: 4"_s;
    QTest::newRow("faulty document")
        << QStringList{u"--pdf"_s, out, u"--ids"_s, u"1,4"_s} << 1 << u"не печатаются"_s;
    QTest::newRow("missing document")
        << QStringList{u"--pdf"_s, out, u"--ids"_s, u"1,77"_s} << 2 << u"77"_s;
    QTest::newRow("stray file") << QStringList{u"--pdf"_s, out, u"--ids"_s, u"1"_s, u"x.pdf"_s} << 2
                                << u"Лишний аргумент"_s;
    QTest::newRow("register without documents")
        << QStringList{u"--register"_s, out} << 2 << u"Для --register укажите документы"_s;
    QTest::newRow("register with a layout")
        << QStringList{u"--register"_s, out, u"--ids"_s, u"1"_s, u"--layout"_s, u"01"_s} << 2
        << u"--layout относится только к команде --pdf"_s;
    QTest::newRow("selection without a command")
        << QStringList{u"--ids"_s, u"1"_s} << 2 << u"относятся к командам"_s;
}

void TestDocumentsCommand::exitCodesOfTheProgram() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFile::remove(file());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORVEX_PROGRAM),
                  QStringList{u"--workplace"_s, m_dir.filePath(u"workplace"_s)} + arguments);
    QVERIFY(program.waitForFinished(120000));
    const QString said = QString::fromUtf8(program.readAllStandardOutput()) +
                         QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), code);
    QVERIFY2(said.contains(message), qPrintable(said));
    QCOMPARE(QFile::exists(file()), code == 0);
}

QTEST_MAIN(TestDocumentsCommand)
#include "tst_documentscommand.moc"
