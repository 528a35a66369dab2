#include "payment/orvexmaindata.h"

#include "common/textutil.h"
#include "framework/data/field.h"
#include "payment/schema.h"

#include <QDate>

#include <algorithm>

using namespace Qt::StringLiterals;

// The look-ups that complete a document from the reference books and write its parties
// back. Every text spliced into a statement goes through the dialect's literal.

namespace {

// The constants row is the one with CONST_ID 1.
QVariant Constant(const TADOExtQuery &constants, const QString &name) {
    return constants.lookup(u"CONST_ID"_s, {1}, name);
}

QString Text(const QVariant &value) {
    return value.isValid() ? value.toString() : QString();
}

// A value of the first row with that value in keyField, without moving the cursor
// (the windows that show these queries keep their current row). An empty key finds
// nothing.
QVariant Find(const TDataSet &dataSet, const QString &keyField, const QString &key,
              const QString &resultField) {
    if (key.isEmpty())
        return QVariant();
    return dataSet.lookup(keyField, {key}, resultField);
}

QString AccountChoiceCaption(const TField &inn) {
    const TField *number = inn.dataSet().findField(u"ND"_s);
    const QString party = inn.fieldName().compare(u"INNMFKB"_s, Qt::CaseInsensitive) == 0
                              ? u"плательщика"_s
                              : u"получателя"_s;
    return u"Платежный документ № "_s + (number ? number->asString() : QString()) +
           u" - Выбор счета "_s + party;
}

// A bank text that fits a column of `limit` characters: the name gives way and the
// place stays whole, since the printed forms split the place off at the divider. A
// directory name has up to 160 characters, as many as the document's column holds.
QString FitBankText(const QString &name, const QString &place, int limit) {
    if (limit <= 0 || name.size() + place.size() <= limit)
        return name + place;
    return name.left(std::max<qsizetype>(0, limit - place.size())).trimmed() + place;
}

// The size of the documents' bank-name columns (NAMMFKB and NAMMF are alike).
int DocumentBankTextSize() {
    static const int size = [] {
        for (const FieldDef &def : schemaFieldDefs(u"RKCDOF"_s))
            if (def.name == u"NAMMFKB"_s)
                return def.size;
        return 0;
    }();
    return size;
}

// NAMEP, the settlement-type designation and NNP, a space between each (two spaces in
// a row for an unknown type).
void SetBankText(TDataSet &accounts) {
    TField *bank = accounts.findField(u"BANK"_s);
    if (!bank)
        return;
    auto text = [&accounts](const QString &name) {
        const TField *field = accounts.findField(name);
        return field ? field->asString() : QString();
    };
    bank->setValue(FitBankText(
        text(u"NAMEP"_s), QString(u' ' + text(u"NP"_s) + u' ' + text(u"NNP"_s)), bank->size()));
}

// Re-reads the rows of qrFullAcc that satisfy the condition. The statement is composed
// afresh from the design lines each time: parsing a composed statement would take a
// text literal holding a clause keyword (a BIC typed as "1 FROM 2") for that clause.
int FilterAccounts(TADOExtQuery &accounts, TADOExtQuery &types, const QString &condition) {
    OpenIfClosed(types); // the designation in BANK
    accounts.close();
    accounts.setSQL({u"SELECT *"_s, u"FROM FULLACCOUNT"_s});
    accounts.ParseSQL();
    accounts.setWherePart(QString());
    accounts.setExtWhere(condition);
    accounts.BuildSQL();
    accounts.open();
    return accounts.recordCount();
}

// Puts the data set on the first row whose fields equal the values. A row another
// window or workplace added since the data set was read is found too: when the buffer
// has none, the data set is read again before the caller concludes the row is new.
bool LocateFresh(TADOExtQuery &dataSet, const QString &fields, const QVariantList &values) {
    if (dataSet.locate(fields, values))
        return true;
    dataSet.Requery();
    return dataSet.locate(fields, values);
}

} // namespace

