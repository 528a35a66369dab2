#include "listwindowfixture.h"

#include "common/errors.h"
#include "framework/ui/gridexport.h"

#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QXmlStreamReader>

#include <algorithm>
#include <clocale>
#include <cmath>

using namespace Qt::StringLiterals;
using fixture::fieldDef;
using fixture::ListWindowFixture;

namespace {

const QByteArray bom = "\xEF\xBB\xBF";

// One list of documents: a code, a 20-digit account, a name, a date and an amount.
struct Row {
    QString code;
    QString account;
    QString name;
    QVariant date; // day serial number, or null
    QVariant sum;
};

} // namespace

Q_DECLARE_METATYPE(Row)

namespace {

FieldDefs docFields() {
    return {fieldDef(u"ID"_s, FieldType::Int32, 0, u"Код"_s),
            fieldDef(u"CODE"_s, FieldType::Text, 10, u"Шифр"_s),
            fieldDef(u"ACC"_s, FieldType::Text, 20, u"Счёт"_s),
            fieldDef(u"NAME"_s, FieldType::Text, 40, u"Наименование"_s),
            fieldDef(u"DD"_s, FieldType::Date, 0, u"Дата"_s, u"dd/mm/yyyy"_s),
            fieldDef(u"SUMMA"_s, FieldType::Float, 0, u"Сумма"_s, u"# ### ### ##0.00"_s)};
}

// A data file with the rows and an open query on it, ordered by ID.
struct DocList {
    QTemporaryDir dir;
    TADOConnection connection;
    TADOExtQuery query;

    explicit DocList(const QList<Row> &rows, const FieldDefs &fields = docFields()) {
        ConnectionSettings settings;
        settings.databasePath = dir.filePath(u"data.db"_s);
        settings.createIfMissing = true;
        connection.open(settings);
        connection.exec(u"CREATE TABLE DOCS (ID INTEGER PRIMARY KEY, CODE VARCHAR(10), "
                        "ACC VARCHAR(20), NAME VARCHAR(40), DD REAL, SUMMA REAL)"_s);
        int id = 0;
        for (const Row &r : rows)
            connection.exec(u"INSERT INTO DOCS VALUES (?, ?, ?, ?, ?, ?)"_s,
                            {++id, r.code, r.account, r.name, r.date, r.sum});
        query.setConnection(&connection);
        query.setSQL({u"SELECT *"_s, u"FROM DOCS"_s, u"ORDER BY ID"_s});
        query.setFieldDefs(fields);
        query.open();
    }

    ExportSource source(const QStringList &fields, const QList<int> &widths = {}) const {
        ExportSource s;
        s.caption = u"Документы"_s;
        s.dataSet = &query;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            GridColumn c;
            c.fieldName = fields[i];
            if (i < widths.size())
                c.width = widths[i];
            s.columns.append(c);
        }
        return s;
    }
};

QList<Row> threeRows() {
    return {{u"C1"_s, u"40702810900000000001"_s, u"Первый"_s, 38416, 1234.5},
            {u"00012"_s, u"40702810900000000002"_s, u"Второй"_s, QVariant(), 0.0},
            {u"C3"_s, QString(), u"Третий"_s, 38417, QVariant()}};
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One part of the workbook, read by the unzip program: the workbook is checked by a
// reader that knows nothing of the writer.
QByteArray workbookPart(const QString &workbook, const QString &part) {
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, workbook, part});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// The elements of an XML text with their attributes, in document order, as
// "name attr=value ..." lines; a text child is added as "= text".
QStringList xmlElements(const QByteArray &xml) {
    QStringList out;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            QString line = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                line += u' ' + a.name().toString() + u'=' + a.value().toString();
            out.append(line);
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            out.append(u"= "_s + reader.text().toString());
        }
    }
    return out;
}

// The attributes of an element line as a map.
QMap<QString, QString> attributes(const QString &line) {
    QMap<QString, QString> map;
    const QStringList parts = line.split(u' ');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf(u'=');
        map.insert(parts[i].left(eq), parts[i].mid(eq + 1));
    }
    return map;
}

// A cell of the first sheet: its attributes and its value (an inline string's text or
// the number).
struct Cell {
    QMap<QString, QString> attr;
    QString value;
};

