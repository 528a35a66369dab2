#include "print/form/layouttables.h"

// Form 0401066: "Платежный ордер".

namespace {

using Dir = PrintLine::Dir;

const LineRow kLines[] = {
    {Dir::Horizontal, 15.5, 90.0, 124.9},  {Dir::Horizontal, 15.5, 129.9, 164.8},
    {Dir::Horizontal, 30.3, 0.0, 179.9},   {Dir::Horizontal, 35.3, 0.0, 100.0},
    {Dir::Horizontal, 40.3, 100.3, 179.9}, {Dir::Horizontal, 50.4, 0.0, 115.4},
    {Dir::Horizontal, 55.4, 100.3, 115.4}, {Dir::Horizontal, 65.5, 0.0, 179.9},
    {Dir::Horizontal, 70.5, 100.3, 115.4}, {Dir::Horizontal, 80.3, 0.0, 115.4},
    {Dir::Horizontal, 85.3, 0.0, 100.0},   {Dir::Horizontal, 90.4, 100.3, 179.9},
    {Dir::Horizontal, 95.4, 100.3, 115.4}, {Dir::Horizontal, 100.4, 115.6, 165.0},
    {Dir::Horizontal, 100.4, 0.0, 115.4},  {Dir::Horizontal, 105.4, 100.3, 179.9},
    {Dir::Horizontal, 110.5, 0.0, 100.0},  {Dir::Horizontal, 115.5, 0.0, 179.9},
    {Dir::Horizontal, 120.5, 0.0, 179.9},  {Dir::Vertical, 20.5, 20.4, 30.4},
    {Dir::Vertical, 20.8, 100.5, 110.3},   {Dir::Vertical, 45.4, 100.5, 110.3},
    {Dir::Vertical, 45.4, 115.4, 120.4},   {Dir::Vertical, 50.4, 30.4, 35.5},
    {Dir::Vertical, 50.4, 80.4, 85.5},     {Dir::Vertical, 70.5, 100.5, 110.3},
    {Dir::Vertical, 75.3, 115.4, 120.4},   {Dir::Vertical, 85.3, 115.4, 120.4},
    {Dir::Vertical, 100.1, 30.4, 115.4},   {Dir::Vertical, 110.5, 115.4, 120.4},
    {Dir::Vertical, 115.5, 30.4, 115.4},   {Dir::Vertical, 115.5, 120.4, 155.3},
    {Dir::Vertical, 135.1, 90.5, 100.4},   {Dir::Vertical, 145.4, 115.4, 120.4},
    {Dir::Vertical, 155.2, 90.5, 100.4},   {Dir::Vertical, 165.0, 100.4, 105.3},
    {Dir::Vertical, 170.5, 115.4, 120.4},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
    {173.0, 9.3, 6.9, 6.9},
};

} // namespace

PrintLayout MakeLayout16() {
    return BuildLayout({PrintLayoutId::Form16, u"16", u"Платежный ордер", u"0401066", 159.5},
                       kLines, kRectangles);
}
