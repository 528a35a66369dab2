#pragma once

#include "editor/rules/vatline.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <utility>

class MessageList;

// The values of one payment document that the check reads, by column name (letter
// case ignored). A window fills it from its record:
//     for (const QString &column : DocumentValues::columns())
//         values.set(column, record.value(column));
// Texts are taken as stored, numbers in their plain decimal text; DD is a date (a date
// with a time counts by its day).
class DocumentValues {
public:
    DocumentValues() = default;
    DocumentValues(std::initializer_list<std::pair<QString, QVariant>> values);

    // The columns the check reads, in the order of the document table.
    static const QStringList &columns();

    // False (and nothing kept) for a column the check does not read.
    bool set(const QString &column, const QVariant &value);
    QVariant value(const QString &column) const;

    // Position of a column in columns(), -1 when the check does not read it.
    static int indexOf(const QString &column);
    const QVariant &at(int index) const { return m_values[static_cast<size_t>(index)]; }
    // The value of the column at this position in columns().
    void setAt(int index, QVariant value) {
        m_values[static_cast<size_t>(index)] = std::move(value);
    }

    static constexpr int ColumnCount = 30;

private:
    std::array<QVariant, ColumnCount> m_values;
};

// The known codes of a code list: a code counts only when its row has a name.
class CodeList {
public:
    void add(const QString &code, const QString &name);
    bool knows(const QString &code) const { return m_named.contains(code); }

private:
    QSet<QString> m_named;
};

// What the check reads besides the document: kept by the main data module, handed in so
// that a check on every keystroke issues no query.
// A bank as the directory knows it: its restriction code (REAL, empty while the bank
// takes part in settlements), the date it was set (DATE_CH), its kind of participant (PZN:
// the dBase directory's code, or 100 + the participant type of the XML directory), and
// whether it refuses urgent transfers.
struct BankState {
    BankState() = default;
    BankState(bool found, QString restriction, QDate since, QString participant = {},
              bool urgentRestricted = false)
        : found(found), restriction(std::move(restriction)), since(since),
          participant(std::move(participant)), urgentRestricted(urgentRestricted) {}

    bool found = false;
    QString restriction;
    QDate since;
    QString participant;
    bool urgentRestricted = false;
};

struct CheckReferences {
    CodeList taxBases; // TAXBASE: the codes of NALPLAT
    CodeList taxTypes; // TAXPAYMENT: the codes of TYPNAL
    VatTexts vatTexts; // NDS0 and NDSNOT0 of the constants row
    // The bank directory by BIC; without it the banks' state is not checked.
    std::function<BankState(const QString &bic)> bankState;
};

// The faults of the document, one Russian line each, in the order of the rules; empty
// when the document is in order. The check is advisory and never throws. editing: the
// record is being edited or inserted (a past date is a fault only then).
QStringList CheckDocument(const DocumentValues &document, bool editing, const QDate &today,
                          const CheckReferences &references);

// The purpose of payment as it reaches the bank: its lines joined by one space each, the
// text trimmed; its length is what the limit counts.
QString PurposeOnOneLine(const QString &purpose);
// The most characters of the purpose (field 24) a bank takes.
inline constexpr int PurposeMaxLength = 210;

// The hint of the check icon.
extern const QString CheckHintOk;    // "Результат проверки: OK"
extern const QString CheckHintError; // "Результат проверки: Ошибка"

struct CheckOutcome {
    bool ok = true;
    QString hint; // CheckHintOk or CheckHintError
};

// The check of an editor window: the list is cleared, gets every line of the check, and
// the outcome is OK when it then holds none. The window shows the outcome's picture and
// hint; on a click on the icon it then calls list.ShowNotEmpty().
CheckOutcome RunDocumentCheck(MessageList &list, const DocumentValues &document, bool editing,
                              const QDate &today, const CheckReferences &references);
// The same for lines already produced.
CheckOutcome ShowCheckResult(MessageList &list, const QStringList &lines);
