#pragma once

#include "print/form/printlayout.h"

#include <optional>
#include <span>

// The rows in which the layouts are written, and what turns them into a PrintLayout.
// Private to the print form library.

// The five layouts share one table of data labels and one of static captions: a row per
// item, a cell per layout in the order of PrintLayoutId (01, 02, 06, 09, 16), empty where
// the layout has no such item.
inline constexpr int kLayoutCount = 5;
static_assert(static_cast<int>(PrintLayoutId::Form16) == kLayoutCount - 1);

struct LabelRow {
    const char16_t *name;
    PrintDataLabel::Align align;
    std::optional<MmRect> boxes[kLayoutCount];
};

struct CaptionCell {
    PrintCaption::Place place;
    MmRect box; // width and height 0 for a fitted caption
};

struct CaptionRow {
    const char16_t *text;
    PrintCaption::Face face;
    std::optional<CaptionCell> cells[kLayoutCount];
};

std::span<const LabelRow> LayoutLabelRows();
std::span<const CaptionRow> LayoutCaptionRows();

// Lines and rectangles are given per layout.
struct LineRow {
    PrintLine::Dir dir;
    double at;
    double from;
    double to;
};

struct LayoutHead {
    PrintLayoutId id;
    const char16_t *code;
    const char16_t *title;
    const char16_t *formCode;
    double bandHeight;
};

// The layout of head.id: its cells of the shared tables, its lines and rectangles.
PrintLayout BuildLayout(const LayoutHead &head, std::span<const LineRow> lines,
                        std::span<const MmRect> rectangles);

PrintLayout MakeLayout01();
PrintLayout MakeLayout02();
PrintLayout MakeLayout06();
PrintLayout MakeLayout09();
PrintLayout MakeLayout16();
// Later editions.
PrintLayout MakeLayout09Of2161U();
