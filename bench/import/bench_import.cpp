#include "framework/data/connection.h"
#include "payment/referenceimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <shapefil.h>
#include <vector>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 200'000;
const QString kCreateTable =
    u"CREATE TABLE OKATO (CODE VARCHAR(11) PRIMARY KEY, NAME VARCHAR(255))"_s;

// ORVEX_BENCH_PG names the socket folder of a running cluster (scripts/pgcluster start
// DIR): the import then runs on a server database too, against psql's \copy of the CSV.
QString serverFolder() {
    return qEnvironmentVariable("ORVEX_BENCH_PG");
}

ConnectionSettings serverSettings(const QString &database) {
    ConnectionSettings settings;
    settings.driver = u"QPSQL"_s;
    settings.hostName = serverFolder();
    settings.databaseName = database;
    settings.userName = u"postgres"_s;
    return settings;
}

const QString kServerDatabase = u"orvex_bench_import"_s;

// The server database with an empty OKATO table, made anew for each run.
void freshServerTable() {
    TADOConnection connection;
    connection.open(serverSettings(kServerDatabase));
    connection.exec(u"DROP TABLE IF EXISTS OKATO"_s);
    connection.exec(kCreateTable);
}

// The same rows as a dBase table laid out as the tax authorities' file (CODE C11,
// NAME C254, CP866) and as CSV for the shell, written once.
struct Files {
    QTemporaryDir dir;
    QString dbf;
    QString csv;

