/*
 * Builds the databases the data set benchmarks read: a list of codes with long place names, and a
 * table of payment documents 60 columns wide. One array of columns drives the table's definition,
 * the field definitions handed to callers and the values bound to each insert, so the three agree
 * as long as they all walk it in order. The content comes from a single random generator with a
 * fixed seed, shared by all the helpers. What a database holds therefore depends on the calls made
 * before it in the same process. Both functions open the connection, create the table and then
 * insert the rows in one transaction.
 */
#include "benchdata.h"

#include "framework/data/connection.h"

#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// One column of the document table. The size is the text length and is 0 for the other types.
struct Column {
    const char *name;
    FieldType type;
    int size;
};

// The document table's columns: the stored columns of a payment document, then
// further columns of the kinds a real one carries, to 60.
const Column documentColumns[] = {
    {"ORVEX_ID", FieldType::Int32, 0}, {"DD", FieldType::Date, 0},
    {"ND", FieldType::Int16, 0},       {"SU", FieldType::Float, 0},
    {"VP", FieldType::Text, 20},       {"VO", FieldType::Int16, 0},
    {"MFKB", FieldType::Text, 9},      {"KRKB", FieldType::Text, 20},
    {"NAMMFKB", FieldType::Text, 160}, {"LSKL", FieldType::Text, 20},
    {"NAMKL", FieldType::Text, 160},   {"INNMFKB", FieldType::Text, 12},
    {"KPPA", FieldType::Text, 9},      {"MF", FieldType::Text, 9},
    {"KR", FieldType::Text, 20},       {"NAMMF", FieldType::Text, 160},
    {"LSKOR", FieldType::Text, 20},    {"NAMKOR", FieldType::Text, 160},
    {"INNMF", FieldType::Text, 12},    {"KPPB", FieldType::Text, 9},
    {"NKOR", FieldType::Memo, 0},      {"T_CLOCK", FieldType::Date, 0},
    {"PRIOR", FieldType::Int16, 0},    {"DPLAT", FieldType::Date, 0},
    {"PRNUM", FieldType::Int32, 0},    {"SSTATUS", FieldType::Text, 2},
    {"CODBCLAS", FieldType::Text, 20}, {"CODOKATO", FieldType::Text, 11},
    {"NALPLAT", FieldType::Text, 2},   {"NPCODE", FieldType::Text, 2},
    {"NALPER", FieldType::Text, 10},   {"NDNAL", FieldType::Text, 15},
    {"DDNAL", FieldType::Text, 10},    {"TYPNAL", FieldType::Text, 2},
    {"SU_OST", FieldType::Float, 0},   {"N_CH_PL", FieldType::Int16, 0},
    {"D_PL", FieldType::Date, 0},      {"SHIFR", FieldType::Int16, 0},
    {"N_PLDOK", FieldType::Int16, 0},  {"OPERATION", FieldType::Text, 25},
    {"PAYCOND", FieldType::Memo, 0},   {"ACCEPT", FieldType::Text, 10},
    {"ADDRKL", FieldType::Text, 120},  {"ADDRKOR", FieldType::Text, 120},
    {"PHONEKL", FieldType::Text, 20},  {"PHONEKOR", FieldType::Text, 20},
    {"NDS", FieldType::Float, 0},      {"NDSRATE", FieldType::Float, 0},
    {"D_POST", FieldType::Date, 0},    {"D_SPIS", FieldType::Date, 0},
    {"D_OTM", FieldType::Date, 0},     {"KODUIP", FieldType::Text, 25},
    {"OKTMO", FieldType::Text, 11},    {"BUDGET", FieldType::Bool, 0},
    {"PRINTED", FieldType::Bool, 0},   {"COPIES", FieldType::Int16, 0},
    {"AUTHOR", FieldType::Text, 40},   {"NOTE", FieldType::Text, 100},
    {"STATE", FieldType::Int16, 0},    {"EDITED", FieldType::Date, 0},
};

