#include "payment/orvexmaindata.h"

#include "common/textutil.h"
#include "framework/data/field.h"
#include "payment/schema.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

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

// NAMEP, the settlement-type designation (the row's NP) and NNP, a space between each
// (two spaces in a row for an unknown type).
template <class Designation> void SetBankText(TDataSet &accounts, Designation designation) {
    TField *bank = accounts.findField(u"BANK"_s);
    if (!bank)
        return;
    auto text = [&accounts](const QString &name) {
        const TField *field = accounts.findField(name);
        return field ? field->asString() : QString();
    };
    bank->setValue(FitBankText(text(u"NAMEP"_s),
                               QString(u' ' + designation(text(u"TNP"_s)) + u' ' + text(u"NNP"_s)),
                               bank->size()));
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

// The condition "A=? AND B IS NULL" of the fields (names separated by ";") and the
// values to bind for it: null matches null, as locate does.
QString BoundCondition(const QStringList &fields, const QVariantList &values, QVariantList &bound) {
    QStringList parts;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QVariant &value = values.value(i);
        if (value.isNull()) {
            parts << fields[i] + u" IS NULL"_s;
        } else {
            parts << fields[i] + u"=?"_s;
            bound << value;
        }
    }
    return parts.join(u" AND "_s);
}

// The first row of the table whose fields equal the values, read from the database
// itself: a shared query shows only the rows of its view filter. An empty record
// when there is none.
QSqlRecord FindInDatabase(TADOConnection &connection, const QString &table, const QString &fields,
                          const QVariantList &values) {
    QVariantList bound;
    const QString condition = BoundCondition(fields.split(u';'), values, bound);
    QSqlQuery query =
        connection.exec(u"SELECT * FROM "_s + table + u" WHERE "_s + condition, bound);
    return query.next() ? query.record() : QSqlRecord();
}

QVariant RecordValue(const QSqlRecord &record, const QString &field) {
    return record.isEmpty() ? QVariant() : record.value(field);
}

// The value of resultField in the first row whose keyField is key: from the shared
// query's rows when it has one, else from the table in the database (a row the view
// filter hides, or one another window or workplace added). An empty key finds nothing.
QVariant FindRow(const TDataSet &shared, TADOConnection &connection, const QString &table,
                 const QString &keyField, const QString &key, const QString &resultField) {
    if (key.isEmpty())
        return QVariant();
    const QVariant value = shared.lookup(keyField, {key}, resultField);
    if (value.isValid())
        return value;
    const QSqlRecord record = FindInDatabase(connection, table, keyField, {key});
    if (record.isEmpty())
        return QVariant();
    const QVariant found = record.value(resultField);
    // A found row with a null value is still found.
    return found.isValid() ? found : QVariant(QString());
}

// A value the row already holds is not written again: a document saved with a known
// client changes nothing in the client book, and no list has to be read again.
void Assign(TField &field, const QVariant &value) {
    if (field.value() != ConvertFieldValue(field.def(), value))
        field.setValue(value);
}

// Where SaveClient writes one row of a table: the shared query, put on the row whose
// fields equal the values (read again when another window or workplace added it) or
// on a new row; or, for a row that exists but that the shared query's view filter
// hides, a query of that one row, so that the row is changed instead of created twice.
TADOExtQuery &EditOrAppend(TADOExtQuery &shared, const QString &table, const QString &keyField,
                           const QString &fields, const QVariantList &values,
                           std::unique_ptr<TADOExtQuery> &single) {
    OpenIfClosed(shared);
    if (shared.locate(fields, values)) {
        shared.edit();
        return shared;
    }
    TADOConnection &connection = *shared.connection();
    const QSqlRecord row = FindInDatabase(connection, table, fields, values);
    if (row.isEmpty()) {
        shared.append();
        return shared;
    }
    const QVariant key = row.value(keyField);
    shared.Requery();
    if (shared.locate(keyField, key)) {
        shared.edit();
        return shared;
    }
    single = std::make_unique<TADOExtQuery>();
    single->setConnection(&connection);
    single->setSQL(
        {u"SELECT *"_s, u"FROM "_s + table,
         u"WHERE "_s + keyField + u"="_s + connection.dialect().literal(FieldType::Int32, key)});
    single->setExtKeyFields(keyField);
    single->setFieldDefs(schemaFieldDefs(table));
    single->open();
    single->edit();
    return *single;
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
    // The designations of the account views are read once per settlement type; any
    // change of the type list (a row typed, changed or deleted, a re-read) forgets them.
    const auto forget = [this] {
        m_designations.clear();
    };
    for (auto signal : {&TDataSet::dataSetChanged, &TDataSet::stateChanged})
        connect(&qrTNP, signal, this, forget);
    connect(&qrTNP, &TDataSet::rowChanged, this, forget);
}

