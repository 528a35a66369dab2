#pragma once

#include "framework/data/fielddef.h"

#include <QString>

// The two benchmark databases: a code list of 200,000 rows (CODE text(11), NAME
// text(254)) and a document table of 100,000 rows with 60 columns.
void CreateCodeListDatabase(const QString &path, int rows);
void CreateDocumentDatabase(const QString &path, int rows);
// The field definitions the document list declares.
FieldDefs DocumentFieldDefs();
