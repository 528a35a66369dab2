// The stored column list of a grid (the GRIDDATA blob of the settings database) over
// bytes from outside. A blob that decodes must encode back to the same bytes.
#include "framework/data/gridcolumns.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray blob(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<GridColumns> columns = decodeGridColumns(blob);
    if (columns && encodeGridColumns(*columns) != blob)
        std::abort();
    return 0;
}
