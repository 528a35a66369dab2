/*
 * Carries a parsed bank statement into the database, marks orders as uploaded, and checks a
 * statement's balances. An import parses the file first, then stores the balance rows, then takes
 * the documents one at a time: a debit looks for its stored order, a credit becomes a new received
 * document. Each document not seen before leaves a row with a text key, and that key lets a later
 * import recognise it. The import and the upload mark share the SOST and D_SOST columns: the
 * states written by one decide which rows the other may change. Amounts are compared in whole
 * kopecks, and the writing is done inside transactions, so a failure leaves no half-finished
 * import.
 */
#include "payment/statementimport.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/extquery.h"
#include "framework/data/field.h"
#include "framework/data/recordkeys.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexdata.h"
#include "payment/orvexmaindata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <optional>
#include <tuple>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Dates go to the database as midnight of the day. An invalid date is passed on as an empty
// variant, so a missing debit or credit date never turns into a made-up day.
QVariant DateValue(const SqlDialect &dialect, const QDate &date) {
    return dialect.toDatabase(FieldType::Date,
                              date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant());
}

// Unlike DateValue this keeps the time of day, which the load moment needs.
QVariant DateTimeValue(const SqlDialect &dialect, const QDateTime &moment) {
    return dialect.toDatabase(FieldType::Date, moment);
}

// Two decimals in the Russian format: 150 kopecks read as 1,50. For messages only; keyOf writes
// the bare number of kopecks instead.
QString MoneyText(Kopecks kopecks) {
    return QLocale(QLocale::Russian, QLocale::Russia).toString(KopecksToRoubles(kopecks), 'f', 2);
}

// Also forms part of the stored document key, so a change of this format would make documents
// imported earlier look new. An invalid date gives an empty text.
QString DateText(const QDate &date) {
    return date.toString(u"dd.MM.yyyy"_s);
}

// How a document moved money, seen from the firm's accounts. The value also selects which account
// and which bank date the other methods read.
enum class Direction { Debit, Credit, Neither };

struct Counts {
    int matched = 0;
    int added = 0;
    int unmatched = 0;
};

// Works through one statement for one call. It holds references to the caller's data, statement
// and result, so it must not outlive them, and it opens no transaction itself: the caller has to
// hold one around run.
class Importer {
public:
    Importer(TOrvexMainData &data, const BankStatement &statement, StatementImportResult &result)
        : m_data(data), m_connection(data.Connection()), m_dialect(m_connection.dialect()),
          m_statement(statement), m_result(result) {
        // The header and the balance sections may name the same account; the set keeps it once. If
        // both are empty the set stays empty, which directionOf reads as "accept any account".
        for (const QString &account : statement.accounts)
            m_firm.insert(account);
        for (const StatementBalance &balance : statement.balances)
            m_firm.insert(balance.account);
    }

    // The balances have to come first: importDocument finds its statement row through
    // m_balanceRows, which gets one key per balance section in the order of the sections.
    void run(const QString &fileName, const QDateTime &loaded) {
        for (const StatementBalance &balance : m_statement.balances)
            m_balanceRows.append(storeBalance(balance, fileName, loaded));
        for (const StatementDocument &document : m_statement.documents)
            importDocument(document);
    }

private:
    // The debit is tested first, so a transfer between two of the firm's own accounts that carries
    // both dates counts as a debit. A date without a matching account, or an account without its
    // date, is not enough.
    Direction directionOf(const StatementDocument &document) const {
        const bool any = m_firm.isEmpty();
        if (document.debited.isValid() && (any || m_firm.contains(document.payerAccount)))
            return Direction::Debit;
        if (document.credited.isValid() && (any || m_firm.contains(document.receiverAccount)))
            return Direction::Credit;
        return Direction::Neither;
    }

