#pragma once

#include "framework/data/connection.h"

#include <QString>

// The data database named on the command line for one run:
//   postgresql://user@host:port/database  (also "postgres://"; every part optional
//   but the database or a service; the host may be a socket folder, percent-encoded
//   or as "?host=/path"; "?port=", "?user=", "?dbname=" and "?service=" are read too)
//   or, without a scheme, the path of an existing SQLite data file.
// A password anywhere in it, an unknown query parameter, a port that is not 1..65535
// or any other scheme throw DatabaseError in Russian; a message never repeats the text
// of an address that carries a password.
ConnectionSettings ParseDatabaseUrl(const QString &url);

// The address of a server database in the same form, without a password (libpq finds
// that itself); the file path for SQLite. What a message names as the data database.
QString DatabaseUrlOf(const ConnectionSettings &settings);

// A connection service name as libpq reads it from the service file: letters, digits,
// "_", "-" and "."; anything else could add options of its own to the connection.
bool IsValidServiceName(const QString &name);
