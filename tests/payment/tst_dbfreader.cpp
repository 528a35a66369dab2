#include "common/errors.h"
#include "dbffixture.h"
#include "payment/dbfreader.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

class TestDbfReader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void realParticipantKinds();
    void realBicDirectoryHeader();
    void codePage_data();
    void codePage();
    void unknownCodePageFile();
    void fixedTablesMatchConverter();
    void values_data();
    void values();
    void wideCharacterField_data();
    void wideCharacterField();
    void badValues_data();
    void badValues();
    void damage_data();
    void damage();
    void bytesAfterEndMarkIgnored();
    void deletedAndEmpty();

private:
    QString tablePath(const QString &name = u"T.DBF"_s) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDbfReader::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A real companion file of the BIC directory: CP866 with lower-case letters, dates
// (one empty per row where still valid) and a byte after the end-of-file mark.
void TestDbfReader::realParticipantKinds() {
    DbfReader reader(QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/PZN.DBF"));
    QCOMPARE(reader.recordCount(), 35);
    QCOMPARE(reader.codePage(), u"IBM866"_s);
    const int code = reader.fieldIndex(u"pzn"_s);
    const int name = reader.fieldIndex(u"Name"_s);
    const int from = reader.fieldIndex(u"CB_DATE"_s);
    const int to = reader.fieldIndex(u"CE_DATE"_s);
    QVERIFY(code >= 0 && name >= 0 && from >= 0 && to >= 0);

    QVERIFY(reader.readRecord(1));
    QCOMPARE(reader.value(code), QVariant(u"10"_s));
    QCOMPARE(reader.value(name), QVariant(u"Расчетно-кассовый центр"_s));
    QCOMPARE(reader.value(from), QVariant(QDate(1994, 1, 20)));
    QVERIFY(reader.value(to).isNull());

    QVERIFY(reader.readRecord(8));
    QCOMPARE(reader.value(name), QVariant(u"АКБ \"АгроПромБанк\" и его регион.филиалы"_s));
    QCOMPARE(reader.value(to), QVariant(QDate(2003, 3, 30)));

    QVERIFY(reader.readRecord(23)); // the kind with an empty code
    QVERIFY(reader.value(code).isNull());
    QVERIFY(reader.readRecord(34));
    QCOMPARE(reader.value(name), QVariant(u"Отделение (НБ), не ведущее баланс"_s));
}

void TestDbfReader::realBicDirectoryHeader() {
    DbfReader reader(QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"));
    QCOMPARE(reader.recordCount(), 2108);
    QCOMPARE(reader.fields().size(), 28);
    QCOMPARE(reader.lastUpdate(), QDate(2017, 10, 16)); // the header year is "17"
    const DbfField &date = reader.fields().at(reader.fieldIndex(u"DT_IZMR"_s));
    QCOMPARE(date.type, 'D');
    QCOMPARE(date.width, 8);
    QCOMPARE(reader.fields().at(reader.fieldIndex(u"NAMEP"_s)).width, 45);
    QCOMPARE(reader.fieldIndex(u"NOSUCH"_s), -1);
}

void TestDbfReader::codePage_data() {
    QTest::addColumn<int>("languageDriver");
    QTest::addColumn<QString>("cpgName");
    QTest::addColumn<QByteArray>("cpgText");
    QTest::addColumn<QString>("expectedPage");

    QTest::newRow("no mark: IBM866") << 0x00 << QString() << QByteArray() << u"IBM866"_s;
    QTest::newRow("0x26") << 0x26 << QString() << QByteArray() << u"IBM866"_s;
    QTest::newRow("0x65") << 0x65 << QString() << QByteArray() << u"IBM866"_s;
    QTest::newRow("0xC9") << 0xC9 << QString() << QByteArray() << u"windows-1251"_s;
    QTest::newRow("0x57") << 0x57 << QString() << QByteArray() << u"windows-1251"_s;
    QTest::newRow("other byte: IBM866") << 0x03 << QString() << QByteArray() << u"IBM866"_s;
    QTest::newRow("cpg wins over byte")
        << 0x26 << u"T.cpg"_s << QByteArray("1251\r\n") << u"windows-1251"_s;
    QTest::newRow("CPG in capitals") << 0xC9 << u"T.CPG"_s << QByteArray("CP866") << u"IBM866"_s;
    QTest::newRow("cpg ANSI 1251")
        << 0x00 << u"t.Cpg"_s << QByteArray("ANSI 1251") << u"windows-1251"_s;
    QTest::newRow("empty cpg: the byte")
        << 0xC9 << u"T.cpg"_s << QByteArray(" \r\n") << u"windows-1251"_s;
    QTest::newRow("cpg UTF-8") << 0x26 << u"T.cpg"_s << QByteArray("UTF-8") << u"UTF-8"_s;
}

void TestDbfReader::codePage() {
    QFETCH(int, languageDriver);
    QFETCH(QString, cpgName);
    QFETCH(QByteArray, cpgText);
    QFETCH(QString, expectedPage);

    const QString text = u"Ёлкино №5 ёж"_s;
    const QByteArray bytes = expectedPage == u"IBM866"_s         ? cp866(text)
                             : expectedPage == u"windows-1251"_s ? cp1251(text)
                                                                 : text.toUtf8();
    writeDbf(tablePath(), {{"NAME", 'C', 30}}, {{bytes}}, static_cast<quint8>(languageDriver));
    if (!cpgName.isEmpty()) {
        QFile cpg(m_dir->filePath(cpgName));
        QVERIFY(cpg.open(QIODevice::WriteOnly));
        cpg.write(cpgText);
    }
    DbfReader reader(tablePath());
    QCOMPARE(reader.codePage(), expectedPage);
    QVERIFY(reader.readRecord(0));
    QCOMPARE(reader.value(0).toString(), text);
}

void TestDbfReader::unknownCodePageFile() {
    writeDbf(tablePath(), {{"NAME", 'C', 10}}, {{"A"}});
    QFile cpg(m_dir->filePath(u"T.cpg"_s));
    QVERIFY(cpg.open(QIODevice::WriteOnly));
    cpg.write("KOI9-XX");
    cpg.close();
    try {
        DbfReader reader(tablePath());
        QFAIL("an unknown code page was accepted");
    } catch (const OrvexError &error) {
        QVERIFY2(error.message().contains(u"KOI9-XX"_s), qPrintable(error.message()));
        QVERIFY(error.message().contains(tablePath()));
    }
}

// The reader's own tables decode every upper byte as the system converter does.
void TestDbfReader::fixedTablesMatchConverter() {
    QByteArray all;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        all.append(static_cast<char>(byte));
    for (const auto &[driver, name] : {std::pair{0x26, "IBM866"}, {0xC9, "windows-1251"}}) {
        QStringDecoder converter(name);
        if (!converter.isValid())
            QSKIP("this Qt build carries no converter to compare with");
        writeDbf(tablePath(), {{"ALL", 'C', 128}}, {{all}}, static_cast<quint8>(driver));
        DbfReader reader(tablePath());
        QVERIFY(reader.readRecord(0));
        QCOMPARE(reader.value(0).toString(), QString(converter.decode(all)));
    }
}

void TestDbfReader::values_data() {
    QTest::addColumn<char>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QVariant>("expected");

    const QVariant nullText(QMetaType::fromType<QString>());
    const QVariant nullNumber(QMetaType::fromType<double>());
    const QVariant nullDate(QMetaType::fromType<QDate>());
    const QVariant nullBool(QMetaType::fromType<bool>());
    QTest::newRow("text: trailing blanks go")
        << 'C' << 10 << 0 << QByteArray("AB  ") << QVariant(u"AB"_s);
    QTest::newRow("text: leading blanks stay")
        << 'C' << 10 << 0 << QByteArray("  AB") << QVariant(u"  AB"_s);
    QTest::newRow("text: NUL padding goes")
        << 'C' << 4 << 0 << QByteArray("AB\0\0", 4) << QVariant(u"AB"_s);
    QTest::newRow("text: blank is null") << 'C' << 10 << 0 << QByteArray() << nullText;
    QTest::newRow("numeric integer")
        << 'N' << 6 << 0 << QByteArray("    42") << QVariant(qlonglong(42));
    QTest::newRow("numeric negative")
        << 'N' << 6 << 0 << QByteArray("   -42") << QVariant(qlonglong(-42));
    QTest::newRow("numeric decimals")
        << 'N' << 10 << 2 << QByteArray("  1234.50") << QVariant(1234.5);
    QTest::newRow("float") << 'F' << 10 << 3 << QByteArray("    -0.125") << QVariant(-0.125);
    QTest::newRow("numeric blank is null") << 'N' << 6 << 0 << QByteArray() << nullNumber;
    QTest::newRow("date") << 'D' << 8 << 0 << QByteArray("20171016")
                          << QVariant(QDate(2017, 10, 16));
    QTest::newRow("date: eight blanks are null")
        << 'D' << 8 << 0 << QByteArray("        ") << nullDate;
    QTest::newRow("date: zeros are null") << 'D' << 8 << 0 << QByteArray("00000000") << nullDate;
    QTest::newRow("logical T") << 'L' << 1 << 0 << QByteArray("T") << QVariant(true);
    QTest::newRow("logical y") << 'L' << 1 << 0 << QByteArray("y") << QVariant(true);
    QTest::newRow("logical F") << 'L' << 1 << 0 << QByteArray("F") << QVariant(false);
    QTest::newRow("logical n") << 'L' << 1 << 0 << QByteArray("n") << QVariant(false);
    QTest::newRow("logical ? is null") << 'L' << 1 << 0 << QByteArray("?") << nullBool;
    QTest::newRow("logical blank is null") << 'L' << 1 << 0 << QByteArray() << nullBool;
}

void TestDbfReader::values() {
    QFETCH(char, type);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QByteArray, raw);
    QFETCH(QVariant, expected);

    // A neighbour on each side shows that the value is cut at its own offset.
    writeDbf(tablePath(), {{"BEFORE", 'C', 3}, {"VALUE", type, width, decimals}, {"AFTER", 'C', 3}},
             {{"<<<", raw, ">>>"}});
    // shapelib writes a value up to its first NUL: NULs go in afterwards, at the value's
    // offset (header of three fields and its end mark, the deletion flag, BEFORE).
    if (raw.contains('\0'))
        patchFile(tablePath(), 32 + 3 * 32 + 1 + 1 + 3, raw);
    DbfReader reader(tablePath());
    QVERIFY(reader.readRecord(0));
    const QVariant value = reader.value(1);
    QCOMPARE(value.isNull(), expected.isNull());
    QCOMPARE(value.metaType(), expected.metaType());
    if (!expected.isNull())
        QCOMPARE(value, expected);
    QCOMPARE(reader.value(0), QVariant(u"<<<"_s));
    QCOMPARE(reader.value(2), QVariant(u">>>"_s));
}

void TestDbfReader::wideCharacterField_data() {
    QTest::addColumn<int>("byte17"); // of the middle field, a character field
    QTest::addColumn<int>("width");  // its width as the record length counts it
    // Clipper and FoxPro write the high byte of a width past 255 there.
    QTest::newRow("high byte of the width") << 1 << 300;
    // Other writers leave a display hint there, which the record length does not count.
    QTest::newRow("display hint") << 2 << 44;
}

// shapelib writes no character field wider than 255, so the table is laid out here.
void TestDbfReader::wideCharacterField() {
    QFETCH(int, byte17);
    QFETCH(int, width);
    const int recordLength = 1 + 3 + width + 3;
    QByteArray file(32, '\0');
    file[0] = 0x03;
    file[1] = 117;
    file[2] = 1;
    file[3] = 1;
    qToLittleEndian<quint32>(1, file.data() + 4);
    qToLittleEndian<quint16>(32 + 3 * 32 + 1, file.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), file.data() + 10);
    const struct {
        const char *name;
        int low, high;
    } fields[] = {{"BEFORE", 3, 0}, {"VALUE", 300 % 256, byte17}, {"AFTER", 3, 0}};
    for (const auto &field : fields) {
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, int(qstrlen(field.name)), field.name);
        descriptor[11] = 'C';
        descriptor[16] = char(field.low);
        descriptor[17] = char(field.high);
        file += descriptor;
    }
    file += '\r';
    const QByteArray value = QByteArray(width - 1, 'x') + 'y';
    file += ' ' + QByteArray("<<<") + value + QByteArray(">>>") + '\x1a';
    QFile out(tablePath());
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    DbfReader reader(tablePath());
    QCOMPARE(reader.fields().at(1).width, width);
    QVERIFY(reader.readRecord(0));
    QCOMPARE(reader.value(0), QVariant(u"<<<"_s));
    QCOMPARE(reader.value(1), QVariant(QString::fromLatin1(value)));
    QCOMPARE(reader.value(2), QVariant(u">>>"_s));
}

