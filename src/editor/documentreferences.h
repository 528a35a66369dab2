#pragma once

#include "editor/rules/documentcheck.h"

#include <QVariantMap>

class TOrvexMainData;

// What the check reads besides the document, from the main data module's code lists
// and constants row.
CheckReferences CheckReferencesOf(TOrvexMainData &data);

// The values the check reads, from a document row given by column name.
DocumentValues DocumentValuesOf(const QVariantMap &document);
