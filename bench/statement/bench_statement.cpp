// A bank statement as the import reads it: a file of `statement` documents (nine in ten
// debits of stored orders, one in ten payments that came in) into a database of
// `documents` stored orders; the reading alone, the first import and the same file
// imported again. Each import runs on a fresh copy of the database; each figure is the
// median of 5 runs.
//
//   bench_statement [documents] [statement]   (default 100000 and 1000)

#include "framework/data/connection.h"
#include "framework/data/workplace.h"
#include "payment/bankstatement.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/startup.h"
#include "payment/statementimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Firm = u"40702810500000000001"_s;
const QDate First(2026, 1, 12);

QString Receiver(int row) {
    return u"407028109%1"_s.arg(row % 997, 11, 10, QLatin1Char('0'));
}

void createDatabase(const QString &path, int documents) {
    CreateDatabaseFile(path, [documents](TADOConnection &c) {
        CreateOrvexDatabase(c);
        QSqlQuery insert =
            c.prepare(u"INSERT INTO RKCDOF (ORVEX_ID, ND, DD, SU, LSKL, LSKOR, INNMFKB, NAMKL, "
                      u"NAMKOR, NKOR, SOST) VALUES (?, ?, ?, ?, ?, ?, '7701234560', "
                      u"'ООО Ромашка', 'АО Поставщик', 'Оплата по счету', 'Выгружен')"_s);
        for (int row = 0; row < documents; ++row) {
            insert.bindValue(0, row + 1);
            insert.bindValue(1, row % 30000 + 1);
            insert.bindValue(2, c.dialect().toDatabase(FieldType::Date,
                                                       QDateTime(First.addDays(row % 300), {})));
            insert.bindValue(3, 1000.0 + row % 5000);
            insert.bindValue(4, Firm);
            insert.bindValue(5, Receiver(row));
            insert.exec();
        }
        c.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES ('ORVEX_ID', ?)"_s,
               {QString::number(documents)});
    });
}

QByteArray statementFile(int documents, int count) {
    QStringList lines = {
        u"1CClientBankExchange"_s, u"ВерсияФормата=1.03"_s, u"Кодировка=Windows"_s,
        u"РасчСчет="_s + Firm,     u"СекцияРасчСчет"_s,     u"ДатаНачала=12.01.2026"_s,
        u"ДатаКонца=31.12.2026"_s, u"РасчСчет="_s + Firm,   u"НачальныйОстаток=0"_s,
        u"ВсегоПоступило=0"_s,     u"ВсегоСписано=0"_s,     u"КонечныйОстаток=0"_s,
        u"КонецРасчСчет"_s};
    for (int i = 0; i < count; ++i) {
        const bool credit = i % 10 == 9;
        const int row = int((qint64(i) * 7919) % documents); // spread over the table
        const QString date = First.addDays(row % 300).toString(u"dd.MM.yyyy"_s);
        lines << u"СекцияДокумент=Платежное поручение"_s
              << u"Номер="_s + QString::number(credit ? 50000 + i : row % 30000 + 1)
              << u"Дата="_s + date << u"Сумма="_s + QString::number(1000 + row % 5000) + u".00"_s
              << u"ПлательщикСчет="_s + (credit ? u"40702810700000000333"_s : Firm)
              << u"ПлательщикИНН="_s + (credit ? u"7730000333"_s : u"7701234560"_s)
              << u"Плательщик1="_s + (credit ? u"ООО Покупатель"_s : u"ООО Ромашка"_s)
              << u"ПлательщикБИК=044525225"_s
              << u"ПолучательСчет="_s + (credit ? Firm : Receiver(row))
              << u"Получатель1=АО Поставщик"_s << u"НазначениеПлатежа=Оплата по счету"_s
              << (credit ? u"ДатаПоступило="_s : u"ДатаСписано="_s) + date << u"КонецДокумента"_s;
    }
    lines << u"КонецФайла"_s;
    return QStringEncoder("windows-1251").encode(lines.join(u"\r\n"_s) + u"\r\n"_s);
}

qint64 median(const std::function<void()> &prepare, const std::function<void()> &run) {
    QList<qint64> times;
    for (int i = 0; i < 5; ++i) {
        prepare();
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
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    QTemporaryDir dir;
    const QString original = dir.filePath(u"original.dat"_s);
    const QString working = dir.filePath(u"working.dat"_s);
    createDatabase(original, documents);
    const QByteArray bytes = statementFile(documents, count);
    QTextStream out(stdout);

    BankStatement statement;
    const qint64 reading = median([] {}, [&] { statement = ReadBankStatement(bytes); });
    out << "read     " << statement.documents.size() << " documents (" << bytes.size() / 1024
        << " KB)  median " << reading << " ms\n";
    out.flush();

    StatementImportResult result;
    std::unique_ptr<TOrvexMainData> data;
    const auto fresh = [&] {
        data.reset();
        QFile::remove(working);
        QFile::copy(original, working);
        data = std::make_unique<TOrvexMainData>();
        ConnectionSettings settings;
        settings.databasePath = working;
        data->Connection().open(settings);
    };
    const auto import = [&] {
        result = ImportBankStatement(*data, statement, u"kl_to_1c.txt"_s, QDateTime());
    };
    const qint64 first = median(fresh, import);
    out << "import   into " << documents << " documents  median " << first << " ms  "
        << result.Summary() << '\n';
    out.flush();
    const qint64 again = median([] {}, import);
    out << "again    median " << again << " ms  " << result.Summary() << '\n';
    return result.unmatched == 0 ? 0 : 1;
}
