#pragma once

#include <QString>

// Whether a BIC and an account fit together, the account's control key included.
// Empty when valid, otherwise one Russian message, in this order of checks:
// "Отсутствует БИК", "Неверная длина БИК", "Неверный символ в БИК",
// "Для ЦБ корсчет должен быть пустым", "Для ЦБ нужно указать расчетный счет",
// "Не указан корсчет банка", "Неверная длина счета", "Неверный символ в счете",
// "Неверный ключ в счете".
// Treasury accounts (beginning with "03") carry no control key: they are checked for
// their length and characters only.
QString CheckAccount(const QString &account, const QString &bic, bool isCorrAccount);

// Who holds the accounts of a BIC, as far as the bank directory tells.
enum class AccountHolder {
    ByOffice,      // not known: an office number (BIC digits 7 to 9) of 0 to 2 marks a
                   // unit of the Bank of Russia
    BankOfRussia,  // a unit of the Bank of Russia: no correspondent account
    Correspondent, // a bank or a treasury body with a correspondent account (a treasury
                   // body's single treasury account), whatever its office number
};

// CheckAccount with the holder told by the directory; ByOffice is CheckAccount itself.
// The messages name a Bank of Russia unit "ЦБ" as CheckAccount does.
QString CheckAccount(const QString &account, const QString &bic, bool isCorrAccount,
                     AccountHolder holder);
