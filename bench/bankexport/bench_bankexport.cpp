// The upload to the bank as the command does it: the documents read by dates and by
// keys, each one checked, the exchange file composed and written; against reading the
// same rows of RKCDOF with a bare QSqlQuery loop. Each figure is the median of 5 runs.
//
//   bench_bankexport [documents]   (default 10000)

#include "editor/orvexdocument.h"
#include "editor/rules/documentcheck.h"
#include "framework/data/connection.h"
#include "framework/data/workplace.h"
#include "payment/bankexchange.h"
#include "payment/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2026, 3, 10);
const QDate First(2026, 1, 12);

// A filled tax payment that passes the check; the number and the date vary by row.
void createDatabase(const QString &path, int documents) {
    CreateDatabaseFile(path, [documents](TADOConnection &c) {
        CreateOrvexDatabase(c);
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
            {u"NAMKOR"_s, u"УФК по г. Москве (ИФНС России № 27 по г. Москве)"_s},
            {u"MF"_s, u"041234000"_s},
            {u"LSKOR"_s, u"40101810800000010001"_s},
            {u"NAMMF"_s, u"ГУ БАНКА РОССИИ, г. МОСКВА"_s},
            {u"SU"_s, 125400.0},
            {u"VO"_s, 1},
            {u"PRIOR"_s, 5},
            {u"SSTATUS"_s, u"01"_s},
            {u"CODBCLAS"_s, u"1821010201001100011"_s},
            {u"CODOKATO"_s, u"45286555000"_s},
            {u"NALPLAT"_s, u"ТП"_s},
            {u"NALPER"_s, u"МС.03.2026"_s},
            {u"NDNAL"_s, u"0"_s},
            {u"DDNAL"_s, u"0"_s},
            {u"TYPNAL"_s, u"НС"_s},
            {u"UIN"_s, u"18801771012345678918"_s},
            {u"NKOR"_s,
             u"Налог на доходы физических лиц\r\nза март 2026 г.\r\nпо сроку 15.04.2026"_s},
        };
        QStringList names{u"ND"_s, u"DD"_s}, marks{u"?"_s, u"?"_s};
        for (const auto &[name, value] : values) {
            names.append(name);
            marks.append(u"?"_s);
        }
        QSqlQuery insert = c.prepare(u"INSERT INTO RKCDOF ("_s + names.join(u", "_s) +
                                     u") VALUES ("_s + marks.join(u", "_s) + u')');
        for (int row = 0; row < documents; ++row) {
            insert.bindValue(0, row + 1);
            insert.bindValue(
                1, c.dialect().toDatabase(FieldType::Date, QDateTime(First.addDays(row % 40), {})));
            for (qsizetype i = 0; i < values.size(); ++i)
                insert.bindValue(int(i + 2), values[i].second);
            insert.exec();
        }
    });
}

CheckReferences references() {
    CheckReferences references;
    for (const auto &code : {u"ТП"_s, u"ЗД"_s, u"БФ"_s, u"ТР"_s, u"РС"_s, u"ОТ"_s, u"РТ"_s, u"ВУ"_s,
                             u"ПР"_s, u"АП"_s, u"АР"_s})
        references.taxBases.add(code, u"Наименование"_s);
    for (const auto &code : {u"НС"_s, u"ПЕ"_s, u"ПЦ"_s, u"СА"_s, u"АШ"_s, u"ИШ"_s})
        references.taxTypes.add(code, u"Наименование"_s);
    references.vatTexts = {u"НДС не облагается"_s, u"В т.ч. НДС"_s};
    auto known = std::make_shared<QHash<QString, BankState>>();
    known->insert(u"041234567"_s, BankState{true, QString(), QDate(2020, 1, 1)});
    known->insert(u"041234000"_s, BankState{true, QString(), QDate(2020, 1, 1)});
    references.bankState = [known](const QString &bic) {
        return known->value(bic);
    };
    return references;
}

// The command's path from the documents read to the file written; the number of
// documents with a fault (none expected).
int upload(const QList<BankDocument> &documents, const QString &file) {
    const CheckReferences checks = references();
    int faults = 0;
    for (const BankDocument &document : documents)
        faults += CheckDocument(DocumentValuesOf(document), false, Today, checks).isEmpty() ? 0 : 1;
    BankExchangeOptions options;
    options.sender = u"bench"_s;
    options.created = QDateTime(Today, QTime(9, 0));
    const BankExchangeFile exchange = ComposeBankExchange(documents, options);
    if (!exchange.ok())
        return int(documents.size());
    WriteBankExchangeFile(file, exchange.bytes);
    return faults;
}

qint64 median(const std::function<void()> &run) {
    QList<qint64> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.append(timer.elapsed());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString database = dir.filePath(u"docs.dat"_s);
    createDatabase(database, documents);
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = database;
    connection.open(settings);
    QList<qint64> keys;
    for (int key = 1; key <= documents; ++key)
        keys.append(key);
    const QString file = dir.filePath(u"kl_to_1c.txt"_s);

    QTextStream out(stdout);
    qsizetype cells = 0;
    const qint64 bare = median([&] {
        QSqlQuery query = connection.exec(u"SELECT * FROM RKCDOF"_s);
        cells = 0;
        while (query.next()) {
            const int fields = query.record().count();
            for (int f = 0; f < fields; ++f)
                cells += query.value(f).isNull() ? 0 : 1;
        }
    });
    out << "bare read    " << documents << " rows  median " << bare << " ms\n";
    out.flush();

    int faults = 0;
    qsizetype read = 0;
    const auto row = [&](const char *name, const std::function<QList<BankDocument>()> &readAll) {
        qint64 reading = median([&] { read = readAll().size(); });
        const qint64 whole = median([&] { faults = upload(readAll(), file); });
        out << name << read << " documents  read " << reading << " ms  upload " << whole << " ms  "
            << QString::number(double(whole) / double(std::max<qint64>(bare, 1)), 'f', 2)
            << "x the bare read  faults " << faults << '\n';
        out.flush();
    };
    row("by dates     ",
        [&] { return ReadBankDocumentsByDates(connection, First, First.addDays(40)); });
    row("by keys      ", [&] { return ReadBankDocumentsByKeys(connection, keys); });
    return faults == 0 ? 0 : 1;
}