BankPlace TOrvexMainData::BankNamePlace(const QString &bic) {
    OpenIfClosed(qrBank);
    OpenIfClosed(qrConst);
    OpenIfClosed(qrTNP);
    OpenIfClosed(qrParticipiant);

    BankPlace result;
    if (bic.isEmpty())
        return result;
    // The bank from the shared list, else from the directory table: a view filter of
    // the bank list must not make a document lose a bank that is in the directory.
    QSqlRecord stored;
    const bool listed = qrBank.lookup(u"NEWNUM"_s, {bic}, u"VKEY"_s).isValid();
    if (!listed) {
        stored = FindInDatabase(Connection(), u"BNKSEEK"_s, u"NEWNUM"_s, {bic});
        if (stored.isEmpty())
            return result;
    }
    auto bankText = [this, &bic, listed, &stored](const QString &field) {
        return listed ? Text(Find(qrBank, u"NEWNUM"_s, bic, field))
                      : Text(RecordValue(stored, field));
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
    const QVariant client =
        FindRow(qrClient, Connection(), u"CLIENT"_s, u"INN"_s, inn.asString(), u"CLIENT_ID"_s);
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
    auto clientValue = [this, &code](const QString &field) {
        return FindRow(qrClient, Connection(), u"CLIENT"_s, u"INN"_s, code, field);
    };
    const QVariant client = clientValue(u"CLIENT_ID"_s);
    if (!client.isValid())
        return;
    kpp.setValue(clientValue(u"KPP"_s));
    name.setValue(clientValue(u"NAME"_s));

    const int count =
        FilterAccounts(qrFullAcc, qrTNP,
                       u"CLIENT_ID="_s + Connection().dialect().literal(FieldType::Int32, client));
    if (count == 1) {
        bic.setValue(qrFullAcc.fieldByName(u"BIC"_s).value());
        // The bank's text as a typed BIC completes it, with the divider the printed forms
        // and the bank file split at; the account list's own text when the directory
        // lacks the bank.
        const BankPlace place = BankNamePlace(bic.asString());
        bankName.setValue(place.bank.isEmpty() ? qrFullAcc.fieldByName(u"BANK"_s).value()
                                               : QVariant(place.bank));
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

    // The client and its account are written together or not at all, with one commit.
    try {
        WriteTransaction transaction(Connection());
        // Another workplace saving the same party waits here until this one has
        // committed, and then finds the client instead of adding it a second time.
        if (const QString lock = Connection().dialect().clientBookLockStatement(); !lock.isEmpty())
            Connection().exec(lock);
        std::unique_ptr<TADOExtQuery> hiddenClient;
        TADOExtQuery &clients =
            EditOrAppend(qrClient, u"CLIENT"_s, u"CLIENT_ID"_s, u"INN"_s, {code}, hiddenClient);
        Assign(clients.fieldByName(u"INN"_s), code);
        Assign(clients.fieldByName(u"KPP"_s), kpp.value());
        Assign(clients.fieldByName(u"NAME"_s), name.value());
        if (canPay)
            Assign(clients.fieldByName(u"CANPAY"_s), true);
        clients.post();
        const QVariant client = clients.fieldByName(u"CLIENT_ID"_s).value();

        // An account is the pair (BIC, number): saving it under another INN moves it there.
        const QVariantList pair{bic.value(), account.value()};
        std::unique_ptr<TADOExtQuery> hiddenAccount;
        TADOExtQuery &accounts = EditOrAppend(qrAccount, u"ACCOUNT"_s, u"ACCOUNT_ID"_s,
                                              u"BIC;ACCOUNT"_s, pair, hiddenAccount);
        Assign(accounts.fieldByName(u"CLIENT_ID"_s), client);
        Assign(accounts.fieldByName(u"BIC"_s), pair[0]);
        Assign(accounts.fieldByName(u"ACCOUNT"_s), pair[1]);
        accounts.post();
        transaction.commit();
    } catch (...) {
        clientBookRolledBack();
        throw;
    }
}

void TOrvexMainData::SaveDocument(const std::function<void()> &save) {
    try {
        WriteTransaction transaction(Connection());
        save();
        transaction.commit();
    } catch (...) {
        clientBookRolledBack();
        throw;
    }
}

void TOrvexMainData::clientBookRolledBack() {
    // The shared lists drop what they were given and show the database.
    for (TADOExtQuery *list : {&qrClient, &qrAccount}) {
        if (list->isEditing())
            list->cancel();
        if (list->active())
            list->Requery();
    }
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
                          day(QDate(year, 1, 1)) + u" and DD<="_s + day(QDate(year, 12, 31)),
                      // ND is int16: after 32767 there is no number to propose.
                      u"HAVING MAX(ND) IS NULL OR MAX(ND)<32767"_s});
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

QString TOrvexMainData::designation(const QString &settlementType) {
    const auto known = m_designations.constFind(settlementType);
    if (known != m_designations.constEnd())
        return *known;
    // As the views' look-up field NP finds it: nothing while qrTNP is closed.
    const QString text = settlementType.isEmpty()
                             ? QString()
                             : Text(qrTNP.lookup(u"TNP_ID"_s, {settlementType}, u"TNP"_s));
    m_designations.insert(settlementType, text);
    return text;
}

void TOrvexMainData::qrFullAccCalcFields(TDataSet &dataSet) {
    SetBankText(dataSet, [this](const QString &type) { return designation(type); });
}

void TOrvexMainData::qrFullClientCalcFields(TDataSet &dataSet) {
    SetBankText(dataSet, [this](const QString &type) { return designation(type); });
}
