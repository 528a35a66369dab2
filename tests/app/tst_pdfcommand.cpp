#include "app/pdfcommand.h"
#include "framework/data/connection.h"
#include "framework/data/paramstore.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

QString PdfText(const QString &file) {
    QProcess process;
    process.start(u"pdftotext"_s, {file, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return u"pdftotext failed"_s;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfTitle(const QString &file) {
    QProcess process;
    process.start(u"pdfinfo"_s, {file});
    process.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"Title:"_s))
            return line.mid(6).trimmed();
    }
    return {};
}

} // namespace

class TestPdfCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesDocument_data();
    void writesDocument();
    void unknownDocumentOrLayout_data();
    void unknownDocumentOrLayout();
    void badLayoutLeavesWorkplaceAlone();
    void unwritableFileFails();

private:
    int run(const PdfCommand &command, QString *message);

    QTemporaryDir m_dir;
    OrvexWorkplace m_workplace;
};

void TestPdfCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_workplace = OpenOrvexWorkplace(m_dir.filePath(u"workplace"_s));
    TADOConnection &data = m_workplace.data->Connection();
    const SqlDialect &dialect = data.dialect();
    const QString insert =
        u"INSERT INTO RKCDOF (ORVEX_ID, ND, DD, SU, VO, NAMKL, NAMMFKB, NKOR, SSTATUS) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    const QVariant date =
        dialect.toDatabase(FieldType::Date, QDateTime(QDate(2026, 12, 18), QTime()));
    data.exec(insert, {101, 15, date, 1234.5, 1, u"ООО \"Ромашка\""_s, u"ПАО СБЕРБАНК, г. Москва"_s,
                       u"Оплата по счёту\r\nНДС не облагается"_s, u"2"_s});
    data.exec(insert, {102, 16, date, 99.0, 16, u"АО \"Василёк\""_s, u"БАНК, г. Тверь"_s,
                       u"Частичная оплата"_s, QVariant()});
    data.exec(u"UPDATE CONST SET DEVIDEBANKPLACE=?, BANKPLACEDEVIDER=? WHERE CONST_ID=1"_s,
              {dialect.toDatabase(FieldType::Bool, true), u", "_s});
    m_workplace.params->SaveParam(u"Orvex.Shape.Pen.Width"_s, 1);
}

int TestPdfCommand::run(const PdfCommand &command, QString *message) {
    QTextStream errors(message);
    return RunPdfCommand(command, m_workplace, errors);
}

void TestPdfCommand::writesDocument_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("order by its operation kind")
        << u"101"_s << QString() << u"Платежное поручение 15"_s
        << QStringList{u"0401060"_s,
                       u"18.12.2026"_s,
                       u"1234-50"_s,
                       u"02"_s,
                       u"Одна тысяча двести тридцать четыре рубля 50 копеек"_s,
                       u"НДС не облагается"_s,
                       u"г. Москва"_s};
    QTest::newRow("ordinance by its operation kind")
        << u"102"_s << QString() << u"Платежный ордер 16"_s
        << QStringList{u"0401066"_s, u"99-00"_s, u"16"_s, u"г. Тверь"_s};
    QTest::newRow("layout named") << u"101"_s << u"09"_s << u"Мемориальный ордер 15"_s
                                  << QStringList{u"0401108"_s, u"1234-50"_s};
}

void TestPdfCommand::writesDocument() {
    QFETCH(QString, id);
    QFETCH(QString, layout);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    const QString file = m_dir.filePath(u"doc.pdf"_s);
    QFile::remove(file);
    QString message;
    QCOMPARE(run({id, file, layout}, &message), kPdfCommandDone);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(PdfTitle(file), title);
    const QString text = PdfText(file);
    for (const QString &expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(expected + u" in\n"_s + text));
    QVERIFY(!text.contains(u"СБЕРБАНК,"_s)); // the place printed apart
}

void TestPdfCommand::unknownDocumentOrLayout_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such document")
        << u"999"_s << QString() << u"Документ с кодом 999 не найден"_s;
    QTest::newRow("not a number") << u"1; DROP TABLE RKCDOF"_s << QString()
                                  << u"Неверный код документа «1; DROP TABLE RKCDOF»"_s;
    QTest::newRow("empty") << QString() << QString() << u"Неверный код документа"_s;
    QTest::newRow("unknown layout")
        << u"101"_s << u"03"_s << u"Неизвестный вид печатной формы «03»"_s;
}

void TestPdfCommand::unknownDocumentOrLayout() {
    QFETCH(QString, id);
    QFETCH(QString, layout);
    QFETCH(QString, message);
    const QString file = m_dir.filePath(u"none.pdf"_s);
    QString errors;
    QCOMPARE(run({id, file, layout}, &errors), kPdfCommandUnknown);
    QVERIFY2(errors.startsWith(message), qPrintable(errors));
    QVERIFY(!QFile::exists(file));
    QVERIFY(m_workplace.data->Connection().hasTable(u"RKCDOF"_s));
}

void TestPdfCommand::badLayoutLeavesWorkplaceAlone() {
    const QString folder = m_dir.filePath(u"untouched"_s);
    QString message;
    QTextStream errors(&message);
    QCOMPARE(RunPdfCommand({u"101"_s, m_dir.filePath(u"x.pdf"_s), u"1"_s}, folder, errors),
             kPdfCommandUnknown);
    QVERIFY(!message.isEmpty());
    QVERIFY(!QDir(folder).exists());
}

void TestPdfCommand::unwritableFileFails() {
    QString message;
    const QString file = m_dir.filePath(u"missing/folder/doc.pdf"_s);
    QCOMPARE(run({u"101"_s, file, QString()}, &message), kPdfCommandFailed);
    QVERIFY2(message.contains(u"doc.pdf"_s), qPrintable(message));
}

QTEST_MAIN(TestPdfCommand)
#include "tst_pdfcommand.moc"
