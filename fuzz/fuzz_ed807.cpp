// The ED807 bank directory over bytes from outside, told apart as the program tells
// apart a file it opens: a ZIP archive by its signature, else the XML itself. Whatever
// the bytes, the reader gives a directory that keeps its promises or a message, never
// both and never a crash.
#include "payment/ed807reader.h"

#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Ed807Result result = IsZipArchive(bytes) ? ParseEd807Archive(bytes) : ParseEd807(bytes);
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
