#include "print/form/layouttables.h"

// Form 0401108: "Мемориальный ордер".

namespace {

using Dir = PrintLine::Dir;

const LineRow kLines[] = {
    {Dir::Horizontal, 15.5, 90.0, 124.9},   {Dir::Horizontal, 30.3, 0.0, 179.9},
    {Dir::Horizontal, 40.3, 100.3, 179.9},  {Dir::Horizontal, 50.4, 0.0, 115.4},
    {Dir::Horizontal, 55.4, 100.3, 115.4},  {Dir::Horizontal, 65.5, 0.0, 179.9},
    {Dir::Horizontal, 70.5, 100.3, 115.4},  {Dir::Horizontal, 80.3, 0.0, 115.4},
    {Dir::Horizontal, 90.4, 100.3, 179.9},  {Dir::Horizontal, 95.4, 100.3, 115.4},
    {Dir::Horizontal, 95.4, 134.9, 155.0},  {Dir::Horizontal, 100.4, 100.3, 115.4},
    {Dir::Horizontal, 100.4, 134.9, 155.0}, {Dir::Horizontal, 105.4, 0.0, 179.9},
    {Dir::Horizontal, 128.5, 0.0, 179.9},   {Dir::Vertical, 20.5, 20.4, 30.4},
    {Dir::Vertical, 100.1, 30.4, 105.3},    {Dir::Vertical, 115.5, 30.4, 105.3},
    {Dir::Vertical, 135.1, 90.5, 105.3},    {Dir::Vertical, 155.2, 90.5, 105.3},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
};

} // namespace

PrintLayout MakeLayout09() {
    return BuildLayout({PrintLayoutId::Form09, u"09", u"Мемориальный ордер", u"0401108", 144.7},
                       kLines, kRectangles);
}
