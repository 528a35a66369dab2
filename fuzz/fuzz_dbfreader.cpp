// The dBase reader over bytes from outside: a table, and (ORVEX_FUZZ_CPG) a ".cpg" file
// beside it. Every damaged table must fail with the reader's error, never crash.
#include "common/errors.h"
#include "payment/dbfreader.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void writeFile(const QString &path, QByteArrayView bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static QTemporaryDir folder;
    const QString table = folder.filePath(QStringLiteral("table.dbf"));
    QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
#ifdef ORVEX_FUZZ_CPG
    // The first line is the code page file, the rest the table.
    const qsizetype newline = input.indexOf('\n');
    if (newline < 0)
        return 0;
    writeFile(folder.filePath(QStringLiteral("table.cpg")), input.first(newline));
    input = input.sliced(newline + 1);
#endif
    writeFile(table, input);
    try {
        DbfReader reader(table);
        (void)reader.codePage();
        (void)reader.lastUpdate();
        const int fields = int(reader.fields().size());
        // Enough records to reach every part of a small table, few enough to stay fast.
        const int records = qMin(reader.recordCount(), 64);
        for (int record = 0; record < records; ++record) {
            if (!reader.readRecord(record))
                continue;
            for (int field = 0; field < fields; ++field) {
                try {
                    (void)reader.value(field);
                } catch (const OrvexError &) {
                    // A value its type does not admit: the import reports it and goes on.
                }
            }
        }
    } catch (const OrvexError &) {
        // A table the reader refuses.
    }
    return 0;
}