void TestDbfReader::badValues_data() {
    QTest::addColumn<char>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("raw");

    QTest::newRow("numeric with letters") << 'N' << 6 << QByteArray("  12a4");
    QTest::newRow("numeric overflow stars") << 'N' << 6 << QByteArray("******");
    QTest::newRow("date with a letter") << 'D' << 8 << QByteArray("2017x016");
    QTest::newRow("date 13th month") << 'D' << 8 << QByteArray("20171345");
    QTest::newRow("date too short") << 'D' << 8 << QByteArray("201710  ");
    QTest::newRow("logical X") << 'L' << 1 << QByteArray("X");
    QTest::newRow("memo is not read") << 'M' << 10 << QByteArray("         1");
}

void TestDbfReader::badValues() {
    QFETCH(char, type);
    QFETCH(int, width);
    QFETCH(QByteArray, raw);

    writeDbf(tablePath(), {{"CODE", 'C', 2}, {"BAD", type, width}}, {{"1", "    "}, {"2", raw}});
    DbfReader reader(tablePath());
    QVERIFY(reader.readRecord(1));
    QCOMPARE(reader.value(0), QVariant(u"2"_s));
    try {
        reader.value(1);
        QFAIL("a bad value was read");
    } catch (const OrvexError &error) {
        QVERIFY2(error.message().contains(tablePath()), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"BAD"_s), qPrintable(error.message()));
    }
}