    // Returns the BANKSTMT key for one account and period, whether the row was there or is new. A
    // repeated load replaces the four figures only; the load moment and file name stay those of
    // the first load.
    qint64 storeBalance(const StatementBalance &balance, const QString &fileName,
                        const QDateTime &loaded) {
        QSqlQuery found = m_connection.exec(
            u"SELECT BANKSTMT_ID FROM BANKSTMT WHERE ACCOUNT=? AND DFROM=? AND DTO=?"_s,
            {balance.account, DateValue(m_dialect, balance.from),
             DateValue(m_dialect, balance.to)});
        // The order opening, credit, debit, closing must fit the placeholders of both the UPDATE
        // and the INSERT below.
        const QVariantList figures = {
            KopecksToRoubles(balance.opening), KopecksToRoubles(balance.credit),
            KopecksToRoubles(balance.debit), KopecksToRoubles(balance.closing)};
        if (found.next()) {
            const qint64 key = found.value(0).toLongLong();
            m_connection.exec(u"UPDATE BANKSTMT SET OPENBAL=?, CREDIT=?, DEBIT=?, CLOSEBAL=? "
                              u"WHERE BANKSTMT_ID=?"_s,
                              figures + QVariantList{key});
            return key;
        }
        // The key is drawn before the insert, so it can be returned without reading the new row
        // back.
        const qint64 key = DrawKey(m_connection, u"BANKSTMT_ID"_s);
        m_connection.exec(u"INSERT INTO BANKSTMT (BANKSTMT_ID, ACCOUNT, DFROM, DTO, OPENBAL, "
                          u"CREDIT, DEBIT, CLOSEBAL, DLOAD, FILENAME) VALUES (?, ?, ?, ?, ?, ?, "
                          u"?, ?, ?, ?)"_s,
                          QVariantList{key, balance.account, DateValue(m_dialect, balance.from),
                                       DateValue(m_dialect, balance.to)} +
                              figures +
                              QVariantList{DateTimeValue(m_dialect, loaded), fileName.left(255)});
        return key;
    }

    // The stored statement the document belongs to: its account's, the period holding
    // the bank's date first.
    QVariant balanceRowOf(const StatementDocument &document, Direction direction) const {
        // Anything but a credit, Neither included, is looked up by the payer's account and the
        // debit date.
        const QString account =
            direction == Direction::Credit ? document.receiverAccount : document.payerAccount;
        const QDate date = direction == Direction::Credit ? document.credited : document.debited;
        // The fallback when no period holds the date: the first section of the account. With
        // sections for days 1–10 and 11–20, a document of day 12 gets the second and one of day 25
        // the first.
        std::optional<qint64> sameAccount;
        for (qsizetype i = 0; i < m_statement.balances.size(); ++i) {
            const StatementBalance &balance = m_statement.balances.at(i);
            if (balance.account != account)
                continue;
            if (date >= balance.from && date <= balance.to)
                return m_balanceRows.at(i);
            if (!sameAccount)
                sameAccount = m_balanceRows.at(i);
        }
        // Without any section for the account the result is a null of integer type, and the
        // document row is stored without a statement.
        return sameAccount ? QVariant(*sameAccount) : QVariant(QMetaType::fromType<qint64>());
    }

    // The identity of a document across imports, kept in DOCKEY. It joins direction, kind, number,
    // date, kopecks, both accounts and bank date with bars, for example "Д|…|15|…|150000|…" for
    // number 15 over 1500 roubles. Stored keys are compared as text, so changing the parts, their
    // order or the length limit would make old documents be imported a second time.
    static QString keyOf(const StatementDocument &document, Direction direction) {
        const QDate bankDate =
            direction == Direction::Credit ? document.credited : document.debited;
        return QStringList{direction == Direction::Credit ? u"К"_s : u"Д"_s,
                           document.section.kind,
                           document.number,
                           DateText(document.date),
                           QString::number(document.amount),
                           document.payerAccount,
                           document.receiverAccount,
                           DateText(bankDate)}
            .join(u'|')
            .left(200);
    }

    // The three values are filled in by one call, so a percent sign inside a document number is
    // not taken for a placeholder.
    static QString nameOf(const StatementDocument &document) {
        return u"№ %1 от %2 на сумму %3"_s.arg(document.number, DateText(document.date),
                                               MoneyText(document.amount));
    }