void TOrvexMainData::setUpLookups() {
    qrClient.BeforeDelete = [this](TDataSet &dataSet) {
        qrClientBeforeDelete(dataSet);
    };
    qrFullAcc.OnCalcFields = [this](TDataSet &dataSet) {
        qrFullAccCalcFields(dataSet);
    };
    qrFullClient.OnCalcFields = [this](TDataSet &dataSet) {
        qrFullClientCalcFields(dataSet);
    };
}

BankPlace TOrvexMainData::BankNamePlace(const QString &bic) {
    OpenIfClosed(qrBank);
    OpenIfClosed(qrConst);
    OpenIfClosed(qrTNP);
    OpenIfClosed(qrParticipiant);

    BankPlace result;
    const QVariant key = Find(qrBank, u"NEWNUM"_s, bic, u"VKEY"_s);
    if (!key.isValid())
        return result;
    auto bankText = [this, &bic](const QString &field) {
        return Text(Find(qrBank, u"NEWNUM"_s, bic, field));
    };
    result.corrAccount = bankText(u"KSNP"_s);

    QString separator = u" "_s;
    const QVariant typeName =
        qrTNP.lookup(u"TNP_ID"_s, {DigitsToInt(bankText(u"TNP"_s))}, u"TNP"_s);
    if (typeName.isValid())
        separator = Text(Constant(qrConst, u"BANKPLACEDEVIDER"_s)) + Text(typeName) + u' ';
    QString name = bankText(u"NAMEP"_s);

    // A Bank of Russia establishment has no correspondent account: its kind goes first
    // (the kinds of the XML directory have no short name, their names say it already).
    if (result.corrAccount.isEmpty()) {
        const QString kind = bankText(u"PZN"_s);
        const QString shortName =
            kind.isEmpty() ? QString()
                           : Text(qrParticipiant.lookup(u"CODE"_s, {kind}, u"SHORTNAME"_s));
        if (!shortName.isEmpty())
            name = shortName + u' ' + name;
    }
    result.bank = FitBankText(name, separator + bankText(u"NNP"_s), DocumentBankTextSize());
    return result;
}

void TOrvexMainData::GetBank(TField &inn, TField &bic, TField &bankName, TField &korr,
                             TField &account) {
    OpenIfClosed(qrBank);
    OpenIfClosed(qrConst);
    EnsureEditing(bankName.dataSet());
    bankName.clear();
    korr.clear();
    account.clear();

    QString code = bic.asString();
    if (code.size() < 9) {
        code = Text(Constant(qrConst, u"DEFAULTBIC"_s)).left(9 - code.size()) + code;
        bic.setValue(code);
    }
    const BankPlace place = BankNamePlace(code);
    if (place.bank.isEmpty())
        return;
    bankName.setValue(place.bank);
    korr.setValue(place.corrAccount);

    OpenIfClosed(qrClient);
    const QVariant client = Find(qrClient, u"INN"_s, inn.asString(), u"CLIENT_ID"_s);
    if (!client.isValid())
        return;
    const SqlDialect &dialect = Connection().dialect();
    const int count = FilterAccounts(qrFullAcc, qrTNP,
                                     u"CLIENT_ID="_s + dialect.literal(FieldType::Int32, client) +
                                         u" AND BIC="_s + dialect.textLiteral(code));
    if (count == 1)
        account.setValue(qrFullAcc.fieldByName(u"ACCOUNT"_s).value());
    else if (count > 1 && OnChooseAccount)
        OnChooseAccount(
            {AccountChoiceTarget::Account, &account, &inn, AccountChoiceCaption(inn), &qrFullAcc});
}

