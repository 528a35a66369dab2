#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/paramstore.h"
#include "framework/data/workplace.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The parameter store on a real settings file made the way a workplace makes it.
class TestParamStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingKeyReturnsDefault();
    void savedValuesReadBack_data();
    void savedValuesReadBack();
    void otherLetterCaseUpdatesTheOneRow();
    void emptyValueWinsOverDefault();
    void intParamOnNonNumberNamesTheText_data();
    void intParamOnNonNumberNamesTheText();
    void boolParamReadsFirstLetter_data();
    void boolParamReadsFirstLetter();
    void readingWritesNothing();
    void valuesAreBoundNotSpliced();
    void longKeyAndPathFit();

private:
    int rowCount();
    QString storedName();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TADOConnection> connection;
    std::unique_ptr<ParamStore> store;
};

void TestParamStore::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    connection = std::make_unique<TADOConnection>();
    OpenSettingsDatabase(*connection, Workplace(dir->path()));
    store = std::make_unique<ParamStore>(*connection);
}

void TestParamStore::cleanup() {
    store.reset();
    connection.reset();
    dir.reset();
}

int TestParamStore::rowCount() {
    QSqlQuery query = connection->exec(u"SELECT COUNT(*) FROM params"_s);
    return query.next() ? query.value(0).toInt() : -1;
}

QString TestParamStore::storedName() {
    QSqlQuery query = connection->exec(u"SELECT NAME FROM params"_s);
    return query.next() ? query.value(0).toString() : QString();
}

void TestParamStore::missingKeyReturnsDefault() {
    QCOMPARE(store->LoadIntParam(u"Orvex.Copies"_s, 3), 3);
    QCOMPARE(store->LoadBoolParam(u"Some.Flag"_s, true), true);
    QCOMPARE(store->LoadStrParam(u"PercentNDS"_s, u"22"_s), u"22"_s);
    QCOMPARE(rowCount(), 0);
}

void TestParamStore::savedValuesReadBack_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("integer") << QVariant(42) << u"42"_s;
    QTest::newRow("negative integer") << QVariant(-7) << u"-7"_s;
    QTest::newRow("64-bit integer") << QVariant(qint64(5000000000)) << u"5000000000"_s;
    QTest::newRow("text unchanged") << QVariant(u" 20 "_s) << u" 20 "_s;
    QTest::newRow("Cyrillic path")
        << QVariant(u"/home/бухгалтер/Orvex.dat"_s) << u"/home/бухгалтер/Orvex.dat"_s;
    QTest::newRow("true reads back as true") << QVariant(true) << u"True"_s;
    QTest::newRow("false") << QVariant(false) << u"False"_s;
}

void TestParamStore::savedValuesReadBack() {
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    store->SaveParam(u"Key"_s, value);
    QCOMPARE(store->LoadStrParam(u"Key"_s, u"default"_s), stored);
    if (value.typeId() == QMetaType::Bool)
        QCOMPARE(store->LoadBoolParam(u"Key"_s, !value.toBool()), value.toBool());
}

void TestParamStore::otherLetterCaseUpdatesTheOneRow() {
    store->SaveParam(u"TOrvexMainForm.Left"_s, 10);
    store->SaveParam(u"torvexmainform.LEFT"_s, 20);
    QCOMPARE(rowCount(), 1);
    QCOMPARE(storedName(), u"torvexmainform.LEFT"_s);
    QCOMPARE(store->LoadIntParam(u"TORVEXMAINFORM.left"_s, 0), 20);

    // Letter case of Cyrillic letters too, which the SQLite file itself does not fold.
    store->SaveParam(u"Окно.Ширина"_s, 1);
    store->SaveParam(u"ОКНО.ширина"_s, 2);
    QCOMPARE(rowCount(), 2);
    QCOMPARE(store->LoadIntParam(u"окно.ШИРИНА"_s, 0), 2);
}

void TestParamStore::emptyValueWinsOverDefault() {
    store->SaveParam(u"Connection.DBQ"_s, QString());
    QCOMPARE(store->LoadStrParam(u"connection.dbq"_s, u"/default/Orvex.dat"_s), QString());
    QCOMPARE(store->LoadBoolParam(u"Connection.DBQ"_s, true), false);
    QVERIFY_THROWS_EXCEPTION(ConversionError, store->LoadIntParam(u"Connection.DBQ"_s, 5));
}

void TestParamStore::intParamOnNonNumberNamesTheText_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("fraction") << u"1.5"_s;
    QTest::newRow("digits then letters") << u"12px"_s;
    QTest::newRow("beyond 32 bits") << u"99999999999"_s;
}

void TestParamStore::intParamOnNonNumberNamesTheText() {
    QFETCH(QString, value);
    store->SaveParam(u"Orvex.Copies"_s, value);
    try {
        store->LoadIntParam(u"Orvex.Copies"_s, 1);
        QFAIL("no conversion error");
    } catch (const ConversionError &error) {
        QVERIFY2(error.message().contains(value), qPrintable(error.message()));
    }
}

void TestParamStore::boolParamReadsFirstLetter_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << u"True"_s << true;
    QTest::newRow("t") << u"t"_s << true;
    QTest::newRow("Yes") << u"Yes"_s << true;
    QTest::newRow("y") << u"y"_s << true;
    QTest::newRow("1 is not true") << u"1"_s << false;
    QTest::newRow("False") << u"False"_s << false;
    QTest::newRow("leading blank") << u" True"_s << false;
    QTest::newRow("Cyrillic Д") << u"Да"_s << false;
}

void TestParamStore::boolParamReadsFirstLetter() {
    QFETCH(QString, value);
    QFETCH(bool, expected);
    store->SaveParam(u"Flag"_s, value);
    QCOMPARE(store->LoadBoolParam(u"Flag"_s, !expected), expected);
}

void TestParamStore::readingWritesNothing() {
    store->LoadIntParam(u"CurrentUser.Info3"_s, 0);
    store->LoadStrParam(u"Connection.DBQ"_s, u"x"_s);
    store->LoadBoolParam(u"Flag"_s, false);
    QCOMPARE(rowCount(), 0);
}

void TestParamStore::valuesAreBoundNotSpliced() {
    const QString key = u"Key'; DROP TABLE params; --"_s;
    const QString value = u"O'Brien \"quoted\" ; --"_s;
    store->SaveParam(key, value);
    QCOMPARE(store->LoadStrParam(key, QString()), value);
    store->SaveParam(key, u"second"_s);
    QCOMPARE(rowCount(), 1);
    QCOMPARE(storedName(), key);
}

void TestParamStore::longKeyAndPathFit() {
    const QString key = u"TOrvexByReceiverBrowser.WindowState"_s;
    QCOMPARE(key.size(), 35);
    const QString path = u"/home/user/"_s + QString(240, u'д') + u"/Orvex.dat"_s;
    store->SaveParam(key, path);
    QCOMPARE(store->LoadStrParam(key, QString()), path);
}

QTEST_GUILESS_MAIN(TestParamStore)
#include "tst_paramstore.moc"
