#pragma once

#include <QString>

class TADOConnection;

// Reads, increments and writes the LastKey row of keyName in one write transaction
// and returns the new key (1 for a name drawn the first time, which creates its row).
// Two programs on one database never draw the same key. A KEYVALUE that is not a
// decimal integer throws ConversionError naming the text; LastKey is then unchanged.
// A database that another program holds is waited for, up to a minute in all.
qint64 DrawKey(TADOConnection &connection, const QString &keyName);
