#include "print/form/layouttables.h"

// Form 0401060: "Платежное поручение".

namespace {

using Dir = PrintLine::Dir;

const LineRow kLines[] = {
    {Dir::Horizontal, 5.4, 0.0, 34.9},      {Dir::Horizontal, 5.4, 60.1, 95.0},
    {Dir::Horizontal, 20.5, 90.0, 124.9},   {Dir::Horizontal, 20.5, 129.9, 164.8},
    {Dir::Horizontal, 40.3, 0.0, 179.9},    {Dir::Horizontal, 45.4, 0.0, 100.0},
    {Dir::Horizontal, 55.4, 100.3, 179.9},  {Dir::Horizontal, 70.5, 0.0, 115.4},
    {Dir::Horizontal, 75.3, 100.3, 115.4},  {Dir::Horizontal, 85.3, 0.0, 179.9},
    {Dir::Horizontal, 90.4, 100.3, 115.4},  {Dir::Horizontal, 100.4, 0.0, 115.4},
    {Dir::Horizontal, 105.4, 0.0, 100.0},   {Dir::Horizontal, 115.5, 100.3, 179.9},
    {Dir::Horizontal, 120.5, 100.3, 115.4}, {Dir::Horizontal, 120.5, 134.9, 155.0},
    {Dir::Horizontal, 125.3, 100.3, 115.4}, {Dir::Horizontal, 125.3, 115.6, 165.0},
    {Dir::Horizontal, 130.3, 0.0, 179.9},   {Dir::Horizontal, 135.3, 0.0, 179.9},
    {Dir::Horizontal, 165.5, 0.0, 179.9},   {Dir::Horizontal, 180.3, 50.0, 110.1},
    {Dir::Horizontal, 195.4, 50.0, 110.1},  {Dir::Vertical, 20.5, 24.9, 40.2},
    {Dir::Vertical, 45.4, 130.4, 135.2},    {Dir::Vertical, 50.4, 40.5, 45.2},
    {Dir::Vertical, 50.4, 100.5, 105.3},    {Dir::Vertical, 75.3, 130.4, 135.2},
    {Dir::Vertical, 85.3, 130.4, 135.2},    {Dir::Vertical, 100.1, 40.5, 130.2},
    {Dir::Vertical, 110.5, 130.4, 135.2},   {Dir::Vertical, 115.5, 40.5, 130.2},
    {Dir::Vertical, 135.1, 115.6, 125.3},   {Dir::Vertical, 145.4, 130.2, 135.2},
    {Dir::Vertical, 155.2, 115.6, 125.3},   {Dir::Vertical, 165.0, 125.3, 130.2},
    {Dir::Vertical, 170.5, 130.2, 135.2},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
    {173.0, 13.5, 6.9, 6.9},
};

} // namespace

PrintLayout MakeLayout01() {
    return BuildLayout({PrintLayoutId::Form01, u"01", u"Платежное поручение", u"0401060", 210.3},
                       kLines, kRectangles);
}
