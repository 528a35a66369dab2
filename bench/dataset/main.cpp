// Opens a 200,000-row code list and a 100,000-row document table into data sets and
// compares time and peak memory with a bare forward-only QSqlQuery loop over the same
// rows. Each measurement runs in a process of its own, so that its peak resident size
// is its own.
//
//   bench_dataset [--rows-scale N]   prepare the files, run every case, print a table
#include "benchdata.h"
#include "framework/data/connection.h"
#include "framework/data/extquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

FieldDefs codeListDefs() {
    FieldDef code;
    code.name = u"CODE"_s;
    code.size = 11;
    FieldDef name;
    name.name = u"NAME"_s;
    name.size = 254;
    return {code, name};
}

// One measurement: prints "milliseconds peak-growth-kB rows".
int measure(const QString &kind, const QString &table, const QString &path) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    connection.open(settings);
    const long before = peakResidentKb();
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    double checksum = 0;
    if (kind == "bare"_L1) {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        query.exec(u"SELECT * FROM "_s + table);
        const int columns = query.record().count();
        while (query.next()) {
            for (int i = 0; i < columns; ++i) {
                const QVariant value = query.value(i);
                if (value.metaType().id() == QMetaType::QString)
                    checksum += double(value.toString().size());
                else
                    checksum += value.toDouble();
            }
            ++rows;
        }
    } else {
        TADOExtQuery dataSet;
        dataSet.setConnection(&connection);
        dataSet.setSQL({u"SELECT *"_s, u"FROM "_s + table});
        FieldDefs defs = table == "OKATO"_L1 ? codeListDefs() : DocumentFieldDefs();
        // The document list's one-line purpose: kept beside the memo by OnCalcFields
        // ("stored"), or formed when it is read ("formed").
        if (kind != "set"_L1) {
            FieldDef line;
            line.name = u"NKORSTR"_s;
            line.type = FieldType::Text;
            line.size = 255;
            line.kind = FieldKind::Calculated;
            defs << line;
        }
        const auto oneLine = [](const QVariant &memo) {
            return QVariant(memo.toString().replace(u"\r\n"_s, u" "_s));
        };
        if (kind == "stored"_L1)
            dataSet.OnCalcFields = [oneLine](TDataSet &d) {
                d.fieldByName(u"NKORSTR"_s).setValue(oneLine(d.fieldByName(u"NKOR"_s).value()));
            };
        else if (kind == "formed"_L1)
            dataSet.setFieldFormula(u"NKORSTR"_s, u"NKOR"_s, oneLine);
        dataSet.setFieldDefs(defs);
        dataSet.open();
        rows = dataSet.recordCount();
        const qint64 elapsed = timer.elapsed();
        const long after = peakResidentKb();
        // The buffer answers a grid's question for any row without moving the cursor.
        checksum += dataSet.cellText(int(rows / 2), 1).size();
        QTextStream(stdout) << elapsed << ' ' << (after - before) << ' ' << rows << ' ' << checksum
                            << '\n';
        return 0;
    }
    const qint64 elapsed = timer.elapsed();
    QTextStream(stdout) << elapsed << ' ' << (peakResidentKb() - before) << ' ' << rows << ' '
                        << checksum << '\n';
    return 0;
}

struct Result {
    qint64 milliseconds = 0;
    long peakKb = 0;
    qint64 rows = 0;
};

Result runCase(const QString &kind, const QString &table, const QString &path) {
    QList<qint64> times;
    Result result;
    for (int run = 0; run < 3; ++run) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(), {u"--measure"_s, kind, table, path});
        process.waitForFinished(-1);
        const QStringList parts =
            QString::fromUtf8(process.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        if (process.exitCode() != 0 || parts.size() < 3) {
            QTextStream(stderr) << process.readAllStandardError();
            return {};
        }
        times << parts[0].toLongLong();
        result.peakKb = std::max(result.peakKb, parts[1].toLong());
        result.rows = parts[2].toLongLong();
    }
    std::sort(times.begin(), times.end());
    result.milliseconds = times[1]; // the median of three
    return result;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == "--measure"_L1)
        return measure(arguments[2], arguments[3], arguments[4]);
    int scale = 1;
    if (arguments.size() == 3 && arguments[1] == "--rows-scale"_L1)
        scale = std::max(1, arguments[2].toInt());

    QTemporaryDir dir;
    QTextStream out(stdout);
    struct Case {
        QString table;
        QString file;
        int rows;
    };
    const QList<Case> cases = {{u"OKATO"_s, dir.filePath(u"okato.dat"_s), 200000 / scale},
                               {u"RKCDOF"_s, dir.filePath(u"rkcdof.dat"_s), 100000 / scale}};
    out << "Preparing the files...\n";
    out.flush();
    CreateCodeListDatabase(cases[0].file, cases[0].rows);
    CreateDocumentDatabase(cases[1].file, cases[1].rows);

    out << "table    rows     file MB   bare ms  set ms  ratio   bare peak MB  set peak MB  "
           "set peak / file\n";
    for (const Case &c : cases) {
        const double fileMb = double(QFileInfo(c.file).size()) / 1048576.0;
        const Result bare = runCase(u"bare"_s, c.table, c.file);
        const Result set = runCase(u"set"_s, c.table, c.file);
        out << qSetFieldWidth(8) << Qt::left << c.table << qSetFieldWidth(9) << set.rows
            << qSetFieldWidth(10) << QString::number(fileMb, 'f', 1) << qSetFieldWidth(9)
            << bare.milliseconds << qSetFieldWidth(8) << set.milliseconds << qSetFieldWidth(8)
            << QString::number(double(set.milliseconds) /
                                   double(std::max<qint64>(1, bare.milliseconds)),
                               'f', 2)
            << qSetFieldWidth(15) << QString::number(double(bare.peakKb) / 1024.0, 'f', 1)
            << qSetFieldWidth(13) << QString::number(double(set.peakKb) / 1024.0, 'f', 1)
            << qSetFieldWidth(0) << QString::number(double(set.peakKb) / 1024.0 / fileMb, 'f', 2)
            << '\n';
    }
    // The documents with their one-line purpose, stored or formed when shown.
    const double fileMb = double(QFileInfo(cases[1].file).size()) / 1048576.0;
    for (const QString &kind : {u"stored"_s, u"formed"_s}) {
        const Result set = runCase(kind, cases[1].table, cases[1].file);
        out << "RKCDOF with the one-line purpose " << kind << ": " << set.milliseconds << " ms, "
            << QString::number(double(set.peakKb) / 1024.0, 'f', 1) << " MB, "
            << QString::number(double(set.peakKb) / 1024.0 / fileMb, 'f', 2) << "x the file\n";
    }
    return 0;
}