    // Raises exactly one of the three counters for the document on every path. The BANKSTMTDOC row
    // is written for unmatched documents too, so importing the file again does not look for their
    // pair again.
    void importDocument(const StatementDocument &document) {
        const Direction direction = directionOf(document);
        const QString key = keyOf(document, direction);
        // The lookup also sees rows written earlier in this run, so a document repeated within one
        // file is handled once. A document stored as new by an earlier import has its ORVEX_ID
        // filled and now counts as matched: loading three new receipts again gives added 0,
        // matched 3.
        QSqlQuery before =
            m_connection.exec(u"SELECT ORVEX_ID FROM BANKSTMTDOC WHERE DOCKEY=?"_s, {key});
        if (before.next()) {
            // Imported before: counted as it ended then, nothing written again.
            if (before.value(0).isNull())
                ++m_result.unmatched;
            else
                ++m_result.matched;
            return;
        }
        // Stays null unless a pair is found or a received document is stored; the null is what a
        // later import reads as "without a pair".
        QVariant storedKey(QMetaType::fromType<qint64>());
        QString outcome = kOutcomeUnmatched;
        switch (direction) {
        case Direction::Debit:
            if (const std::optional<qint64> stored = matchDebit(document)) {
                // matchDebit returns only a row that is neither executed nor received, so this
                // cannot overwrite an earlier execution date.
                m_connection.exec(
                    u"UPDATE RKCDOF SET SOST=?, D_SOST=? WHERE ORVEX_ID=?"_s,
                    {kStateExecuted, DateValue(m_dialect, document.debited), *stored});
                storedKey = *stored;
                outcome = kOutcomeMatched;
                ++m_result.matched;
            } else {
                ++m_result.unmatched;
            }
            break;
        case Direction::Credit:
            // The received document is stored before the statement row, because that row needs its
            // key.
            storedKey = storeReceived(document);
            outcome = kOutcomeNew;
            ++m_result.added;
            break;
        case Direction::Neither:
            m_result.warnings.append(
                u"Документ %1 (раздел со строки %2) не списан со счетов выписки и не зачислен "
                u"на них; он не сопоставлен."_s.arg(nameOf(document))
                    .arg(document.section.line));
            ++m_result.unmatched;
            break;
        }
        const QDate date = document.date;
        const QString purpose = purposeOf(document);
        // Short texts are cut to fixed lengths while the purpose goes in whole. Recognition rests
        // on DOCKEY, which is built from the uncut fields, not on these columns.
        m_connection.exec(
            u"INSERT INTO BANKSTMTDOC (STMTDOC_ID, BANKSTMT_ID, KIND, DOCNUM, DD, SU, LSKL, "
            u"NAMKL, LSKOR, NAMKOR, DSPIS, DPOST, NKOR, ORVEX_ID, OUTCOME, DOCKEY) VALUES (?, ?, "
            u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {DrawKey(m_connection, u"STMTDOC_ID"_s), balanceRowOf(document, direction),
             document.section.kind.left(40), document.number.left(20), DateValue(m_dialect, date),
             KopecksToRoubles(document.amount), document.payerAccount.left(20),
             partyName(document, u"Плательщик"_s).left(160), document.receiverAccount.left(20),
             partyName(document, u"Получатель"_s).left(160), DateValue(m_dialect, document.debited),
             DateValue(m_dialect, document.credited), purpose, storedKey, outcome, key});
    }

