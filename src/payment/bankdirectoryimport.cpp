#include "payment/bankdirectoryimport.h"

#include "framework/data/field.h"
#include "payment/schema.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "payment/ed807reader.h"
#include "payment/importsupport.h"
#include "payment/rowwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kTable = u"BNKSEEK"_s;

// The participant types of ED807 and their names in the participant list.
struct ParticipantType {
    QStringView type;
    QStringView name;
};
constexpr ParticipantType kParticipantTypes[] = {
    {u"00", u"Главное управление Банка России"},
    {u"10", u"Расчетно-кассовый центр"},
    {u"12", u"Отделение, отделение - национальный банк ГУ Банка России"},
    {u"15", u"Структурное подразделение центрального аппарата Банка России"},
    {u"16", u"Кассовый центр"},
    {u"20", u"Кредитная организация"},
    {u"30", u"Филиал кредитной организации"},
    {u"40", u"Полевое учреждение Банка России"},
    {u"51", u"Федеральное казначейство"},
    {u"52", u"Территориальный орган Федерального казначейства"},
    {u"60", u"Иностранная кредитная организация"},
    {u"65", u"Иностранный центральный (национальный) банк"},
    {u"71", u"Клиент кредитной организации - косвенный участник"},
    {u"75", u"Клиринговая организация"},
    {u"78", u"Внешняя платежная система"},
    {u"90", u"Конкурсный управляющий (ликвидатор, ликвидационная комиссия)"},
    {u"99", u"Клиент Банка России, не являющийся участником платежной системы"},
};

// A participant type as two digits ("5" is written for "05"); empty for no type.
QString twoDigitType(const QString &participantType) {
    const QString type = participantType.trimmed();
    if (type.isEmpty() || type.size() > 2)
        return QString();
    for (QChar c : type)
        if (c < u'0' || c > u'9')
            return QString();
    return type.rightJustified(2, u'0');
}

QString participantName(const QString &participantType) {
    const QString type = twoDigitType(participantType);
    for (const ParticipantType &known : kParticipantTypes)
        if (known.type == type)
            return known.name.toString() + u" (ED807)"_s;
    return u"Участник вида %1 (ED807)"_s.arg(type);
}

// The full names of the settlement types that some entries write out ("город").
struct TypeName {
    QStringView full;
    QStringView abbreviation;
};
constexpr TypeName kTypeNames[] = {
    {u"город", u"г"},       {u"поселок", u"п"},
    {u"село", u"с"},        {u"поселок городского типа", u"пгт"},
    {u"станица", u"ст-ца"}, {u"рабочий поселок", u"рп"},
};

// A designation as it is compared: lower case, "ё" as "е", without a final full stop,
// a full name as its abbreviation. "г." of the list matches "г" and "город" of a file.
QString typeKey(const QString &designation) {
    QString key = designation.trimmed().toLower();
    key.replace(u'ё', u'е');
    while (key.endsWith(u'.'))
        key.chop(1);
    for (const TypeName &name : kTypeNames)
        if (name.full == key)
            return name.abbreviation.toString();
    return key;
}

// The settlement-type list of the database, grown by the abbreviations it lacks.
class SettlementTypes {
public:
    explicit SettlementTypes(TADOConnection &connection) : m_connection(connection) {
        QSqlQuery rows = connection.exec(u"SELECT TNP_ID, TNP FROM TNP ORDER BY TNP_ID"_s);
        while (rows.next()) {
            const int id = rows.value(0).toInt();
            m_last = std::max(m_last, id);
            const QString key = typeKey(rows.value(1).toString());
            if (!key.isEmpty() && !m_codes.contains(key))
                m_codes.insert(key, id);
        }
    }

    // The TNP code of an abbreviation; null for none.
    QVariant code(const QString &abbreviation) {
        const auto known = m_seen.constFind(abbreviation);
        if (known != m_seen.constEnd())
            return known.value();
        const QVariant result = lookUp(abbreviation);
        m_seen.insert(abbreviation, result);
        return result;
    }

private:
    QVariant lookUp(const QString &abbreviation) {
        const QString key = typeKey(abbreviation);
        if (key.isEmpty())
            return QVariant();
        auto found = m_codes.constFind(key);
        if (found == m_codes.constEnd()) {
            // Written as documents write it: a one-letter abbreviation takes a full stop.
            const QString designation = key.size() == 1 ? key + u'.' : key;
            const int id = m_last + 1;
            if (id > 99)
                throw OrvexError(u"в справочнике типов населенных пунктов нет места для "
                                 u"обозначения «%1»"_s.arg(designation));
            if (m_beforeWrite)
                m_beforeWrite();
            m_connection.exec(u"INSERT INTO TNP (TNP_ID, TNP) VALUES (?, ?)"_s, {id, designation});
            m_last = id;
            found = m_codes.insert(key, id);
        }
        return QString::number(found.value());
    }

public:
    // Called before a row is added to the list.
    std::function<void()> m_beforeWrite;

private:
    TADOConnection &m_connection;
    QHash<QString, int> m_codes;
    QHash<QString, QVariant> m_seen; // as the file writes them: nearly all are "г"
    int m_last = 0;
};