// The word lists below are combined at random into names and addresses. Each must keep at least
// one entry, since pick indexes into it without a test.
const QStringList placeKinds = {u"г."_s, u"пос."_s, u"с."_s, u"дер."_s, u"ст."_s, u"рп."_s};
const QStringList places = {
    u"Москва"_s,          u"Санкт-Петербург"_s,  u"Новосибирск"_s, u"Екатеринбург"_s,
    u"Нижний Новгород"_s, u"Казань"_s,           u"Челябинск"_s,   u"Омск"_s,
    u"Самара"_s,          u"Ростов-на-Дону"_s,   u"Уфа"_s,         u"Красноярск"_s,
    u"Пермь"_s,           u"Воронеж"_s,          u"Волгоград"_s,   u"Краснодар"_s,
    u"Саратов"_s,         u"Тюмень"_s,           u"Тольятти"_s,    u"Ижевск"_s,
    u"Барнаул"_s,         u"Ульяновск"_s,        u"Иркутск"_s,     u"Хабаровск"_s,
    u"Ярославль"_s,       u"Владивосток"_s,      u"Махачкала"_s,   u"Томск"_s,
    u"Оренбург"_s,        u"Кемерово"_s,         u"Новокузнецк"_s, u"Рязань"_s,
    u"Астрахань"_s,       u"Набережные Челны"_s, u"Пенза"_s,       u"Липецк"_s,
    u"Берёзовка"_s,       u"Сосновка"_s,         u"Ивановка"_s,    u"Петровское"_s,
    u"Заречье"_s,         u"Красный Яр"_s,       u"Михайловка"_s,  u"Александровка"_s};
const QStringList units = {u"Муниципальное образование"_s,
                           u"Городское поселение"_s,
                           u"Сельское поселение"_s,
                           u"Сельсовет"_s,
                           u"Поссовет"_s,
                           u"Административный округ"_s,
                           u"Район"_s,
                           u"Внутригородская территория"_s};
const QStringList districts = {u"Центральный район"_s, u"Заволжский район"_s, u"Ленинский район"_s,
                               u"Октябрьский район"_s, u"Кировский район"_s,  u"Советский район"_s,
                               u"Пригородный район"_s, u"Приморский район"_s};
const QStringList orgForms = {u"ООО"_s, u"АО"_s,  u"ЗАО"_s, u"ПАО"_s,
                              u"ИП"_s,  u"МУП"_s, u"ГУП"_s, u"ФГБУ"_s};
const QStringList orgWords = {u"Северная звезда"_s,
                              u"Рога и копыта"_s,
                              u"Техснаб"_s,
                              u"Агропромкомплекс"_s,
                              u"Строймонтаж"_s,
                              u"Уральские самоцветы"_s,
                              u"Сибирский берег"_s,
                              u"Волжский хлеб"_s,
                              u"Межрегиональная сбытовая компания"_s,
                              u"Торговый дом Восток"_s,
                              u"Управление федерального казначейства"_s,
                              u"Энергосервис"_s};
const QStringList banks = {u"ПАО СБЕРБАНК"_s,
                           u"АО АЛЬФА-БАНК"_s,
                           u"БАНК ВТБ (ПАО)"_s,
                           u"АО \"РОССЕЛЬХОЗБАНК\""_s,
                           u"ПАО \"ПРОМСВЯЗЬБАНК\""_s,
                           u"ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ"_s,
                           u"ФИЛИАЛ \"ЦЕНТРАЛЬНЫЙ\" БАНКА ВТБ"_s};
// %1 stands for a number and %2 for a period; a template may leave out either.
const QStringList purposes = {u"Оплата по счёту № %1 от %2 за поставленные товары"_s,
                              u"Налог на доходы физических лиц за %2, перечислено по сроку"_s,
                              u"Арендная плата по договору № %1 за %2"_s,
                              u"Возврат излишне перечисленных средств по письму № %1"_s,
                              u"Страховые взносы на обязательное пенсионное страхование за %2"_s};

