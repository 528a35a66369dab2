#pragma once

#include <QString>

#include <zip.h>

// The libzip functions the directory reader calls on an archive. They are looked up on
// the first archive read: the program does not load libzip (and the compression and
// crypto libraries behind it) at start, only when an archive is opened.
struct LibZip {
    decltype(&::zip_error_init) errorInit;
    decltype(&::zip_error_fini) errorFini;
    decltype(&::zip_error_strerror) errorStrerror;
    decltype(&::zip_source_buffer_create) sourceBufferCreate;
    decltype(&::zip_source_free) sourceFree;
    decltype(&::zip_open_from_source) openFromSource;
    decltype(&::zip_discard) discard;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_get_num_entries) getNumEntries;
    decltype(&::zip_get_name) getName;
    decltype(&::zip_stat_init) statInit;
    decltype(&::zip_stat_index) statIndex;
    decltype(&::zip_fopen_index) fopenIndex;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_file_strerror) fileStrerror;
};

// Null when libzip cannot be loaded or lacks one of the functions; `error`, when given,
// then receives the loader's message.
const LibZip *LoadedLibZip(QString *error = nullptr);
