#include "framework/data/gridviewstore.h"

#include "framework/data/connection.h"

#include "common/errors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QStringList optionColumns = {
    u"DGEDITING"_s,  u"DGALWEDIT"_s,  u"DGTITLES"_s,   u"DGINDICAT"_s, u"DGCOLRES"_s,
    u"DGCOLLINES"_s, u"DGROWLINES"_s, u"DGTABS"_s,     u"DGROWSEL"_s,  u"DGALWSEL"_s,
    u"DGCONFDEL"_s,  u"DGCANCONEX"_s, u"DGMULTISEL"_s,
};

// A column written with its value; texts are cut to the column's width.
struct Assignment {
    QString column;
    QVariant value;
};

QVariant cut(const QString &text, int width) {
    return text.left(width);
}

[[noreturn]] void fail(const QSqlQuery &q) {
    throw DatabaseError(DatabaseErrorText(q.lastError()));
}

void exec(QSqlQuery &q) {
    if (!q.exec())
        fail(q);
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql) {
    QSqlQuery q(db);
    if (!q.prepare(sql))
        fail(q);
    return q;
}

const QString keyCondition = u" WHERE UPPER(NAME) = UPPER(?)"_s;

QList<Assignment> filterAssignments(const GridViewFilter &f) {
    QList<Assignment> list;
    for (int i = 0; i < 3; ++i) {
        const GridViewCondition &c = f.conditions[size_t(i)];
        const QString n = QString::number(i + 1);
        list.append({u"FFILTERED"_s + n, c.filtered});
        list.append({u"FFIELD"_s + n, cut(c.field, 50)});
        list.append({u"FACTION"_s + n, cut(c.action, 30)});
        list.append({u"FVALUE"_s + n, cut(c.value, 50)});
        if (i < 2)
            list.append({u"FADD"_s + n, c.add});
    }
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        list.append({u"SORTBY"_s + n, cut(f.sortBy[size_t(i)], 50)});
        list.append({u"DESCEND"_s + n, f.descend[size_t(i)]});
    }
    list.append({u"WHERESTR"_s, f.whereText});
    if (f.orderPart)
        list.append({u"ORDERSTR"_s, *f.orderPart});
    if (f.sql)
        list.append({u"SQL"_s, *f.sql});
    return list;
}

} // namespace

std::optional<GridView> GridViewStore::load(const QString &key) const {
    QSqlQuery q = prepared(db, u"SELECT WHERESTR, ORDERSTR, "_s + optionColumns.join(u", "_s) +
                                   u", GRIDDATA FROM Grids"_s + keyCondition);
    q.addBindValue(key);
    exec(q);
    if (!q.next())
        return std::nullopt;
    GridView view;
    view.whereStr = q.value(0).toString();
    view.orderStr = q.value(1).toString();
    for (int bit = 0; bit < optionColumns.size(); ++bit) {
        if (q.value(2 + bit).toBool())
            view.options |= GridOptions(1u << bit);
    }
    view.columns = q.value(2 + int(optionColumns.size())).toByteArray();
    return view;
}

std::optional<GridViewFilter> GridViewStore::loadFilter(const QString &key) const {
    QStringList columns;
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        columns << u"FFILTERED"_s + n << u"FFIELD"_s + n << u"FACTION"_s + n << u"FVALUE"_s + n
                << (i < 3 ? u"FADD"_s + n : u"0"_s);
    }
    for (int i = 1; i <= 3; ++i)
        columns << u"SORTBY"_s + QString::number(i) << u"DESCEND"_s + QString::number(i);
    columns << u"WHERESTR"_s << u"ORDERSTR"_s;
    QSqlQuery q =
        prepared(db, u"SELECT "_s + columns.join(u", "_s) + u" FROM Grids"_s + keyCondition);
    q.addBindValue(key);
    exec(q);
    if (!q.next())
        return std::nullopt;
    GridViewFilter f;
    for (int i = 0; i < 3; ++i) {
        GridViewCondition &c = f.conditions[size_t(i)];
        c.filtered = q.value(i * 5).toBool();
        c.field = q.value(i * 5 + 1).toString();
        c.action = q.value(i * 5 + 2).toString();
        c.value = q.value(i * 5 + 3).toString();
        c.add = q.value(i * 5 + 4).toInt();
    }
    for (int i = 0; i < 3; ++i) {
        f.sortBy[size_t(i)] = q.value(15 + i * 2).toString();
        f.descend[size_t(i)] = q.value(16 + i * 2).toBool();
    }
    f.whereText = q.value(21).toString();
    f.orderPart = q.value(22).toString();
    return f;
}

void GridViewStore::save(const QString &key, GridOptions options, const QByteArray &columns,
                         const GridViewFilter *filter) const {
    QList<Assignment> values{{u"NAME"_s, cut(key, 50)}};
    for (int bit = 0; bit < optionColumns.size(); ++bit)
        values.append({optionColumns[bit], bool(options & (1u << bit))});
    values.append({u"GRIDDATA"_s, columns});
    if (filter)
        values.append(filterAssignments(*filter));

    QSqlQuery find = prepared(db, u"SELECT COUNT(*) FROM Grids"_s + keyCondition);
    find.addBindValue(key);
    exec(find);
    const bool exists = find.next() && find.value(0).toInt() > 0;

    QStringList names;
    for (const Assignment &a : values)
        names.append(a.column);
    QString sql;
    if (exists) {
        QStringList sets;
        for (const QString &n : names)
            sets.append(n + u" = ?"_s);
        sql = u"UPDATE Grids SET "_s + sets.join(u", "_s) + keyCondition;
    } else {
        sql = u"INSERT INTO Grids ("_s + names.join(u", "_s) + u") VALUES ("_s +
              QStringList(names.size(), u"?"_s).join(u", "_s) + u")"_s;
    }
    QSqlQuery write = prepared(db, sql);
    for (const Assignment &a : values)
        write.addBindValue(a.value);
    if (exists)
        write.addBindValue(key);
    exec(write);
}
