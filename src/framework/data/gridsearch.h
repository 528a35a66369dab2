#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

class TDataSet;

// The search of a list over the records already read: cell by cell, from the cell after
// the current one, wrapping at the end, each cell examined at most once.

// The nine relations of the search dialog, in its own order (not the view setup's).
const QStringList &SearchRelationCaptions();

// A cell's value as the search compares it: numbers with the locale's decimal
// separator, dates "dd/mm/yyyy" (with the time when it has one), logical values
// "True" or "False", empty for null.
QString SearchCellText(const TDataSet &dataSet, int row, int field);

// Whether a value satisfies the relation (an index of SearchRelationCaptions) with the
// text. Ordering is by character code; an empty text matches nothing for the last three.
bool SearchMatches(int relation, QStringView value, QStringView text, bool matchCase);

// SearchMatches for one relation and text over many values: the text is folded once,
// and a value is first scanned for a character that can begin a match.
class SearchMatcher {
public:
    SearchMatcher(int relation, const QString &text, bool matchCase);
    bool operator()(QStringView value) const;

private:
    bool foldedAt(QStringView value, qsizetype at) const;

    int m_relation;
    QString m_text;
    bool m_matchCase;
    bool m_folding = false; // the case does not count and the text can be folded here
    QString m_folded;       // the text folded, unit by unit
    // Per unit, bit j set when it folds to the text's unit j (of its first eight).
    std::vector<quint8> m_units;
};

struct SearchHit {
    int row = -1;   // 0-based
    int field = -1; // index of the data set's fields
};

// The next matching cell after (row, field): with allFields the following fields of the
// row, then every field of the next rows, wrapping after the last; otherwise that one
// field of the following rows, wrapping. The starting cell is examined last. Nothing
// on an empty data set or without a relation.
std::optional<SearchHit> FindNextCell(const TDataSet &dataSet, int row, int field, bool allFields,
                                      int relation, const QString &text, bool matchCase);
