#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ColumnStore;
class TADOConnection;
class TDataSet;

// The columns of a document that the file and its check read, each found once per read
// rather than by its name for every value.
enum class BankColumn {
    ORVEX_ID,
    DD,
    ND,
    SU,
    VO,
    MFKB,
    KRKB,
    NAMMFKB,
    LSKL,
    NAMKL,
    INNMFKB,
    KPPA,
    MF,
    KR,
    NAMMF,
    LSKOR,
    NAMKOR,
    INNMF,
    KPPB,
    NKOR,
    PRIOR,
    SSTATUS,
    CODBCLAS,
    CODOKATO,
    NALPLAT,
    NALPER,
    NDNAL,
    DDNAL,
    TYPNAL,
    UIN,
    VP,
    ACCEPT,
    DPLAT,
    PAYCOND,
};
inline constexpr int BankColumnCount = int(BankColumn::PAYCOND) + 1;
// The column's name as a read spells it; the column of that name, when it is one of them.
QString BankColumnName(BankColumn column);
std::optional<BankColumn> BankColumnNamed(const QString &name);

// The upload file that a bank's client program reads: the text exchange format
// "1CClientBankExchange", version 1.03. One document is one RKCDOF row, its values by
// column name (as the names are spelled; a missing column reads as an invalid value).
// The documents of one read share their column names: a document is its values.
class BankDocument {
public:
    BankDocument() = default;
    BankDocument(std::initializer_list<std::pair<QString, QVariant>> values);
    BankDocument(const QVariantMap &values);

    QVariant value(const QString &column) const;
    QVariant value(BankColumn column) const;
    // The same value as the document keeps it: valid until the document changes or holds
    // another row.
    const QVariant &valueRef(BankColumn column) const;
    void insert(const QString &column, const QVariant &value);
    qsizetype size() const;
    QString columnAt(qsizetype index) const;
    QVariant valueAt(qsizetype index) const;
    // The values by column name, for what takes a record as a map (the print forms).
    QVariantMap toMap() const;

    // The column names of the documents of one read, in the order of their values.
    struct Columns {
        QStringList names;
        QHash<QString, qsizetype> index;
        // The position of each BankColumn among the names, -1 where there is none.
        std::array<qsizetype, BankColumnCount> known = KnownNone();
        // Adds a name (or points an existing one at this position).
        void append(const QString &name);

    private:
        static std::array<qsizetype, BankColumnCount> KnownNone() {
            std::array<qsizetype, BankColumnCount> none;
            none.fill(-1);
            return none;
        }
    };
    BankDocument(std::shared_ptr<const Columns> columns, QVariantList values);
    // A row of a read: each value is taken from the row when it is asked for, so that
    // what no one reads is never formed.
    BankDocument(std::shared_ptr<const Columns> columns, std::shared_ptr<const TDataSet> rows,
                 int row);
    // A row of a block of a read, its values taken from the block's columns.
    BankDocument(std::shared_ptr<const Columns> columns,
                 std::shared_ptr<const std::vector<ColumnStore>> block, int row);

private:
    friend class BankDocumentRows;
    const QVariant &valueRefAt(qsizetype index) const;
    std::shared_ptr<const Columns> m_columns;
    QVariantList m_values;
    std::shared_ptr<const TDataSet> m_rows;                  // the read, until a value is changed
    std::shared_ptr<const std::vector<ColumnStore>> m_block; // or the block of a read
    int m_row = -1;
    // The values of the read's row formed so far, each once (a check and the file's
    // section read the same values).
    mutable std::vector<QVariant> m_formed;
    mutable std::vector<bool> m_isFormed;
};

// Each document's values by column name.
QList<QVariantMap> DocumentMaps(const QList<BankDocument> &documents);

// The documents of an upload in the order of the file, read once and each formed only
// when it is asked for: no list holds the values of every document at once.
class BankDocumentRows {
public:
    BankDocumentRows();
    explicit BankDocumentRows(QList<BankDocument> documents);
    ~BankDocumentRows();
    BankDocumentRows(BankDocumentRows &&) noexcept;
    BankDocumentRows &operator=(BankDocumentRows &&) noexcept;

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    BankDocument at(qsizetype index) const;
    // The document at index into document: in the room of its values when it is already a
    // document of these rows (a walk forms one document after another without allocating
    // each anew).
    void formAt(qsizetype index, BankDocument &document) const;
    // One value of a document, without forming the document.
    QVariant value(qsizetype index, const QString &column) const;
    QVariant value(qsizetype index, BankColumn column) const;
    // Readies the cells of the document at index for an early read (a walk in file order
    // jumps across the read's rows); does nothing for documents given as a list.
    void prefetch(qsizetype index) const;
    QList<BankDocument> toList() const;

    // The rows of a read (defined where the documents are read).
    struct Read;
    explicit BankDocumentRows(std::shared_ptr<Read> read);

private:
    std::shared_ptr<Read> m_read; // the rows read from the database, or null
    QList<BankDocument> m_list;   // the documents given, without a read
};

enum class BankExchangeEncoding {
    Windows, // Windows-1251, "Кодировка=Windows"
    Dos,     // CP866, "Кодировка=DOS"
};

