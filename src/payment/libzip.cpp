#include "payment/libzip.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    LibZip zip{};
    bool found = false;
    QString error;
};

template <typename Function> bool Find(void *library, const char *name, Function &function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

QString loaderError() {
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

Loaded Load() {
    Loaded loaded;
    // The soname the build links against: another major version is another interface.
    void *library = dlopen("libzip.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.error = loaderError();
        return loaded;
    }
    LibZip &zip = loaded.zip;
    loaded.found =
        Find(library, "zip_error_init", zip.errorInit) &&
        Find(library, "zip_error_fini", zip.errorFini) &&
        Find(library, "zip_error_strerror", zip.errorStrerror) &&
        Find(library, "zip_source_buffer_create", zip.sourceBufferCreate) &&
        Find(library, "zip_source_free", zip.sourceFree) &&
        Find(library, "zip_open_from_source", zip.openFromSource) &&
        Find(library, "zip_discard", zip.discard) && Find(library, "zip_strerror", zip.strerror) &&
        Find(library, "zip_get_num_entries", zip.getNumEntries) &&
        Find(library, "zip_get_name", zip.getName) &&
        Find(library, "zip_stat_init", zip.statInit) &&
        Find(library, "zip_stat_index", zip.statIndex) &&
        Find(library, "zip_fopen_index", zip.fopenIndex) && Find(library, "zip_fread", zip.fread) &&
        Find(library, "zip_fclose", zip.fclose) &&
        Find(library, "zip_file_strerror", zip.fileStrerror);
    if (!loaded.found) {
        loaded.error = loaderError();
        dlclose(library);
    }
    return loaded;
}

} // namespace

const LibZip *LoadedLibZip(QString *error) {
    static const Loaded loaded = Load();
    if (!loaded.found && error)
        *error = loaded.error;
    return loaded.found ? &loaded.zip : nullptr;
}