void TOrvexMainData::GetClient(TField &inn, TField &kpp, TField &name, TField &bic,
                               TField &bankName, TField &korr, TField &account) {
    OpenIfClosed(qrClient);
    EnsureEditing(inn.dataSet());
    for (TField *field : {&kpp, &name, &bic, &bankName, &korr, &account})
        field->clear();

    const QString code = inn.asString();
    const QVariant client = Find(qrClient, u"INN"_s, code, u"CLIENT_ID"_s);
    if (!client.isValid())
        return;
    kpp.setValue(Find(qrClient, u"INN"_s, code, u"KPP"_s));
    name.setValue(Find(qrClient, u"INN"_s, code, u"NAME"_s));

    const int count =
        FilterAccounts(qrFullAcc, qrTNP,
                       u"CLIENT_ID="_s + Connection().dialect().literal(FieldType::Int32, client));
    if (count == 1) {
        bic.setValue(qrFullAcc.fieldByName(u"BIC"_s).value());
        bankName.setValue(qrFullAcc.fieldByName(u"BANK"_s).value());
        korr.setValue(qrFullAcc.fieldByName(u"KSNP"_s).value());
        account.setValue(qrFullAcc.fieldByName(u"ACCOUNT"_s).value());
    } else if (count > 1 && OnChooseAccount) {
        OnChooseAccount(
            {AccountChoiceTarget::Bic, &bic, &inn, AccountChoiceCaption(inn), &qrFullAcc});
    }
}

void TOrvexMainData::SaveClient(TField &inn, TField &kpp, TField &name, TField &bic,
                                TField &account, bool canPay) {
    const QString code = inn.asString();
    if (code.isEmpty())
        return;

    OpenIfClosed(qrClient);
    if (LocateFresh(qrClient, u"INN"_s, {code}))
        qrClient.edit();
    else
        qrClient.append();
    qrClient.fieldByName(u"INN"_s).setValue(code);
    qrClient.fieldByName(u"KPP"_s).setValue(kpp.value());
    qrClient.fieldByName(u"NAME"_s).setValue(name.value());
    if (canPay)
        qrClient.fieldByName(u"CANPAY"_s).setValue(true);
    qrClient.post();
    const QVariant client = qrClient.fieldByName(u"CLIENT_ID"_s).value();

    // An account is the pair (BIC, number): saving it under another INN moves it there.
    OpenIfClosed(qrAccount);
    const QVariantList pair{bic.value(), account.value()};
    if (LocateFresh(qrAccount, u"BIC;ACCOUNT"_s, pair))
        qrAccount.edit();
    else
        qrAccount.append();
    qrAccount.fieldByName(u"CLIENT_ID"_s).setValue(client);
    qrAccount.fieldByName(u"BIC"_s).setValue(pair[0]);
    qrAccount.fieldByName(u"ACCOUNT"_s).setValue(pair[1]);
    qrAccount.post();
}

void TOrvexMainData::GetNextOrvexNum(const QString &inn, int year) {
    const SqlDialect &dialect = Connection().dialect();
    // A year without a calendar (no date typed yet) matches no document.
    auto day = [&dialect](const QDate &date) {
        return date.isValid() ? dialect.dateLiteral(date) : dialect.literal(FieldType::Date, {});
    };
    qrLastNum.close();
    qrLastNum.setSQL({u"SELECT MAX(ND)+1 as LASTNUM"_s, u"FROM RKCDOF"_s,
                      u"WHERE INNMFKB="_s + dialect.textLiteral(inn) + u" and DD>="_s +
                          day(QDate(year, 1, 1)) + u" and DD<="_s + day(QDate(year, 12, 31))});
    qrLastNum.open();
}

void TOrvexMainData::qrClientBeforeDelete(TDataSet &dataSet) {
    const QVariant client = dataSet.fieldByName(u"CLIENT_ID"_s).value();
    Query1.close();
    Query1.setSQL(
        {u"DELETE FROM ACCOUNT"_s,
         u"WHERE CLIENT_ID="_s + Connection().dialect().literal(FieldType::Int32, client)});
    Connection().exec(Query1.statementText());
    // The shared account list must not offer the deleted rows for editing.
    if (qrAccount.active() && !qrAccount.isEditing())
        qrAccount.Requery();
}

void TOrvexMainData::qrFullAccCalcFields(TDataSet &dataSet) {
    SetBankText(dataSet);
}

void TOrvexMainData::qrFullClientCalcFields(TDataSet &dataSet) {
    SetBankText(dataSet);
}
