#include "print/form/layouttables.h"

// Form 0401061: "Платежное требование".

namespace {

using Dir = PrintLine::Dir;

const LineRow kLines[] = {
    {Dir::Horizontal, 5.4, 0.0, 34.9},      {Dir::Horizontal, 5.4, 40.0, 74.9},
    {Dir::Horizontal, 5.4, 79.9, 114.8},    {Dir::Horizontal, 20.5, 90.0, 124.9},
    {Dir::Horizontal, 20.5, 129.9, 164.8},  {Dir::Horizontal, 25.3, 0.0, 179.9},
    {Dir::Horizontal, 40.1, 0.0, 179.9},    {Dir::Horizontal, 55.2, 0.0, 179.9},
    {Dir::Horizontal, 70.2, 100.3, 179.9},  {Dir::Horizontal, 80.3, 0.0, 115.4},
    {Dir::Horizontal, 85.3, 100.3, 115.4},  {Dir::Horizontal, 95.4, 0.0, 179.9},
    {Dir::Horizontal, 100.4, 100.3, 115.4}, {Dir::Horizontal, 110.5, 0.0, 115.4},
    {Dir::Horizontal, 120.5, 100.3, 179.9}, {Dir::Horizontal, 125.3, 100.3, 115.4},
    {Dir::Horizontal, 130.3, 100.3, 115.4}, {Dir::Horizontal, 130.3, 115.6, 165.0},
    {Dir::Horizontal, 135.3, 0.0, 179.9},   {Dir::Horizontal, 171.1, 0.0, 179.9},
    {Dir::Horizontal, 186.1, 50.0, 110.1},  {Dir::Horizontal, 201.2, 50.0, 110.1},
    {Dir::Horizontal, 206.2, 0.0, 124.9},   {Dir::Horizontal, 216.0, 0.0, 124.9},
    {Dir::Vertical, 10.5, 206.1, 261.1},    {Dir::Vertical, 20.5, 25.4, 40.2},
    {Dir::Vertical, 20.5, 39.7, 55.0},      {Dir::Vertical, 25.3, 206.1, 261.1},
    {Dir::Vertical, 50.4, 206.1, 261.1},    {Dir::Vertical, 80.3, 206.1, 261.1},
    {Dir::Vertical, 100.1, 55.3, 135.2},    {Dir::Vertical, 110.5, 206.1, 261.1},
    {Dir::Vertical, 115.5, 55.3, 135.2},    {Dir::Vertical, 135.1, 120.7, 130.3},
    {Dir::Vertical, 149.6, 25.4, 40.0},     {Dir::Vertical, 155.2, 120.7, 130.3},
    {Dir::Vertical, 165.0, 130.3, 135.2},   {Dir::Vertical, 170.5, 25.4, 40.0},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
};

} // namespace

PrintLayout MakeLayout02() {
    return BuildLayout({PrintLayoutId::Form02, u"02", u"Платежное требование", u"0401061", 271.7},
                       kLines, kRectangles);
}
