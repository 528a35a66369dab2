#include "print/form/layouttables.h"

// Form 0401108: "Мемориальный ордер".

namespace {

using Align = PrintDataLabel::Align;
using Place = PrintCaption::Place;
using Face = PrintCaption::Face;
using Dir = PrintLine::Dir;

const LabelRow kLabels[] = {
    {u"lbND", {55.0, 10.6, 27.8, 4.8}, Align::Left},
    {u"lbDD", {90.0, 10.6, 34.9, 4.8}, Align::Centre},
    {u"lbSUMPROP", {22.0, 20.9, 156.1, 9.0}, Align::Left},
    {u"lbINNMFKB", {8.5, 30.7, 40.5, 4.8}, Align::Left},
    {u"lbSU", {117.5, 32.5, 60.6, 4.8}, Align::Left},
    {u"lbNAMKL", {0.5, 36.0, 99.2, 9.5}, Align::Left},
    {u"lbLSKL", {117.5, 41.0, 60.6, 4.8}, Align::Left},
    {u"lbMFKB", {117.5, 51.1, 60.6, 5.6}, Align::Left},
    {u"lbNAMMFKB", {0.5, 51.3, 99.2, 9.5}, Align::Left},
    {u"lbKRKB", {117.5, 57.9, 60.6, 5.6}, Align::Left},
    {u"lbMFKBPLACE", {27.5, 60.6, 72.2, 4.8}, Align::Left},
    {u"lbMF", {117.5, 65.9, 60.6, 5.6}, Align::Left},
    {u"lbNAMMF", {0.5, 66.4, 99.2, 9.5}, Align::Left},
    {u"lbKR", {117.5, 73.3, 60.6, 5.6}, Align::Left},
    {u"lbMFPLACE", {27.5, 75.4, 72.2, 4.8}, Align::Left},
    {u"lbINNMF", {8.5, 80.7, 40.5, 4.8}, Align::Left},
    {u"lbLSKOR", {117.5, 80.7, 60.6, 5.6}, Align::Left},
    {u"lbNAMKOR", {0.5, 86.3, 99.2, 13.5}, Align::Left},
    {u"lbVO", {117.5, 90.8, 16.1, 5.6}, Align::Left},
    {u"lbPRIOR", {157.2, 95.5, 21.2, 5.6}, Align::Left},
    {u"lbNKOR", {0.5, 106.9, 177.5, 18.3}, Align::Left},
};
const CaptionRow kCaptions[] = {
    {u"0401108", {163.0, 0.3, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"МЕМОРИАЛЬНЫЙ ОРДЕР №", {0.5, 10.6, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Дата", {90.0, 15.9, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Сумма прописью", {0.5, 20.9, 17.2, 8.2}, Place::Wrapped, Face::Caption},
    {u"ИНН", {0.5, 30.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer)
    {u"Сумма", {101.3, 30.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Сч. №", {101.3, 41.0, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer account)
    {u"Плательщик", {0.5, 46.3, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 51.1, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (payer bank)
    {u"Сч. №", {101.3, 56.6, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer bank)
    {u"Банк плательщика", {0.5, 61.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 65.9, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (receiver bank)
    {u"Сч. №", {101.3, 71.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver bank)
    {u"Банк получателя", {0.5, 75.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"ИНН", {0.0, 80.7, 0.0, 0.0}, Place::Fitted, Face::Caption},     // (receiver)
    {u"Сч. №", {101.3, 80.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver account)
    {u"Вид оп.", {101.3, 90.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Срок плат.", {135.7, 90.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назн. пл.", {101.3, 95.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Очер. плат.", {135.7, 95.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Код", {101.3, 100.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Рез. поле", {135.7, 100.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Получатель", {0.5, 101.3, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назначение платежа", {0.5, 124.4, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Подписи", {0.5, 129.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Отметки банка", {138.1, 129.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
};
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
                       kLabels, kCaptions, kLines, kRectangles);
}
