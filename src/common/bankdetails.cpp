#include "common/bankdetails.h"

#include "common/textutil.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The Bank of Russia's weights for the 20 account digits; the key (position 9) weighs 0.
constexpr std::array<int, 20> AccountWeights = {7, 1, 3, 7, 1, 3, 7, 1, 0, 7,
                                                1, 3, 7, 1, 3, 7, 1, 3, 7, 1};
constexpr std::array<int, 3> BankWeights = {7, 1, 3};

int Digit(QChar c) {
    return c.unicode() - u'0';
}

} // namespace

QString CheckAccount(const QString &account, const QString &bic, bool isCorrAccount) {
    return CheckAccount(account, bic, isCorrAccount, AccountHolder::ByOffice);
}

QString CheckAccount(const QString &account, const QString &bic, bool isCorrAccount,
                     AccountHolder holder) {
    if (bic.trimmed().isEmpty())
        return u"Отсутствует БИК"_s;
    if (bic.size() != 9)
        return u"Неверная длина БИК"_s;
    if (!IsAllDigits(bic))
        return u"Неверный символ в БИК"_s;

    const bool blank = account.trimmed().isEmpty();
    // Offices 0 to 2 are establishments of the Bank of Russia, which have no
    // correspondent account, unless the directory says otherwise: many treasury bodies
    // have offices 001 and 002.
    const bool centralBank = holder == AccountHolder::ByOffice
                                 ? Digit(bic[6]) * 100 + Digit(bic[7]) * 10 + Digit(bic[8]) <= 2
                                 : holder == AccountHolder::BankOfRussia;
    if (centralBank) {
        if (isCorrAccount)
            return blank ? QString() : u"Для ЦБ корсчет должен быть пустым"_s;
        if (blank)
            return u"Для ЦБ нужно указать расчетный счет"_s;
    } else if (blank) {
        return isCorrAccount ? u"Не указан корсчет банка"_s : QString();
    }

    if (account.size() != 20)
        return u"Неверная длина счета"_s;
    // A correspondent account is keyed with the number of its settlement centre.
    const std::array<QChar, 3> bank = !centralBank && !isCorrAccount
                                          ? std::array<QChar, 3>{bic[6], bic[7], bic[8]}
                                          : std::array<QChar, 3>{u'0', bic[4], bic[5]};
    int sum = 0;
    for (size_t i = 0; i < BankWeights.size(); ++i)
        sum += Digit(bank[i]) * BankWeights[i];
    for (size_t i = 0; i < AccountWeights.size(); ++i) {
        const QChar c = account[static_cast<qsizetype>(i)];
        if (c < u'0' || c > u'9')
            return u"Неверный символ в счете"_s;
        sum += Digit(c) * AccountWeights[i];
    }
    // Treasury accounts carry no control key.
    if (account.startsWith(u"03"_s))
        return {};
    if (Digit(account[8]) != 3 * sum % 10)
        return u"Неверный ключ в счете"_s;
    return {};
}
