#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The bank's statement read back from the exchange format "1CClientBankExchange"
// (kl_to_1c.txt): the balances of each account and period, then the documents the
// bank debited or credited. The reader is tolerant of what real files hold: the
// encoding is taken from the content when the header names none or the wrong one, a
// missing end mark at the end is accepted, and a section that cannot be read is left
// out with a warning naming its line. It never throws.

// Amounts in kopecks, so that sums and the balance check are exact.
using Kopecks = qint64;

// An amount text "175000.00" (also "1000", "12,5") in kopecks; nothing for a text that
// is no amount.
std::optional<Kopecks> ParseStatementAmount(const QString &text);
// Kopecks as the program keeps money: roubles in a double.
double KopecksToRoubles(Kopecks kopecks);
// Roubles as kept by the program in kopecks, rounded to the nearest one.
Kopecks RoublesToKopecks(double roubles);

// One section of the file as it was read: its keys in the last value each, the keys
// the reader does not know kept aside, and the line it began on (1 = the first line).
struct StatementSection {
    QString kind; // "СекцияДокумент" value, "СекцияРасчСчет" or empty for the header
    int line = 0;
    QMap<QString, QString> values;  // known keys with a value; empty values are absent
    QMap<QString, QString> unknown; // keys the format note does not name
    QString value(const QString &key) const { return values.value(key); }
};

// "СекцияРасчСчет": one account and period.
struct StatementBalance {
    int line = 0;
    QString account;
    QDate from;
    QDate to;
    Kopecks opening = 0;
    Kopecks credit = 0; // "ВсегоПоступило"
    Kopecks debit = 0;  // "ВсегоСписано"
    Kopecks closing = 0;
    // opening + credits - debits = closing
    bool balances() const { return opening + credit - debit == closing; }
};

// "СекцияДокумент": a document the bank executed.
struct StatementDocument {
    StatementSection section;
    QString number;
    QDate date;
    Kopecks amount = 0;
    QString payerAccount; // "ПлательщикСчет", else "ПлательщикРасчСчет"
    QString receiverAccount; // "ПолучательСчет", else "ПолучательРасчСчет"
    QDate debited;           // "ДатаСписано"
    QDate credited;          // "ДатаПоступило"
};

struct BankStatement {
    bool recognised = false; // the file begins with "1CClientBankExchange"
    QString encoding;        // "Windows-1251", "CP866" or "UTF-8": how it was read
    StatementSection header;
    QStringList accounts; // "РасчСчет" of the header (the key may repeat)
    QList<StatementBalance> balances;
    QList<StatementDocument> documents;
    QStringList warnings; // each names its line
    // Whether anything could be read: an account's balances or a document.
    bool ok() const { return recognised && (!balances.isEmpty() || !documents.isEmpty()); }
};

BankStatement ReadBankStatement(const QByteArray &bytes);

// The keys of the format the reader knows (header, balance and document keys).
const QStringList &StatementKeys();