    // The one stored order of this number, date, amount and accounts that the bank has
    // not executed yet; none when there is none or more than one.
    std::optional<qint64> matchDebit(const StatementDocument &document) {
        // ND is compared as an integer: "0015" finds order 15, while "15-А" cannot be searched for
        // and ends with a warning.
        bool numeric = false;
        const int number = document.number.toInt(&numeric);
        if (!numeric) {
            m_result.warnings.append(
                u"Документ %1: номер не число; пара не ищется."_s.arg(nameOf(document)));
            return std::nullopt;
        }
        // The half-open range from the day to the next one also finds a DD that carries a time of
        // day.
        QSqlQuery rows = m_connection.exec(
            u"SELECT ORVEX_ID, SU, LSKL, LSKOR, SOST FROM RKCDOF WHERE ND=? AND DD>=? AND DD<?"_s,
            {number, DateValue(m_dialect, document.date),
             DateValue(m_dialect, document.date.addDays(1))});
        QList<qint64> open;
        int executed = 0;
        while (rows.next()) {
            // SU arrives as a floating-point number of roubles, so it is turned into kopecks
            // before the exact comparison. The stored accounts are trimmed because padding would
            // otherwise hide a match.
            const Kopecks amount = RoublesToKopecks(rows.value(1).toDouble());
            if (amount != document.amount ||
                rows.value(2).toString().trimmed() != document.payerAccount ||
                rows.value(3).toString().trimmed() != document.receiverAccount)
                continue;
            // Received documents are passed over entirely and do not count as executed either.
            // Every state other than these two, an empty one included, leaves the order open, so
            // an order need not have been marked as uploaded to be matched.
            const QString state = rows.value(4).toString();
            if (state == kStateReceived)
                continue;
            if (state == kStateExecuted)
                ++executed;
            else
                open.append(rows.value(0).toLongLong());
        }
        // One open order is enough even when executed twins exist: of two identical orders, the
        // second debit takes the one still left.
        if (open.size() == 1)
            return open.first();
        // Choosing among equals would be a guess, so the warning lists their keys and no state
        // changes.
        if (open.size() > 1) {
            QStringList keys;
            for (qint64 key : open)
                keys.append(QString::number(key));
            m_result.warnings.append(
                u"Документ %1: подходят несколько документов (коды %2); ни один не отмечен "
                u"исполненным."_s.arg(nameOf(document), keys.join(u", "_s)));
        } else if (executed > 0) {
            m_result.warnings.append(
                u"Документ %1: подходящий документ уже отмечен исполненным."_s.arg(
                    nameOf(document)));
        } else {
            m_result.warnings.append(
                u"Документ %1: в базе нет документа с этими номером, датой, суммой и счетами "
                u"плательщика и получателя."_s.arg(nameOf(document)));
        }
        return std::nullopt;
    }

    // The field with the suffix 1 is preferred; the plain field serves only when that one is
    // empty.
    static QString partyName(const StatementDocument &document, const QString &party) {
        const QString name = document.section.value(party + u'1');
        return name.isEmpty() ? document.section.value(party) : name;
    }

    static QString purposeOf(const StatementDocument &document) {
        const QString whole = document.section.value(u"НазначениеПлатежа"_s);
        if (!whole.isEmpty())
            return whole;
        QStringList lines;
        for (int i = 1; i <= 6; ++i) {
            const QString line =
                document.section.value(u"НазначениеПлатежа"_s + QString::number(i));
            if (!line.isEmpty())
                lines.append(line);
        }
        return lines.join(u"\r\n"_s);
    }

    // A stated code from 1 to 99 is taken as it is. A missing, non-numeric or out-of-range one
    // falls back to the kind of the section, and a kind not listed here gives 1.
    static int operationKindOf(const StatementDocument &document) {
        bool ok = false;
        const int code = document.section.value(u"ВидОплаты"_s).toInt(&ok);
        if (ok && code > 0 && code < 100)
            return code;
        const QString kind = document.section.kind;
        if (kind == u"Платежное требование"_s)
            return 2;
        if (kind == u"Инкассовое поручение"_s)
            return 6;
        if (kind == u"Мемориальный ордер"_s)
            return 9;
        if (kind == u"Платежный ордер"_s)
            return 16;
        return 1;
    }

