#include "framework/data/gridcolumns.h"
#include "framework/data/gridviewstore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(GridColumns)

namespace {

// The settings table as a workplace file has it.
const char *gridsTable = R"(CREATE TABLE Grids (NAME VARCHAR(50), SQL VARCHAR(254),
    WHERESTR VARCHAR(254), ORDERSTR VARCHAR(254),
    DGEDITING INTEGER, DGALWEDIT INTEGER, DGTITLES INTEGER, DGINDICAT INTEGER,
    DGCOLRES INTEGER, DGCOLLINES INTEGER, DGROWLINES INTEGER, DGTABS INTEGER,
    DGROWSEL INTEGER, DGALWSEL INTEGER, DGCONFDEL INTEGER, DGCANCONEX INTEGER,
    DGMULTISEL INTEGER,
    FFILTERED1 INTEGER, FFIELD1 VARCHAR(50), FACTION1 VARCHAR(30), FVALUE1 VARCHAR(50),
    FADD1 INTEGER,
    FFILTERED2 INTEGER, FFIELD2 VARCHAR(50), FACTION2 VARCHAR(30), FVALUE2 VARCHAR(50),
    FADD2 INTEGER,
    FFILTERED3 INTEGER, FFIELD3 VARCHAR(50), FACTION3 VARCHAR(30), FVALUE3 VARCHAR(50),
    SORTBY1 VARCHAR(50), SORTBY2 VARCHAR(50), SORTBY3 VARCHAR(50),
    DESCEND1 INTEGER, DESCEND2 INTEGER, DESCEND3 INTEGER, GRIDDATA BLOB))";

// A blob with its checksum, for bytes laid out by hand.
QByteArray sealed(QByteArray bytes) {
    char sum[2];
    qToLittleEndian(qChecksum(QByteArrayView(bytes)), sum);
    return bytes.append(sum, 2);
}

QByteArray u16le(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

GridColumn fullColumn() {
    GridColumn c;
    c.fieldName = u"NAME"_s;
    c.width = 240;
    c.alignment = ColumnAlign::Right;
    c.color = 0xffffffe0;
    c.font = ColumnFont{u"Liberation Sans"_s, 10, ColumnFont::Bold | ColumnFont::Italic, 0xff800000,
                        204};
    c.readOnly = true;
    c.titleCaption = u"Наименование банка"_s;
    c.titleAlignment = ColumnAlign::Center;
    c.titleColor = 0xffc0c0c0;
    c.titleFont = ColumnFont{u"Liberation Serif"_s, 9, ColumnFont::Underline, 0xff000080, 1};
    return c;
}

} // namespace

class TestGridViewStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void columnsRoundTrip_data();
    void columnsRoundTrip();
    void damagedBlobIsRejected_data();
    void damagedBlobIsRejected();
    void longTextIsStoredWholeOrRefused_data();
    void longTextIsStoredWholeOrRefused();
    void firstSaveCreatesRowWithNullFilter();
    void saveFindsKeyInAnyCaseAndKeepsFilter();
    void filterIsWrittenAndCut();
    void nullOptionsReadAsOff();

private:
    QTemporaryDir dir;
    QSqlDatabase db;
};

void TestGridViewStore::init() {
    db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"settings"_s);
    db.setDatabaseName(dir.filePath(u"settings.wpl"_s));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(u"DROP TABLE IF EXISTS Grids"_s));
    QVERIFY(q.exec(QString::fromUtf8(gridsTable)));
}

void TestGridViewStore::cleanup() {
    db.close();
    db = {};
    QSqlDatabase::removeDatabase(u"settings"_s);
}

void TestGridViewStore::columnsRoundTrip_data() {
    QTest::addColumn<GridColumns>("columns");
    GridColumn plain;
    plain.fieldName = u"CODE"_s;
    GridColumn widthOnly = plain;
    widthOnly.width = 0;
    GridColumn notReadOnly = plain;
    notReadOnly.readOnly = false;
    GridColumn emptyTitle = plain;
    emptyTitle.titleCaption = QString();
    QTest::newRow("none") << GridColumns{};
    QTest::newRow("field name only") << GridColumns{plain};
    QTest::newRow("every property") << GridColumns{fullColumn(), plain};
    QTest::newRow("set to the default value") << GridColumns{widthOnly, notReadOnly, emptyTitle};
}