QMap<QString, Cell> sheetCells(const QStringList &sheet) {
    QMap<QString, Cell> cells;
    QString ref;
    for (const QString &line : sheet) {
        if (line.startsWith(u"c "_s)) {
            Cell c;
            c.attr = attributes(line);
            ref = c.attr.value(u"r"_s);
            cells.insert(ref, c);
        } else if (line.startsWith(u"= "_s) && !ref.isEmpty()) {
            cells[ref].value = line.mid(2);
        } else if (line != u"v"_s && line != u"is"_s && line != u"t"_s) {
            ref.clear(); // past the cell
        }
    }
    return cells;
}

// The styles of the workbook: what each cell style index means.
struct Styles {
    QStringList fonts;              // per font: its element lines joined
    QStringList borders;            // per border: its element lines joined
    QMap<QString, QString> formats; // numFmtId -> format code
    QList<QMap<QString, QString>> cellXfs;

    explicit Styles(const QByteArray &xml) {
        QString section;
        for (const QString &line : xmlElements(xml)) {
            const QString name = line.section(u' ', 0, 0);
            if (name == u"fonts"_s || name == u"borders"_s || name == u"cellXfs"_s ||
                name == u"cellStyleXfs"_s || name == u"numFmts"_s || name == u"fills"_s ||
                name == u"cellStyles"_s || name == u"dxfs"_s) {
                section = name;
            } else if (section == u"fonts"_s) {
                if (name == u"font"_s)
                    fonts.append(QString());
                else
                    fonts.last() += line + u';';
            } else if (section == u"borders"_s) {
                if (name == u"border"_s)
                    borders.append(QString());
                else
                    borders.last() += line + u';';
            } else if (section == u"cellXfs"_s && name == u"xf"_s) {
                cellXfs.append(attributes(line));
            }
        }
        // Format codes hold spaces ("dd.mm.yyyy hh:mm"): read from the XML itself.
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"numFmt")
                formats.insert(reader.attributes().value(u"numFmtId"_s).toString(),
                               reader.attributes().value(u"formatCode"_s).toString());
        }
    }
    QMap<QString, QString> xf(const Cell &cell) const {
        return cellXfs.value(cell.attr.value(u"s"_s, u"0"_s).toInt());
    }
    QString font(const Cell &cell) const {
        return fonts.value(xf(cell).value(u"fontId"_s).toInt());
    }
    QString border(const Cell &cell) const {
        return borders.value(xf(cell).value(u"borderId"_s).toInt());
    }
    QString numberFormat(const Cell &cell) const {
        const QString id = xf(cell).value(u"numFmtId"_s);
        return id == u"49"_s ? u"@"_s : formats.value(id, id);
    }
};

// Receives what the program hands to the desktop to open, while it lives.
class TOpenedUrls : public QObject {
    Q_OBJECT
public:
    TOpenedUrls() { QDesktopServices::setUrlHandler(u"file"_s, this, "open"); }
    ~TOpenedUrls() override { QDesktopServices::unsetUrlHandler(u"file"_s); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(u"unzip"_s).isEmpty(),
                 "unzip, the reader of the workbook, is missing: scripts/bootstrap installs it");
        // The suite runs in the Russian locale (LANG=ru_RU.UTF-8), where the C library
        // writes a decimal comma; a locale missing on the machine would hide that.
        if (qEnvironmentVariable("LANG").startsWith(u"ru_RU"_s))
            QVERIFY2(QByteArray(std::setlocale(LC_NUMERIC, nullptr)).startsWith("ru_RU"),
                     "the locale ru_RU.UTF-8 is missing: scripts/bootstrap generates it");
    }
    void exportFileLines_data();
    void exportFileLines();
    void columnWidthHalvesToEven_data();
    void columnWidthHalvesToEven();
    void workbookHoldsContentAndFormatting();
    void workbookWithoutColumnsHasNoPageSetup();
    void workbookDateCells_data();
    void workbookDateCells();
    void longTextIsCutInWorkbookWithMessage();
    void spreadsheetProgramReadsWorkbook();
    void unwritableFileNamesIt_data();
    void unwritableFileNamesIt();

    void ctrlEExportsListAndOpensWorkbook();
    void typedCellIsSavedAndExported();
    void exportFailureLeavesListAsItWas();
    void withoutSpreadsheetProgramSaysWhereWorkbookIs();
};

