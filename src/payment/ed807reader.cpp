#include "payment/ed807reader.h"

#include "common/errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kNamespace = u"urn:cbr-ru:ed:v2.0"_s;

// An entry of the archive larger than this is not a directory (the full one is about
// 1 MB); the limit keeps a hostile archive from filling the memory.
constexpr qint64 kMaxEntrySize = qint64(512) * 1024 * 1024;

// The restrictions of ED807 in the words of the dBase directory's control code, the
// gravest first. A restriction of urgent or fast payments only (URRS, FPRS) does not
// touch an ordinary payment document and has no counterpart there.
struct Restriction {
    QStringView code;
    QStringView real;
};
constexpr Restriction kRestrictions[] = {
    {u"LWRS", u"ОТЗВ"}, // licence revoked
    {u"PSDL", u"ИСКЛ"}, // participant status: marked for exclusion from the directory
    {u"MRTR", u"ВАДМ"}, // moratorium, imposed with a temporary administration
    {u"CLRS", u"ЗСЧТ"}, // the account is being closed
    {u"LMRS", u"ВРФС"}, // the account is kept in a limited mode
};

int restrictionRank(QStringView code) {
    const auto found = std::find_if(std::begin(kRestrictions), std::end(kRestrictions),
                                    [&](const Restriction &r) { return r.code == code; });
    return found == std::end(kRestrictions) ? -1 : int(found - std::begin(kRestrictions));
}

struct RestrictionMark {
    QString code;
    QDate date;
};

struct Account {
    QString number;
    QString type;
    bool active = true;
    QList<RestrictionMark> restrictions;
};

class Parser {
public:
    // The reader takes the bytes through a device, a block at a time: given them all at
    // once, it would decode the whole text before its first element.
    Parser(const QByteArray &xml, const Ed807Sink &sink)
        : m_xml(xml), m_buffer(&m_xml), m_empty(xml.trimmed().isEmpty()), m_sink(sink) {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
    }

    Ed807Result run() {
        Ed807Result result;
        if (m_empty) {
            result.error = u"файл пуст"_s;
            return result;
        }
        if (!readDirectory(result.directory)) {
            result.directory = {};
            result.error = m_error;
        }
        return result;
    }

private:
    bool fail(const QString &what) {
        if (m_error.isEmpty())
            m_error = what;
        return false;
    }

    bool xmlFailed() {
        if (!m_reader.hasError())
            return false;
        const QString where =
            u"строка %1, позиция %2"_s.arg(m_reader.lineNumber()).arg(m_reader.columnNumber());
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return !fail(u"файл обрезан: он обрывается до конца справочника (%1)"_s.arg(where));
        return !fail(
            u"файл поврежден: разметка XML нарушена (%1: %2)"_s.arg(where, m_reader.errorString()));
    }

    bool isOurs(QStringView name) const {
        return m_reader.name() == name && m_reader.namespaceUri() == kNamespace;
    }

    QString attribute(QLatin1StringView name) const {
        return m_reader.attributes().value(name).toString().trimmed();
    }

    bool date(QLatin1StringView name, QDate *value) { return date(name, attribute(name), value); }

