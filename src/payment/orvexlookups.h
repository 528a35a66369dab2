#pragma once

#include <QString>

class TADOExtQuery;
class TField;

// The bank text of a BIC and the bank's correspondent account; both empty when the
// directory has no such BIC.
struct BankPlace {
    QString bank;
    QString corrAccount;
};

// What the account-choice window needs when a party has several accounts to choose
// from. The window writes the chosen row into the document itself.
enum class AccountChoiceTarget {
    Account, // the choice fills the account only (the bank is known)
    Bic,     // the choice fills BIC, correspondent account, bank name and account
};

struct AccountChoice {
    AccountChoiceTarget target = AccountChoiceTarget::Account;
    TField *targetField = nullptr; // the document's account or BIC field
    TField *innField = nullptr;    // the party's INN field: the link to its editor
    // "Платежный документ № " + number + " - Выбор счета " + "плательщика"/"получателя"
    QString caption;
    TADOExtQuery *accounts = nullptr; // qrFullAcc, filtered to the party's accounts
};
