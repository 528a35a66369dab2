// The upload to the bank: the command `orvex --bank-export` in a process of its own
// (start, read by dates, check, compose, write) against the sqlite3 shell reading the
// same rows of RKCDOF to a file, in pairs; then the same work in this process by dates
// and by keys, against a bare QSqlQuery loop. Payers have an account each (the header
// lists every account). Prints min / median / max of 11 runs and the command's peak
// memory.
//
//   bench_bankexport [documents [folder]]   (default 10000; a folder keeps the workplace)

#include "editor/orvexdocument.h"
#include "editor/rules/documentcheck.h"
#include "framework/data/connection.h"
#include "framework/data/workplace.h"
#include "payment/bankexchange.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The day the check is run for and the creation date of the exchange file. It is fixed, so the
// result does not depend on the day the benchmark is started.
const QDate Today(2026, 3, 10);
// Date of the first row. The 40 days the documents are spread over end on 20 February 2026, before
// Today.
const QDate First(2026, 1, 12);

// A payer's account of its own at the bank 041234567, with its check digit.
QString payerAccount(int row) {
    // The row fills the last 12 of the 20 digits, with leading zeros. An int has at most ten
    // digits, so the ninth character, where the check digit goes, is still 0 here and no digit of
    // the row is overwritten.
    QString account = u"40702810%1"_s.arg(row, 12, 10, QChar(u'0'));
    // The sum runs over the last three digits of the BIC and then the account, 23 digits in all,
    // with the weights 7, 1, 3 in turn. The check digit's own place, index 3 + 8 = 11, counts as
    // 0, and only the last digit of each product is added.
    const QString digits = u"567"_s + account;
    static const int weights[] = {7, 1, 3};
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (i == 11 ? 0 : digits[i].digitValue()) * weights[i % 3] % 10;
    // Row 0 gives the sum 34, so the digit is 4 * 3 % 10 = 2 and the account 40702810200000000000.
    // In its place the 2 has the weight 3 and adds 6, which brings the sum to 40, a multiple of
    // ten.
    account[8] = QChar(u'0' + sum % 10 * 3 % 10);
    return account;
}

// A filled tax payment that passes the check; the number and the date vary by row.
void createDatabase(TADOConnection &c, int documents) {
    {
        // One transaction holds all the inserts, which spares SQLite a commit for each row.
        WriteTransaction transaction(c);
        c.exec(u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP, KSNP, TNP, NNP, PZN) VALUES "
               "('1', '041234567', 'АКБ ПРИМЕР', '30101810500000000567', '1', 'МОСКВА', "
               "'20'), ('2', '017003983', 'ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ', '40102810445370000059', "
               "'1', 'ТУЛА', '00')"_s);
        const QList<std::pair<QString, QVariant>> values{
            {u"INNMFKB"_s, u"7701234560"_s},
            {u"KPPA"_s, u"770101001"_s},
            {u"NAMKL"_s, u"ООО Ромашка"_s},
            {u"MFKB"_s, u"041234567"_s},
            {u"KRKB"_s, u"30101810500000000567"_s},
            {u"LSKL"_s, u"40702810500000000001"_s},
            {u"NAMMFKB"_s, u"АКБ ПРИМЕР, г. МОСКВА"_s},
            {u"INNMF"_s, u"7727406020"_s},
            {u"KPPB"_s, u"770801001"_s},
            {u"NAMKOR"_s, u"Казначейство России (ФНС России)"_s},
            {u"MF"_s, u"017003983"_s},
            {u"KR"_s, u"40102810445370000059"_s},
            {u"LSKOR"_s, u"03100643000000018500"_s},
            {u"NAMMF"_s, u"ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ, г. ТУЛА"_s},
            {u"SU"_s, 125400.0},
            {u"VO"_s, 1},
            {u"PRIOR"_s, 5},
            {u"SSTATUS"_s, u"01"_s},
            {u"CODBCLAS"_s, u"18201061201010000510"_s},
            {u"CODOKATO"_s, u"45286555000"_s},
            {u"NALPLAT"_s, u"ТП"_s},
            {u"NALPER"_s, u"0"_s},
            {u"NDNAL"_s, u"0"_s},
            {u"DDNAL"_s, u"0"_s},
            {u"TYPNAL"_s, u"НС"_s},
            {u"UIN"_s, u"18801771012345678918"_s},
            {u"NKOR"_s,
             u"Налог на доходы физических лиц\r\nза март 2026 г.\r\nпо сроку 15.04.2026"_s},
        };
        // ND and DD change by row, so they stand first, at positions 0 and 1, and the values above
        // follow from position 2. Both lists grow together, which keeps one question mark to a
        // column.
        QStringList names{u"ND"_s, u"DD"_s}, marks{u"?"_s, u"?"_s};
        for (const auto &[name, value] : values) {
            names.append(name);
            marks.append(u"?"_s);
        }
        QSqlQuery insert = c.prepare(u"INSERT INTO RKCDOF ("_s + names.join(u", "_s) +
                                     u") VALUES ("_s + marks.join(u", "_s) + u')');
        // Found by name, so the values above may change their order. As they stand, LSKL is the
        // sixth of them and gets position 7.
        const int account = int(names.indexOf(u"LSKL"_s));
        for (int row = 0; row < documents; ++row) {
            insert.bindValue(0, row + 1);
            // The dates repeat after 40 rows: row 39 is dated 20 February, row 40 is back on 12
            // January, and 10000 documents make 250 a day.
            insert.bindValue(
                1, c.dialect().toDatabase(FieldType::Date, QDateTime(First.addDays(row % 40), {})));
            for (qsizetype i = 0; i < values.size(); ++i)
                insert.bindValue(int(i + 2), values[i].second);
            // Has to follow the loop, which has just bound the common LSKL value to the same
            // position; the later binding is the one the insert uses.
            insert.bindValue(account, payerAccount(row));
            insert.exec();
        }
        transaction.commit();
    }
}

