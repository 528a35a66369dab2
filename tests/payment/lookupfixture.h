#pragma once

// A small data database for the look-up and document data tests: a few banks (one of
// a settlement type the list does not know, one settlement centre), clients with zero,
// one and two accounts, and documents over several years.

#include "framework/data/connection.h"
#include "framework/data/workplace.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/startup.h"
#include "support/testengine.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace fixture {

using namespace Qt::StringLiterals;

inline const QString RomashkaInn = u"7701234567"_s;   // two accounts at BankA
inline const QString IvanovInn = u"500100732259"_s;   // one account at BankC
inline const QString EmptyInn = u"7702000000"_s;      // no account
inline const QString QuoteNameInn = u"7703000000"_s;  // name with apostrophes, account at CB
inline const QString QuoteBicInn = u"7704000000"_s;   // one account at a BIC with a quote
inline const QString KeywordBicInn = u"7705000000"_s; // one account at a BIC "1 FROM 23"
inline const QString QuoteInn = u"77'0123456"_s;      // a payer INN with a quote

inline const QString BankA = u"041234567"_s;  // АКБ ПРИМЕР, г. МОСКВА
inline const QString BankCB = u"041234000"_s; // settlement centre, no corr account
inline const QString BankC = u"041234225"_s;  // settlement type unknown to the list
inline const QString QuoteBic = u"0412'4567"_s;
inline const QString KeywordBic = u"1 FROM 23"_s;

inline const QString RomashkaName = u"ООО Ромашка"_s;
inline const QString QuoteName = u"ООО 'Кавычка'"_s;

struct Document {
    int id;
    QDate date;
    int number;
    QString payerInn;
    QString payerName;
    QString receiverName;
    QString purpose;
};

inline const QList<Document> &Documents() {
    static const QList<Document> documents = {
        {1, QDate(2025, 3, 1), 3, RomashkaInn, RomashkaName, u"ИП Иванов"_s,
         u"Оплата\r\nпо счету 1\r\nВ т.ч. НДС 180-00"_s},
        {2, QDate(2025, 12, 31), 7, RomashkaInn, RomashkaName, QuoteName, u"Оплата по счету 2"_s},
        {3, QDate(2024, 12, 31), 10, RomashkaInn, RomashkaName, u"ИП Иванов"_s, u"Аванс"_s},
        {4, QDate(2026, 1, 1), 20, RomashkaInn, RomashkaName, QuoteName, u"Оплата\nпо счету 4"_s},
        {5, QDate(2025, 6, 1), 50, IvanovInn, u"ИП Иванов"_s, RomashkaName, u"Возврат"_s},
        {6, QDate(2025, 6, 2), 60, u"7709999999"_s, RomashkaName + u' ', u"ИП Иванов"_s,
         u"Прочее"_s},
        {7, QDate(2025, 7, 1), 4, QuoteInn, QuoteName, RomashkaName, u"Налог"_s},
    };
    return documents;
}

inline void Exec(TADOConnection &connection, const QString &sql, const QVariantList &values = {}) {
    connection.exec(sql, values);
}

