#pragma once

#include "payment/referenceimport.h"

#include <QDate>
#include <QString>

class TADOConnection;

// The bank directory in its XML form (ED807) loaded into BNKSEEK, so that every look-up,
// the bank list and the printed forms read it as they read the dBase directory.

// Whether the chosen file is read as ED807: an ".xml" file or a ".zip" archive. Any
// other choice (bnkseek.dbf, a folder) names the folder of the dBase table.
bool IsEd807Choice(const QString &chosenFile);

// The PZN code of an ED807 participant type: 100 + the type ("20" gives "120"). The
// two code sets differ in meaning (ED807's 99 is a client of the Bank of Russia, the
// dBase directory's a revoked licence) and an ED807 name already names a Bank of Russia
// unit ("РКЦ БИЙСК"), so the codes are kept apart and their participant rows carry no
// short name to put before it. Empty for an empty or malformed type.
QString Ed807ParticipantCode(const QString &participantType);

// Replaces every row of BNKSEEK by the entries of an ED807 file or of the archive that
// holds one: VKEY and NEWNUM the BIC, NAMEP, REGN, RGN, IND, NNP, ADR, DATE_IN as they
// are; TNP the code of the settlement-type row whose designation is the abbreviation
// (a row is added for one the list lacks); PZN per Ed807ParticipantCode (its row added
// when missing); KSNP, REAL and DATE_CH as Ed807Entry chose them; URRS whether it takes
// no urgent transfers; DT_IZM the business day of the directory, the date its records
// hold for. One transaction: shows and fails as ImportTable does, the previous rows kept
// on any failure.
int ImportEd807(TADOConnection &connection, const QString &statusText, const QString &chosenFile,
                const ImportCallbacks &callbacks);

// The day the bank directory holds for: the newest DT_IZM of BNKSEEK (the change date
// of the dBase form, the business day of an ED807 import); invalid for an empty one.
QDate BankDirectoryDate(TADOConnection &connection);
inline constexpr int kBankDirectoryFreshDays = 30;
// What to tell when the directory of that date is older than 30 days on that day;
// empty otherwise (also for an invalid date).
QString BankDirectoryAgeWarning(const QDate &directoryDate, const QDate &today);