void TestDbfReader::damage_data() {
    QTest::addColumn<qint64>("patchAt");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<qint64>("cutTo");

    // The test table: header 32 + 2 descriptors of 32 + terminator = 97 bytes, records of
    // 1 + 4 + 6 = 11 bytes, three records, end mark: 131 bytes.
    QTest::newRow("cut in the middle of a record") << qint64(-1) << QByteArray() << qint64(120);
    QTest::newRow("cut after the header") << qint64(-1) << QByteArray() << qint64(97);
    QTest::newRow("cut in the field descriptors") << qint64(-1) << QByteArray() << qint64(50);
    QTest::newRow("cut in the file header") << qint64(-1) << QByteArray() << qint64(20);
    QTest::newRow("empty file") << qint64(-1) << QByteArray() << qint64(0);
    QTest::newRow("record count beyond the data")
        << qint64(4) << QByteArray("\x04\x00\x00\x00", 4) << qint64(-1);
    QTest::newRow("huge record count")
        << qint64(4) << QByteArray("\xff\xff\xff\xff", 4) << qint64(-1);
    QTest::newRow("not a dBase file") << qint64(0) << QByteArray("Hello, world") << qint64(-1);
    QTest::newRow("header length zero") << qint64(8) << QByteArray("\x00\x00", 2) << qint64(-1);
    QTest::newRow("header length past the end")
        << qint64(8) << QByteArray("\xff\x7f", 2) << qint64(-1);
    QTest::newRow("record length zero") << qint64(10) << QByteArray("\x00\x00", 2) << qint64(-1);
    QTest::newRow("fields wider than the record")
        << qint64(10) << QByteArray("\x05\x00", 2) << qint64(-1);
    QTest::newRow("no descriptor terminator") << qint64(96) << QByteArray("X") << qint64(-1);
    QTest::newRow("field of width zero") << qint64(32 + 16) << QByteArray("\x00", 1) << qint64(-1);
}

