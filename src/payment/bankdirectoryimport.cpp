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
            m_connection.exec(u"INSERT INTO TNP (TNP_ID, TNP) VALUES (?, ?)"_s, {id, designation});
            m_last = id;
            found = m_codes.insert(key, id);
        }
        return QString::number(found.value());
    }

    TADOConnection &m_connection;
    QHash<QString, int> m_codes;
    QHash<QString, QVariant> m_seen; // as the file writes them: nearly all are "г"
    int m_last = 0;
};

// Adds the participant rows of the codes the directory uses and the list lacks.
void addParticipantKinds(TADOConnection &connection, const QList<Ed807Entry> &entries) {
    QSet<int> present;
    QSqlQuery rows = connection.exec(u"SELECT CODE FROM PARTICIPIANT"_s);
    while (rows.next())
        present.insert(rows.value(0).toInt());
    for (const Ed807Entry &entry : entries) {
        const QString code = Ed807ParticipantCode(entry.participantType);
        if (code.isEmpty() || present.contains(code.toInt()))
            continue;
        connection.exec(u"INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (?, NULL, ?)"_s,
                        {code.toInt(), participantName(entry.participantType)});
        present.insert(code.toInt());
    }
}

QVariant text(const QString &value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

const QStringList kColumns = {u"VKEY"_s, u"NEWNUM"_s, u"NAMEP"_s, u"REGN"_s,   u"RGN"_s,
                              u"IND"_s,  u"TNP"_s,    u"NNP"_s,   u"ADR"_s,    u"DATE_IN"_s,
                              u"PZN"_s,  u"KSNP"_s,   u"REAL"_s,  u"DATE_CH"_s};

void checkColumns(TADOConnection &connection) {
    const QStringList present = connection.columns(kTable);
    for (const QString &column : kColumns)
        if (!std::any_of(present.begin(), present.end(), [&](const QString &name) {
                return name.compare(column, Qt::CaseInsensitive) == 0;
            }))
            throw OrvexError(u"в таблице %1 базы данных нет столбца %2"_s.arg(kTable, column));
}

int copyEntries(TADOConnection &connection, const QList<Ed807Entry> &entries,
                const QString &shownFile, const ImportCallbacks &callbacks) {
    const SqlDialect &dialect = connection.dialect();
    WriteTransaction transaction(connection);
    connection.exec(u"DELETE FROM "_s + kTable);
    SettlementTypes types(connection);
    addParticipantKinds(connection, entries);
    const int count = int(entries.size());
    // The settlement-type codes first: a missing one adds its row, which must not come
    // between the rows of a batch. A failure is raised where the entry comes.
    std::vector<QVariant> typeCodes;
    typeCodes.reserve(entries.size());
    int typeFailedAt = -1;
    QString typeFailure;
    for (int i = 0; i < count && typeFailedAt < 0; ++i) {
        try {
            typeCodes.push_back(types.code(entries[i].settlementType));
        } catch (const OrvexError &error) {
            typeFailedAt = i;
            typeFailure = error.message();
        }
    }
    RowWriter writer(connection, kTable, kColumns,
                     [&shownFile, &entries](int entry, const QString &reason) {
                         return u"Файл «%1», БИК %2: база данных отвергла строку: %3"_s.arg(
                             shownFile, entries[entry].bic, reason);
                     });
    const FieldDefs declared = schemaFieldDefs(kTable);
    std::vector<const FieldDef *> defs;
    for (const QString &column : kColumns) {
        const auto found = std::find_if(declared.begin(), declared.end(), [&](const FieldDef &def) {
            return def.name.compare(column, Qt::CaseInsensitive) == 0;
        });
        defs.push_back(found == declared.end() ? nullptr : &*found);
    }
    auto date = [&dialect](const QDate &value) {
        return value.isValid() ? dialect.toDatabase(FieldType::Date, value) : QVariant();
    };
    for (int i = 0; i < count; ++i) {
        if (i % kImportProgressStep == 0 && callbacks.setProgress)
            callbacks.setProgress(i);
        if (i == typeFailedAt) {
            writer.flush(); // a refused earlier row is named first, as it comes first
            throw OrvexError(typeFailure);
        }
        const Ed807Entry &entry = entries[i];
        QVariantList values = {entry.bic,
                               entry.bic,
                               text(entry.name),
                               text(entry.regN),
                               text(entry.region),
                               text(entry.postIndex),
                               typeCodes[size_t(i)],
                               text(entry.settlement),
                               text(entry.address),
                               date(entry.dateIn),
                               text(Ed807ParticipantCode(entry.participantType)),
                               text(entry.corrAccount),
                               text(entry.restriction),
                               date(entry.restrictionDate)};
        try {
            // The file's values must fit the declared columns, which SQLite would not
            // enforce by itself.
            for (int v = 0; v < values.size(); ++v) {
                if (const FieldDef *def = defs[v]; def && values[v].typeId() == QMetaType::QString)
                    CheckFieldLimits(*def, values[v]);
            }
        } catch (const ConversionError &error) {
            writer.flush();
            throw OrvexError(u"Файл «%1», БИК %2: %3"_s.arg(shownFile, entry.bic,
                                                            withoutFinalStop(error.message())));
        }
        writer.add(i, std::move(values));
    }
    writer.flush();
    if (callbacks.setProgress)
        callbacks.setProgress(count);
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
        const Ed807Directory directory = ReadEd807File(chosenFile);
        if (callbacks.showProgress)
            callbacks.showProgress(int(directory.entries.size()));
        const int loaded = copyEntries(
            connection, directory.entries,
            QDir::toNativeSeparators(QFileInfo(chosenFile).absoluteFilePath()), callbacks);
        screen.finish(u"%1 записей загружено"_s.arg(loaded));
        return loaded;
    } catch (const OrvexError &error) {
        throwImportFailure(statusText, chosenFile, QString(), kTable, error);
    }
}
