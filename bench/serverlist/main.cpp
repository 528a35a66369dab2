// Opens the document list of a server database filled with 100,000 documents and
// compares the time with a bare forward-only QSqlQuery loop over the same statement.
//
//   bench_serverlist SOCKET_FOLDER [ROWS]   a running cluster (scripts/pgcluster start DIR)
#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/extquery.h"
#include "payment/orvexdata.h"
#include "payment/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kDatabase = u"orvex_bench_list"_s;

ConnectionSettings serverSettings(const QString &folder, const QString &database) {
    ConnectionSettings settings;
    settings.driver = u"QPSQL"_s;
    settings.hostName = folder;
    settings.databaseName = database;
    settings.userName = u"postgres"_s;
    return settings;
}

void createDatabase(const QString &folder, int rows) {
    {
        TADOConnection maintenance;
        maintenance.open(serverSettings(folder, u"postgres"_s));
        maintenance.exec(u"DROP DATABASE IF EXISTS "_s + kDatabase);
        maintenance.exec(u"CREATE DATABASE "_s + kDatabase);
    }
    TADOConnection connection;
    connection.open(serverSettings(folder, kDatabase));
    WriteTransaction transaction(connection);
    CreateOrvexDatabase(connection);
    // Documents as a year of work fills them: dates, numbers, sums, both parties and a
    // purpose of a few lines.
    connection.exec(
        u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, VP, VO, MFKB, KRKB, NAMMFKB, LSKL, NAMKL, "
        "INNMFKB, KPPA, MF, KR, NAMMF, LSKOR, NAMKOR, INNMF, KPPB, NKOR, PRIOR) "
        "SELECT g, TIMESTAMP '2025-01-01' + (g % 365) * INTERVAL '1 day', g % 1000, "
        "(g % 100000) * 1.25, 'электронно', 1, '044525225', '30101810400000000225', "
        "'ПАО СБЕРБАНК Г. МОСКВА', '40702810500000000001', 'ООО Ромашка', '7701234567', "
        "'770101001', '041234225', '30101810100000000225', 'БАНК ТРИ Г. ТВЕРЬ', "
        "'40802810900000000003', 'Получатель ' || g, '500100732259', '', "
        "'Оплата по счету ' || g || E'\\r\\nВ т.ч. НДС 20% ' || g, "
        "5 "
        "FROM generate_series(1, ?) AS g"_s,
        {rows});
    transaction.commit();
    connection.exec(u"ANALYZE RKCDOF"_s);
}

volatile double benchmarkSink = 0; // keeps the loop's reads from being optimised away

// "min / median / max" of the runs.
QString spread(QList<double> values, int decimals) {
    std::sort(values.begin(), values.end());
    return u"%1 / %2 / %3"_s.arg(values.first(), 0, 'f', decimals)
        .arg(values[values.size() / 2], 0, 'f', decimals)
        .arg(values.last(), 0, 'f', decimals);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: bench_serverlist SOCKET_FOLDER [ROWS]\n";
        return 2;
    }
    const QString folder = arguments[1];
    const int rows = arguments.size() > 2 ? arguments[2].toInt() : 100000;
    QTextStream out(stdout);
    try {
        out << "Filling " << rows << " documents...\n";
        out.flush();
        createDatabase(folder, rows);

        TADOConnection connection;
        connection.open(serverSettings(folder, kDatabase));
        QList<double> bare;
        QList<double> list;
        QList<double> ratios; // of each run's pair
        QString statement;
        qint64 listed = 0;
        qint64 read = 0;
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer timer;
            timer.start();
            TOrvexData documents(connection);
            TADOExtQuery &query = documents.MainQuery();
            query.ParseSQL();
            query.BuildSQL();
            query.open();
            listed = query.recordCount();
            list << double(timer.nsecsElapsed()) / 1e6;
            statement = query.SQL().join(u'\n');

            timer.restart();
            QSqlQuery loop(connection.database());
            loop.setForwardOnly(true);
            loop.exec(statement);
            const int columns = loop.record().count();
            read = 0;
            double checksum = 0;
            while (loop.next()) {
                for (int i = 0; i < columns; ++i) {
                    const QVariant value = loop.value(i);
                    checksum += value.metaType().id() == QMetaType::QString
                                    ? double(value.toString().size())
                                    : value.toDouble();
                }
                ++read;
            }
            bare << double(timer.nsecsElapsed()) / 1e6;
            ratios << list.last() / bare.last();
            benchmarkSink = benchmarkSink + checksum;
        }
        out << "rows listed " << listed << ", read by the loop " << read << '\n'
            << "min / median / max of " << bare.size() << " runs\n"
            << "bare QSqlQuery loop  " << spread(bare, 0) << " ms\n"
            << "document list open   " << spread(list, 0) << " ms\n"
            << "ratio (paired)       " << spread(ratios, 2) << '\n';
        TADOConnection maintenance;
        connection.close();
        maintenance.open(serverSettings(folder, u"postgres"_s));
        maintenance.exec(u"DROP DATABASE IF EXISTS "_s + kDatabase);
    } catch (const OrvexError &error) {
        QTextStream(stderr) << error.message() << '\n';
        return 1;
    }
    return 0;
}