// The participant list, grown by the codes the directory uses and the list lacks.
class ParticipantKinds {
public:
    explicit ParticipantKinds(TADOConnection &connection) : m_connection(connection) {
        QSqlQuery rows = connection.exec(u"SELECT CODE FROM PARTICIPIANT"_s);
        while (rows.next())
            m_present.insert(rows.value(0).toInt());
    }

    // The PZN code of the entry, its participant row added when missing (after
    // beforeWrite).
    QString code(const Ed807Entry &entry, const std::function<void()> &beforeWrite) {
        // A directory names a dozen types: each is worked out once.
        const auto known = m_codes.constFind(entry.participantType);
        if (known != m_codes.constEnd())
            return known.value();
        QString code = Ed807ParticipantCode(entry.participantType);
        if (!code.isEmpty() && !m_present.contains(code.toInt())) {
            beforeWrite();
            m_connection.exec(
                u"INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (?, NULL, ?)"_s,
                {code.toInt(), participantName(entry.participantType)});
            m_present.insert(code.toInt());
        }
        m_codes.insert(entry.participantType, code);
        return code;
    }

private:
    TADOConnection &m_connection;
    QSet<int> m_present;
    QHash<QString, QString> m_codes; // by the type as the file writes it
};

// The entries on their way from the thread that parses the file to the one that writes
// them, a block at a time; at most a few blocks wait, so that the memory stays bounded.
class EntryQueue {
public:
    // The parsing side.
    void put(Ed807Entry &&entry, const QDate &businessDay) {
        m_day = businessDay;
        m_block.append(std::move(entry));
        ++m_put;
        if (m_block.size() == kBlock)
            pushBlock();
    }
    // The parse ended: its exception, or none.
    void finish(std::exception_ptr failure) {
        pushBlock();
        std::lock_guard lock(m_mutex);
        m_failure = std::move(failure);
        m_total = m_put;
        m_done = true;
        m_changed.notify_all();
    }

    // The writing side: the next block, false when the parse ended and all were taken.
    // The block given is done with: it goes back to be freed where it was made, which
    // the memory allocator does faster than a thread freeing another's.
    bool take(QList<Ed807Entry> &block) {
        std::unique_lock lock(m_mutex);
        if (!block.isEmpty() && !m_done)
            m_spent.push_back(std::move(block));
        block = {};
        m_changed.wait(lock, [this] { return !m_blocks.empty() || m_done; });
        if (m_blocks.empty())
            return false;
        block = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_changed.notify_all();
        return true;
    }
    // The count of entries once the parse ended well, else -1.
    int total() {
        std::lock_guard lock(m_mutex);
        return m_done && !m_failure ? m_total : -1;
    }
    // Waits for the end of the parse, the entries no longer wanted; its failure.
    std::exception_ptr abandon() {
        std::unique_lock lock(m_mutex);
        m_discard = true;
        m_blocks.clear();
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_done; });
        return m_failure;
    }
    std::exception_ptr failure() {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }
    // The directory's business day, known with the first block.
    QDate businessDay() {
        std::lock_guard lock(m_mutex);
        return m_businessDay;
    }

private:
    static constexpr qsizetype kBlock = 512;
    static constexpr size_t kWaitingBlocks = 16;

    void pushBlock() {
        if (m_block.isEmpty())
            return;
        std::vector<QList<Ed807Entry>> spent;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_blocks.size() < kWaitingBlocks || m_discard; });
            if (!m_discard)
                m_blocks.push_back(std::move(m_block));
            m_businessDay = m_day;
            m_block = {};
            m_block.reserve(kBlock);
            spent.swap(m_spent);
            m_changed.notify_all();
        }
        // spent is freed here, out of the lock
    }

    QList<Ed807Entry> m_block; // the parsing side's own
    int m_put = 0;             // the parsing side's own
    QDate m_day;               // the parsing side's own
    QDate m_businessDay;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QList<Ed807Entry>> m_blocks;
    std::vector<QList<Ed807Entry>> m_spent; // taken and written, to be freed
    std::exception_ptr m_failure;
    int m_total = 0;
    bool m_done = false;
    bool m_discard = false;
};

