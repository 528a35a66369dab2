#pragma once

#include <QString>

// Whether a BIC and an account fit together, the account's control key included.
// Empty when valid, otherwise one Russian message.
QString CheckAccount(const QString &account, const QString &bic, bool isCorrAccount);
