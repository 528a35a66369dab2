#pragma once

#include "framework/data/adodataset.h"

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

// The query of every list and editor: it keeps its design SQL split into the SELECT,
// FROM, WHERE and ORDER BY lines, composes its final SQL from them, the program's
// condition ExtWhere and the view's filter, and can be re-read and put back on the
// same record by its key fields.
class TADOExtQuery : public TADODataSet {
    Q_OBJECT
public:
    using TADODataSet::TADODataSet;

    // The SQL text, one clause per line at design time. Setting it closes the query.
    QStringList SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    QString statementText() const override; // the lines joined by "\n"

    QString ExtWhere() const { return m_extWhere; }
    void setExtWhere(const QString &where) { m_extWhere = where; }
    QString ExtKeyFields() const { return m_extKeyFields; }
    void setExtKeyFields(const QString &fields) { m_extKeyFields = fields; }
    QString ExtMainTable() const { return m_extMainTable; }
    void setExtMainTable(const QString &table) { m_extMainTable = table; }
    std::function<void(TADOExtQuery &)> OnBuildSQL;

    // The parts ParseSQL fills and BuildSQL composes (the view setup sets the filter
    // and sort parts; a look-up empties WherePart after ParseSQL).
    QString SelectPart() const { return m_selectPart; }
    QString FromPart() const { return m_fromPart; }
    QString WherePart() const { return m_wherePart; }
    QString OrderPart() const { return m_orderPart; }
    void setWherePart(const QString &part) { m_wherePart = part; }
    void setOrderPart(const QString &part) { m_orderPart = part; }

    // The parts of the current text: of a text BuildSQL composed, the parts it was
    // composed of (its condition, without the keyword, as WherePart), never read back
    // from the text, whose literals may hold clause words; of a text set with setSQL,
    // its lines as the design gives them.
    void ParseSQL();
    void BuildSQL();
    // The ORDER BY line of the current text, found as ParseSQL finds it.
    QString StatementOrderPart() const;
    // The WHERE and ORDER BY lines of the text last set with setSQL, the statement the
    // query was designed with: what a list comes back to when its view cannot apply.
    QString DesignWherePart() const { return m_design.where; }
    QString DesignOrderPart() const { return m_design.order; }
    void SaveKeyValues(const TDataSet &source);
    bool LocateKeyValues();
    bool Requery();
    // Reads again only the record of the saved key values and shows it where reading
    // the whole query again would (see refreshRecord); false when it cannot tell.
    bool RefreshKeyRecord();
    void AppendCopy();

    QString KeyFieldList() const { return m_keyFieldList; }
    int KeyCount() const { return m_keyCount; }
    QVariantList KeyValues() const { return m_keyValues; }

protected:
    QString selectStatement() const override;
    // ExtMainTable, else the first name after "FROM " of the FROM line.
    QString mainTableName() const override;
    // The ExtKeyFields that are fields of the query.
    QStringList keyFieldNames() const override;

private:
    struct Parts {
        QString select;
        QString from;
        QString where;
        QString order;
    };
    Parts currentParts() const;

    QStringList m_sql;
    Parts m_design;
    // The text BuildSQL composed last and its parts; cleared by setSQL.
    std::optional<std::pair<QStringList, Parts>> m_composition;
    QString m_extWhere;
    QString m_extKeyFields;
    QString m_extMainTable;
    QString m_selectPart;
    QString m_fromPart;
    QString m_wherePart;
    QString m_orderPart;
    QVariantList m_keyValues;
    QString m_keyFieldList;
    int m_keyCount = 0;
};