// The file parsed on a thread of its own while the rows are written: the two take
// about as long. The thread is joined whatever ends the import.
class ParsingThread {
public:
    ParsingThread(const QString &file, EntryQueue &queue) : m_queue(queue) {
        m_thread = std::thread([file, &queue] {
            std::exception_ptr failure;
            try {
                ReadEd807File(file, [&queue](Ed807Entry &&entry, const QDate &businessDay) {
                    queue.put(std::move(entry), businessDay);
                });
            } catch (...) {
                failure = std::current_exception();
            }
            queue.finish(std::move(failure));
        });
    }
    ~ParsingThread() {
        m_queue.abandon();
        m_thread.join();
    }
    ParsingThread(const ParsingThread &) = delete;
    ParsingThread &operator=(const ParsingThread &) = delete;

private:
    EntryQueue &m_queue;
    std::thread m_thread;
};

QVariant text(const QString &value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

const QStringList kColumns = {u"VKEY"_s, u"NEWNUM"_s,  u"NAMEP"_s, u"REGN"_s,
                              u"RGN"_s,  u"IND"_s,     u"TNP"_s,   u"NNP"_s,
                              u"ADR"_s,  u"DATE_IN"_s, u"PZN"_s,   u"KSNP"_s,
                              u"REAL"_s, u"DATE_CH"_s, u"URRS"_s,  u"DT_IZM"_s};

void checkColumns(TADOConnection &connection) {
    const QStringList present = connection.columns(kTable);
    for (const QString &column : kColumns)
        if (!std::any_of(present.begin(), present.end(), [&](const QString &name) {
                return name.compare(column, Qt::CaseInsensitive) == 0;
            }))
            throw OrvexError(u"в таблице %1 базы данных нет столбца %2"_s.arg(kTable, column));
}

int copyEntries(TADOConnection &connection, EntryQueue &queue, const QString &shownFile,
                const ImportCallbacks &callbacks) {
    const SqlDialect &dialect = connection.dialect();
    WriteTransaction transaction(connection);
    connection.exec(u"DELETE FROM "_s + kTable);
    SettlementTypes types(connection);
    ParticipantKinds kinds(connection);
    QStringList bics; // of the rows written, to name a refused one
    RowWriter writer(connection, kTable, kColumns,
                     [&shownFile, &bics](int entry, const QString &reason) {
                         return u"Файл «%1», БИК %2: база данных отвергла строку: %3"_s.arg(
                             shownFile, bics[entry], reason);
                     });
    // A row of another list goes between the batches, never into one: a refused
    // earlier row is named first, as it comes first.
    const std::function<void()> beforeWrite = [&writer] {
        writer.flush();
    };
    types.m_beforeWrite = beforeWrite;
    const FieldDefs declared = schemaFieldDefs(kTable);
    std::vector<const FieldDef *> defs;
    for (const QString &column : kColumns) {
        const auto found = std::find_if(declared.begin(), declared.end(), [&](const FieldDef &def) {
            return def.name.compare(column, Qt::CaseInsensitive) == 0;
        });
        defs.push_back(found == declared.end() ? nullptr : &*found);
    }
    // A directory holds a few thousand distinct dates; each conversion asks the time
    // zone's rules.
    QHash<QDate, QVariant> dates;
    auto date = [&dialect, &dates](const QDate &value) {
        if (!value.isValid())
            return QVariant();
        auto found = dates.constFind(value);
        if (found == dates.constEnd())
            found = dates.insert(value, dialect.toDatabase(FieldType::Date, value));
        return found.value();
    };
    // The count is known when the whole file is read: until then the progress only
    // says that the work goes on.
    bool counted = false;
    auto showCount = [&](int written) {
        const int total = queue.total();
        if (counted || total < 0)
            return;
        counted = true;
        if (callbacks.showProgress)
            callbacks.showProgress(total);
        if (callbacks.setProgress)
            callbacks.setProgress(written);
    };
    if (callbacks.showProgress)
        callbacks.showProgress(0);
    int count = 0;
    QList<Ed807Entry> block;
    QVariant businessDay; // every record holds for it: it tells the directory's age
    const QVariant urgent[] = {dialect.toDatabase(FieldType::Bool, false),
                               dialect.toDatabase(FieldType::Bool, true)};
    while (queue.take(block)) {
        if (businessDay.isNull())
            businessDay = date(queue.businessDay());
        for (const Ed807Entry &entry : std::as_const(block)) {
            if (count % kImportProgressStep == 0) {
                showCount(count);
                if (callbacks.setProgress)
                    callbacks.setProgress(count);
            }
            const QVariant type = types.code(entry.settlementType);
            const QString kind = kinds.code(entry, beforeWrite);
            QVariantList values = {entry.bic,
                                   entry.bic,
                                   text(entry.name),
                                   text(entry.regN),
                                   text(entry.region),
                                   text(entry.postIndex),
                                   type,
                                   text(entry.settlement),
                                   text(entry.address),
                                   date(entry.dateIn),
                                   text(kind),
                                   text(entry.corrAccount),
                                   text(entry.restriction),
                                   date(entry.restrictionDate),
                                   urgent[entry.urgentRestricted ? 1 : 0],
                                   businessDay};
            try {
                // The file's values must fit the declared columns, which SQLite would not
                // enforce by itself.
                for (int v = 0; v < values.size(); ++v) {
                    if (const FieldDef *def = defs[v];
                        def && values[v].typeId() == QMetaType::QString)
                        CheckFieldLimits(*def, values[v]);
                }
            } catch (const ConversionError &error) {
                writer.flush();
                throw OrvexError(u"Файл «%1», БИК %2: %3"_s.arg(shownFile, entry.bic,
                                                                withoutFinalStop(error.message())));
            }
            bics << entry.bic;
            writer.add(count++, std::move(values));
        }
    }
    if (const std::exception_ptr failure = queue.failure())
        std::rethrow_exception(failure);
    writer.flush();
    showCount(count);
    if (callbacks.setProgress)
        callbacks.setProgress(count);
    // The directory brings the settlement types and participant kinds it names.
    for (const QString &table : {kTable, u"TNP"_s, u"PARTICIPIANT"_s})
        connection.TableWritten(table);
    transaction.commit();
    return count;
}

} // namespace