void TestGridExport::exportFileLines_data() {
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("three records, two columns")
        << threeRows() << QStringList{u"CODE"_s, u"NAME"_s}
        << QStringList{
               u"Документы"_s,       QString(),        u"Шифр\tНаименование\t"_s, u"C1\tПервый\t"_s,
               u"00012\tВторой\t"_s, u"C3\tТретий\t"_s};
    QTest::newRow("display texts of dates and amounts, null empty")
        << threeRows() << QStringList{u"DD"_s, u"SUMMA"_s, u"ID"_s}
        << QStringList{u"Документы"_s,          QString(),
                       u"Дата\tСумма\tКод\t"_s, u"05.03.2005\t1 234,50\t1\t"_s,
                       u"\t0,00\t2\t"_s,        u"06.03.2005\t\t3\t"_s};
    QTest::newRow("no columns: an empty line per record")
        << threeRows() << QStringList{}
        << QStringList{u"Документы"_s, QString(), QString(), QString(), QString(), QString()};
    QTest::newRow("empty list: the header only")
        << QList<Row>{} << QStringList{u"CODE"_s, u"NAME"_s}
        << QStringList{u"Документы"_s, QString(), u"Шифр\tНаименование\t"_s};
    QTest::newRow("a column without a field writes an empty text")
        << threeRows().mid(0, 1) << QStringList{u"GONE"_s, u"CODE"_s}
        << QStringList{u"Документы"_s, QString(), u"\tШифр\t"_s, u"\tC1\t"_s};
    QTest::newRow("tabs and line breaks in a value become spaces")
        << QList<Row>{{u"A\tB"_s, QString(), u"строка 1\r\nстрока 2\n"_s, QVariant(), QVariant()}}
        << QStringList{u"CODE"_s, u"NAME"_s}
        << QStringList{u"Документы"_s, QString(), u"Шифр\tНаименование\t"_s,
                       u"A B\tстрока 1  строка 2 \t"_s};
}

