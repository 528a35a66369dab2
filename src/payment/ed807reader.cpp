/*
 * Reads the Bank of Russia's BIC directory (ED807 XML) from bytes, a ZIP archive or a file, and
 * either hands its entries to a sink or collects them. The bytes pass through a DirectorySource,
 * which counts them against a limit and watches their encoding, into FastParser (libexpat) or
 * Parser (QXmlStreamReader). readDirectory() tries the fast one first and, unless told otherwise,
 * starts again from the first byte with the other, which words the error. Both share readDate(),
 * isBic() and chooseAccount(), so a rule changed in one place outside these must be changed in
 * both parsers. Entries go to the sink while the text is still being read, so a failure further on
 * does not take them back.
 */
#include "payment/ed807reader.h"

#include "common/errors.h"
#include "common/textutil.h"
#include "payment/libzip.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <expat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Both parsers compare element names with this namespace: Parser by its own field, FastParser as a
// prefix of libexpat's joined name. The prefix a file binds to it does not matter.
const QString kNamespace = u"urn:cbr-ru:ed:v2.0"_s;

// The limit is in bytes and is shown in whole megabytes, rounded down: 67108864 gives 64. Callers
// put the file's name in front of the text.
QString tooLarge(qint64 limit) {
    return u"слишком велик для справочника БИК (больше %1 МБ)"_s.arg(limit / (1024 * 1024));
}

// The bytes of a directory as the parser reads them, chunk by chunk from their source (a
// file, an entry of an archive, a buffer), so that nothing holds the whole text: counted
// against the limit, followed as UTF-8, and noted when they are more than white space.
class DirectorySource : public QIODevice {
public:
    // Reads at most size bytes into data: the count, 0 at the end, below 0 on a failure
    // whose text failureText gives.
    using Pull = std::function<qint64(char *data, qint64 size)>;

    // The device opens itself, because QIODevice::read() refuses a closed one. Unbuffered keeps
    // QIODevice from reading ahead into a buffer of its own, so a large request goes straight to
    // readData().
    DirectorySource(Pull pull, std::function<QString()> failureText, qint64 limit)
        : m_pull(std::move(pull)), m_failureText(std::move(failureText)), m_limit(limit) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // A sequential device has no position to go back to. To read the text a second time a new
    // source is made by OpenSource.
    bool isSequential() const override { return true; }

    // Reads what is left, so that a damage the source finds only at its end (the
    // checksum of an archive's entry) is known; at most the limit is read.
    void drain() {
        // The bytes are thrown away, but they still pass readData(), so the limit, the content
        // flag and the UTF-8 check cover them. The loop ends at 0 or at a failure, which failure()
        // then gives.
        char chunk[1 << 14];
        while (readData(chunk, sizeof chunk) > 0) {
        }
    }

    // Why reading stopped before the end; empty when it did not.
    const QString &failure() const { return m_failure; }
    // False for an empty text and for one of spaces, tabs and line ends only; Parser::run()
    // reports both as an empty file.
    bool hasContent() const { return m_content; }
    // The bytes read so far hold characters beyond ASCII and all of them are UTF-8.
    bool looksLikeUtf8() const { return m_nonAscii && m_utf8 && m_pending == 0; }

protected:
    // Each byte a parser gets comes through here. A failure sticks: later calls return -1 without
    // asking the source again, so the first reason is the one reported.
    qint64 readData(char *data, qint64 maxSize) override {
        if (!m_failure.isEmpty())
            return -1;
        const qint64 read = m_pull(data, maxSize);
        if (read < 0) {
            // The text is taken at once, while the source still holds the state of the failed
            // read.
            m_failure = m_failureText();
            return -1;
        }
        m_total += read;
        // A text of exactly the limit passes. The chunk that crosses it is not given on, so a
        // parser never sees bytes beyond the limit.
        if (m_total > m_limit) {
            m_failure = tooLarge(m_limit);
            return -1;
        }
        follow(reinterpret_cast<const unsigned char *>(data), read);
        return read;
    }
    // The device is opened for reading only; the override is here because QIODevice declares
    // writeData() pure virtual.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // A small state machine that is fed chunk after chunk. m_pending carries the continuation
    // bytes still due, so a character split between two chunks is judged correctly. The Cyrillic
    // letter written D0 91 sets m_pending to 1 at D0 and back to 0 at 91; the Windows-1251 pair C1
    // E0 fails at C1, which begins no UTF-8 character.
    void follow(const unsigned char *bytes, qint64 size) {
        // Content, a byte beyond ASCII and one that is not UTF-8: nothing more to learn.
        if (m_content && m_nonAscii && !m_utf8)
            return;
        for (qint64 i = 0; i < size; ++i) {
            // ASCII within content changes nothing: skipped eight bytes at a time.
            if (m_content && m_pending == 0 && size - i >= 8) {
                // The copy through memcpy allows any alignment of the chunk. The mask tests the
                // top bit of each of the eight bytes, so the byte order of the machine makes no
                // difference.
                quint64 word;
                std::memcpy(&word, bytes + i, sizeof word);
                if ((word & 0x8080808080808080ULL) == 0) {
                    // Seven here and one from the loop's own step make eight. The skip waits for
                    // m_content, since before it white space has to be told from content, and for
                    // m_pending to be 0, since ASCII inside a character is an error.
                    i += 7;
                    continue;
                }
            }
            const unsigned char b = bytes[i];
            if (!m_content && b != ' ' && b != '\t' && b != '\r' && b != '\n')
                m_content = true;
            if (b < 0x80) {
                // An ASCII byte while continuation bytes are due means a character was cut short,
                // so the text is not UTF-8.
                m_utf8 = m_utf8 && m_pending == 0;
                continue;
            }
            m_nonAscii = true;
            if (!m_utf8)
                continue;
            if (m_pending > 0) {
                // A continuation byte has the form 10xxxxxx, hence the test of its two top bits.
                m_utf8 = (b & 0xC0) == 0x80;
                --m_pending;
            } else if (b >= 0xC2 && b <= 0xDF) {
                m_pending = 1;
            } else if ((b & 0xF0) == 0xE0) {
                m_pending = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_pending = 3;
            } else {
                m_utf8 = false;
            }
        }
    }

