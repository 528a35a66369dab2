#include "framework/data/connection.h"
#include "framework/data/workplace.h"
#include "payment/ed807reader.h"
#include "payment/referenceimport.h"
#include "payment/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <zip.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBanks = 100'000;

struct Bank {
    QString bic, name, type, typeCode, settlement, address, regN, account, kind;
};

// The same banks three ways: an ED807 file as the Bank of Russia writes it
// (Windows-1251), its ZIP archive, and a bnkseek.dbf with the same values (CP866).
struct Files {
    QTemporaryDir dir;
    QString xml, zip, dbf;

    Files() {
        xml = dir.filePath(u"20240101_ED807_full.xml"_s);
        zip = dir.filePath(u"20240101ED01OSBR.zip"_s);
        QDir(dir.path()).mkdir(u"dbf"_s);
        dbf = dir.filePath(u"dbf/BNKSEEK.dbf"_s);
        const QStringList words = {u"АКЦИОНЕРНЫЙ"_s, u"КОММЕРЧЕСКИЙ"_s, u"БАНК"_s,
                                   u"ФИЛИАЛ"_s,      u"\"РАЗВИТИЕ\""_s, u"(ПАО)"_s,
                                   u"СИБИРСКИЙ"_s,   u"Ёлочка"_s,       u"ИНВЕСТ"_s};
        const QStringList places = {u"Москва"_s, u"Тула"_s, u"Красный Бор"_s, u"Бийск"_s};
        const QStringList types = {u"г"_s, u"п"_s, u"с"_s, u"пгт"_s, u"рп"_s, u"ст-ца"_s};
        QRandomGenerator random(20240101);
        QList<Bank> banks;
        for (int i = 0; i < kBanks; ++i) {
            Bank bank;
            bank.bic = u"04%1"_s.arg(i, 7, 10, QChar(u'0'));
            const int count = 3 + int(random.bounded(6));
            for (int w = 0; w < count; ++w)
                bank.name += (w ? u" "_s : QString()) + words[random.bounded(int(words.size()))];
            const int type = int(random.bounded(int(types.size())));
            bank.type = types[type];
            bank.typeCode = QString::number(type + 1);
            bank.settlement = places[random.bounded(int(places.size()))];
            bank.address = u"ул Промышленная, %1, строение %2"_s.arg(i % 300).arg(i % 7);
            bank.regN = QString::number(1000 + i % 3000);
            bank.account = u"301018101%1"_s.arg(i, 11, 10, QChar(u'0'));
            bank.kind = i % 3 ? u"20"_s : u"30"_s;
            banks << bank;
        }
        writeXml(banks);
        writeZip();
        writeDbf(banks);
    }

    void writeXml(const QList<Bank> &banks) {
        QString text = u"<?xml version=\"1.0\" encoding=\"Windows-1251\"?><ED807 "
                       "xmlns=\"urn:cbr-ru:ed:v2.0\" InfoTypeCode=\"FIRR\" "
                       "BusinessDay=\"2024-01-01\">"_s;
        for (const Bank &bank : banks) {
            QString name = bank.name;
            name.replace(u'"', u"&quot;"_s);
            text += u"<BICDirectoryEntry BIC=\"%1\"><ParticipantInfo NameP=\"%2\" RegN=\"%3\" "
                    "CntrCd=\"RU\" Rgn=\"45\" Ind=\"117312\" Tnp=\"%4\" Nnp=\"%5\" Adr=\"%6\" "
                    "DateIn=\"1996-10-04\" PtType=\"%7\" Srvcs=\"5\" XchType=\"1\" "
                    "UID=\"4525225000\" ParticipantStatus=\"PSAC\"></ParticipantInfo>"
                    "<Accounts Account=\"%8\" RegulationAccountType=\"CRSA\" CK=\"45\" "
                    "AccountCBRBIC=\"044525000\" DateIn=\"1996-10-04\" AccountStatus=\"ACAC\">"
                    "</Accounts></BICDirectoryEntry>"_s.arg(bank.bic, name, bank.regN, bank.type,
                                                            bank.settlement, bank.address,
                                                            bank.kind, bank.account);
        }
        text += u"</ED807>"_s;
        QStringEncoder encoder("windows-1251");
        QFile file(xml);
        if (!encoder.isValid() || !file.open(QIODevice::WriteOnly))
            qFatal("cannot write the ED807 file");
        file.write(encoder(text));
    }

    void writeZip() {
        int error = 0;
        zip_t *archive =
            zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        zip_source_t *source =
            archive ? zip_source_file(archive, QFile::encodeName(xml).constData(), 0, -1) : nullptr;
        if (!source || zip_file_add(archive, "20240101_ED807_full.xml", source, 0) < 0 ||
            zip_close(archive) != 0)
            qFatal("cannot write the archive");
    }