void TestDbfReader::damage() {
    QFETCH(qint64, patchAt);
    QFETCH(QByteArray, patch);
    QFETCH(qint64, cutTo);

    writeDbf(tablePath(), {{"CODE", 'C', 4}, {"NUM", 'N', 6}},
             {{"A", "     1"}, {"B", "     2"}, {"C", "     3"}});
    QCOMPARE(QFileInfo(tablePath()).size(), 131);
    if (patchAt >= 0)
        patchFile(tablePath(), patchAt, patch);
    if (cutTo >= 0)
        truncateFile(tablePath(), cutTo);
    try {
        DbfReader reader(tablePath());
        for (int i = 0; i < reader.recordCount(); ++i) {
            reader.readRecord(i);
            reader.value(0);
        }
        QFAIL("the damage went unnoticed");
    } catch (const OrvexError &error) {
        QVERIFY2(error.message().contains(tablePath()), qPrintable(error.message()));
    }
}

void TestDbfReader::bytesAfterEndMarkIgnored() {
    writeDbf(tablePath(), {{"CODE", 'C', 4}}, {{"A"}, {"B"}});
    QFile file(tablePath());
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray(" ZZZZ ZZZZ ZZZZ"));
    file.close();
    DbfReader reader(tablePath());
    QCOMPARE(reader.recordCount(), 2);
    QVERIFY(reader.readRecord(1));
    QCOMPARE(reader.value(0), QVariant(u"B"_s));
}

void TestDbfReader::deletedAndEmpty() {
    writeDbf(tablePath(), {{"CODE", 'C', 4}}, {{"A"}, {"B"}});
    patchFile(tablePath(), 32 + 32 + 1 + 5, "*"); // the second record's deletion flag
    DbfReader reader(tablePath());
    QVERIFY(reader.readRecord(0));
    QVERIFY(!reader.readRecord(1));

    writeDbf(tablePath(u"E.DBF"_s), {{"CODE", 'C', 4}}, {});
    DbfReader empty(tablePath(u"E.DBF"_s));
    QCOMPARE(empty.recordCount(), 0);
    QCOMPARE(empty.fields().size(), 1);
}

QTEST_GUILESS_MAIN(TestDbfReader)
#include "tst_dbfreader.moc"
