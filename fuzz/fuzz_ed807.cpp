// The ED807 bank directory over bytes from outside, told apart as the program tells
// apart a file it opens: a ZIP archive by its signature, else the XML itself. Whatever
// the bytes, the reader gives a directory that keeps its promises or a message, never
// both and never a crash; and it gives what Qt's XML reader alone gives, the same
// entries or the same message, whichever of its readers takes the file.
#include "payment/ed807reader.h"

#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool sameEntry(const Ed807Entry &a, const Ed807Entry &b) {
    return a.bic == b.bic && a.name == b.name && a.regN == b.regN && a.region == b.region &&
           a.postIndex == b.postIndex && a.settlementType == b.settlementType &&
           a.settlement == b.settlement && a.address == b.address && a.dateIn == b.dateIn &&
           a.participantType == b.participantType && a.corrAccount == b.corrAccount &&
           a.restriction == b.restriction && a.restrictionDate == b.restrictionDate &&
           a.urgentRestricted == b.urgentRestricted;
}

bool sameResult(const Ed807Result &a, const Ed807Result &b) {
    return a.error == b.error && a.directory.businessDay == b.directory.businessDay &&
           std::equal(a.directory.entries.begin(), a.directory.entries.end(),
                      b.directory.entries.begin(), b.directory.entries.end(), sameEntry);
}

Ed807Result parse(const QByteArray &bytes, Ed807Reading reading) {
    return IsZipArchive(bytes) ? ParseEd807Archive(bytes, MaxEd807EntrySize, {}, reading)
                               : ParseEd807(bytes, {}, reading);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Ed807Result result = parse(bytes, Ed807Reading::Any);
    if (!sameResult(result, parse(bytes, Ed807Reading::Full)))
        std::abort(); // the fast reader took a file otherwise than Qt's reader
    if (!result.ok()) {
        if (!result.directory.entries.isEmpty() || result.directory.businessDay.isValid())
            std::abort(); // a refusal that leaves part of a directory behind
        return 0;
    }
    QSet<QString> seen;
    for (const Ed807Entry &entry : result.directory.entries) {
        const bool nineDigits =
            entry.bic.size() == 9 && std::all_of(entry.bic.begin(), entry.bic.end(),
                                                 [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!nineDigits || entry.name.isEmpty() || seen.contains(entry.bic))
            std::abort(); // an entry the reader should have refused
        seen.insert(entry.bic);
    }
    return 0;
}