    // "yyyy-MM-dd", read by hand: the format parser of QDate costs more than the rest of
    // an entry.
    bool date(QLatin1StringView name, const QString &text, QDate *value) {
        *value = QDate();
        if (text.isEmpty())
            return true;
        auto digits = [&text](int from, int count) {
            int number = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                number = number * 10 + (c - u'0');
            }
            return number;
        };
        if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
            const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
            if (year > 0 && month > 0 && day > 0)
                *value = QDate(year, month, day);
        }
        if (!value->isValid()) {
            if (m_entryNumber == 0)
                return fail(u"заголовок справочника: «%1» в атрибуте %2 не является датой"_s.arg(
                    text, name));
            return fail(u"запись %1 (БИК %2): «%3» в атрибуте %4 не является датой"_s.arg(
                QString::number(m_entryNumber), m_bic, text, name));
        }
        return true;
    }

    bool readDirectory(Ed807Directory &directory) {
        if (!m_reader.readNextStartElement()) {
            if (xmlFailed())
                return false;
            return fail(u"файл не содержит справочника БИК в формате ED807"_s);
        }
        if (!isOurs(u"ED807"))
            return fail(u"это не справочник БИК в формате ED807: корневой элемент «%1»%2"_s.arg(
                m_reader.qualifiedName().toString(),
                m_reader.namespaceUri().isEmpty()
                    ? QString()
                    : u" из пространства имен «%1»"_s.arg(m_reader.namespaceUri().toString())));
        const QString kind = attribute("InfoTypeCode"_L1);
        if (!kind.isEmpty() && kind != u"FIRR"_s)
            return fail(u"это не полный справочник БИК, а его изменения (вид «%1»); для "
                        u"загрузки нужен полный справочник (файл *_ED807_full.xml)"_s.arg(kind));
        if (!date("BusinessDay"_L1, &directory.businessDay))
            return false;

        QSet<QString> seen;
        while (m_reader.readNextStartElement()) {
            if (!isOurs(u"BICDirectoryEntry")) {
                m_reader.skipCurrentElement();
                continue;
            }
            ++m_entryNumber;
            Ed807Entry entry;
            if (!readEntry(entry))
                return false;
            if (seen.contains(entry.bic))
                return fail(u"БИК %1 встречается в справочнике дважды (запись %2)"_s.arg(
                    entry.bic, QString::number(m_entryNumber)));
            seen.insert(entry.bic);
            if (m_sink)
                m_sink(std::move(entry));
            else
                directory.entries.append(std::move(entry));
        }
        if (xmlFailed())
            return false;
        while (!m_reader.atEnd())
            m_reader.readNext();
        return !xmlFailed();
    }

    bool readEntry(Ed807Entry &entry) {
        m_bic = attribute("BIC"_L1);
        entry.bic = m_bic;
        // Digits 0-9 only: QChar::isDigit() also admits the digits of other scripts,
        // which a character reference (&#1632;) brings into any encoding.
        if (m_bic.size() != 9 || !std::all_of(m_bic.begin(), m_bic.end(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return fail(u"запись %1: БИК «%2» не состоит из девяти цифр"_s.arg(
                QString::number(m_entryNumber), m_bic));
        bool described = false;
        QList<RestrictionMark> restrictions;
        QList<Account> accounts;
        while (m_reader.readNextStartElement()) {
            if (isOurs(u"ParticipantInfo")) {
                described = true;
                if (!readParticipant(entry, restrictions))
                    return false;
            } else if (isOurs(u"Accounts")) {
                Account account;
                account.number = attribute("Account"_L1);
                account.type = attribute("RegulationAccountType"_L1);
                const QString status = attribute("AccountStatus"_L1);
                account.active = status.isEmpty() || status == u"ACAC"_s;
                if (!readRestrictions(u"AccRstrList", "AccRstr"_L1, "AccRstrDate"_L1,
                                      account.restrictions))
                    return false;
                accounts.append(account);
            } else {
                m_reader.skipCurrentElement();
            }
        }
        if (m_reader.hasError())
            return !xmlFailed();
        if (!described || entry.name.isEmpty())
            return fail(u"запись %1 (БИК %2): нет наименования участника (NameP)"_s.arg(
                QString::number(m_entryNumber), m_bic));
        chooseAccount(entry, accounts, restrictions);
        return true;
    }

    bool readParticipant(Ed807Entry &entry, QList<RestrictionMark> &restrictions) {
        // One pass over the attributes: an entry has a dozen of them, 100,000 entries
        // make a directory.
        QString dateIn;
        const QXmlStreamAttributes attributes = m_reader.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringView name = attribute.name();
            QString *into = nullptr;
            if (name == u"NameP")
                into = &entry.name;
            else if (name == u"RegN")
                into = &entry.regN;
            else if (name == u"Rgn")
                into = &entry.region;
            else if (name == u"Ind")
                into = &entry.postIndex;
            else if (name == u"Tnp")
                into = &entry.settlementType;
            else if (name == u"Nnp")
                into = &entry.settlement;
            else if (name == u"Adr")
                into = &entry.address;
            else if (name == u"PtType")
                into = &entry.participantType;
            else if (name == u"DateIn")
                into = &dateIn;
            else if (name == u"ParticipantStatus" && attribute.value().trimmed() == u"PSDL")
                restrictions.append({u"PSDL"_s, QDate()});
            if (into)
                *into = attribute.value().trimmed().toString();
        }
        if (!date("DateIn"_L1, dateIn, &entry.dateIn))
            return false;
        return readRestrictions(u"RstrList", "Rstr"_L1, "RstrDate"_L1, restrictions);
    }

    // The restriction children of the current element, up to its end.
    bool readRestrictions(QStringView element, QLatin1StringView code, QLatin1StringView when,
                          QList<RestrictionMark> &into) {
        while (m_reader.readNextStartElement()) {
            if (isOurs(element)) {
                RestrictionMark mark{attribute(code), QDate()};
                if (!date(when, &mark.date))
                    return false;
                into.append(mark);
            }
            m_reader.skipCurrentElement();
        }
        return !m_reader.hasError() || !xmlFailed();
    }

    static void chooseAccount(Ed807Entry &entry, const QList<Account> &accounts,
                              QList<RestrictionMark> restrictions) {
        const Account *chosen = nullptr;
        for (QStringView type : {u"CRSA", u"UTRA"}) {
            for (const Account &account : accounts)
                if (!chosen && account.active && account.type == type)
                    chosen = &account;
        }
        if (chosen) {
            entry.corrAccount = chosen->number;
            restrictions += chosen->restrictions;
        }
        int best = -1;
        for (const RestrictionMark &mark : std::as_const(restrictions)) {
            const int rank = restrictionRank(mark.code);
            if (rank < 0)
                continue;
            if (best < 0 || rank < best ||
                (rank == best && mark.date.isValid() &&
                 (!entry.restrictionDate.isValid() || mark.date > entry.restrictionDate))) {
                best = rank;
                entry.restriction = kRestrictions[rank].real.toString();
                entry.restrictionDate = mark.date;
            }
        }
    }

    QByteArray m_xml;
    QBuffer m_buffer;
    QXmlStreamReader m_reader;
    bool m_empty = false;
    const Ed807Sink &m_sink;
    QString m_error;
    QString m_bic;
    int m_entryNumber = 0;
};

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

QString zipErrorText(zip_error_t *error) {
    const QString text = QString::fromUtf8(zip_error_strerror(error));
    zip_error_fini(error);
    return text;
}

bool isDirectoryName(const QString &path) {
    const QString name = path.section(u'/', -1);
    return name.contains(u"ED807"_s, Qt::CaseInsensitive) &&
           name.endsWith(u".xml"_s, Qt::CaseInsensitive);
}

} // namespace

