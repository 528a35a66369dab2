#pragma once

// Documents written straight into the data database for the command tests: a payment
// order that passes the check, changed column by column.

#include "framework/data/connection.h"
#include "framework/data/sqldialect.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace fixture {

using namespace Qt::StringLiterals;

inline QVariantMap PaymentOrder() {
    return {{u"DD"_s, QDateTime(QDate(2026, 12, 1), QTime())},
            {u"ND"_s, 17},
            {u"SU"_s, 1000.0},
            {u"VO"_s, 1},
            {u"PRIOR"_s, 5},
            {u"VP"_s, u"электронно"_s},
            {u"INNMFKB"_s, u"7707083893"_s},
            {u"KPPA"_s, u"770101001"_s},
            {u"NAMKL"_s, u"ООО «Ромашка»"_s},
            {u"MFKB"_s, u"041234567"_s},
            {u"KRKB"_s, u"30101810500000000567"_s},
            {u"LSKL"_s, u"40702810500000000001"_s},
            {u"NAMMFKB"_s, u"АКБ ПРИМЕР, г. МОСКВА"_s},
            {u"INNMF"_s, u"7707654321"_s},
            {u"KPPB"_s, u"770701001"_s},
            {u"NAMKOR"_s, u"АО Лютик"_s},
            {u"MF"_s, u"041234567"_s},
            {u"KR"_s, u"30101810500000000567"_s},
            {u"LSKOR"_s, u"40702810800000000002"_s},
            {u"NAMMF"_s, u"АКБ ПРИМЕР, г. МОСКВА"_s},
            {u"NKOR"_s, u"Оплата по счету № 5\r\nВ т.ч. НДС 180-33"_s}};
}

inline QVariantMap With(QVariantMap document, const QVariantMap &changes) {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        document.insert(it.key(), it.value());
    return document;
}

// One RKCDOF row of these columns; the dates (DD, DPLAT) as the engine stores them.
inline void InsertDocument(TADOConnection &data, const QVariantMap &columns) {
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(it.key());
        marks.append(u"?"_s);
        values.append(it.key() == u"DD"_s || it.key() == u"DPLAT"_s
                          ? data.dialect().toDatabase(FieldType::Date, it.value())
                          : it.value());
    }
    data.exec(u"INSERT INTO RKCDOF ("_s + names.join(u", "_s) + u") VALUES ("_s +
                  marks.join(u", "_s) + u")"_s,
              values);
}

} // namespace fixture