struct BankExchangeOptions {
    BankExchangeEncoding encoding = BankExchangeEncoding::Windows;
    QString sender;           // "Отправитель": the program's name and version
    QDateTime created;        // "ДатаСоздания" and "ВремяСоздания"
    QDate from;               // "ДатаНачала"; the earliest document date when null
    QDate to;                 // "ДатаКонца"; the latest document date when null
    QString bankPlaceDivider; // splits a bank text into its name and its place
};

struct BankExchangeFile {
    QByteArray bytes;     // the whole file in its encoding, CR LF line ends
    QStringList refusals; // a document field the encoding cannot hold, one line each
    bool ok() const { return refusals.isEmpty(); }
};

// The section kind of a document by its operation kind VO: 02 "Платежное требование",
// 06 "Инкассовое поручение", 09 "Мемориальный ордер", 16 "Платежный ордер", any other
// "Платежное поручение".
QString BankDocumentKind(const QVariant &operationKind);

// Why a document of this operation kind does not go to the bank: a memorial order (09)
// and a payment ordinance (16) are a bank's own documents. Empty for any other kind.
QString BankMadeDocumentText(const QVariant &operationKind);

// The amount as the format writes it: roubles, a full stop, two digits of kopecks,
// rounded half up as the decimal number that was typed ("74.315" gives "74.32"). Empty
// for no amount, NaN, infinities and amounts beyond MaxDocumentAmount, which no file holds
// to the kopeck.
QString BankAmountText(const QVariant &amount);

// Composes the file. A value that cannot be written as it is — a character the encoding
// cannot hold, a line break or another control character in any value, an amount not
// above zero or beyond the largest, a date without a four-digit year, a document a bank
// makes itself (a memorial order, a payment ordinance) — is never written changed: the
// file is then left empty and every such field is named.
// visit, when given, sees each document with its position in documents as it is formed,
// once each. The documents are formed in blocks on several threads at once: visit must be
// safe to call so (no shared state unguarded, no database).
BankExchangeFile
ComposeBankExchange(const BankDocumentRows &documents, const BankExchangeOptions &options,
                    const std::function<void(qsizetype, const BankDocument &)> &visit = {});
BankExchangeFile ComposeBankExchange(const QList<BankDocument> &documents,
                                     const BankExchangeOptions &options);

// The visit of the documents of one block of a read, called on any thread.
using BlockVisit = std::function<void(qsizetype index, const BankDocument &document)>;

struct BankExchangeRead {
    // The refusals; its bytes hold only the header and the end: the file is parts.
    BankExchangeFile file;
    QList<qint64> keys;                // the documents' keys in the order of the file
    std::vector<qsizetype> order;      // their positions in the read, in the order of the file
    std::vector<QByteArrayView> parts; // the whole file in order, when it is ok
    std::vector<QByteArray> sections;  // what the parts refer to, besides file.bytes
};

// The upload on SQLite, composed while it is read: the documents with these keys (in the
// order of the keys; a key not found is left out) or, without keys, those dated from..to
// (both included, by date and number) — the same documents and the same file as
// ReadBankDocumentRowsByKeys / ByDates and ComposeBankExchange give. The rows are read in
// blocks; each block is composed on other threads while the next one is read, and freed.
// onBlock, when given, is called on this thread for each block as it is read, with the
// position in the read of its first document (it may read the database there); the
// visit it returns sees each document of the block, with its position in the read, on
// any thread. Null on another engine: nothing is read.
// What the caller does while the last documents are composed (see
// ReadAndComposeBankExchange).
struct BankExchangeStages {
    // On the calling thread once every document is read: their keys, in the order read;
    // the documents are still being checked and composed meanwhile. Not called when a
    // key is not an integer.
    std::function<void(const QList<qint64> &keys)> read;
    // On another thread once the file is joined, before the call returns (an exception
    // of its own it keeps to itself).
    std::function<void(BankExchangeRead &read)> joined;
};
// stages, when given, run beside the end of the work as their comments say; an
// exception of the composition is thrown after both have ended.
std::optional<BankExchangeRead> ReadAndComposeBankExchange(
    TADOConnection &connection, const QList<qint64> &keys, const QDate &from, const QDate &to,
    const BankExchangeOptions &options,
    const std::function<BlockVisit(const BankDocumentRows &block, qsizetype first)> &onBlock,
    const BankExchangeStages &stages = {});

// Writes the bytes whole or not at all (a temporary file renamed at the end). Throws
// OrvexError naming the file when it cannot be written.
void WriteBankExchangeFile(const QString &path, const QByteArray &bytes);
// The same for a file in parts, written one after another.
void WriteBankExchangeFile(const QString &path, const std::vector<QByteArrayView> &parts);

// The documents with these keys, in the order of the keys; a key not found is left
// out. Throws DatabaseError.
BankDocumentRows ReadBankDocumentRowsByKeys(TADOConnection &connection, const QList<qint64> &keys);
QList<BankDocument> ReadBankDocumentsByKeys(TADOConnection &connection, const QList<qint64> &keys);
// The documents dated from..to (both included), by date and number.
BankDocumentRows ReadBankDocumentRowsByDates(TADOConnection &connection, const QDate &from,
                                             const QDate &to);
QList<BankDocument> ReadBankDocumentsByDates(TADOConnection &connection, const QDate &from,
                                             const QDate &to);