// A trigger that refuses every `event` ("INSERT", "DELETE") on the table, in the
// engine's own form; DropRefusal removes it again.
inline void RefuseEvery(TADOConnection &connection, const QString &event, const QString &table) {
    if (TestOnPostgres()) {
        connection.exec(u"CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                        "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"_s);
        connection.exec(u"CREATE TRIGGER refuse BEFORE "_s + event + u" ON "_s + table +
                        u" FOR EACH ROW EXECUTE FUNCTION refuse()"_s);
    } else {
        connection.exec(u"CREATE TRIGGER refuse BEFORE "_s + event + u" ON "_s + table +
                        u" BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    }
}

inline void DropRefusal(TADOConnection &connection, const QString &table) {
    connection.exec(TestOnPostgres() ? u"DROP TRIGGER refuse ON "_s + table
                                     : u"DROP TRIGGER refuse"_s);
}

inline void FillFixture(TADOConnection &c) {
    CreateOrvexDatabase(c);
    Exec(c, u"UPDATE CONST SET DEFAULTBIC='041234000', BANKPLACEDEVIDER=', ' WHERE CONST_ID=1"_s);
    const QString bank = u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP, KSNP, TNP, NNP, PZN) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"_s;
    Exec(c, bank,
         {u"1"_s, BankA, u"АКБ ПРИМЕР"_s, u"30101810500000000567"_s, u"1"_s, u"МОСКВА"_s, u"20"_s});
    Exec(c, bank, {u"2"_s, BankCB, u"ГУ БАНКА РОССИИ"_s, QVariant(), u"1"_s, u"МОСКВА"_s, u"10"_s});
    Exec(c, bank,
         {u"3"_s, BankC, u"БАНК ТРИ"_s, u"30101810100000000225"_s, u"9"_s, u"ТВЕРЬ"_s, u"20"_s});
    Exec(c, bank,
         {u"4"_s, QuoteBic, u"БАНК О'ХАРА"_s, u"30101810000000000999"_s, u"1"_s, u"ОМСК"_s,
          u"20"_s});
    Exec(c, bank,
         {u"5"_s, KeywordBic, u"БАНК КЛЮЧ"_s, u"30101810000000000998"_s, u"2"_s, u"ЛЕСНОЙ"_s,
          u"20"_s});

    const QString client =
        u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN, KPP, CANPAY) VALUES (?, ?, ?, ?, ?)"_s;
    Exec(c, client, {1, RomashkaName, RomashkaInn, u"770101001"_s, true});
    Exec(c, client, {2, u"ИП Иванов"_s, IvanovInn, QVariant(), false});
    Exec(c, client, {3, u"ЗАО Пустой"_s, EmptyInn, u"770201001"_s, false});
    Exec(c, client, {4, QuoteName, QuoteNameInn, u"770301001"_s, false});
    Exec(c, client, {5, u"ООО О'Нил"_s, QuoteBicInn, u"770401001"_s, false});
    Exec(c, client, {6, u"ООО Ключ"_s, KeywordBicInn, u"770501001"_s, false});
    const QString account =
        u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) VALUES (?, ?, ?, ?)"_s;
    Exec(c, account, {1, 1, u"40702810500000000001"_s, BankA});
    Exec(c, account, {2, 1, u"40702810800000000002"_s, BankA});
    Exec(c, account, {3, 2, u"40802810900000000003"_s, BankC});
    Exec(c, account, {4, 4, u"40101810800000010001"_s, BankCB});
    Exec(c, account, {5, 5, u"40702810000000000005"_s, QuoteBic});
    Exec(c, account, {6, 6, u"40702810000000000006"_s, KeywordBic});
    const QString key = u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES (?, ?)"_s;
    Exec(c, key, {u"CLIENT_ID"_s, u"6"_s});
    Exec(c, key, {u"ACCOUNT_ID"_s, u"6"_s});
    Exec(c, key, {u"ORVEX_ID"_s, u"7"_s});

    const QString document =
        u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, INNMFKB, NAMKL, NAMKOR, NKOR) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s;
    for (const Document &d : Documents())
        Exec(c, document,
             {d.id, c.dialect().toDatabase(FieldType::Date, QDateTime(d.date, QTime())), d.number,
              100.0 * d.id, d.payerInn, d.payerName, d.receiverName, d.purpose});
}

// The fixture database in a temporary folder, opened by a main data module with its
// reference queries open, as after start-up.
// On the test cluster the same rows fill a server database of its own.
struct Database {
    QTemporaryDir folder;
    std::unique_ptr<TestServerDatabase> server;
    std::unique_ptr<TOrvexMainData> data;

    Database() : data(std::make_unique<TOrvexMainData>()) {
        if (TestOnPostgres()) {
            server = std::make_unique<TestServerDatabase>();
            data->Connection().open(server->settings());
            WriteTransaction transaction(data->Connection());
            FillFixture(data->Connection());
            transaction.commit();
        } else {
            const QString path = folder.filePath(u"fixture.dat"_s);
            CreateDatabaseFile(path, FillFixture);
            ConnectionSettings settings;
            settings.databasePath = path;
            data->Connection().open(settings);
        }
        OpenReferenceQueries(*data, {});
    }

    TADOConnection &connection() { return data->Connection(); }

    QVariant scalar(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery query = connection().exec(sql, values);
        return query.next() ? query.value(0) : QVariant();
    }
};

} // namespace fixture
