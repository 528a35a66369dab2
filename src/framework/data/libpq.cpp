#include "framework/data/libpq.h"

#include <dlfcn.h>

namespace {

template <typename Function> bool Find(void *library, const char *name, Function &function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const LibPq *Load() {
    // The driver's own copy when it is loaded already; the same soname it links.
    void *library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static LibPq pq;
    const bool found =
        Find(library, "PQnfields", pq.nfields) && Find(library, "PQntuples", pq.ntuples) &&
        Find(library, "PQftype", pq.ftype) && Find(library, "PQgetisnull", pq.getisnull) &&
        Find(library, "PQgetvalue", pq.getvalue) && Find(library, "PQgetlength", pq.getlength) &&
        Find(library, "PQexec", pq.exec) && Find(library, "PQresultStatus", pq.resultStatus) &&
        Find(library, "PQclear", pq.clear) && Find(library, "PQputCopyData", pq.putCopyData) &&
        Find(library, "PQputCopyEnd", pq.putCopyEnd) && Find(library, "PQgetResult", pq.getResult);
    return found ? &pq : nullptr;
}

} // namespace

const LibPq *LoadedLibPq() {
    static const LibPq *const pq = Load();
    return pq;
}
