#include "print/form/printlayout.h"

#include "print/form/layouttables.h"

#include <algorithm>

using namespace Qt::StringLiterals;

PrintLayout BuildLayout(const LayoutHead &head, std::span<const LineRow> lines,
                        std::span<const MmRect> rectangles) {
    const int column = static_cast<int>(head.id);
    PrintLayout layout;
    layout.id = head.id;
    layout.code = QString::fromUtf16(head.code);
    layout.className = u"TOrvexPrintForm"_s + layout.code;
    layout.reportTitle = QString::fromUtf16(head.title);
    // The print form is never shown; its caption names the form it prints.
    layout.caption = layout.reportTitle;
    layout.formCode = QString::fromUtf16(head.formCode);
    layout.bandHeight = head.bandHeight;
    for (const LabelRow &row : LayoutLabelRows()) {
        if (const std::optional<MmRect> &box = row.boxes[column])
            layout.labels.append({QString::fromUtf16(row.name), *box, row.align});
    }
    for (const CaptionRow &row : LayoutCaptionRows()) {
        if (const std::optional<CaptionCell> &cell = row.cells[column])
            layout.captions.append(
                {QString::fromUtf16(row.text), cell->box, cell->place, row.face});
    }
    for (const LineRow &row : lines)
        layout.lines.append({row.dir, row.at, row.from, row.to});
    for (const MmRect &rect : rectangles)
        layout.rectangles.append(rect);
    return layout;
}

const PrintDataLabel *PrintLayout::label(const QString &name) const {
    for (const PrintDataLabel &item : labels) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

const PrintLayout &PrintLayoutOf(PrintLayoutId id) {
    static const QList<PrintLayout> layouts{MakeLayout01(), MakeLayout02(), MakeLayout06(),
                                            MakeLayout09(), MakeLayout16()};
    return layouts.at(static_cast<int>(id));
}

namespace {

struct LayoutEdition {
    PrintLayoutId id;
    QDate from;
    PrintLayout layout;
};

// The later editions: data, one row per layout and date, each with the public text that
// establishes it.
const QList<LayoutEdition> &LayoutEditions() {
    static const QList<LayoutEdition> editions{
        // Указание Банка России от 29.12.2008 № 2161-У, приложение 1 (the date of the
        // Указание: the form's items are confirmed, its day of entry into force is not).
        {PrintLayoutId::Form09, QDate(2008, 12, 29), MakeLayout09Of2161U()},
    };
    return editions;
}

} // namespace

const PrintLayout &PrintLayoutOf(PrintLayoutId id, const QDate &date) {
    const PrintLayout *chosen = &PrintLayoutOf(id);
    QDate chosenFrom;
    for (const LayoutEdition &edition : LayoutEditions()) {
        if (edition.id != id || (date.isValid() && edition.from > date))
            continue;
        if (!chosenFrom.isValid() || edition.from > chosenFrom) {
            chosen = &edition.layout;
            chosenFrom = edition.from;
        }
    }
    return *chosen;
}

QList<QDate> PrintLayoutEditions(PrintLayoutId id) {
    QList<QDate> dates;
    for (const LayoutEdition &edition : LayoutEditions()) {
        if (edition.id == id)
            dates.append(edition.from);
    }
    std::sort(dates.begin(), dates.end());
    return dates;
}

const QList<PrintLayoutId> &AllPrintLayouts() {
    static const QList<PrintLayoutId> ids{PrintLayoutId::Form01, PrintLayoutId::Form02,
                                          PrintLayoutId::Form06, PrintLayoutId::Form09,
                                          PrintLayoutId::Form16};
    return ids;
}

PrintLayoutId PrintLayoutForOperation(const QVariant &vo) {
    if (vo.isNull() || !vo.isValid())
        return PrintLayoutId::Form01;
    bool ok = false;
    const int kind = vo.toString().trimmed().toInt(&ok);
    if (!ok)
        return PrintLayoutId::Form01;
    switch (kind) {
    case 2:
        return PrintLayoutId::Form02;
    case 6:
        return PrintLayoutId::Form06;
    case 9:
        return PrintLayoutId::Form09;
    case 16:
        return PrintLayoutId::Form16;
    default:
        return PrintLayoutId::Form01;
    }
}

std::optional<PrintLayoutId> PrintLayoutFromCode(const QString &code) {
    for (PrintLayoutId id : AllPrintLayouts()) {
        if (PrintLayoutOf(id).code == code)
            return id;
    }
    return std::nullopt;
}

const QList<ViewAsItem> &ViewAsItems() {
    static const QList<ViewAsItem> items{
        {u"Платежное &поручение"_s, u"Gkfntyjtgjhextybt1"_s, PrintLayoutId::Form01},
        {u"Платежное &требование"_s, u"N3"_s, PrintLayoutId::Form02},
        {u"&Инкассовое поручение"_s, u"N4"_s, PrintLayoutId::Form06},
        {u"Платежный &ордер"_s, u"N5"_s, PrintLayoutId::Form16},
        {u"&Мемориальный ордер"_s, u"N6"_s, PrintLayoutId::Form09},
    };
    return items;
}