// The fixed seed gives the same sequence in each process, so runs of a benchmark can be compared.
// An added, dropped or moved draw changes all the values after it.
QRandomGenerator random(20040101);

const QString &pick(const QStringList &list) {
    // The bound is exclusive, so the index stays within the list. The reference points into one of
    // the constant lists above and stays valid.
    return list[int(random.bounded(quint32(list.size())))];
}

// Leading zeros can occur, so the result is a text and not a number; a count of 0 gives an empty
// one.
QString digits(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + int(random.bounded(10u)));
    return text;
}

QString codeListName() {
    QString name = pick(units) + u" "_s + pick(placeKinds) + u" "_s + pick(places);
    // Half of the names get a district and, independently, a quarter get a region, so their
    // lengths differ widely and the same place turns up in many rows.
    if (random.bounded(2u) == 0)
        name += u" "_s + pick(districts);
    if (random.bounded(4u) == 0)
        name += u" "_s + pick(places) + u"ской области"_s;
    return name;
}

QVariant documentValue(const Column &column, int row) {
    const QString name = QString::fromLatin1(column.name);
    // Comes before the random part: the key must be unique and never empty, and it takes no draw
    // from the generator.
    if (name == "ORVEX_ID"_L1)
        return row + 1;
    // One value in ten is null. The draw stands first in the condition, so it is made for DD and
    // SU as well, although these two are always filled.
    if (random.bounded(10u) == 0 && name != "DD"_L1 && name != "SU"_L1)
        return QVariant(); // an empty optional field
    switch (column.type) {
    case FieldType::Int16:
        return int(random.bounded(1000u));
    case FieldType::Int32:
        return int(random.bounded(1000000u));
    case FieldType::Float:
        // Whole hundredths from 0.00 to 999999.99.
        return double(random.bounded(100000000u)) / 100.0;
    case FieldType::Date:
        // A date is stored as a number of days, here a base day plus 0 to 6999. T_CLOCK alone also
        // gets a time as a fraction of the day: 43200 of the 86400 seconds give 0.5.
        return 37987.0 + double(random.bounded(7000u)) +
               (name == "T_CLOCK"_L1 ? double(random.bounded(86400u)) / 86400.0 : 0.0);
    case FieldType::Bool:
        return int(random.bounded(2u));
    case FieldType::Memo:
        // replace does nothing when its mark is absent, which suits the templates without a number
        // or a period; arg would fill the lowest mark it finds instead. A second line with or
        // without VAT follows, so the memo always has a line break.
        return QString(QString(pick(purposes))
                           .replace(u"%1"_s, digits(4))
                           .replace(u"%2"_s, u"декабрь 2004 г."_s) +
                       (random.bounded(2u) ? u"\r\nВ том числе НДС 18% - %1 руб."_s.arg(digits(5))
                                           : u"\r\nНДС не облагается"_s));
    // Texts are told apart by column name below; the other types have returned by now.
    case FieldType::Text:
        break;
    }
    // The prefix takes in both NAMMF and NAMMFKB.
    if (name.startsWith("NAMMF"_L1))
        return QString(pick(banks) + u", г. "_s + pick(places));
    if (name == "NAMKL"_L1 || name == "NAMKOR"_L1 || name == "AUTHOR"_L1)
        return QString(pick(orgForms) + u" \""_s + pick(orgWords) + u"\""_s);
    if (name.startsWith("ADDR"_L1) || name == "NOTE"_L1)
        return QString(pick(placeKinds) + u" "_s + pick(places) + u", ул. Ленина, д. "_s +
                       digits(2));
    if (name == "VP"_L1)
        return random.bounded(2u) ? u"электронно"_s : u"почтой"_s;
    if (name == "OPERATION"_L1)
        return u"Частичная оплата"_s;
    // The day lies between 10 and 19 and the month is written with a leading zero, which makes ten
    // characters, the size of the column.
    if (name == "DDNAL"_L1)
        return u"%1.%2.2004"_s.arg(digits(1).prepend(u'1'), u"0"_s + digits(1));
    // The remaining text columns get digits to their full size but no more than 20: MFKB gets 9,
    // KODUIP 20 of its 25.
    return digits(std::min(column.size, 20));
}