// Line by line, byte by byte: UTF-8 after its byte order mark, CR LF after every line.
void TestGridExport::exportFileLines() {
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, lines);
    DocList list(rows);
    list.query.setRecNo(list.query.recordCount());
    const int current = list.query.recNo();
    const QString path = list.dir.filePath(u"~file.txt"_s);
    QList<int> steps;
    WriteExportFile(list.source(fields), path, [&](int n) { steps.append(n); });
    QCOMPARE(readAll(path), bom + (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    QCOMPARE(list.query.recNo(), current);
    QCOMPARE(steps, rows.isEmpty() ? QList<int>{} : QList<int>{int(rows.size())});
}

void TestGridExport::columnWidthHalvesToEven_data() {
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("characters");
    QTest::newRow("64 px") << 64 << 11;
    QTest::newRow("63 px: 10.5 to 10") << 63 << 10;
    QTest::newRow("69 px: 11.5 to 12") << 69 << 12;
    QTest::newRow("3 px: 0.5 to 0") << 3 << 0;
    QTest::newRow("250 px") << 250 << 42;
}

void TestGridExport::columnWidthHalvesToEven() {
    QFETCH(int, pixels);
    QFETCH(int, characters);
    QCOMPARE(ExportColumnWidth(pixels), characters);
}

void TestGridExport::workbookHoldsContentAndFormatting() {
    DocList list(threeRows());
    const QString path = list.dir.filePath(u"~file.xlsx"_s);
    WriteExportWorkbook(
        list.source({u"CODE"_s, u"ACC"_s, u"DD"_s, u"SUMMA"_s, u"ID"_s}, {64, 63, 69, 250}), path);

    const QStringList book = xmlElements(workbookPart(path, u"xl/workbook.xml"_s));
    QVERIFY2(book.contains(u"sheet name=~file sheetId=1 id=rId1"_s), qPrintable(book.join(u'\n')));
    const qsizetype titles = book.indexOf(u"definedName name=_xlnm.Print_Titles localSheetId=0"_s);
    QVERIFY(titles >= 0);
    QCOMPARE(book.value(titles + 1), u"= '~file'!$3:$3"_s);

    const QStringList sheet = xmlElements(workbookPart(path, u"xl/worksheets/sheet1.xml"_s));
    const QMap<QString, Cell> cells = sheetCells(sheet);
    const Styles styles(workbookPart(path, u"xl/styles.xml"_s));

    // The caption at size 16; the header bold with a thin border on every side.
    QCOMPARE(cells.value(u"A1"_s).value, u"Документы"_s);
    QVERIFY(styles.font(cells.value(u"A1"_s)).contains(u"sz val=16;"_s));
    const QStringList header{u"Шифр"_s, u"Счёт"_s, u"Дата"_s, u"Сумма"_s, u"Код"_s};
    for (int i = 0; i < header.size(); ++i) {
        const Cell cell = cells.value(QChar(u'A' + i) + u"3"_s);
        QCOMPARE(cell.value, header[i]);
        QVERIFY(styles.font(cell).contains(u"b;"_s));
        for (const char *side : {"left", "right", "top", "bottom"})
            QVERIFY2(styles.border(cell).contains(QString::fromLatin1(side) + u" style=thin;"_s),
                     side);
    }
    QVERIFY(!cells.contains(u"A2"_s));

    // Texts stay texts with every digit; dates are day serials shown day first;
    // amounts are numbers with the grouped two-decimal format.
    const Cell account = cells.value(u"B4"_s);
    QCOMPARE(account.attr.value(u"t"_s), u"inlineStr"_s);
    QCOMPARE(account.value, u"40702810900000000001"_s);
    QCOMPARE(styles.numberFormat(account), u"@"_s);
    QCOMPARE(cells.value(u"A5"_s).value, u"00012"_s);
    QCOMPARE(cells.value(u"A5"_s).attr.value(u"t"_s), u"inlineStr"_s);
    const Cell date = cells.value(u"C4"_s);
    QCOMPARE(date.value.toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2005, 3, 5))));
    QCOMPARE(styles.numberFormat(date), u"dd\\.mm\\.yyyy"_s);
    QVERIFY(!cells.contains(u"C5"_s)); // null
    const Cell amount = cells.value(u"D4"_s);
    QCOMPARE(amount.value.toDouble(), 1234.5);
    QCOMPARE(styles.numberFormat(amount), u"#,##0.00"_s);
    QCOMPARE(cells.value(u"E6"_s).value, u"3"_s);
    QVERIFY(!cells.contains(u"E7"_s));

    // Widths: pixels / 6, halves to even; a column without a width counts 64 pixels.
    // The file holds the characters plus the cell padding, under one more character.
    QList<int> widths;
    QStringList columnFormats;
    for (const QString &line : sheet) {
        if (!line.startsWith(u"col "_s))
            continue;
        const auto a = attributes(line);
        widths.append(int(std::floor(a.value(u"width"_s).toDouble())));
        Cell styled;
        styled.attr.insert(u"s"_s, a.value(u"style"_s, u"0"_s));
        columnFormats.append(styles.numberFormat(styled));
    }
    QCOMPARE(widths, (QList<int>{11, 10, 12, 42, 11}));
    // The whole column keeps its format for what the user adds.
    QCOMPARE(columnFormats,
             (QStringList{u"@"_s, u"@"_s, u"dd\\.mm\\.yyyy"_s, u"#,##0.00"_s, u"0"_s}));

    // A4 the active cell, the page number centred in the footer, A4 paper.
    QVERIFY(sheet.contains(u"selection activeCell=A4 sqref=A4"_s));
    const qsizetype footer = sheet.indexOf(u"oddFooter"_s);
    QVERIFY(footer >= 0);
    QCOMPARE(sheet.value(footer + 1), u"= &C&P"_s);
    QVERIFY(std::any_of(sheet.begin(), sheet.end(),
                        [](const QString &l) { return l.startsWith(u"pageSetup paperSize=9"_s); }));
}

