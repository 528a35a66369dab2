// Exports the documents of a data database with every column of RKCDOF and compares
// the time with libxlsxwriter writing the same cells in a bare loop (the values read
// from the same data set, no text file, no formatting). Each measurement runs in a
// process of its own, so that its peak resident size is its own; the figure is the
// growth of the peak over the open data set.
//
//   bench_export [rows]   (default 100000) prepare the file, run every case, print a table

#include "framework/data/connection.h"
#include "framework/data/extquery.h"
#include "framework/data/workplace.h"
#include "framework/ui/gridexport.h"
#include "payment/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include <algorithm>
#include <malloc.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The heap in use, sampled every 1,000 records: the most it grew over the open data set.
size_t heapBefore = 0;
size_t heapMost = 0;
void sampleHeap(int = 0) {
    const size_t inUse = mallinfo2().uordblks;
    heapMost = std::max(heapMost, inUse > heapBefore ? inUse - heapBefore : 0);
}

QVariant sampleValue(const FieldDef &def, int row, QRandomGenerator &random) {
    if (def.name == u"ORVEX_ID"_s)
        return row + 1;
    if (random.bounded(10u) == 0)
        return QVariant(); // an empty optional field
    switch (def.type) {
    case FieldType::Int16:
        return int(random.bounded(100u));
    case FieldType::Int32:
        return int(random.bounded(1000000u));
    case FieldType::Float:
        return double(random.bounded(100000000u)) / 100.0;
    case FieldType::Date:
        return 37987.0 + double(random.bounded(7000u));
    case FieldType::Bool:
        return int(random.bounded(2u));
    case FieldType::Memo:
        return u"Оплата по счёту № %1 за поставленные товары\r\nВ том числе НДС 18%% - %2 руб."_s
            .arg(row)
            .arg(random.bounded(100000u));
    case FieldType::Text:
        break;
    }
    const int size = std::max(1, std::min(def.size, 40));
    if (size <= 20) {
        QString digits;
        for (int i = 0; i < size; ++i)
            digits += QChar(u'0' + int(random.bounded(10u)));
        return digits;
    }
    return u"ООО \"Северная звезда\" г. Новосибирск %1"_s.arg(row).left(size);
}

void createDatabase(const QString &path, int rows) {
    CreateDatabaseFile(path, [rows](TADOConnection &c) {
        CreateOrvexDatabase(c);
        QStringList names, marks;
        FieldDefs data;
        for (const FieldDef &def : schemaFieldDefs(u"RKCDOF"_s)) {
            if (def.kind != FieldKind::Data)
                continue;
            data.append(def);
            names.append(def.name);
            marks.append(u"?"_s);
        }
        QSqlQuery insert = c.prepare(u"INSERT INTO RKCDOF ("_s + names.join(u", "_s) +
                                     u") VALUES ("_s + marks.join(u", "_s) + u')');
        QRandomGenerator random(20050305);
        for (int row = 0; row < rows; ++row) {
            for (qsizetype i = 0; i < data.size(); ++i)
                insert.bindValue(int(i), sampleValue(data[i], row, random));
            insert.exec();
        }
    });
}

// What the bare loop writes for each field: a string, a number or a date.
void bareLoop(const TADOExtQuery &ds, const QString &path) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "~file");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd\\.mm\\.yyyy");
    const int fields = ds.fieldCount();
    for (int row = 0; row < ds.recordCount(); ++row) {
        if (row % 1000 == 0)
            sampleHeap();
        for (int f = 0; f < fields; ++f) {
            const QVariant v = ds.cellValue(row, f);
            if (!v.isValid() || v.isNull())
                continue;
            const auto r = lxw_row_t(row + 3);
            const auto c = lxw_col_t(f);
            switch (ds.field(f)->dataType()) {
            case FieldType::Text:
            case FieldType::Memo:
            case FieldType::Bool:
                worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
                break;
            case FieldType::Date: {
                const QDateTime dt = v.toDateTime();
                lxw_datetime x = {dt.date().year(), dt.date().month(), dt.date().day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r, c, &x, date);
                break;
            }
            default:
                worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
            }
        }
    }
    workbook_close(book);
}

// One measurement in this process: prints "milliseconds peak-growth-kB rows fields
// heap-growth-kB".
int measure(const QString &kind, const QString &database, const QString &folder) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = database;
    connection.open(settings);
    TADOExtQuery ds;
    ds.setConnection(&connection);
    ds.setSQL({u"SELECT *"_s, u"FROM RKCDOF"_s});
    ds.setFieldDefs(schemaFieldDefs(u"RKCDOF"_s));
    ds.open();

    ExportSource source;
    source.caption = u"Документы"_s;
    source.dataSet = &ds;
    for (const TField *field : ds.fields()) {
        GridColumn c;
        c.fieldName = field->fieldName();
        c.width = 64;
        source.columns.append(c);
    }
    const long before = peakResidentKb();
    heapBefore = mallinfo2().uordblks;
    QElapsedTimer timer;
    timer.start();
    if (kind == "bare"_L1) {
        bareLoop(ds, folder + u"/bare.xlsx"_s);
    } else if (kind == "workbook"_L1) {
        WriteExportWorkbook(source, folder + u"/~file.xlsx"_s, sampleHeap);
    } else if (kind == "textfile"_L1) {
        WriteExportFile(source, folder + u"/~file.txt"_s, sampleHeap);
    } else {
        WriteExportFile(source, folder + u"/~file.txt"_s, sampleHeap);
        WriteExportWorkbook(source, folder + u"/~file.xlsx"_s, sampleHeap);
    }
    const qint64 elapsed = timer.elapsed();
    QTextStream(stdout) << elapsed << ' ' << (peakResidentKb() - before) << ' ' << ds.recordCount()
                        << ' ' << ds.fieldCount() << ' ' << heapMost / 1024 << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == u"--measure"_s)
        return measure(args[2], args[3], args[4]);

    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    QTemporaryDir dir;
    QTextStream out(stdout);
    for (const int n : {rows / 4, rows}) {
        const QString database = dir.filePath(u"docs%1.dat"_s.arg(n));
        createDatabase(database, n);
        for (const char *kind : {"bare", "workbook", "textfile", "export"}) {
            QList<qint64> times;
            QString memory, cells, heap;
            for (int run = 0; run < 3; ++run) {
                QProcess p;
                p.start(app.applicationFilePath(),
                        {u"--measure"_s, QString::fromLatin1(kind), database, dir.path()});
                p.waitForFinished(-1);
                const QStringList f =
                    QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(u' ');
                if (f.size() < 5) {
                    out << "measurement failed: " << p.readAllStandardError() << '\n';
                    return 1;
                }
                times.append(f[0].toLongLong());
                memory = f[1];
                cells = f[2] + u" x "_s + f[3];
                heap = f[4];
            }
            std::sort(times.begin(), times.end());
            out << QString::fromLatin1(kind).leftJustified(9) << " rows x fields " << cells
                << "  median " << times[1] << " ms  peak growth " << memory
                << " kB  heap growth during the walk " << heap << " kB";
            if (qstrcmp(kind, "export") == 0 || qstrcmp(kind, "workbook") == 0)
                out << "  file " << QFileInfo(dir.filePath(u"~file.xlsx"_s)).size() / 1024 << " kB";
            out << '\n';
            out.flush();
        }
    }
    return 0;
}