// The columns are created in the order of the list, which the insert without column names in
// CreateDocumentDatabase relies on. Names and types go into the statement unquoted, so they must
// be plain SQL words.
void createTable(TADOConnection &connection, const QString &table,
                 const QList<QPair<QString, QString>> &columns) {
    QStringList parts;
    for (const auto &[name, type] : columns)
        parts << name + u' ' + type;
    connection.exec(u"CREATE TABLE "_s + table + u" ("_s + parts.join(u", "_s) + u')');
}

} // namespace

// The file may be absent, but the table must not exist yet, since it is created without a
// condition.
void CreateCodeListDatabase(const QString &path, int rows) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    settings.createIfMissing = true;
    connection.open(settings);
    const SqlDialect &dialect = connection.dialect();
    createTable(connection, u"OKATO"_s,
                {{u"CODE"_s, dialect.columnType(FieldType::Text, 11) + u" PRIMARY KEY"_s},
                 {u"NAME"_s, dialect.columnType(FieldType::Text, 254)}});
    // Opened once the table is there; all rows share it, which spares SQLite a commit for each
    // insert.
    WriteTransaction transaction(connection);
    QSqlQuery insert = connection.prepare(u"INSERT INTO OKATO (CODE, NAME) VALUES (?, ?)"_s);
    for (int i = 0; i < rows; ++i) {
        // The keys rise by 379 and keep 11 digits: row 0 gets 10000000000, row 1 gets 10000000379.
        // The product is taken in 64 bits because an int would overflow from row 5666184 on.
        insert.bindValue(0, QString::number(10000000000LL + qint64(i) * 379));
        insert.bindValue(1, codeListName());
        insert.exec();
    }
    // Lets go of the prepared statement first, so that it is no longer open on the connection when
    // the transaction is committed.
    insert = QSqlQuery();
    transaction.commit();
}

// Describes the table without opening a database, in the same order, with the same types and sizes
// as CreateDocumentDatabase gives its columns.
FieldDefs DocumentFieldDefs() {
    FieldDefs defs;
    for (const Column &column : documentColumns) {
        FieldDef def;
        def.name = QString::fromLatin1(column.name);
        def.type = column.type;
        def.size = column.size;
        defs << def;
    }
    return defs;
}

void CreateDocumentDatabase(const QString &path, int rows) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    settings.createIfMissing = true;
    connection.open(settings);
    const SqlDialect &dialect = connection.dialect();
    QList<QPair<QString, QString>> columns;
    for (const Column &column : documentColumns)
        columns << qMakePair(QString::fromLatin1(column.name),
                             dialect.columnType(column.type, column.size));
    // Makes the first column the key, so ORVEX_ID has to stay at the head of the array; it is the
    // one column whose values are sure to differ.
    columns.first().second += u" PRIMARY KEY"_s;
    createTable(connection, u"RKCDOF"_s, columns);
    WriteTransaction transaction(connection);
    // No column names are given, so the values go in by position. The number of question marks is
    // taken from the array and follows it when a column is added.
    QSqlQuery insert = connection.prepare(
        u"INSERT INTO RKCDOF VALUES ("_s +
        QStringList(qsizetype(std::size(documentColumns)), u"?"_s).join(u", "_s) + u')');
    for (int row = 0; row < rows; ++row) {
        int i = 0;
        // The same walk through the array as for the table's definition, so position i is always
        // the column the value was made for.
        for (const Column &column : documentColumns)
            insert.bindValue(i++, documentValue(column, row));
        insert.exec();
    }
    // As for the code list, the statement is released before the commit.
    insert = QSqlQuery();
    transaction.commit();
}