    void writeDbf(const QList<Bank> &banks) {
        QStringEncoder cp866("IBM866");
        DBFHandle table = DBFCreate(QFile::encodeName(dbf).constData());
        const struct {
            const char *name;
            int width;
        } fields[] = {{"VKEY", 9},    {"REAL", 4},   {"PZN", 2},  {"RGN", 2},
                      {"IND", 6},     {"TNP", 1},    {"NNP", 25}, {"ADR", 160},
                      {"NAMEP", 160}, {"NEWNUM", 9}, {"REGN", 9}, {"KSNP", 20}};
        for (const auto &field : fields)
            DBFAddField(table, field.name, FTString, field.width, 0);
        DBFAddField(table, "DATE_IN", FTDate, 8, 0);
        for (int row = 0; row < banks.size(); ++row) {
            const Bank &bank = banks[row];
            const QString values[] = {bank.bic,    QString(),     bank.kind,       u"45"_s,
                                      u"117312"_s, bank.typeCode, bank.settlement, bank.address,
                                      bank.name,   bank.bic,      bank.regN,       bank.account};
            for (int f = 0; f < 12; ++f) {
                QByteArray encoded = cp866(values[f]);
                if (encoded.isEmpty())
                    DBFWriteNULLAttribute(table, row, f);
                else
                    DBFWriteStringAttribute(table, row, f, encoded.constData());
            }
            char date[] = "19961004";
            DBFWriteAttributeDirectly(table, row, 12, date);
        }
        DBFClose(table);
    }
};

Files &files() {
    static Files instance;
    return instance;
}

// One import into a new database file; its time in seconds, -1 when not every bank
// was loaded.
double importOnce(const QString &file) {
    const QString path = files().dir.filePath(u"data.db"_s);
    QFile::remove(path);
    CreateDatabaseFile(path, &CreateOrvexDatabase);
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    connection.open(settings);
    QElapsedTimer timer;
    timer.start();
    const int loaded = ImportBNKSEEK(connection, file, {});
    const double seconds = timer.nsecsElapsed() / 1e9;
    return loaded == kBanks ? seconds : -1;
}

void runImport(benchmark::State &state, const QString &file) {
    for (auto _ : state) {
        const double seconds = importOnce(file);
        if (seconds < 0)
            state.SkipWithError("not every bank was loaded");
        state.SetIterationTime(std::max(seconds, 0.0));
    }
    state.counters["banks"] = kBanks;
}

// The ED807 import over the dBase import of the same banks, run by turns so that both
// see the same machine: min, median and max of the pairs' ratios.
void runPaired(benchmark::State &state, const QString &file) {
    constexpr int kPairs = 7;
    for (auto _ : state) {
        std::vector<double> ratios;
        double total = 0;
        for (int pair = 0; pair < kPairs; ++pair) {
            const double reference = importOnce(files().dbf);
            const double measured = importOnce(file);
            if (reference <= 0 || measured < 0) {
                state.SkipWithError("not every bank was loaded");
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

void BM_PairedXmlOverDbf(benchmark::State &state) {
    runPaired(state, files().xml);
}
void BM_PairedZipOverDbf(benchmark::State &state) {
    runPaired(state, files().zip);
}

// ORVEX_BENCH_PG names the socket folder of a running cluster (scripts/pgcluster start
// DIR): both imports then run on a server database too.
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

const QString kServerDatabase = u"orvex_bench_ed807"_s;

void runServerImport(benchmark::State &state, const QString &file) {
    for (auto _ : state) {
        {
            TADOConnection maintenance;
            maintenance.open(serverSettings(u"postgres"_s));
            maintenance.exec(u"DROP DATABASE IF EXISTS "_s + kServerDatabase);
            maintenance.exec(u"CREATE DATABASE "_s + kServerDatabase);
        }
        TADOConnection connection;
        connection.open(serverSettings(kServerDatabase));
        {
            WriteTransaction transaction(connection);
            CreateOrvexDatabase(connection);
            transaction.commit();
        }
        QElapsedTimer timer;
        timer.start();
        const int loaded = ImportBNKSEEK(connection, file, {});
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (loaded != kBanks)
            state.SkipWithError("not every bank was loaded");
    }
    state.counters["banks"] = kBanks;
}

void BM_ImportDbfServer(benchmark::State &state) {
    runServerImport(state, files().dbf);
}
void BM_ImportEd807XmlServer(benchmark::State &state) {
    runServerImport(state, files().xml);
}

void BM_ImportDbf(benchmark::State &state) {
    runImport(state, files().dbf);
}
void BM_ImportEd807Xml(benchmark::State &state) {
    runImport(state, files().xml);
}
void BM_ImportEd807Zip(benchmark::State &state) {
    runImport(state, files().zip);
}
// The reading alone, without the database.
void BM_ReadEd807Xml(benchmark::State &state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Ed807Directory directory = ReadEd807File(files().xml);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (directory.entries.size() != kBanks)
            state.SkipWithError("not every bank was read");
    }
}

} // namespace

BENCHMARK(BM_ImportDbf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportEd807Xml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportEd807Zip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadEd807Xml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PairedXmlOverDbf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PairedZipOverDbf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files();
    if (!serverFolder().isEmpty()) {
        for (const auto &[name, function] :
             {std::pair{"BM_ImportDbfServer", &BM_ImportDbfServer},
              std::pair{"BM_ImportEd807XmlServer", &BM_ImportEd807XmlServer}})
            benchmark::RegisterBenchmark(name, function)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