    Files() {
        dbf = dir.filePath(u"OKATO.DBF"_s);
        csv = dir.filePath(u"okato.csv"_s);
        const QStringList words = {u"Муниципальное"_s, u"образование"_s, u"поселок"_s,
                                   u"сельсовет"_s,     u"района"_s,      u"Нижний"_s,
                                   u"Заречный"_s,      u"Ёлкино"_s,      u"городского"_s,
                                   u"округа"_s,        u"станица"_s,     u"Красная"_s};
        QRandomGenerator random(20240101);
        QStringEncoder toCp866("IBM866");
        const QByteArray created = QFile::encodeName(dir.filePath(u"OKATO.dbf"_s));
        DBFHandle table = DBFCreate(created.constData());
        DBFAddField(table, "CODE", FTString, 11, 0);
        DBFAddField(table, "NAME", FTString, 254, 0);
        QFile text(csv);
        if (!table || !toCp866.isValid() || !text.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark files");
        for (int row = 0; row < kRows; ++row) {
            const QByteArray code = QByteArray::number(10000000000LL + row * 37LL);
            QString name;
            const int count = 2 + int(random.bounded(8));
            for (int w = 0; w < count; ++w)
                name += (w ? u" "_s : QString()) + words[random.bounded(int(words.size()))];
            name += u" №"_s + QString::number(row);
            QByteArray encoded = toCp866(name);
            DBFWriteStringAttribute(table, row, 0, code.constData());
            DBFWriteAttributeDirectly(table, row, 1, encoded.data());
            text.write(code + ",\"" + name.toUtf8() + "\"\n");
        }
        DBFClose(table);
        QFile::rename(dir.filePath(u"OKATO.dbf"_s), dbf);
    }
};

Files &files() {
    static Files instance;
    return instance;
}

QString freshDatabase(const QString &name) {
    const QString path = files().dir.filePath(name);
    QFile::remove(path);
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    settings.createIfMissing = true;
    connection.open(settings);
    connection.exec(kCreateTable);
    return path;
}

void runImport(benchmark::State &state, bool withProgress) {
    int shown = 0;
    ImportCallbacks callbacks;
    if (withProgress) {
        callbacks.showStatus = [&](const QString &) {
            ++shown;
        };
        callbacks.showProgress = [&](int) {
            ++shown;
        };
        callbacks.setProgress = [&](int) {
            ++shown;
        };
        callbacks.hideProgress = [&] {
            ++shown;
        };
        callbacks.setBusy = [&](bool) {
            ++shown;
        };
    }
    for (auto _ : state) {
        const QString path = freshDatabase(u"dbf.db"_s);
        TADOConnection connection;
        ConnectionSettings settings;
        settings.databasePath = path;
        connection.open(settings);
        QElapsedTimer timer;
        timer.start();
        const int loaded = ImportOKATO(connection, files().dbf, callbacks);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (loaded != kRows)
            state.SkipWithError("not every row was loaded");
    }
    state.counters["rows"] = kRows;
    state.counters["callbacks"] = shown / double(state.iterations());
}

void BM_ImportDbf(benchmark::State &state) {
    runImport(state, true);
}
void BM_ImportDbfNoProgress(benchmark::State &state) {
    runImport(state, false);
}

// The import on the server into a fresh table; seconds, -1 when not every row came.
double serverImportOnce() {
    freshServerTable();
    TADOConnection connection;
    connection.open(serverSettings(kServerDatabase));
    QElapsedTimer timer;
    timer.start();
    const int loaded = ImportOKATO(connection, files().dbf, {});
    const double seconds = timer.nsecsElapsed() / 1e9;
    return loaded == kRows ? seconds : -1;
}

// What the import does, by psql: the table emptied, then the rows copied in. Seconds,
// -1 when psql failed.
double psqlCopyOnce() {
    freshServerTable();
    QProcess psql;
    QElapsedTimer timer;
    timer.start();
    psql.start(u"psql"_s,
               {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s, serverFolder(), u"-U"_s,
                u"postgres"_s, u"-d"_s, kServerDatabase, u"-c"_s, u"DELETE FROM OKATO"_s, u"-c"_s,
                u"\\copy OKATO FROM '"_s + files().csv + u"' WITH (FORMAT csv)"_s});
    if (!psql.waitForFinished(120'000) || psql.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

void BM_ImportDbfServer(benchmark::State &state) {
    for (auto _ : state) {
        const double seconds = serverImportOnce();
        if (seconds < 0)
            state.SkipWithError("not every row was loaded");
        state.SetIterationTime(std::max(seconds, 0.0));
    }
    state.counters["rows"] = kRows;
}

void BM_PsqlCopyCsv(benchmark::State &state) {
    for (auto _ : state) {
        const double seconds = psqlCopyOnce();
        if (seconds < 0)
            state.SkipWithError("psql failed");
        state.SetIterationTime(std::max(seconds, 0.0));
    }
}

// The import over psql's, run by turns so that both see the same machine: min, median
// and max of the pairs' ratios.
void BM_PairedServerOverPsql(benchmark::State &state) {
    constexpr int kPairs = 7;
    for (auto _ : state) {
        std::vector<double> ratios;
        double total = 0;
        for (int pair = 0; pair < kPairs; ++pair) {
            const double reference = psqlCopyOnce();
            const double measured = serverImportOnce();
            if (reference <= 0 || measured < 0) {
                state.SkipWithError("an import failed");
                break;
            }
            ratios.push_back(measured / reference);
            total += measured;
        }
        if (ratios.size() != size_t(kPairs))
            break;
        std::sort(ratios.begin(), ratios.end());
        state.SetIterationTime(total / kPairs);
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["ratio_max"] = ratios.back();
    }
}

void runShell(benchmark::State &state, const QByteArray &script) {
    for (auto _ : state) {
        const QString path = freshDatabase(u"csv.db"_s);
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        shell.start(u"sqlite3"_s, {path});
        shell.write(script);
        shell.closeWriteChannel();
        if (!shell.waitForFinished(120'000) || shell.exitCode() != 0)
            state.SkipWithError("the sqlite3 shell failed");
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

void BM_ShellImportCsv(benchmark::State &state) {
    runShell(state, ".mode csv\n.import '" + QFile::encodeName(files().csv) + "' OKATO\n");
}

// What the shell costs before it imports anything, to read the figure above fairly.
void BM_ShellStartOnly(benchmark::State &state) {
    runShell(state, "SELECT 1;\n");
}

} // namespace

BENCHMARK(BM_ImportDbf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportDbfNoProgress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShellImportCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShellStartOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files();
    if (!serverFolder().isEmpty()) {
        TADOConnection maintenance;
        maintenance.open(serverSettings(u"postgres"_s));
        maintenance.exec(u"DROP DATABASE IF EXISTS "_s + kServerDatabase);
        maintenance.exec(u"CREATE DATABASE "_s + kServerDatabase);
        benchmark::RegisterBenchmark("BM_ImportDbfServer", BM_ImportDbfServer)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark("BM_PsqlCopyCsv", BM_PsqlCopyCsv)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark("BM_PairedServerOverPsql", BM_PairedServerOverPsql)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