    Pull m_pull;
    std::function<QString()> m_failureText;
    qint64 m_limit;
    qint64 m_total = 0;
    QString m_failure;
    bool m_content = false;
    bool m_nonAscii = false;
    bool m_utf8 = true;
    // Continuation bytes still expected, 0 to 3. looksLikeUtf8() wants 0, so a text that ends in
    // the middle of a character does not count as UTF-8.
    int m_pending = 0;
};

// What the XML reader's own (English) texts mean, in Russian; %1 is the first capture.
struct XmlProblem {
    const char16_t *pattern;
    const char16_t *meaning;
};
// The first pattern that matches wins, so a more specific one belongs above a more general one. A
// text that matches none keeps the general wording of xmlProblemText().
constexpr XmlProblem kXmlProblems[] = {
    {u"external entity '([^']*)'", u"ссылка на внешнюю сущность «%1» не допускается"},
    {u"unparsed entity '([^']*)'", u"ссылка на неразбираемую сущность «%1» не допускается"},
    {u"entity expansion limit|expands to more characters",
     u"сущность раскрывается в слишком длинный текст"},
    {u"recursive entity", u"сущность ссылается сама на себя"},
    {u"entity '([^']*)' not declared", u"сущность «%1» не объявлена"},
    {u"incorrectly encoded content", u"текст записан не в объявленной кодировке"},
    {u"encoding (.*) is unsupported|(.*) is an invalid encoding name",
     u"кодировка «%1» не поддерживается"},
    {u"tag mismatch", u"открывающий и закрывающий теги не совпадают"},
    {u"extra content at end", u"после конца документа есть лишний текст"},
    {u"namespace prefix '([^']*)' not declared", u"префикс пространства имен «%1» не объявлен"},
    {u"attribute '([^']*)' redefined", u"атрибут «%1» указан дважды"},
    {u"invalid xml character|invalid character", u"в тексте недопустимый символ"},
    {u"start tag expected", u"ожидался открывающий тег"},
    {u"xml declaration not at start", u"объявление XML стоит не в начале файла"},
    {u"unsupported xml version|invalid xml version", u"версия XML не поддерживается"},
};