CheckReferences references() {
    CheckReferences references;
    for (const auto &code : {u"ТП"_s, u"ЗД"_s, u"БФ"_s, u"ТР"_s, u"РС"_s, u"ОТ"_s, u"РТ"_s, u"ВУ"_s,
                             u"ПР"_s, u"АП"_s, u"АР"_s})
        references.taxBases.add(code, u"Наименование"_s);
    for (const auto &code : {u"НС"_s, u"ПЕ"_s, u"ПЦ"_s, u"СА"_s, u"АШ"_s, u"ИШ"_s})
        references.taxTypes.add(code, u"Наименование"_s);
    references.vatTexts = {u"НДС не облагается"_s, u"В т.ч. НДС"_s};
    // The lambda below holds a share of this table, so it lives on after the function returns. The
    // banks' state comes from memory, and the check reads no directory while it is timed.
    auto known = std::make_shared<QHash<QString, BankState>>();
    known->insert(u"041234567"_s, BankState{true, QString(), QDate(2020, 1, 1)});
    known->insert(u"017003983"_s, BankState{true, QString(), QDate(2020, 1, 1)});
    references.bankState = [known](const QString &bic) {
        return known->value(bic);
    };
    return references;
}

// The command's path from the documents read to the file written; the number of
// documents with a fault (none expected).
int uploadRows(const BankDocumentRows &documents, const QString &file) {
    const CheckReferences checks = references();
    // Atomic, so the callback may count from several threads. The callback holds this counter and
    // the checks by reference, so it must not be called after the function returns.
    std::atomic<int> faults = 0;
    BankExchangeOptions options;
    options.sender = u"bench"_s;
    options.created = QDateTime(Today, QTime(9, 0));
    const BankExchangeFile exchange =
        ComposeBankExchange(documents, options, [&](qsizetype, const BankDocument &document) {
            faults +=
                CheckDocument(DocumentValuesOf(document), false, Today, checks).isEmpty() ? 0 : 1;
        });
    // Without a composed file nothing is written and all documents count as faulty, so the failure
    // shows in the printed figure.
    if (!exchange.ok())
        return int(documents.size());
    WriteBankExchangeFile(file, exchange.bytes);
    return faults;
}

// The times of one measured action in milliseconds, in the order they were taken. The figures sort
// a copy and leave the list as it is.
struct Runs {
    QList<double> ms;
    void add(double value) { ms.append(value); }
    double median() const {
        QList<double> v = ms;
        std::sort(v.begin(), v.end());
        // With 11 runs this is index 5, the sixth value in order; an even count would give the
        // upper of the two middle values. No runs give 0.
        return v.isEmpty() ? 0 : v[v.size() / 2];
    }
    QString text() const {
        QList<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? QString()
                           : QString::asprintf("%7.1f / %7.1f / %7.1f ms", v.first(),
                                               v[v.size() / 2], v.last());
    }
};