// A date cell is a date value in the spreadsheet (January and February 1900 included,
// which the spreadsheet counts one day apart) with the format its column shows.
void TestGridExport::workbookDateCells_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("serial"); // as the data file stores it
    QTest::addColumn<double>("value");  // as the spreadsheet counts it
    QTest::addColumn<QString>("format");
    const double march5 = double(QDate(1899, 12, 30).daysTo(QDate(2005, 3, 5)));
    QTest::newRow("date") << u"dd/mm/yyyy"_s << march5 << march5 << u"dd\\.mm\\.yyyy"_s;
    QTest::newRow("date and time kept")
        << u"dd/mm/yyyy hh:mm"_s << march5 + 0.5 << march5 + 0.5 << u"dd\\.mm\\.yyyy hh:mm"_s;
    QTest::newRow("date and time with seconds") << u"dd/mm/yyyy hh:mm:ss"_s << march5 + 0.25
                                                << march5 + 0.25 << u"dd\\.mm\\.yyyy hh:mm:ss"_s;
    QTest::newRow("no format: a time shows")
        << QString() << march5 + 0.5 << march5 + 0.5 << u"dd\\.mm\\.yyyy hh:mm:ss"_s;
    QTest::newRow("no format: a day") << QString() << march5 << march5 << u"dd\\.mm\\.yyyy"_s;
    QTest::newRow("15 January 1900") << u"dd/mm/yyyy"_s << 16.0 << 15.0 << u"dd\\.mm\\.yyyy"_s;
    QTest::newRow("28 February 1900") << u"dd/mm/yyyy"_s << 60.0 << 59.0 << u"dd\\.mm\\.yyyy"_s;
    QTest::newRow("1 March 1900") << u"dd/mm/yyyy"_s << 61.0 << 61.0 << u"dd\\.mm\\.yyyy"_s;
}

void TestGridExport::workbookDateCells() {
    QFETCH(QString, display);
    QFETCH(double, serial);
    FieldDefs fields = docFields();
    fields[4].displayFormat = display;
    DocList list({{u"C1"_s, QString(), u"Первый"_s, serial, QVariant()}}, fields);
    const QString path = list.dir.filePath(u"~file.xlsx"_s);
    WriteExportWorkbook(list.source({u"DD"_s}), path);
    const QMap<QString, Cell> cells =
        sheetCells(xmlElements(workbookPart(path, u"xl/worksheets/sheet1.xml"_s)));
    const Styles styles(workbookPart(path, u"xl/styles.xml"_s));
    const Cell cell = cells.value(u"A4"_s);
    QVERIFY2(!cell.attr.contains(u"t"_s), qPrintable(cell.value)); // a number, not a text
    QTEST(cell.value.toDouble(), "value");
    QTEST(styles.numberFormat(cell), "format");
}

void TestGridExport::workbookWithoutColumnsHasNoPageSetup() {
    DocList list(threeRows());
    const QString path = list.dir.filePath(u"~file.xlsx"_s);
    WriteExportWorkbook(list.source({}), path);
    const QStringList sheet = xmlElements(workbookPart(path, u"xl/worksheets/sheet1.xml"_s));
    const QMap<QString, Cell> cells = sheetCells(sheet);
    QCOMPARE(cells.keys(), QStringList{u"A1"_s});
    QCOMPARE(cells.value(u"A1"_s).value, u"Документы"_s);
    for (const QString &line : sheet) {
        QVERIFY2(!line.startsWith(u"oddFooter"_s) && !line.startsWith(u"pageSetup"_s) &&
                     !line.startsWith(u"selection"_s),
                 qPrintable(line));
    }
    QVERIFY(!workbookPart(path, u"xl/workbook.xml"_s).contains("Print_Titles"));
}

// A cell holds 32,767 characters: a longer memo is cut there and the user is told so;
// the export file keeps it whole.
void TestGridExport::longTextIsCutInWorkbookWithMessage() {
    ListWindowFixture f;
    f.setUp(3);
    const QString memo = QString(32766, u'я') + u"😀"_s + u"конец"_s; // a pair across the limit
    f.data->exec(u"UPDATE ITEMS SET NAME = ? WHERE ID = 2"_s, {memo});
    auto *form = f.open();
    TOpenedUrls opened;
    form->findChild<QAction *>(u"miExport"_s)->trigger();
    const Workplace &workplace = f.main->CurrentWorkplace();
    QCOMPARE(f.messages,
             QStringList{CutTextsMessage(1, QDir::toNativeSeparators(workplace.exportFilePath()))});
    QVERIFY2(f.messages[0].contains(u"32\u00A0767"_s), qPrintable(f.messages[0]));
    QVERIFY(QString::fromUtf8(readAll(workplace.exportFilePath())).contains(memo));
    const QMap<QString, Cell> cells = sheetCells(
        xmlElements(workbookPart(workplace.exportWorkbookPath(), u"xl/worksheets/sheet1.xml"_s)));
    QCOMPARE(cells.value(u"C5"_s).value, QString(32766, u'я'));
    QCOMPARE(cells.value(u"C4"_s).value, u"Предмет 1"_s);
    f.tearDown();
}