    // Adds one received document through the query of a separate TOrvexData module and returns its
    // key. The order matters: the statement's own fields are set first, then the gaps are filled
    // from the bank directory, then the row is posted, and only then is the payer passed to the
    // client book.
    qint64 storeReceived(const StatementDocument &document) {
        TOrvexData module(m_connection);
        TADOExtQuery &query = module.MainQuery();
        query.ParseSQL();
        query.setExtWhere(u"ORVEX_ID IS NULL"_s); // no row: only the new one
        query.BuildSQL();
        query.open();
        query.append();
        const StatementSection &section = document.section;
        // Invalid values and empty texts are both written as an empty variant, so a field missing
        // from the statement does not become an empty string. Text longer than a sized field is
        // cut: 200 characters into a field of 160 keep the first 160. Other types pass unchanged.
        const auto set = [&query](const QString &column, const QVariant &value) {
            TField &field = query.fieldByName(column);
            if (!value.isValid() ||
                (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
                field.setValue(QVariant());
                return;
            }
            if (value.typeId() == QMetaType::QString && field.size() > 0)
                field.setValue(value.toString().left(field.size()));
            else
                field.setValue(value);
        };
        const auto text = [&section](const QString &key) {
            return QVariant(section.value(key));
        };
        // The filter drops parts without a visible character, so a missing second part leaves no
        // trailing space.
        const auto bank = [&section](const QString &party) {
            return QVariant(
                QStringList{section.value(party + u"Банк1"_s), section.value(party + u"Банк2"_s)}
                    .filter(QRegularExpression(u"\\S"_s))
                    .join(u' '));
        };
        set(u"DD"_s, QDateTime(document.date, QTime(0, 0)));
        // Only numbers from 1 to 32767 are written to ND. With "40000" or "15-А" the field is not
        // set here, and the number as text remains in the DOCNUM of the statement row.
        bool numeric = false;
        const int number = document.number.toInt(&numeric);
        if (numeric && number > 0 && number <= 32767)
            set(u"ND"_s, number);
        set(u"SU"_s, KopecksToRoubles(document.amount));
        set(u"VP"_s, text(u"ВидПлатежа"_s));
        set(u"VO"_s, operationKindOf(document));
        set(u"INNMFKB"_s, text(u"ПлательщикИНН"_s));
        set(u"KPPA"_s, text(u"ПлательщикКПП"_s));
        set(u"NAMKL"_s, partyName(document, u"Плательщик"_s));
        set(u"LSKL"_s, document.payerAccount);
        set(u"MFKB"_s, text(u"ПлательщикБИК"_s));
        set(u"KRKB"_s, text(u"ПлательщикКорсчет"_s));
        set(u"NAMMFKB"_s, bank(u"Плательщик"_s));
        set(u"INNMF"_s, text(u"ПолучательИНН"_s));
        set(u"KPPB"_s, text(u"ПолучательКПП"_s));
        set(u"NAMKOR"_s, partyName(document, u"Получатель"_s));
        set(u"LSKOR"_s, document.receiverAccount);
        set(u"MF"_s, text(u"ПолучательБИК"_s));
        set(u"KR"_s, text(u"ПолучательКорсчет"_s));
        set(u"NAMMF"_s, bank(u"Получатель"_s));
        // A statement may leave out a bank's name and account: the directory has them.
        for (const auto &[bic, name, corr] : {std::tuple{u"MFKB"_s, u"NAMMFKB"_s, u"KRKB"_s},
                                              std::tuple{u"MF"_s, u"NAMMF"_s, u"KR"_s}}) {
            // The directory is asked only when there is a code and at least the name or the
            // account is blank.
            const QString code = query.fieldByName(bic).asString().trimmed();
            if (code.isEmpty() || (!query.fieldByName(name).asString().trimmed().isEmpty() &&
                                   !query.fieldByName(corr).asString().trimmed().isEmpty()))
                continue;
            // Each of the two is filled only if it is itself blank, so what the statement says
            // takes precedence over the directory.
            const BankPlace place = m_data.BankNamePlace(code);
            if (query.fieldByName(name).asString().trimmed().isEmpty() && !place.bank.isEmpty())
                set(name, place.bank);
            if (query.fieldByName(corr).asString().trimmed().isEmpty() &&
                !place.corrAccount.isEmpty())
                set(corr, place.corrAccount);
        }
        set(u"NKOR"_s, purposeOf(document));
        // The number is converted first, so a missing or non-numeric priority leaves PRIOR unset
        // instead of writing 0.
        bool priority = false;
        const int order = section.value(u"Очередность"_s).toInt(&priority);
        if (priority)
            set(u"PRIOR"_s, order);
        set(u"SSTATUS"_s, text(u"СтатусСоставителя"_s));
        set(u"CODBCLAS"_s, text(u"ПоказательКБК"_s));
        set(u"CODOKATO"_s, text(u"ОКАТО"_s));
        set(u"NALPLAT"_s, text(u"ПоказательОснования"_s));
        set(u"NALPER"_s, text(u"ПоказательПериода"_s));
        set(u"NDNAL"_s, text(u"ПоказательНомера"_s));
        set(u"DDNAL"_s, text(u"ПоказательДаты"_s));
        set(u"TYPNAL"_s, text(u"ПоказательТипа"_s));
        // A plain "0" is not stored; an empty code is cleared by set.
        const QString uin = section.value(u"Код"_s);
        if (uin != u"0"_s)
            set(u"UIN"_s, uin);
        set(u"SOST"_s, kStateReceived);
        set(u"D_SOST"_s, QDateTime(document.credited, QTime(0, 0)));
        query.post();
        const qint64 key = query.fieldByName(u"ORVEX_ID"_s).asInteger();
        // The payer is read from the fields of the row just posted, so the call has to come while
        // the query is still open on it.
        m_data.SaveClient(query.fieldByName(u"INNMFKB"_s), query.fieldByName(u"KPPA"_s),
                          query.fieldByName(u"NAMKL"_s), query.fieldByName(u"MFKB"_s),
                          query.fieldByName(u"LSKL"_s), true);
        return key;
    }

    TOrvexMainData &m_data;
    TADOConnection &m_connection;
    // Declared after m_connection because the constructor initialises it from there, and members
    // are initialised in the order of declaration.
    const SqlDialect &m_dialect;
    const BankStatement &m_statement;
    StatementImportResult &m_result;
    // Empty means that no account is known and the bank's date alone decides.
    QSet<QString> m_firm;
    QList<qint64> m_balanceRows; // the BANKSTMT key of each balance section
};

} // namespace