// Wall time of one call in milliseconds with its fraction: 2500000 ns give 2.5.
double timed(const std::function<void()> &run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// A program to its end; false when it failed.
bool runProcess(const QString &program, const QStringList &arguments, const QString &input = {},
                bool report = true) {
    QProcess process;
    process.start(program, arguments);
    // Closing the channel gives the program the end of its input. Without it the sqlite3 shell
    // would go on waiting for commands until the time limit below.
    if (!input.isEmpty()) {
        process.write(input.toUtf8());
        process.closeWriteChannel();
    }
    // Ten minutes at most. A program that could not be started, crashed or returned a code other
    // than 0 counts as failed.
    const bool done = process.waitForFinished(600000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done && report)
        QTextStream(stderr) << program << ": " << QString::fromUtf8(process.readAllStandardError())
                            << Qt::endl;
    return done;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    constexpr int runs = 11;
    // Removed with its contents when main ends; a folder given as the second argument lies outside
    // it and stays.
    QTemporaryDir dir;
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(u"workplace"_s);
    QString database;
    {
        // The workplace lives only in this block and is gone before another process opens the
        // database; just the path is carried out.
        OrvexWorkplace workplace = OpenOrvexWorkplace(folder, {}, WorkplaceUse::Tool);
        createDatabase(workplace.data->Connection(), documents);
        database = workplace.data->DatabasePath();
    }
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = database;
    // Opened once, ahead of the timing, so the figures taken in this process do not include
    // opening the database.
    connection.open(settings);
    QList<qint64> keys;
    // Relies on the new table numbering its rows from 1 in the order of insertion, since the
    // insert sets no key.
    for (int key = 1; key <= documents; ++key)
        keys.append(key);
    const QString file = dir.filePath(u"kl_to_1c.txt"_s);
    const QString shellFile = dir.filePath(u"rows.txt"_s);
    const QString from = First.toString(u"dd.MM.yyyy"_s);
    // One day past the last document date, so the range takes in all the rows.
    const QString to = First.addDays(40).toString(u"dd.MM.yyyy"_s);
    const QStringList command{u"--workplace"_s, folder, u"--bank-export"_s, file,
                              u"--from"_s,      from,   u"--to"_s,          to};
    // The .once command sends the output of the next statement alone to the file.
    const QString shellInput = u".once "_s + shellFile + u"\nSELECT * FROM RKCDOF;\n"_s;

    QTextStream out(stdout);
    // The same command on a day without documents: the program's start and end.
    const QStringList empty{u"--workplace"_s, folder,          u"--bank-export"_s, file,
                            u"--from"_s,      u"01.01.2000"_s, u"--to"_s,          u"01.01.2000"_s};
    Runs shell, upload, start;
    bool failed = false;
    // The three programs take turns within each run, so a slow spell of the machine falls on all
    // of them and not on one figure.
    for (int run = 0; run < runs; ++run) {
        shell.add(timed([&] { failed |= !runProcess(u"sqlite3"_s, {database}, shellInput); }));
        upload.add(timed([&] { failed |= !runProcess(QStringLiteral(ORVEX_PROGRAM), command); }));
        // The outcome is neither reported nor added to failed: only the time matters here,
        // whatever the command returns for a day without documents.
        start.add(timed([&] { runProcess(QStringLiteral(ORVEX_PROGRAM), empty, {}, false); }));
    }
    if (failed) {
        out << "the command or the shell failed\n";
        return 1;
    }
    out << "documents " << documents << ", file " << QFile(file).size() / 1024 << " KiB\n";
    out << "sqlite3 shell, the rows to a file     " << shell.text() << '\n';
    out << "orvex --bank-export by dates          " << upload.text() << "  "
        << QString::number(upload.median() / shell.median(), 'f', 2) << "x the shell\n";
    out << "  of which start and end (no documents) " << start.text() << '\n';
    // The command's peak memory, as the system counts it.
    const QString memory = dir.filePath(u"memory.txt"_s);
    // The system's time program writes the peak resident size in KiB to the file, so 51200 is
    // printed as 50 MiB. If it cannot be run, this line is left out and the benchmark goes on.
    if (runProcess(u"/usr/bin/time"_s,
                   QStringList{u"-f"_s, u"%M"_s, u"-o"_s, memory, QStringLiteral(ORVEX_PROGRAM)} +
                       command)) {
        QFile peak(memory);
        if (peak.open(QIODevice::ReadOnly))
            out << "the command's peak memory             "
                << peak.readAll().trimmed().toLongLong() / 1024 << " MiB\n";
    }
    out.flush();

    Runs bare;
    qsizetype cells = 0;
    for (int run = 0; run < runs; ++run) {
        // The loop fetches each cell and tests it for null but converts nothing, which makes it
        // the floor the in-process figures are divided by. The record is asked for anew on each
        // row, and that cost is included.
        bare.add(timed([&] {
            QSqlQuery query = connection.exec(u"SELECT * FROM RKCDOF"_s);
            cells = 0;
            while (query.next()) {
                const int fields = query.record().count();
                for (int f = 0; f < fields; ++f)
                    cells += query.value(f).isNull() ? 0 : 1;
            }
        }));
    }
    out << "bare QSqlQuery loop                   " << bare.text() << '\n';
    int faults = 0;
    // Reading, checking, composing and writing are all inside the timed call. Each run overwrites
    // the fault count, so the printed one belongs to the last run.
    const auto row = [&](const char *name, const std::function<BankDocumentRows()> &read) {
        Runs whole;
        for (int run = 0; run < runs; ++run)
            whole.add(timed([&] { faults = uploadRows(read(), file); }));
        out << name << whole.text() << "  "
            << QString::number(whole.median() / bare.median(), 'f', 2) << "x the loop, faults "
            << faults << '\n';
        out.flush();
    };
    // The same range of dates as the command gets, so the difference between the two figures is
    // what the separate process costs.
    row("in process by dates                   ",
        [&] { return ReadBankDocumentRowsByDates(connection, First, First.addDays(40)); });
    row("in process by keys                    ",
        [&] { return ReadBankDocumentRowsByKeys(connection, keys); });
    return faults == 0 ? 0 : 1;
}
