#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// One participant of the Bank of Russia's BIC directory in its XML form (the electronic
// message ED807), reduced to what the bank directory table keeps.
struct Ed807Entry {
    QString bic;             // BIC, nine digits
    QString name;            // NameP, the name used in payment documents
    QString regN;            // RegN, the registration number ("1481/1639" for a branch)
    QString region;          // Rgn
    QString postIndex;       // Ind
    QString settlementType;  // Tnp, an abbreviation ("г", "пгт") as the file writes it
    QString settlement;      // Nnp
    QString address;         // Adr
    QDate dateIn;            // DateIn, the date of inclusion
    QString participantType; // PtType, "20" a credit institution, "52" a treasury body
    // The active correspondent account (type CRSA); for a treasury body without one,
    // its active single treasury account (type UTRA). Empty when there is neither.
    QString corrAccount;
    // The gravest restriction of the participant or of that account in the words of
    // the dBase directory's control code ("ОТЗВ", "ЗСЧТ"), and the date it applies from.
    QString restriction;
    QDate restrictionDate;
    // The participant or that account takes no urgent transfers (restriction URRS).
    bool urgentRestricted = false;
};

struct Ed807Directory {
    QDate businessDay;
    QList<Ed807Entry> entries; // in file order
};

// What a parse gives: the directory, or a Russian message saying what is wrong (the
// caller adds the file's name). Parsing never throws and never reads past the data.
struct Ed807Result {
    Ed807Directory directory;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Takes each entry as soon as it is read, in file order, in place of the directory's list
// (which then stays empty). It runs on the parsing thread; the parse still refuses the
// whole file when anything in it is wrong, after the entries before the fault were taken.
// It is told the directory's business day with each entry (read from the root before any).
using Ed807Sink = std::function<void(Ed807Entry &&entry, const QDate &businessDay)>;

// How a directory is read. Any: by libexpat, about twice as fast, where the file is as a
// directory should be; anything else is read again by Qt's XML reader, which says what is
// wrong. Full: by Qt's reader alone. Fast: by libexpat alone, a file it does not take
// refused with a text of its own (to compare the two readers).
enum class Ed807Reading { Any, Full, Fast };

// The directory from the bytes of an ED807 file, decoded as its prolog declares
// (Windows-1251 in every release). Refuses what is not a full directory: another
// XML, another message, a list of changes, a damaged or cut file, an entry without a
// nine-digit BIC or a name, a BIC given twice, a date that is no date, bytes that are
// not in the declared encoding (UTF-8 text under a prolog of windows-1251 among them).
Ed807Result ParseEd807(const QByteArray &xml, const Ed807Sink &sink = {},
                       Ed807Reading reading = Ed807Reading::Any);

// The most bytes a directory may have, in a file or inflated from an archive: a real
// one is about 1 MB; anything beyond this is refused.
constexpr qint64 MaxEd807EntrySize = qint64(64) * 1024 * 1024;

// The directory from the bytes of a ZIP archive as the Bank of Russia distributes it
// (20230518ED01OSBR.zip): the one "*ED807*.xml" entry it holds, read into the parser as
// it is inflated, so that the memory used does not depend on what the entry claims or
// holds. An archive without one, with several, or damaged, or an entry of more than
// maxEntrySize bytes, is refused.
Ed807Result ParseEd807Archive(const QByteArray &zip, qint64 maxEntrySize = MaxEd807EntrySize,
                              const Ed807Sink &sink = {}, Ed807Reading reading = Ed807Reading::Any);

// Whether the bytes are a ZIP archive (its local header signature).
bool IsZipArchive(const QByteArray &bytes);

// Reads the directory from a file: a ZIP archive or the XML itself, told apart by their
// content. Throws OrvexError whose Russian message names the file.
Ed807Directory ReadEd807File(const QString &path, const Ed807Sink &sink = {});
