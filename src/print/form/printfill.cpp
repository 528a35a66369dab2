#include "print/form/printfill.h"

#include "common/amountwords.h"
#include "common/textutil.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Bank place labels are designed with a single space, so an unsplit bank prints
// nothing there.
const QString kPlaceDesignCaption = u" "_s;

std::optional<QVariant> Column(const QVariantMap &row, const QString &name) {
    return PrintColumn(row, name);
}

double Amount(const std::optional<QVariant> &value) {
    if (!value || value->isNull())
        return 0.0;
    bool ok = false;
    const double amount = value->toDouble(&ok);
    return ok ? amount : 0.0;
}

QString Figures(const std::optional<QVariant> &value) {
    const double amount = Amount(value);
    return amount == 0.0 ? u"0-00"_s : FormatSum(amount);
}

QString Lines(const QString &text) {
    QString lines = text;
    lines.replace(u"\r\n"_s, u"\n"_s);
    lines.replace(u'\r', u'\n');
    return lines;
}

struct BankSplit {
    QString column;     // bank name and place column
    QString nameLabel;  // gets the text before the divider
    QString placeLabel; // gets the text after it
};

const BankSplit kBankSplits[] = {
    {u"NAMMFKB"_s, u"lbNAMMFKB"_s, u"lbMFKBPLACE"_s},
    {u"NAMMF"_s, u"lbNAMMF"_s, u"lbMFPLACE"_s},
};

constexpr qsizetype kMaxPlaceLength = 255;

} // namespace

QString PrintColumnText(const QVariant &value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(u"dd.MM.yyyy"_s);
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(u"dd.MM.yyyy"_s);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        QString text = QString::number(number, 'f', 10);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text == u"-0"_s ? u"0"_s : text;
    }
    default:
        return value.toString();
    }
}

FilledPrintForm FillPrintForm(const PrintLayout &layout, const QVariantMap &document,
                              const QVariantMap &constants, std::optional<int> penWidth) {
    FilledPrintForm form;
    form.layout = &layout;
    form.penWidth = penWidth.value_or(layout.designPenWidth);
    const std::optional<QVariant> number = Column(document, u"ND"_s);
    form.reportTitle = layout.reportTitle + u' ' + (number ? PrintColumnText(*number) : QString());

    for (const PrintDataLabel &label : layout.labels) {
        const QString column = label.name.mid(2);
        const bool place = label.name == u"lbMFKBPLACE"_s || label.name == u"lbMFPLACE"_s;
        if (place)
            form.texts.insert(label.name, kPlaceDesignCaption);
        else
            form.texts.insert(label.name, QString());

        if (column == u"SUMPROP"_s) {
            form.texts.insert(label.name, SumInWords(Amount(Column(document, u"SU"_s))));
            continue;
        }
        const std::optional<QVariant> value = Column(document, column);
        if (!value)
            continue;
        QString text = PrintColumnText(*value);
        if (column == u"SU"_s || column == u"SU_OST"_s)
            text = Figures(value);
        else if ((column == u"SSTATUS"_s || column == u"VO"_s) && !text.isEmpty())
            text = PadLeft(text, 2, u'0');
        else if (column == u"NKOR"_s || column == u"PAYCOND"_s)
            text = Lines(text);
        form.texts.insert(label.name, text);
    }

    const std::optional<QVariant> divide = Column(constants, u"DEVIDEBANKPLACE"_s);
    const std::optional<QVariant> divider = Column(constants, u"BANKPLACEDEVIDER"_s);
    const QString separator = divider ? PrintColumnText(*divider) : QString();
    if (!divide || !divide->toBool() || separator.isEmpty())
        return form;
    for (const BankSplit &split : kBankSplits) {
        if (!layout.label(split.nameLabel))
            continue;
        const std::optional<QVariant> bank = Column(document, split.column);
        if (!bank)
            continue;
        const QString text = PrintColumnText(*bank);
        const qsizetype at = text.indexOf(separator);
        if (at < 0)
            continue;
        form.texts.insert(split.nameLabel, text.left(at));
        if (layout.label(split.placeLabel))
            form.texts.insert(split.placeLabel, text.mid(at + separator.size(), kMaxPlaceLength));
    }
    return form;
}

QDate PrintDocumentDate(const QVariantMap &document) {
    const std::optional<QVariant> value = Column(document, u"DD"_s);
    if (!value || value->isNull())
        return {};
    if (value->typeId() == QMetaType::QDate)
        return value->toDate();
    if (value->typeId() == QMetaType::QDateTime)
        return value->toDateTime().date();
    return QDate::fromString(value->toString().left(10), u"dd.MM.yyyy"_s);
}

QList<FilledPrintForm> FillPrintForms(const QList<QVariantMap> &documents,
                                      const QVariantMap &constants, std::optional<int> penWidth,
                                      std::optional<PrintLayoutId> layout) {
    QList<FilledPrintForm> forms;
    forms.reserve(documents.size());
    for (const QVariantMap &document : documents) {
        const PrintLayoutId id =
            layout ? *layout
                   : PrintLayoutForOperation(Column(document, u"VO"_s).value_or(QVariant()));
        forms.append(FillPrintForm(PrintLayoutOf(id, PrintDocumentDate(document)), document,
                                   constants, penWidth));
    }
    return forms;
}

std::optional<QVariant> PrintColumn(const QVariantMap &row, const QString &name) {
    const auto exact = row.constFind(name);
    if (exact != row.constEnd())
        return exact.value();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}