void TestGridViewStore::columnsRoundTrip() {
    QFETCH(GridColumns, columns);
    const auto decoded = decodeGridColumns(encodeGridColumns(columns));
    QVERIFY(decoded);
    QCOMPARE(*decoded, columns);
}

void TestGridViewStore::damagedBlobIsRejected_data() {
    QTest::addColumn<QByteArray>("blob");
    const QByteArray good = encodeGridColumns({fullColumn(), fullColumn()});
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x5a);
    QByteArray extended = good;
    extended.insert(good.size() - 2, 'x');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign bytes") << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    QTest::newRow("truncated by one") << good.left(good.size() - 1);
    QTest::newRow("truncated to half") << good.left(good.size() / 2);
    QTest::newRow("signature only") << good.left(4);
    QTest::newRow("one byte changed") << flipped;
    QTest::newRow("extra byte") << extended;
    // Bytes after the last column, under a checksum that counts them.
    QByteArray trailing = good.left(good.size() - 2) + QByteArray("\0\0", 2);
    const quint16 sum = qChecksum(QByteArrayView(trailing));
    trailing.append(char(sum & 0xff)).append(char(sum >> 8));
    QTest::newRow("bytes after the last column") << trailing;
    // Column A declares a caption of 4,097 bytes, one more than a text may have; those
    // bytes happen to read as a whole column B, so skipping the caption would shift
    // them into a list that looks sound.
    // A sound checksum over a field name that is no UTF-8 (a lone lead byte).
    QTest::newRow("text that is no UTF-8")
        << sealed(QByteArray("OXGC\x01", 5) + u16le(1) + u16le(2) + "A\xd0" + u16le(0));
    const QByteArray columnB = u16le(4093) + QByteArray(4093, 'B') + u16le(0);
    QTest::newRow("text declared longer than the limit")
        << sealed(QByteArray("OXGC\x01", 5) + u16le(2) + u16le(1) + 'A' + u16le(1 << 5) +
                  u16le(quint16(columnB.size())) + columnB);
}

void TestGridViewStore::damagedBlobIsRejected() {
    QFETCH(QByteArray, blob);
    QVERIFY(!decodeGridColumns(blob));
}

void TestGridViewStore::longTextIsStoredWholeOrRefused_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("stored");
    // "Ж" takes two bytes in UTF-8.
    QTest::newRow("4,096 bytes ending in a two-byte letter")
        << QString(4094, u'a') + u"Ж"_s << true;
    QTest::newRow("4,097 bytes, the last letter across the limit")
        << QString(4095, u'a') + u"Ж"_s << false;
    QTest::newRow("4,097 one-byte letters") << QString(4097, u'a') << false;
}

// A list is never stored so that it reads back different: a text over the limit is
// not cut, the whole list is refused (an empty blob, which reads as nothing).
void TestGridViewStore::longTextIsStoredWholeOrRefused() {
    QFETCH(QString, caption);
    QFETCH(bool, stored);
    GridColumn column = fullColumn();
    column.titleCaption = caption;
    const QByteArray blob = encodeGridColumns({column});
    QCOMPARE(!blob.isEmpty(), stored);
    if (stored)
        QCOMPARE(decodeGridColumns(blob), std::optional(GridColumns{column}));
    else
        QVERIFY(!decodeGridColumns(blob));
}

