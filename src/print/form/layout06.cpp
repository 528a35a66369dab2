#include "print/form/layouttables.h"

// Form 0401071: "Инкассовое поручение".

namespace {

using Dir = PrintLine::Dir;

const LineRow kLines[] = {
    {Dir::Horizontal, 5.4, 0.0, 34.9},      {Dir::Horizontal, 5.4, 40.0, 74.9},
    {Dir::Horizontal, 20.5, 90.0, 124.9},   {Dir::Horizontal, 20.5, 129.9, 164.8},
    {Dir::Horizontal, 40.3, 0.0, 179.9},    {Dir::Horizontal, 45.4, 0.0, 100.0},
    {Dir::Horizontal, 55.4, 100.3, 179.9},  {Dir::Horizontal, 65.5, 0.0, 115.4},
    {Dir::Horizontal, 70.5, 100.3, 115.4},  {Dir::Horizontal, 80.6, 0.0, 179.9},
    {Dir::Horizontal, 85.6, 100.3, 115.4},  {Dir::Horizontal, 95.6, 0.0, 115.4},
    {Dir::Horizontal, 100.7, 0.0, 100.0},   {Dir::Horizontal, 105.7, 100.3, 179.9},
    {Dir::Horizontal, 110.5, 100.3, 115.4}, {Dir::Horizontal, 115.5, 115.6, 165.0},
    {Dir::Horizontal, 115.5, 100.3, 115.4}, {Dir::Horizontal, 120.5, 0.0, 179.9},
    {Dir::Horizontal, 125.5, 0.0, 179.9},   {Dir::Horizontal, 160.5, 0.0, 179.9},
    {Dir::Horizontal, 175.6, 50.0, 110.1},  {Dir::Horizontal, 190.6, 50.0, 110.1},
    {Dir::Horizontal, 195.7, 0.0, 124.9},   {Dir::Horizontal, 205.4, 0.0, 124.9},
    {Dir::Vertical, 10.5, 195.5, 250.6},    {Dir::Vertical, 20.5, 24.9, 40.2},
    {Dir::Vertical, 25.3, 195.5, 250.6},    {Dir::Vertical, 45.4, 120.7, 125.4},
    {Dir::Vertical, 50.4, 40.5, 45.2},      {Dir::Vertical, 50.4, 95.8, 100.5},
    {Dir::Vertical, 50.4, 195.5, 250.6},    {Dir::Vertical, 75.3, 120.7, 125.4},
    {Dir::Vertical, 80.3, 195.5, 250.6},    {Dir::Vertical, 85.3, 120.7, 125.4},
    {Dir::Vertical, 100.1, 40.5, 120.4},    {Dir::Vertical, 110.5, 120.7, 125.4},
    {Dir::Vertical, 110.5, 195.5, 250.6},   {Dir::Vertical, 115.5, 40.5, 120.4},
    {Dir::Vertical, 135.1, 105.8, 115.5},   {Dir::Vertical, 145.4, 120.7, 125.4},
    {Dir::Vertical, 155.2, 105.8, 115.5},   {Dir::Vertical, 165.0, 115.5, 120.4},
    {Dir::Vertical, 170.5, 120.7, 125.4},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
    {173.0, 13.5, 6.9, 6.9},
};

} // namespace

PrintLayout MakeLayout06() {
    return BuildLayout({PrintLayoutId::Form06, u"06", u"Инкассовое поручение", u"0401071", 271.7},
                       kLines, kRectangles);
}