// The program a Debian user opens the workbook in shows it as the bookkeeper expects.
void TestGridExport::spreadsheetProgramReadsWorkbook() {
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    QVERIFY2(!soffice.isEmpty(),
             "LibreOffice Calc (soffice) is missing: scripts/bootstrap installs it");
    DocList list(threeRows());
    const QString path = list.dir.filePath(u"~file.xlsx"_s);
    WriteExportWorkbook(list.source({u"CODE"_s, u"ACC"_s, u"NAME"_s, u"DD"_s, u"SUMMA"_s}), path);

    QProcess calc;
    calc.setWorkingDirectory(list.dir.path());
    calc.start(soffice,
               {u"-env:UserInstallation=file://"_s + list.dir.filePath(u"profile"_s),
                u"--headless"_s, u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):9,34,76,1"_s,
                u"--outdir"_s, list.dir.path(), path});
    QVERIFY(calc.waitForFinished(120000));
    QCOMPARE(calc.exitCode(), 0);
    // The cells as shown, one line per row, without the quotes around texts.
    QStringList lines;
    for (const QString &line :
         QString::fromUtf8(readAll(list.dir.filePath(u"~file.csv"_s))).split(u'\n')) {
        QStringList cells = line.trimmed().split(u'\t');
        for (QString &cell : cells) {
            if (cell.size() >= 2 && cell.startsWith(u'"') && cell.endsWith(u'"'))
                cell = cell.mid(1, cell.size() - 2);
        }
        lines.append(cells.join(u'|'));
    }
    QVERIFY2(lines.size() >= 6, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines[0].section(u'|', 0, 0), u"Документы"_s);
    QCOMPARE(lines[2], u"Шифр|Счёт|Наименование|Дата|Сумма"_s);
    // Amounts to the kopeck, shown as the Russian locale groups them.
    QCOMPARE(lines[3], u"C1|40702810900000000001|Первый|05.03.2005|1\u00A0234,50"_s);
    QCOMPARE(lines[4], u"00012|40702810900000000002|Второй||0,00"_s);
    QCOMPARE(lines[5], u"C3||Третий|06.03.2005"_s);
}

void TestGridExport::unwritableFileNamesIt_data() {
    QTest::addColumn<bool>("workbook");
    QTest::newRow("export file") << false;
    QTest::newRow("workbook") << true;
}

// A folder that cannot hold the file (here: a plain file in its place, which stops
// any user, the administrator too): the message names the file.
void TestGridExport::unwritableFileNamesIt() {
    QFETCH(bool, workbook);
    DocList list(threeRows());
    QFile blocker(list.dir.filePath(u"folder"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path =
        list.dir.filePath(workbook ? u"folder/~file.xlsx"_s : u"folder/~file.txt"_s);
    try {
        if (workbook)
            WriteExportWorkbook(list.source({u"CODE"_s}), path);
        else
            WriteExportFile(list.source({u"CODE"_s}), path);
        QFAIL("no error");
    } catch (const OrvexError &e) {
        QVERIFY2(e.message().contains(u"«"_s + path + u"»"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"не удалось создать"_s), qPrintable(e.message()));
    }
}

// --- the grid's command ---

void TestGridExport::ctrlEExportsListAndOpensWorkbook() {
    ListWindowFixture f;
    f.setUp(5);
    TOpenedUrls opened;
    auto query = f.makeQuery();
    // The records as filtered and sorted, the columns in the grid's order.
    query->setSQL({u"SELECT *"_s, u"FROM ITEMS"_s, u"WHERE ID <> 2"_s, u"ORDER BY ID DESC"_s});
    auto *form = f.open(query.get());
    TExtDBGrid *g = form->MainGrid();
    GridColumn name;
    name.fieldName = u"NAME"_s;
    name.width = 120;
    GridColumn code;
    code.fieldName = u"CODE"_s;
    g->setColumns({name, code});
    query->setRecNo(3);
    QVERIFY(f.main->Button(u"btToExcel"_s)->isEnabled());
    QVERIFY(form->findChild<QAction *>(u"miExport"_s)->isEnabled());
    QSignalSpy gauge(f.main->Gauge(), &QProgressBar::valueChanged);
    const QString hint = f.main->HintLabel()->text();

    QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);

    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u"; "_s)));
    const Workplace &workplace = f.main->CurrentWorkplace();
    QCOMPARE(readAll(workplace.exportFilePath()),
             bom + u"Предметы\r\n\r\nНаименование\tШифр\t\r\nПредмет 5\tC5\t\r\n"
                   "Предмет 4\tC4\t\r\nПредмет 3\tC3\t\r\nПредмет 1\tC1\t\r\n"_s.toUtf8());
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(workplace.exportWorkbookPath())});
    QVERIFY(workbookPart(workplace.exportWorkbookPath(), u"xl/worksheets/sheet1.xml"_s)
                .contains("<col min=\"1\" max=\"1\" width=\"20.7"));
    QCOMPARE(query->recNo(), 3);
    QCOMPARE(g->currentIndex().row(), 2);
    // The progress ran over both files (4 records each) and is gone again.
    QList<int> values;
    for (const QList<QVariant> &args : gauge)
        values.append(args.at(0).toInt());
    QCOMPARE(values, (QList<int>{0, 4, 8, 0}));
    QVERIFY(!f.main->Gauge()->isVisible());
    QCOMPARE(f.main->HintLabel()->text(), hint);
    QVERIFY(!QApplication::overrideCursor());
    f.tearDown();
}