// The transaction begins before the first update. If an update throws, the already built
// m_transaction is destroyed with the unfinished object and the earlier batches are undone. With
// no keys the transaction simply stays empty.
UploadedMark::UploadedMark(TADOConnection &connection, const QList<qint64> &keys, const QDate &date)
    : m_transaction(connection) {
    if (keys.isEmpty())
        return;
    const QVariant day = DateValue(connection.dialect(), date);
    // The keys in order, a run of consecutive keys as one range and the others as integer
    // literals, at most 500 terms to a statement: a list of as many parameters costs an
    // engine more to prepare than the update itself.
    std::vector<qint64> sorted(keys.cbegin(), keys.cend());
    // The search for runs compares each key with its neighbour plus one, so it needs sorted keys
    // without repeats: 5, 3, 4, 4 become 3, 4, 5 and a single range.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const SqlDialect &dialect = connection.dialect();
    constexpr int terms = 500;
    QStringList ranges;
    QStringList single;
    // Sends the collected terms as one statement and empties both lists for the next batch. The
    // early return keeps an empty pair of brackets out of the SQL. Rows already marked as uploaded
    // are included, so a second upload moves their date.
    const auto update = [&] {
        if (ranges.isEmpty() && single.isEmpty())
            return;
        QStringList condition = ranges;
        // The single keys form one IN list beside the ranges. The outer brackets around the OR
        // terms make the state condition apply to all of them.
        if (!single.isEmpty())
            condition.append(u"ORVEX_ID IN ("_s + single.join(u',') + u')');
        connection.exec(u"UPDATE RKCDOF SET SOST=?, D_SOST=? WHERE (SOST IS NULL OR SOST=? OR "
                        u"SOST='') AND ("_s +
                            condition.join(u" OR "_s) + u')',
                        {kStateUploaded, day, kStateUploaded});
        ranges.clear();
        single.clear();
    };
    // Keys 1, 2, 3, 7, 8, 10 become BETWEEN 1 AND 3 and IN (7,8,10).
    for (size_t i = 0; i < sorted.size();) {
        size_t last = i;
        while (last + 1 < sorted.size() && sorted[last + 1] == sorted[last] + 1)
            ++last;
        // A range is used from three consecutive keys on; a pair is written as two single keys.
        if (last - i >= 2) {
            ranges.append(u"ORVEX_ID BETWEEN "_s + dialect.integerLiteral(sorted[i]) + u" AND "_s +
                          dialect.integerLiteral(sorted[last]));
            i = last + 1;
        } else {
            single.append(dialect.integerLiteral(sorted[i]));
            ++i;
        }
        // Each pass adds one term, so checking here keeps a batch from growing beyond the limit.
        if (ranges.size() + single.size() >= terms)
            update();
    }
    // Sends the last, partly filled batch.
    update();
}

