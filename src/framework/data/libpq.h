#pragma once

#include <libpq-fe.h>

// The few libpq functions the data layer calls on the PostgreSQL driver's own connection
// and results. They are looked up in the libpq the driver has loaded, on first use: the
// program does not load libpq (and the Kerberos, LDAP and TLS libraries behind it) at
// start, only once a server database is opened. Null when libpq cannot be loaded; the
// callers then take the driver's general path.
struct LibPq {
    decltype(&::PQnfields) nfields;
    decltype(&::PQntuples) ntuples;
    decltype(&::PQftype) ftype;
    decltype(&::PQgetisnull) getisnull;
    decltype(&::PQgetvalue) getvalue;
    decltype(&::PQgetlength) getlength;
    decltype(&::PQexec) exec;
    decltype(&::PQresultStatus) resultStatus;
    decltype(&::PQclear) clear;
    decltype(&::PQputCopyData) putCopyData;
    decltype(&::PQputCopyEnd) putCopyEnd;
    decltype(&::PQgetResult) getResult;
};

const LibPq *LoadedLibPq();