// The XML reader's text in Russian, the reader's own text after it, shortened.
QString xmlProblemText(const QString &text) {
    QString meaning = u"ошибка в разметке"_s;
    for (const XmlProblem &problem : kXmlProblems) {
        const QRegularExpression pattern(QString::fromUtf16(problem.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            continue;
        meaning = QString::fromUtf16(problem.meaning);
        // Only a meaning with a placeholder is filled, since arg() without one prints a warning
        // and does nothing.
        if (meaning.contains(u"%1"_s)) {
            QString subject;
            // In a pattern with alternatives the capture may be the second one: for "X is an
            // invalid encoding name" the first capture is empty and the second holds X. The loop
            // takes the first that is not empty.
            for (int i = 1; i <= match.lastCapturedIndex() && subject.isEmpty(); ++i)
                subject = match.captured(i);
            meaning = meaning.arg(ShortText(subject, 40));
        }
        break;
    }
    return meaning + u" ("_s + ShortText(text, 100) + u')';
}

// A single-byte encoding named by the prolog: one in which UTF-8 text would still be read,
// as wrong letters.
bool isSingleByteEncoding(QStringView name) {
    // Without a declared encoding an XML file is read as UTF-8 or UTF-16, so there is nothing to
    // contradict.
    if (name.isEmpty())
        return false;
    // Case, hyphens and underscores are dropped before comparing: "UTF-8" becomes "utf8" and is
    // refused, "windows-1251" becomes "windows1251" and counts as single-byte.
    const QString n = name.toString().toLower().remove(u'-').remove(u'_');
    return !(n.startsWith(u"utf"_s) || n.startsWith(u"ucs"_s) || n == u"unicode"_s);
}

// A date as ED807 writes it, "yyyy-MM-dd", read by hand: the format parser of QDate
// costs more than the rest of an entry. An empty text is no date (and no fault).
bool readDate(const QString &text, QDate *value) {
    *value = QDate();
    // An empty text leaves the null date set above and still returns true, so a missing attribute
    // and an empty one are treated alike. A caller that needs a date must test it itself.
    if (text.isEmpty())
        return true;
    // Returns -1 at the first character that is not 0-9, which the test for numbers above zero
    // then turns down.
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
    // The length is tested first, so the indexes stay within the text. "2024-03-05" gives 2024, 3
    // and 5; "2024-02-30" passes this test too, but QDate makes it an invalid date and the result
    // is false.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year > 0 && month > 0 && day > 0)
            *value = QDate(year, month, day);
    }
    return value->isValid();
}

// Nine digits 0-9: QChar::isDigit() also admits the digits of other scripts, which a
// character reference (&#1632;) brings into any encoding.
bool isBic(const QString &bic) {
    return bic.size() == 9 &&
           std::all_of(bic.begin(), bic.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The restrictions of ED807 in the words of the dBase directory's control code, the
// gravest first. A restriction of urgent or fast payments only (URRS, FPRS) does not
// touch an ordinary payment document and has no counterpart there; URRS is kept apart, for
// a document whose kind of payment is urgent.
struct Restriction {
    // The code as it stands in the XML, compared exactly, with regard to case.
    QStringView code;
    // The word stored in Ed807Entry::restriction for that code.
    QStringView real;
};
// The order is the ranking used by chooseAccount(): a row moved or inserted changes which
// restriction an entry with several of them shows.
constexpr Restriction kRestrictions[] = {
    {u"LWRS", u"ОТЗВ"}, // licence revoked
    {u"PSDL", u"ИСКЛ"}, // participant status: marked for exclusion from the directory
    {u"MRTR", u"ВАДМ"}, // moratorium, imposed with a temporary administration
    {u"CLRS", u"ЗСЧТ"}, // the account is being closed
    {u"LMRS", u"ВРФС"}, // the account is kept in a limited mode
};

// The index in kRestrictions, where 0 is the gravest, or -1 for a code that is not listed, such as
// URRS. With LWRS at 0 and CLRS at 3, the smaller number wins.
int restrictionRank(QStringView code) {
    const auto found = std::find_if(std::begin(kRestrictions), std::end(kRestrictions),
                                    [&](const Restriction &r) { return r.code == code; });
    return found == std::end(kRestrictions) ? -1 : int(found - std::begin(kRestrictions));
}

// The date may be null: the file may give none, and the mark made from a participant's status PSDL
// has none.
struct RestrictionMark {
    QString code;
    QDate date;
};

// One account as listed under an entry, kept with its own restrictions until chooseAccount() has
// seen the whole list. active is set from the status: a missing status or ACAC counts as active.
struct Account {
    QString number;
    QString type;
    bool active = true;
    QList<RestrictionMark> restrictions;
};

// The entry's account and restriction, chosen from all it lists.
void chooseAccount(Ed807Entry &entry, const QList<Account> &accounts,
                   QList<RestrictionMark> restrictions) {
    const Account *chosen = nullptr;
    // The outer loop makes the type decide before the order in the file: with UTRA, CRSA 1 and
    // CRSA 2, all active, CRSA 1 is chosen. A UTRA account is taken only when no active CRSA
    // account is listed.
    for (QStringView type : {u"CRSA", u"UTRA"}) {
        for (const Account &account : accounts)
            if (!chosen && account.active && account.type == type)
                chosen = &account;
    }
    // Restrictions of the accounts not chosen are left out, so a closing second account does not
    // mark the entry. Without a chosen account the entry keeps its corrAccount as it was, and only
    // the participant's own restrictions count.
    if (chosen) {
        entry.corrAccount = chosen->number;
        restrictions += chosen->restrictions;
    }
    int best = -1;
    for (const RestrictionMark &mark : std::as_const(restrictions)) {
        // Tested before the rank, because URRS is not in the table and would be passed over below.
        if (mark.code == u"URRS")
            entry.urgentRestricted = true;
        const int rank = restrictionRank(mark.code);
        if (rank < 0)
            continue;
        // A graver rank replaces what is held, whatever the dates. At equal rank a later date
        // wins, and a dated mark replaces an undated one: of MRTR on 2022-01-10 and MRTR on
        // 2023-05-01 the second stays. An undated mark never replaces one of its own rank.
        if (best < 0 || rank < best ||
            (rank == best && mark.date.isValid() &&
             (!entry.restrictionDate.isValid() || mark.date > entry.restrictionDate))) {
            best = rank;
            entry.restriction = kRestrictions[rank].real.toString();
            entry.restrictionDate = mark.date;
        }
    }
}

// A pull parser over one source, good for a single run(). Its methods return false after storing a
// message through fail(), and each level passes that false up. A method that is given an element
// must leave the reader at that element's end, or the loop of its caller loses its level.
class Parser {
public:
    Parser(DirectorySource &source, const Ed807Sink &sink)
        : m_source(source), m_reader(&source), m_sink(sink) {}

    Ed807Result run() {
        Ed807Result result;
        // The prolog's encoding is known at the document's start only.
        if (m_reader.readNext() == QXmlStreamReader::StartDocument)
            m_encoding = m_reader.documentEncoding().toString();
        // The sink is called from inside this call, before the checks below. Of the result only
        // the directory is cleared on an error.
        const bool read = readDirectory(result.directory);
        // What stopped the bytes comes first: the rest only follows from it.
        if (!read && m_source.failure().isEmpty())
            m_source.drain();
        // The order of the tests is the order of causes: the bytes, an empty file, the parser's
        // complaint. The encoding comes last because it matters even when parsing succeeded: UTF-8
        // bytes read as a single-byte encoding are well-formed XML with wrong letters.
        if (!m_source.failure().isEmpty())
            result.error = m_source.failure();
        else if (!m_source.hasContent())
            result.error = u"файл пуст"_s;
        else if (!read)
            result.error = m_error;
        else if (isSingleByteEncoding(m_encoding) && m_source.looksLikeUtf8())
            result.error = u"файл объявлен в кодировке %1, но записан в UTF-8: текст прочитался "
                           u"бы искаженным"_s.arg(ShortText(m_encoding, 20));
        if (!result.ok())
            result.directory = {};
        return result;
    }

private:
    // Keeps the first message only, as later ones follow from it. It returns false so that callers
    // can report and leave in one statement.
    bool fail(const QString &what) {
        if (m_error.isEmpty())
            m_error = what;
        return false;
    }

    // True when the XML reader stopped on an error, whose message is then stored. fail() returns
    // false, so the negated calls below yield true. It must be asked after a loop over
    // readNextStartElement(), which returns false both at the end of the element and on an error.
    bool xmlFailed() {
        if (!m_reader.hasError())
            return false;
        const QString where =
            u"строка %1, позиция %2"_s.arg(m_reader.lineNumber()).arg(m_reader.columnNumber());
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return !fail(u"файл обрезан: он обрывается до конца справочника (%1)"_s.arg(where));
        return !fail(u"файл поврежден: разметка XML нарушена (%1): %2"_s.arg(
            where, xmlProblemText(m_reader.errorString())));
    }

    bool isOurs(QStringView name) const {
        return m_reader.name() == name && m_reader.namespaceUri() == kNamespace;
    }

    // Trimmed, and empty when the attribute is missing, so callers cannot tell a missing attribute
    // from a blank one. It reads the current start tag and must be called before the reader moves
    // on.
    QString attribute(QLatin1StringView name) const {
        return m_reader.attributes().value(name).toString().trimmed();
    }

    bool date(QLatin1StringView name, QDate *value) { return date(name, attribute(name), value); }

    // Takes a text already at hand, for readParticipant(), which collects its attributes in one
    // pass.
    bool date(QLatin1StringView name, const QString &text, QDate *value) {
        if (!readDate(text, value)) {
            // Entries are counted from 1, so 0 means the reader is still at the root element.
            if (m_entryNumber == 0)
                return fail(u"заголовок справочника: «%1» в атрибуте %2 не является датой"_s.arg(
                    ShortText(text, 20), name));
            // The form of arg() with several strings replaces them in one pass, so a "%1" inside
            // the faulty text is not filled in turn. It takes strings only, hence
            // QString::number().
            return fail(u"запись %1 (БИК %2): «%3» в атрибуте %4 не является датой"_s.arg(
                QString::number(m_entryNumber), m_bic, ShortText(text, 20), name));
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
                ShortText(m_reader.qualifiedName().toString()),
                m_reader.namespaceUri().isEmpty() ? QString()
                                                  : u" из пространства имен «%1»"_s.arg(ShortText(
                                                        m_reader.namespaceUri().toString()))));
        // A root without InfoTypeCode is accepted as a full directory; any other value than FIRR
        // is refused, since a list of changes would pass for the whole directory.
        const QString kind = attribute("InfoTypeCode"_L1);
        if (!kind.isEmpty() && kind != u"FIRR"_s)
            return fail(u"это не полный справочник БИК, а его изменения (вид «%1»); для "
                        u"загрузки нужен полный справочник (файл *_ED807_full.xml)"_s.arg(
                            ShortText(kind, 20)));
        // Read before the first entry, because the sink receives the business day with each of
        // them.
        if (!date("BusinessDay"_L1, &directory.businessDay))
            return false;

        QSet<QString> seen;
        while (m_reader.readNextStartElement()) {
            // Foreign elements are skipped whole and not counted, so the entry numbers in messages
            // count directory entries only.
            if (!isOurs(u"BICDirectoryEntry")) {
                m_reader.skipCurrentElement();
                continue;
            }
            ++m_entryNumber;
            Ed807Entry entry;
            if (!readEntry(entry))
                return false;
            // The check comes before the entry is moved away, and also before the sink sees it: a
            // repeated BIC is never given out.
            if (seen.contains(entry.bic))
                return fail(u"БИК %1 встречается в справочнике дважды (запись %2)"_s.arg(
                    entry.bic, QString::number(m_entryNumber)));
            seen.insert(entry.bic);
            if (m_sink)
                m_sink(std::move(entry), directory.businessDay);
            else
                directory.entries.append(std::move(entry));
        }
        if (xmlFailed())
            return false;
        // Reads past the root's end tag to the end of the document. Text after the root is found
        // only here, and so is a failure the source reports with its last bytes.
        while (!m_reader.atEnd())
            m_reader.readNext();
        return !xmlFailed();
    }

    bool readEntry(Ed807Entry &entry) {
        // Kept in a member as well, for the messages of date(), which may be raised deep within
        // the entry.
        m_bic = attribute("BIC"_L1);
        entry.bic = m_bic;
        if (!isBic(m_bic))
            return fail(u"запись %1: БИК «%2» не состоит из девяти цифр"_s.arg(
                QString::number(m_entryNumber), ShortText(m_bic, 20)));
        bool described = false;
        QList<RestrictionMark> restrictions;
        QList<Account> accounts;
        // Each branch consumes its child up to the end tag: the first two through
        // readRestrictions(), the last by skipping it. The children may come in any order.
        while (m_reader.readNextStartElement()) {
            if (isOurs(u"ParticipantInfo")) {
                described = true;
                if (!readParticipant(entry, restrictions))
                    return false;
            } else if (isOurs(u"Accounts")) {
                Account account;
                // The account's attributes are read before readRestrictions(), which moves the
                // reader on to the children.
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
        // The loop also ends on broken markup. This is tested before the name, or a truncated
        // entry would be reported as one without a name.
        if (m_reader.hasError())
            return !xmlFailed();
        if (!described || entry.name.isEmpty())
            return fail(u"запись %1 (БИК %2): нет наименования участника (NameP)"_s.arg(
                QString::number(m_entryNumber), m_bic));
        // Called only when all children are read, since a better account or a graver restriction
        // may stand last.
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
            // Points to the field the attribute belongs to and stays null for names that are not
            // wanted. The names are local ones, so a prefixed attribute is accepted too;
            // FastParser gives up at such an entry to keep both alike.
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
        // Must come last: it reads on to the end of ParticipantInfo, and the attributes of the
        // element are gone after that.
        return readRestrictions(u"RstrList", "Rstr"_L1, "RstrDate"_L1, restrictions);
    }

    // The restriction children of the current element, up to its end.
    bool readRestrictions(QStringView element, QLatin1StringView code, QLatin1StringView when,
                          QList<RestrictionMark> &into) {
        // The element and attribute names are parameters, as participants and accounts name their
        // restrictions differently but nest them alike.
        while (m_reader.readNextStartElement()) {
            if (isOurs(element)) {
                RestrictionMark mark{attribute(code), QDate()};
                if (!date(when, &mark.date))
                    return false;
                into.append(mark);
            }
            // Also needed for an element just read: without it the next call would step into its
            // children instead of going to its sibling.
            m_reader.skipCurrentElement();
        }
        // The second half is reached only on an error. It stores the message and yields false.
        return !m_reader.hasError() || !xmlFailed();
    }

    DirectorySource &m_source;
    QXmlStreamReader m_reader;
    QString m_encoding;
    Ed807Sink m_sink;
    QString m_error;
    QString m_bic;
    // The number of the current entry; 0 while the header is read.
    int m_entryNumber = 0;
};

// The directory read by libexpat, about twice as fast as the Parser, as long as the
// file is what a directory should be: an XML 1.0 file in UTF-8 or Windows-1251 without a
// document type, every entry right. At anything else it gives up, and the Parser reads
// the file again and says what is wrong in its words; what the two read is the same.
class FastParser {
public:
    // The sink and the directory are held by reference and must outlive the parser. After a run()
    // that returns false the directory may be partly filled, and readDirectory() clears it.
    FastParser(DirectorySource &source, const Ed807Sink &sink, Ed807Directory &directory)
        : m_source(source), m_sink(sink), m_directory(directory) {}
    // libexpat holds this object's address as its user data, so a copy would get no callbacks of
    // its own.
    FastParser(const FastParser &) = delete;
    FastParser &operator=(const FastParser &) = delete;

    // Whether the directory was read whole and well.
    bool run() {
        // The namespace form of the parser reports a name as "urn:cbr-ru:ed:v2.0|ED807" and a name
        // without a namespace bare. The null encoding leaves the choice to the file's declaration.
        std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
            XML_ParserCreateNS(nullptr, kSeparator), &XML_ParserFree);
        if (!parser)
            return false;
        m_parser = parser.get();
        XML_SetUserData(m_parser, this);
        XML_SetXmlDeclHandler(m_parser, &FastParser::onDeclaration);
        XML_SetStartDoctypeDeclHandler(m_parser, &FastParser::onDoctype);
        XML_SetElementHandler(m_parser, &FastParser::onStart, &FastParser::onEnd);
        // libexpat decodes UTF-8 by itself but does not know Windows-1251; it asks this handler
        // for the table.
        XML_SetUnknownEncodingHandler(m_parser, &FastParser::onEncoding, nullptr);
        for (;;) {
            constexpr int kChunk = 1 << 16;
            // The bytes are read straight into libexpat's own buffer, which saves a copy. A new
            // buffer has to be asked for before each XML_ParseBuffer().
            void *buffer = XML_GetBuffer(m_parser, kChunk);
            if (!buffer)
                return false;
            const qint64 read = m_source.read(static_cast<char *>(buffer), kChunk);
            if (read < 0)
                return false;
            // Empty, not XML, in another encoding (UTF-16), or white space first.
            if (m_first && (read == 0 || (*static_cast<char *>(buffer) != '<' &&
                                          *static_cast<char *>(buffer) != '\xEF')))
                return false;
            m_first = false;
            // A read of 0 bytes makes this the final call, in which libexpat checks that the
            // document is complete.
            const bool parsed = XML_ParseBuffer(m_parser, int(read), read == 0) == XML_STATUS_OK;
            // Comes before the test of the result, since a stopped parse also reports an error. A
            // sink's exception must reach the caller and not start a second reading.
            if (m_exception)
                std::rethrow_exception(m_exception);
            if (!parsed || m_gaveUp)
                return false;
            if (read == 0)
                break;
        }
        // The encoding is judged at the end, when the source has followed the whole text. If it
        // contradicts the declaration, the Parser reads again and reports it.
        return m_rootEnded && m_source.failure().isEmpty() &&
               !(isSingleByteEncoding(m_encoding) && m_source.looksLikeUtf8());
    }

    // The entries given to the sink.
    int given() const { return m_given; }

private:
    // No XML name may hold this character, so a name that contains it is one with a namespace.
    static constexpr char kSeparator = '|';

    // The parser is stopped once and for good (XML_FALSE: it cannot be resumed). Call it from
    // libexpat's handlers only. The handler goes on after it, so a caller that must do no more has
    // to return.
    void giveUp() {
        if (!m_gaveUp)
            XML_StopParser(m_parser, XML_FALSE);
        m_gaveUp = true;
    }

    static QString text(const char *value) { return QString::fromUtf8(value).trimmed(); }

    // The value of an attribute without a namespace, as Parser::attribute reads it.
    static QString attribute(const char **attributes, const char *name) {
        // libexpat gives names and values in turn, ended by a null pointer. The match is on the
        // bare name, so an attribute with a namespace does not fit.
        for (const char **a = attributes; *a; a += 2)
            if (std::strcmp(a[0], name) == 0)
                return text(a[1]);
        return QString();
    }

    // Whether the element is of the directory's namespace and has that name.
    static bool isOurs(const char *qualified, const char *name) {
        // Built once, on first use. When it matches, the name is at least as long, so the
        // comparison of the rest starts within the string.
        static const QByteArray prefix = kNamespace.toUtf8() + kSeparator;
        return std::strncmp(qualified, prefix.constData(), size_t(prefix.size())) == 0 &&
               std::strcmp(qualified + prefix.size(), name) == 0;
    }

    static void XMLCALL onDeclaration(void *data, const char *version, const char *encoding, int) {
        auto *self = static_cast<FastParser *>(data);
        // A declaration without an encoding, like no declaration at all, leaves this empty, and
        // libexpat then takes the text as UTF-8.
        self->m_encoding = encoding ? QString::fromUtf8(encoding) : QString();
        const QString name = self->m_encoding.toLower();
        if (!version || std::strcmp(version, "1.0") != 0 ||
            !(name.isEmpty() || name == u"utf-8"_s || isWindows1251(name)))
            self->giveUp();
    }

    static bool isWindows1251(const QString &lowerName) {
        return lowerName == u"windows-1251"_s || lowerName == u"cp1251"_s;
    }

    // Windows-1251 for libexpat: each byte as the Parser's decoder reads it, -1 for a
    // byte that is no character there.
    static int XMLCALL onEncoding(void *, const char *name, XML_Encoding *info) {
        const QString declared = QString::fromUtf8(name);
        // The error makes libexpat end the parse, so any other encoding goes to the Parser.
        if (!isWindows1251(declared.toLower()))
            return XML_STATUS_ERROR;
        QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
        // Qt may have been built without a decoder for this name; then the fast way is not open.
        if (!decoder.isValid())
            return XML_STATUS_ERROR;
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            const QString decoded = decoder.decode(QByteArrayView(&c, 1));
            // The map gives each byte its code point: 0xC0, the Cyrillic capital A, becomes
            // 0x0410. What does not decode to exactly one ordinary character gets -1, and libexpat
            // stops at such a byte in the text.
            info->map[byte] = decoder.hasError() || decoded.size() != 1 ||
                                      decoded[0].isSurrogate() || decoded[0] == QChar(0xFFFD)
                                  ? -1
                                  : decoded[0].unicode();
            // Clears the error of a bad byte, which would otherwise mark all bytes after it as
            // bad.
            decoder.resetState();
        }
        info->data = nullptr;
        // No byte in the map begins a longer sequence, so there is no converter, and with no data
        // there is nothing to release.
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    // Entities can be declared only in a document type, so stopping here leaves their handling to
    // the Parser.
    static void XMLCALL onDoctype(void *data, const char *, const char *, const char *, int) {
        static_cast<FastParser *>(data)->giveUp();
    }

    // No exception passes through libexpat: it is kept, and thrown when the parse returns.
    template <typename Work> void guarded(Work &&work) {
        // libexpat may still call a handler after it was stopped, for instance the end of an empty
        // element. Such calls must not touch the entry or the sink.
        if (m_gaveUp)
            return;
        try {
            work();
        } catch (...) {
            m_exception = std::current_exception();
            giveUp();
        }
    }
    static void XMLCALL onStart(void *data, const char *name, const char **attributes) {
        auto *self = static_cast<FastParser *>(data);
        self->guarded([&] { self->start(name, attributes); });
    }
    static void XMLCALL onEnd(void *data, const char *) {
        auto *self = static_cast<FastParser *>(data);
        self->guarded([&] { self->end(); });
    }

    // What an element at depth 3, a child of an entry, is.
    enum class Part { Other, Participant, Account };

    // The depth stands for the path: 1 the root, 2 an entry, 3 its participant or account, 4 a
    // restriction. It is raised before the work here and lowered after the work in end(), so both
    // see the same number for one element.
    void start(const char *name, const char **attributes) {
        ++m_depth;
        switch (m_depth) {
        case 1:
            return root(name, attributes);
        case 2:
            // Set for each element at depth 2. While it is false, what lies under a foreign
            // element is passed over, as skipCurrentElement() does in the Parser.
            m_inEntry = isOurs(name, "BICDirectoryEntry");
            if (m_inEntry)
                startEntry(attributes);
            return;
        case 3:
            if (!m_inEntry)
                return;
            // Reset for each child, so that a restriction under an unknown element is not added to
            // the part before it.
            m_part = Part::Other;
            if (isOurs(name, "ParticipantInfo")) {
                m_part = Part::Participant;
                participant(attributes);
            } else if (isOurs(name, "Accounts")) {
                m_part = Part::Account;
                Account account;
                account.number = attribute(attributes, "Account");
                account.type = attribute(attributes, "RegulationAccountType");
                const QString status = attribute(attributes, "AccountStatus");
                account.active = status.isEmpty() || status == u"ACAC"_s;
                m_accounts.append(std::move(account));
            }
            return;
        case 4:
            if (!m_inEntry)
                return;
            if (m_part == Part::Participant && isOurs(name, "RstrList"))
                restriction(attributes, "Rstr", "RstrDate", m_restrictions);
            else if (m_part == Part::Account && isOurs(name, "AccRstrList"))
                restriction(attributes, "AccRstr", "AccRstrDate", m_accounts.last().restrictions);
            return;
        default:
            return;
        }
    }

    void end() {
        // Tests m_inEntry too, because foreign elements also end at depth 2.
        if (m_depth == 2 && m_inEntry)
            endEntry();
        else if (m_depth == 1)
            m_rootEnded = true;
        --m_depth;
    }

    // Checks the root as Parser::readDirectory() does, but without a message. The business day is
    // stored here, before the first entry reaches the sink.
    void root(const char *name, const char **attributes) {
        const QString kind = attribute(attributes, "InfoTypeCode");
        if (!isOurs(name, "ED807") || !(kind.isEmpty() || kind == u"FIRR"_s) ||
            !readDate(attribute(attributes, "BusinessDay"), &m_directory.businessDay))
            giveUp();
    }

    void startEntry(const char **attributes) {
        // The members are used again for each entry, and the last entry was moved away, so they
        // are all set anew here.
        m_entry = Ed807Entry();
        m_entry.bic = attribute(attributes, "BIC");
        m_described = false;
        m_restrictions.clear();
        m_accounts.clear();
        if (!isBic(m_entry.bic))
            giveUp();
    }

    void participant(const char **attributes) {
        m_described = true;
        QString dateIn;
        for (const char **a = attributes; *a; a += 2) {
            const char *name = a[0];
            if (std::strchr(name, kSeparator)) {
                giveUp(); // of another namespace: the Parser goes by local names here
                return;
            }
            // The participant's texts, each into its field of the entry.
            static constexpr std::pair<const char *, QString Ed807Entry::*> Texts[] = {
                {"NameP", &Ed807Entry::name},         {"RegN", &Ed807Entry::regN},
                {"Rgn", &Ed807Entry::region},         {"Ind", &Ed807Entry::postIndex},
                {"Tnp", &Ed807Entry::settlementType}, {"Nnp", &Ed807Entry::settlement},
                {"Adr", &Ed807Entry::address},        {"PtType", &Ed807Entry::participantType},
            };
            QString *into = nullptr;
            for (const auto &[attribute, field] : Texts)
                if (std::strcmp(name, attribute) == 0)
                    into = &(m_entry.*field);
            // DateIn needs a conversion and is kept aside until the loop is done; the status adds
            // a mark without a date instead of filling a field.
            if (std::strcmp(name, "DateIn") == 0)
                into = &dateIn;
            else if (std::strcmp(name, "ParticipantStatus") == 0 && text(a[1]) == u"PSDL"_s)
                m_restrictions.append({u"PSDL"_s, QDate()});
            if (into)
                *into = text(a[1]);
        }
        if (!readDate(dateIn, &m_entry.dateIn))
            giveUp();
    }

    void restriction(const char **attributes, const char *code, const char *when,
                     QList<RestrictionMark> &into) {
        RestrictionMark mark{attribute(attributes, code), QDate()};
        if (!readDate(attribute(attributes, when), &mark.date))
            return giveUp();
        into.append(std::move(mark));
    }

    void endEntry() {
        // Cleared first, so that elements after this entry are not taken for its parts.
        m_inEntry = false;
        // Nine digits make a number, and different BICs different numbers.
        const int bic = m_entry.bic.toInt();
        if (!m_described || m_entry.name.isEmpty() || m_seen.contains(bic))
            return giveUp();
        m_seen.insert(bic);
        chooseAccount(m_entry, m_accounts, m_restrictions);
        // Only complete entries are counted. readDirectory() uses the number to know how many the
        // second reading must hold back.
        ++m_given;
        if (m_sink)
            m_sink(std::move(m_entry), m_directory.businessDay);
        else
            m_directory.entries.append(std::move(m_entry));
    }

    DirectorySource &m_source;
    // A reference to the caller's sink; an empty one means the entries are collected in
    // m_directory.
    const Ed807Sink &m_sink;
    Ed807Directory &m_directory;
    XML_Parser m_parser = nullptr;
    std::exception_ptr m_exception;
    QString m_encoding;
    bool m_first = true;
    bool m_gaveUp = false;
    bool m_rootEnded = false;
    int m_depth = 0;
    bool m_inEntry = false;
    Part m_part = Part::Other;
    Ed807Entry m_entry;
    bool m_described = false;
    QList<RestrictionMark> m_restrictions;
    QList<Account> m_accounts;
    QSet<int> m_seen;
    int m_given = 0;
};

// Opens the directory's bytes from their start, each time it is asked.
using OpenSource = std::function<std::unique_ptr<DirectorySource>()>;

// The directory read fast, or by the Parser where the fast reader gives up: from the
// start again, the entries already given not given twice.
Ed807Result readDirectory(const OpenSource &open, const Ed807Sink &sink, Ed807Reading reading) {
    Ed807Result result;
    int given = 0;
    if (reading != Ed807Reading::Full) {
        // Lives only within this block. It must be gone before open() is called again, because a
        // source over an archive has a thread that still reads the archive's entry.
        const std::unique_ptr<DirectorySource> source = open();
        FastParser fast(*source, sink, result.directory);
        if (fast.run())
            return result;
        // Asked for the fast way alone, the caller gets a plain error and no second reading.
        // Entries the sink already received stay with it.
        if (reading == Ed807Reading::Fast) {
            result.directory = {};
            result.error = u"не прочитан быстрым способом"_s;
            return result;
        }
        given = fast.given();
        result.directory = {};
    }
    // Stays empty when there is no sink, so that the Parser collects the entries itself.
    Ed807Sink rest;
    if (sink)
        rest = [&sink, &given](Ed807Entry &&entry, const QDate &businessDay) {
            // Both parsers deliver the same entries in the same order, so the count is enough. If
            // the fast one gave 3 and stopped at the fourth, the Parser's first 3 are dropped here
            // and the fourth is the next the sink sees. The Parser still checks the dropped ones,
            // also for repeated BICs.
            if (given > 0)
                --given;
            else
                sink(std::move(entry), businessDay);
        };
    const std::unique_ptr<DirectorySource> source = open();
    return Parser(*source, rest).run();
}

// An entry of an archive inflated on a thread of its own, a few blocks ahead of the
// reader: inflating is a fifth of the work of reading a directory.
class Inflater {
public:
    Inflater(const LibZip &zip, zip_file_t *file) : m_zip(zip), m_file(file) {
        // Started in the body, when the queue, the flags and the mutex are already built; run()
        // uses them at once.
        m_thread = std::thread([this] { run(); });
    }
    ~Inflater() {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex, so that the thread cannot miss it between its test and its
            // sleep. The thread looks at it after a block is inflated, so the join may wait for
            // one fread.
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // As zip_fread: the count, 0 at the end, -1 on a failure (zip_file_strerror tells it).
    qint64 read(char *data, qint64 size) {
        // The mutex is taken only when the current block is used up; m_current and m_offset belong
        // to the reader alone.
        if (m_offset == m_current.size()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_blocks.empty() || m_ended; });
            // Blocks in the queue come before the end or the failure, so all that was inflated is
            // delivered first.
            if (m_blocks.empty())
                return m_failed ? -1 : 0;
            m_current = std::move(m_blocks.front());
            m_blocks.pop_front();
            m_offset = 0;
            // Wakes the thread, which may be waiting for room in the queue.
            m_changed.notify_all();
        }
        // A read never goes beyond the current block and may return less than asked. With full
        // blocks of 262144 bytes and requests of 65536, one block serves four reads.
        const qint64 count = std::min(size, qint64(m_current.size() - m_offset));
        std::memcpy(data, m_current.constData() + m_offset, size_t(count));
        m_offset += count;
        return count;
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;
    // At most 4 blocks of 256 KB wait in the queue, 1 MB in all; one more may be in the thread's
    // hands and one in the reader's.
    static constexpr size_t kAhead = 4;

    void run() {
        for (;;) {
            QByteArray block(kBlock, Qt::Uninitialized);
            // Outside the lock: the reader can take finished blocks while the next one is
            // inflated.
            const zip_int64_t read = m_zip.fread(m_file, block.data(), zip_uint64_t(kBlock));
            std::unique_lock lock(m_mutex);
            if (read <= 0) {
                // Both flags are set under one lock, so a reader that sees the end also sees
                // whether it was a failure.
                m_failed = read < 0;
                m_ended = true;
                m_changed.notify_all();
                return;
            }
            block.truncate(qsizetype(read));
            m_changed.wait(lock, [this] { return m_blocks.size() < kAhead || m_stop; });
            if (m_stop)
                return;
            m_blocks.push_back(std::move(block));
            m_changed.notify_all();
        }
    }

    const LibZip &m_zip;
    zip_file_t *m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_blocks;
    bool m_ended = false;
    bool m_failed = false;
    bool m_stop = false;
    QByteArray m_current; // the reader's own
    qsizetype m_offset = 0;
    std::thread m_thread;
};

// The archive is only read, so it is discarded rather than closed, which would write changes back.
struct ArchiveCloser {
    const LibZip *zip;
    void operator()(zip_t *archive) const { zip->discard(archive); }
};
struct EntryCloser {
    const LibZip *zip;
    void operator()(zip_file_t *file) const { zip->fclose(file); }
};

QString zipErrorText(const LibZip &zip, zip_error_t *error) {
    // The text is copied before errorFini(), which frees the string libzip made for it. The error
    // must not be used again after this call.
    const QString text = QString::fromUtf8(zip.errorStrerror(error));
    zip.errorFini(error);
    return text;
}

bool isDirectoryName(const QString &path) {
    // Only the part after the last slash counts: "ED807/list.xml" is no directory file,
    // "x/a_ED807_full.xml" is one. The name of a folder ends in a slash and leaves an empty part.
    const QString name = path.section(u'/', -1);
    return name.contains(u"ED807"_s, Qt::CaseInsensitive) &&
           name.endsWith(u".xml"_s, Qt::CaseInsensitive);
}

} // namespace

Ed807Result ParseEd807(const QByteArray &xml, const Ed807Sink &sink, Ed807Reading reading) {
    QBuffer buffer;
    const OpenSource open = [&xml, &buffer] {
        // QBuffer takes new data only while closed, and opening it again puts the position back to
        // the start. All sources share the one buffer, one after the other.
        buffer.close();
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        return std::make_unique<DirectorySource>(
            [&buffer](char *data, qint64 size) { return buffer.read(data, size); },
            [] { return QString(); }, std::numeric_limits<qint64>::max());
    };
    return readDirectory(open, sink, reading);
}

bool IsZipArchive(const QByteArray &bytes) {
    // The signatures of a ZIP file's first entry and of the end record, with which an empty
    // archive begins. Four bytes are enough for the test.
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

Ed807Result ParseEd807Archive(const QByteArray &zip, qint64 maxEntrySize, const Ed807Sink &sink,
                              Ed807Reading reading) {
    Ed807Result result;
    QString loadError;
    // libzip is loaded at run time, so its absence is an ordinary error of this function.
    const LibZip *const lib = LoadedLibZip(&loadError);
    if (!lib) {
        result.error =
            u"не удалось загрузить библиотеку libzip, нужную для чтения архивов ZIP (%1)"_s.arg(
                loadError);
        return result;
    }
    zip_error_t error;
    lib->errorInit(&error);
    zip_source_t *source =
        lib->sourceBufferCreate(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    if (!source) {
        result.error = u"архив не читается (%1)"_s.arg(zipErrorText(*lib, &error));
        return result;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        lib->openFromSource(source, ZIP_RDONLY | ZIP_CHECKCONS, &error), ArchiveCloser{lib});
    if (!archive) {
        // An opened archive owns its source; after a failure it is still ours to free.
        lib->sourceFree(source);
        result.error =
            u"архив поврежден или не является архивом ZIP (%1)"_s.arg(zipErrorText(*lib, &error));
        return result;
    }
    lib->errorFini(&error);

    // found and names run in parallel: the same position means the same file, so both must be
    // changed together.
    QList<zip_uint64_t> found;
    QStringList names;
    const zip_int64_t count = lib->getNumEntries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = lib->getName(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString text = name ? QString::fromUtf8(name) : QString();
        if (isDirectoryName(text)) {
            found << zip_uint64_t(i);
            names << text;
        }
    }
    // A full directory beside lists of changes is the one to read.
    if (names.size() > 1 && names.filter(u"_full"_s, Qt::CaseInsensitive).size() == 1) {
        // Goes from the end, so that a removal does not move the positions still to be looked at.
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
            ShortList(names));
        return result;
    }

    const QString name = ShortText(names.first());
    zip_stat_t stat;
    lib->statInit(&stat);
    // An early refusal by the stated size, with nothing inflated. A size that is missing or untrue
    // is caught by the limit of the DirectorySource.
    if (lib->statIndex(archive.get(), found.first(), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxEntrySize)) {
        result.error = u"файл «%1» в архиве: %2"_s.arg(name, tooLarge(maxEntrySize));
        return result;
    }
    // Declared after the archive and therefore closed before it.
    std::unique_ptr<zip_file_t, EntryCloser> entry(lib->fopenIndex(archive.get(), found.first(), 0),
                                                   EntryCloser{lib});
    if (!entry) {
        result.error = u"файл «%1» в архиве не открывается (%2)"_s.arg(
            name, QString::fromUtf8(lib->strerror(archive.get())));
        return result;
    }
    // The entry goes to the parser as libzip inflates it, whatever size the archive
    // states: at most the limit is read. Read again, it is opened again.
    bool opened = true;
    const OpenSource open = [&] {
        // The first call uses the entry opened above; a later one opens it anew, to inflate from
        // the start, and closes the old one. The earlier source and its thread must be gone by
        // then, as readDirectory() sees to.
        if (!std::exchange(opened, false))
            entry.reset(lib->fopenIndex(archive.get(), found.first(), 0));
        zip_file_t *file = entry.get();
        std::shared_ptr<Inflater> inflater =
            file ? std::make_shared<Inflater>(*lib, file) : nullptr;
        return std::make_unique<DirectorySource>(
            [inflater](char *data, qint64 size) {
                // If the entry could not be opened again, the first read fails, and the text below
                // then comes from the archive instead of the file.
                return inflater ? inflater->read(data, size) : -1;
            },
            [lib, file, &name, &archive] {
                return u"архив поврежден: файл «%1» не читается (%2)"_s.arg(
                    name, QString::fromUtf8(file ? lib->fileStrerror(file)
                                                 : lib->strerror(archive.get())));
            },
            maxEntrySize);
    };
    result = readDirectory(open, sink, reading);
    // A failed read already names the file in its text; the other errors get the name here.
    if (!result.ok() && !result.error.startsWith(u"архив поврежден"_s))
        result.error = u"файл «%1» в архиве: %2"_s.arg(name, result.error);
    return result;
}

Ed807Directory ReadEd807File(const QString &path, const Ed807Sink &sink) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OrvexError(u"Файл «%1»: не удалось открыть (%2)"_s.arg(shown, file.errorString()));
    // The limit also holds for the packed size of an archive. A pipe has no size to test here and
    // is stopped by the DirectorySource.
    if (file.size() > MaxEd807EntrySize)
        throw OrvexError(u"Файл «%1»: %2"_s.arg(shown, tooLarge(MaxEd807EntrySize)));
    Ed807Result result;
    // peek() leaves the position at the start, so the first source can read from there without a
    // seek.
    if (IsZipArchive(file.peek(4))) {
        const QByteArray bytes = file.readAll();
        // readAll() returns what it got even when reading broke off, so only the error state tells
        // a short archive from a whole one.
        if (file.error() != QFileDevice::NoError)
            throw OrvexError(
                u"Файл «%1»: не удалось прочитать (%2)"_s.arg(shown, file.errorString()));
        result = ParseEd807Archive(bytes, MaxEd807EntrySize, sink, Ed807Reading::Any);
    } else {
        // A file that cannot be read again (a pipe) goes to the Parser at once.
        bool first = true;
        const OpenSource open = [&]() -> std::unique_ptr<DirectorySource> {
            if (!first && !file.seek(0))
                return std::make_unique<DirectorySource>(
                    [](char *, qint64) { return qint64(-1); },
                    [&file] { return u"не удалось прочитать (%1)"_s.arg(file.errorString()); },
                    MaxEd807EntrySize);
            first = false;
            return std::make_unique<DirectorySource>(
                [&file](char *data, qint64 size) { return file.read(data, size); },
                [&file] { return u"не удалось прочитать (%1)"_s.arg(file.errorString()); },
                MaxEd807EntrySize);
        };
        result =
            readDirectory(open, sink, file.isSequential() ? Ed807Reading::Full : Ed807Reading::Any);
    }
    if (!result.ok())
        throw OrvexError(u"Файл «%1»: %2"_s.arg(shown, result.error));
    // The move is written out because a member of a local variable is otherwise copied on return.
    // With a sink the directory holds no entries, only what the header gave.
    return std::move(result.directory);
}
