#pragma once

#include "print/form/printlayout.h"

#include <QHash>
#include <QVariantMap>
#include <optional>

// A layout with the texts of its data labels taken from one document: what the
// renderer draws. Filling never fails on missing data.
struct FilledPrintForm {
    const PrintLayout *layout = nullptr;
    QString reportTitle;           // the layout's title, a space and the number ND
    QHash<QString, QString> texts; // data label name -> text; line breaks as "\n"
    int penWidth = 3;              // of every line and rectangle

    QString text(const QString &labelName) const { return texts.value(labelName); }
};

// document: the document's columns (RKCDOF row) by name, letter case ignored; a column
// that is absent leaves its label's designed caption (empty, a single space for the
// bank place labels). constants: the CONST row (DEVIDEBANKPLACE, BANKPLACEDEVIDER).
// penWidth: the line width parameter of the settings when it is set.
FilledPrintForm FillPrintForm(const PrintLayout &layout, const QVariantMap &document,
                              const QVariantMap &constants, std::optional<int> penWidth);

// The date of a document (its column DD), for the edition of its layout; invalid when
// it has none.
QDate PrintDocumentDate(const QVariantMap &document);

// The forms of many documents, in their order, each on the layout its operation kind VO
// selects, or on layout for all when it is given, in the edition of the document's date.
QList<FilledPrintForm> FillPrintForms(const QList<QVariantMap> &documents,
                                      const QVariantMap &constants, std::optional<int> penWidth,
                                      std::optional<PrintLayoutId> layout = std::nullopt);

// A column of a document or constants row by name, letter case ignored (engines fold
// identifiers differently); nullopt when the row has none.
std::optional<QVariant> PrintColumn(const QVariantMap &row, const QString &name);

// The text of one column value as a data label shows it: text as stored, numbers in
// plain decimal form, dates "dd.MM.yyyy"; empty for a null value.
QString PrintColumnText(const QVariant &value);