Ed807Result ParseEd807(const QByteArray &xml, const Ed807Sink &sink) {
    return Parser(xml, sink).run();
}

bool IsZipArchive(const QByteArray &bytes) {
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

Ed807Result ParseEd807Archive(const QByteArray &zip, const Ed807Sink &sink) {
    Ed807Result result;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    if (!source) {
        result.error = u"архив не читается (%1)"_s.arg(zipErrorText(&error));
        return result;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_source_free(source);
        result.error =
            u"архив поврежден или не является архивом ZIP (%1)"_s.arg(zipErrorText(&error));
        return result;
    }
    zip_error_fini(&error);

    QList<zip_uint64_t> found;
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString text = name ? QString::fromUtf8(name) : QString();
        if (isDirectoryName(text)) {
            found << zip_uint64_t(i);
            names << text;
        }
    }
    // A full directory beside lists of changes is the one to read.
    if (names.size() > 1 && names.filter(u"_full"_s, Qt::CaseInsensitive).size() == 1) {
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            if (!names[i].contains(u"_full"_s, Qt::CaseInsensitive)) {
                found.removeAt(i);
                names.removeAt(i);
            }
    }
    if (found.isEmpty()) {
        result.error = u"в архиве нет справочника БИК в формате ED807 (файла *_ED807_full.xml)"_s;
        return result;
    }
    if (found.size() > 1) {
        result.error = u"в архиве несколько справочников ED807 (%1): выбор неоднозначен"_s.arg(
            names.join(u", "_s));
        return result;
    }

    const QString name = names.first();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), found.first(), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(kMaxEntrySize)) {
        result.error = u"файл «%1» в архиве слишком велик для справочника"_s.arg(name);
        return result;
    }
    std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_fopen_index(archive.get(), found.first(), 0));
    if (!entry) {
        result.error = u"файл «%1» в архиве не открывается (%2)"_s.arg(
            name, QString::fromUtf8(zip_strerror(archive.get())));
        return result;
    }
    QByteArray xml;
    // The size the archive states, believed only as far as a plausible compression.
    if (stat.valid & ZIP_STAT_SIZE)
        xml.reserve(qsizetype(std::min<zip_uint64_t>(stat.size, zip_uint64_t(zip.size()) * 100)));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (read < 0) {
            result.error = u"архив поврежден: файл «%1» не читается (%2)"_s.arg(
                name, QString::fromUtf8(zip_file_strerror(entry.get())));
            return result;
        }
        if (read == 0)
            break;
        if (xml.size() + read > kMaxEntrySize) {
            result.error = u"файл «%1» в архиве слишком велик для справочника"_s.arg(name);
            return result;
        }
        xml.append(chunk.constData(), qsizetype(read));
    }
    result = ParseEd807(xml, sink);
    if (!result.ok())
        result.error = u"файл «%1» в архиве: %2"_s.arg(name, result.error);
    return result;
}

Ed807Directory ReadEd807File(const QString &path, const Ed807Sink &sink) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OrvexError(u"Файл «%1»: не удалось открыть (%2)"_s.arg(shown, file.errorString()));
    if (file.size() > kMaxEntrySize)
        throw OrvexError(u"Файл «%1»: слишком велик для справочника БИК"_s.arg(shown));
    // Read at the size the file states, in one block; a file that states none (a pipe)
    // is read as it comes.
    QByteArray bytes = file.size() > 0 ? file.read(file.size()) : QByteArray();
    if (!file.atEnd() && file.error() == QFileDevice::NoError)
        bytes += file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw OrvexError(u"Файл «%1»: не удалось прочитать (%2)"_s.arg(shown, file.errorString()));
    Ed807Result result =
        IsZipArchive(bytes) ? ParseEd807Archive(bytes, sink) : ParseEd807(bytes, sink);
    if (!result.ok())
        throw OrvexError(u"Файл «%1»: %2"_s.arg(shown, result.error));
    return std::move(result.directory);
}