bool IsEd807Choice(const QString &chosenFile) {
    const QFileInfo chosen(chosenFile);
    if (chosen.isDir())
        return false;
    const QString suffix = chosen.suffix();
    return suffix.compare(u"xml"_s, Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"zip"_s, Qt::CaseInsensitive) == 0;
}

QString Ed807ParticipantCode(const QString &participantType) {
    const QString type = twoDigitType(participantType);
    return type.isEmpty() ? QString() : QString::number(100 + type.toInt());
}

int ImportEd807(TADOConnection &connection, const QString &statusText, const QString &chosenFile,
                const ImportCallbacks &callbacks) {
    ImportScreen screen(callbacks, statusText);
    try {
        if (!connection.hasTable(kTable))
            throw OrvexError(u"в базе данных нет таблицы %1"_s.arg(kTable));
        checkColumns(connection);
        EntryQueue queue;
        ParsingThread parsing(chosenFile, queue);
        int loaded = 0;
        try {
            loaded = copyEntries(connection, queue,
                                 QDir::toNativeSeparators(QFileInfo(chosenFile).absoluteFilePath()),
                                 callbacks);
        } catch (...) {
            // A fault of the file is told before that of a row, as when the whole file
            // was read first: the row may well follow from it.
            if (const std::exception_ptr failure = queue.abandon())
                std::rethrow_exception(failure);
            throw;
        }
        screen.finish(u"%1 записей загружено"_s.arg(loaded));
        return loaded;
    } catch (const OrvexError &error) {
        throwImportFailure(statusText, chosenFile, QString(), kTable, error);
    }
}

QDate BankDirectoryDate(TADOConnection &connection) {
    QSqlQuery newest = connection.exec(u"SELECT MAX(DT_IZM) FROM "_s + kTable);
    if (!newest.next())
        return {};
    return connection.dialect().fromDatabase(FieldType::Date, newest.value(0)).toDateTime().date();
}

QString BankDirectoryAgeWarning(const QDate &directoryDate, const QDate &today) {
    if (!directoryDate.isValid() || directoryDate.daysTo(today) <= kBankDirectoryFreshDays)
        return QString();
    return u"Справочник банков составлен на %1 — он старше %2 дней. Загрузите новый "
           "справочник Банка России (файл ED807) командой «Сервис» — «Импорт справочника "
           "банков»."_s.arg(directoryDate.toString(u"dd.MM.yyyy"_s))
               .arg(kBankDirectoryFreshDays);
}