void TestGridViewStore::firstSaveCreatesRowWithNullFilter() {
    GridViewStore store(db);
    QVERIFY(!store.load(u"TVPBrowser.MainGrid"_s));
    const QByteArray blob = encodeGridColumns({fullColumn()});
    store.save(u"TVPBrowser.MainGrid"_s, defaultGridOptions, blob, nullptr);

    QSqlQuery q(db);
    QVERIFY(q.exec(u"SELECT NAME, WHERESTR, ORDERSTR, SQL, FFILTERED1, FFIELD1, FADD2, "
                   "SORTBY3, DESCEND1, COUNT(*) FROM Grids"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"TVPBrowser.MainGrid"_s);
    for (int i = 1; i <= 8; ++i)
        QVERIFY2(q.value(i).isNull(), qPrintable(QString::number(i)));
    QCOMPARE(q.value(9).toInt(), 1);

    const auto view = store.load(u"TVPBrowser.MainGrid"_s);
    QVERIFY(view);
    QCOMPARE(view->options, defaultGridOptions);
    QCOMPARE(view->columns, blob);
    QVERIFY(view->whereStr.isEmpty());
}

void TestGridViewStore::saveFindsKeyInAnyCaseAndKeepsFilter() {
    QSqlQuery q(db);
    QVERIFY(q.exec(u"INSERT INTO Grids (NAME, SQL, WHERESTR, ORDERSTR, FFIELD1) VALUES "
                   "('tclientbrowser.maingrid', 'SELECT *', 'INN=''1''', 'ORDER BY NAME', "
                   "'ИНН')"_s));
    GridViewStore store(db);
    store.save(u"TClientBrowser.MainGrid"_s, dgTitles | dgMultiSelect, QByteArray("x"), nullptr);

    QVERIFY(q.exec(u"SELECT NAME, SQL, WHERESTR, ORDERSTR, FFIELD1, DGTITLES, DGEDITING, "
                   "DGMULTISEL, COUNT(*) FROM Grids"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"TClientBrowser.MainGrid"_s);
    QCOMPARE(q.value(1).toString(), u"SELECT *"_s);
    QCOMPARE(q.value(2).toString(), u"INN='1'"_s);
    QCOMPARE(q.value(3).toString(), u"ORDER BY NAME"_s);
    QCOMPARE(q.value(4).toString(), u"ИНН"_s);
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(q.value(6).toInt(), 0);
    QCOMPARE(q.value(7).toInt(), 1);
    QCOMPARE(q.value(8).toInt(), 1);

    const auto view = store.load(u"TCLIENTBROWSER.MAINGRID"_s);
    QVERIFY(view);
    QCOMPARE(view->whereStr, u"INN='1'"_s);
    QCOMPARE(view->orderStr, u"ORDER BY NAME"_s);
    QCOMPARE(view->options, GridOptions(dgTitles | dgMultiSelect));
}

void TestGridViewStore::filterIsWrittenAndCut() {
    GridViewStore store(db);
    GridViewFilter f;
    f.conditions[0] = {true, u"Наименование"_s, u"больше или равно"_s, u"А"_s, 1};
    f.conditions[2] = {true, QString(60, u'F'), QString(40, u'A'), QString(70, u'V'), 1};
    f.sortBy[1] = u"Код"_s;
    f.descend[1] = true;
    f.whereText = QString(300, u'w');
    f.orderPart = u"ORDER BY CODE DESC"_s;
    store.save(u"TOKATOBrowser.MainGrid"_s, 0, {}, &f);

    QSqlQuery q(db);
    QVERIFY(q.exec(u"SELECT FFILTERED1, FFIELD1, FACTION1, FVALUE1, FADD1, FFIELD3, FACTION3, "
                   "FVALUE3, SORTBY2, DESCEND2, DESCEND1, WHERESTR, ORDERSTR FROM Grids"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), u"Наименование"_s);
    QCOMPARE(q.value(2).toString(), u"больше или равно"_s);
    QCOMPARE(q.value(3).toString(), u"А"_s);
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toString().size(), 50);
    QCOMPARE(q.value(6).toString().size(), 30);
    QCOMPARE(q.value(7).toString().size(), 50);
    QCOMPARE(q.value(8).toString(), u"Код"_s);
    QCOMPARE(q.value(9).toInt(), 1);
    QCOMPARE(q.value(10).toInt(), 0);
    // A filter longer than the original column width is kept whole: a cut one would not
    // apply.
    QCOMPARE(q.value(11).toString().size(), 300);
    QCOMPARE(q.value(12).toString(), u"ORDER BY CODE DESC"_s);
}

void TestGridViewStore::nullOptionsReadAsOff() {
    QSqlQuery q(db);
    QVERIFY(q.exec(u"INSERT INTO Grids (NAME, DGTITLES, DGCONFDEL) VALUES ('A.B', 1, NULL)"_s));
    const auto view = GridViewStore(db).load(u"a.b"_s);
    QVERIFY(view);
    QCOMPARE(view->options, GridOptions(dgTitles));
    QVERIFY(view->columns.isEmpty());
}

QTEST_GUILESS_MAIN(TestGridViewStore)
#include "tst_gridviewstore.moc"