// Ctrl+E from the open cell: what was typed is saved and is in the export.
void TestGridExport::typedCellIsSavedAndExported() {
    ListWindowFixture f;
    f.setUp(2);
    TOpenedUrls opened;
    auto *form = f.open();
    QLineEdit *line = fixture::typeIntoOpenCell(form->MainGrid(), 1, 2, u"Typed name"_s);
    QVERIFY(line);
    QTest::keyClick(line, Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u"; "_s)));
    QCOMPARE(opened.urls.size(), 1);
    QVERIFY(readAll(f.main->CurrentWorkplace().exportFilePath())
                .endsWith("\r\n2\tC2\tTyped name\t03.01.2004\t\r\n"));
    QCOMPARE(f.query->state(), DataSetState::Browse);
    QSqlQuery q = f.data->exec(u"SELECT NAME FROM ITEMS WHERE ID = 2"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"Typed name"_s);
    f.tearDown();
}

// A locked export file (here a folder holds its name): the message names the file, the
// list keeps its record and its repaints, the cursor and the status bar come back, and
// nothing is opened.
void TestGridExport::exportFailureLeavesListAsItWas() {
    ListWindowFixture f;
    f.setUp(5);
    TOpenedUrls opened;
    auto *form = f.open();
    const Workplace &workplace = f.main->CurrentWorkplace();
    QVERIFY(QDir().mkpath(workplace.exportFilePath()));
    f.query->setRecNo(4);
    form->findChild<QAction *>(u"miExport"_s)->trigger();
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages[0].contains(u"«"_s + workplace.exportFilePath() + u"»"_s),
             qPrintable(f.messages[0]));
    QVERIFY(opened.urls.isEmpty());
    QVERIFY(!QFile::exists(workplace.exportWorkbookPath()));
    QCOMPARE(f.query->recNo(), 4);
    QVERIFY(!f.query->controlsDisabled());
    QVERIFY(!f.main->Gauge()->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    f.tearDown();
}

void TestGridExport::withoutSpreadsheetProgramSaysWhereWorkbookIs() {
    ListWindowFixture f;
    f.setUp(2);
    auto *form = f.open(); // the offscreen platform opens no documents
    f.main->Button(u"btToExcel"_s)->click();
    const QString workbook = f.main->CurrentWorkplace().exportWorkbookPath();
    QCOMPARE(f.messages,
             QStringList{u"Не найдена программа для работы с электронными таблицами. Книга "
                         "записана в файл «%1»."_s.arg(QDir::toNativeSeparators(workbook))});
    QCOMPARE(f.kinds, QList<MessageKind>{MessageKind::Information}); // no error box
    QVERIFY(QFile::exists(workbook));
    QVERIFY(QFile::exists(f.main->CurrentWorkplace().exportFilePath()));
    QCOMPARE(form->MainGrid()->DataSet()->recNo(), 1);
    f.tearDown();
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