void UploadedMark::commit() {
    m_transaction.commit();
}

void MarkDocumentsUploaded(TADOConnection &connection, const QList<qint64> &keys,
                           const QDate &date) {
    // Returns before a transaction is opened when there is nothing to mark.
    if (keys.isEmpty())
        return;
    UploadedMark mark(connection, keys, date);
    mark.commit();
}

void MarkDocumentsUploaded(TADOConnection &connection, const BankDocumentRows &documents,
                           const QDate &date) {
    // The other two overloads end up in the one that takes keys; this one collects ORVEX_ID from
    // each row.
    QList<qint64> keys;
    keys.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i)
        keys.append(documents.value(i, u"ORVEX_ID"_s).toLongLong());
    MarkDocumentsUploaded(connection, keys, date);
}

void MarkDocumentsUploaded(TADOConnection &connection, const QList<BankDocument> &documents,
                           const QDate &date) {
    MarkDocumentsUploaded(connection, BankDocumentRows(documents), date);
}

// After a completed import the last three numbers add up to the first, since every document is
// counted once.
QString StatementImportResult::Summary() const {
    return u"Выписка: документов %1, сопоставлено %2, новых %3, без пары %4"_s.arg(documents)
        .arg(matched)
        .arg(added)
        .arg(unmatched);
}

// A statement that holds nothing readable returns with its warnings and zero counts, and no
// transaction is opened.
StatementImportResult ImportBankStatement(TOrvexMainData &data, const BankStatement &statement,
                                          const QString &fileName, const QDateTime &loaded) {
    StatementImportResult result;
    result.warnings = statement.warnings;
    result.read = statement.ok();
    result.documents = int(statement.documents.size());
    if (!result.read)
        return result;
    // Leaving the try block destroys the transaction, so the rollback is done before the handler
    // runs and the lists are read again from the restored data. A list that is closed or being
    // edited is left alone, so that no unsaved entry is lost.
    try {
        WriteTransaction transaction(data.Connection());
        Importer(data, statement, result).run(fileName, loaded);
        transaction.commit();
    } catch (...) {
        // The client book's lists may hold rows the rollback took away.
        for (TADOExtQuery *list : {&data.qrClient, &data.qrAccount})
            if (list->active() && !list->isEditing())
                list->Requery();
        throw;
    }
    return result;
}

// The file is read and parsed before the import opens its transaction. The absolute path in native
// form serves both the error message and the stored file name.
StatementImportResult ImportBankStatementFile(TOrvexMainData &data, const QString &path) {
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        throw OrvexError(u"Не удалось прочитать файл «%1»: %2"_s.arg(shown, file.errorString()));
    const BankStatement statement = ReadBankStatement(file.readAll());
    return ImportBankStatement(data, statement, shown, QDateTime::currentDateTime());
}

// Each figure is rounded to kopecks before the sum, so floating-point remainders cannot show up as
// a difference. Opening 1000,00 plus 500,50 minus 200,25 gives 1300,25; a stated 1300,20 is
// reported with the difference -0,05, negative because the stated balance is the lower one.
QString StatementBalanceFault(double opening, double credit, double debit, double closing) {
    const Kopecks expected =
        RoublesToKopecks(opening) + RoublesToKopecks(credit) - RoublesToKopecks(debit);
    const Kopecks stated = RoublesToKopecks(closing);
    if (expected == stated)
        return {};
    return u"Остатки не сходятся: начальный остаток %1 + поступило %2 − списано %3 = %4, а "
           u"конечный остаток %5 (расхождение %6)."_s.arg(
               MoneyText(RoublesToKopecks(opening)), MoneyText(RoublesToKopecks(credit)),
               MoneyText(RoublesToKopecks(debit)), MoneyText(expected), MoneyText(stated),
               MoneyText(stated - expected));
}
