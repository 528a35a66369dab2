#pragma once

#include "framework/data/fielddef.h"

#include <QString>

class SchemaDefinition;
class TADOConnection;

// The data database of the program, described once in resources/schema/orvex.json:
// it creates a new database and declares the fields of every query.
const SchemaDefinition &OrvexSchema();

// The declared fields of a table or view of the data database, in table order
// (calculated and look-up fields included). Throws OrvexError for an unknown name.
FieldDefs schemaFieldDefs(const QString &table);

// Creates every table, index and view and writes the initial rows (the constants row
// and the code lists of resources/schema/initial-rows.sql) on an empty database. The
// caller holds the transaction.
void CreateOrvexDatabase(TADOConnection &connection);

// Brings a data database made by an earlier version of the program to the schema of
// this one in one transaction, and refuses one made by a later version; see
// UpgradeSchema. Returns the version the file had.
int UpgradeOrvexDatabase(TADOConnection &connection);

// The file name of the data database in the workplace folder.
QString DefaultDataFileName();
