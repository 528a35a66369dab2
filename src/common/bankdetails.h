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
