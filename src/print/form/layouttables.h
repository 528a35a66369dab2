#pragma once

#include "print/form/printlayout.h"

#include <span>

// The rows in which the layout files write their tables, and what turns them into a
// PrintLayout. Private to the print form library.

struct LabelRow {
    const char16_t *name;
    MmRect box;
    PrintDataLabel::Align align;
};

struct CaptionRow {
    const char16_t *text;
    MmRect box;
    PrintCaption::Place place;
    PrintCaption::Face face;
};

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

PrintLayout BuildLayout(const LayoutHead &head, std::span<const LabelRow> labels,
                        std::span<const CaptionRow> captions, std::span<const LineRow> lines,
                        std::span<const MmRect> rectangles);

PrintLayout MakeLayout01();
PrintLayout MakeLayout02();
PrintLayout MakeLayout06();
PrintLayout MakeLayout09();
PrintLayout MakeLayout16();
