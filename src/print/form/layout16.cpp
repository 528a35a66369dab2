#include "print/form/layouttables.h"

// Form 0401066: "Платежный ордер".

namespace {

using Align = PrintDataLabel::Align;
using Place = PrintCaption::Place;
using Face = PrintCaption::Face;
using Dir = PrintLine::Dir;

const LabelRow kLabels[] = {
    {u"lbND", {46.6, 10.6, 27.8, 4.8}, Align::Left},
    {u"lbDD", {90.0, 10.6, 34.9, 4.8}, Align::Centre},
    {u"lbVP", {129.9, 10.6, 34.9, 4.8}, Align::Centre},
    {u"lbSSTATUS", {173.6, 10.6, 5.6, 4.8}, Align::Centre},
    {u"lbSUMPROP", {22.0, 20.9, 156.1, 9.0}, Align::Left},
    {u"lbINNMFKB", {8.5, 30.7, 40.5, 4.8}, Align::Left},
    {u"lbKPPA", {58.7, 30.7, 40.5, 4.8}, Align::Left},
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
    {u"lbKPPB", {58.7, 80.7, 40.5, 4.8}, Align::Left},
    {u"lbLSKOR", {117.5, 80.7, 60.6, 5.6}, Align::Left},
    {u"lbN_CH_PL", {0.5, 105.3, 18.8, 4.8}, Align::Centre},
    {u"lbSHIFR", {21.7, 105.3, 23.0, 4.8}, Align::Centre},
    {u"lbN_PLDOK", {46.3, 105.3, 23.0, 4.8}, Align::Centre},
    {u"lbD_PL", {71.7, 105.3, 28.0, 4.8}, Align::Centre},
    {u"lbNAMKOR", {0.5, 86.3, 99.2, 9.5}, Align::Left},
    {u"lbSU_OST", {117.5, 107.4, 60.6, 4.8}, Align::Left},
    {u"lbOPERATION", {32.3, 110.6, 67.5, 4.8}, Align::Left},
    {u"lbVO", {117.5, 90.8, 16.1, 5.6}, Align::Left},
    {u"lbPRIOR", {157.2, 91.0, 21.2, 5.6}, Align::Left},
    {u"lbCODBCLAS", {0.5, 115.6, 43.7, 5.6}, Align::Centre},
    {u"lbCODOKATO", {46.3, 115.6, 28.6, 5.6}, Align::Centre},
    {u"lbNALPLAT", {75.9, 115.6, 9.0, 5.6}, Align::Centre},
    {u"lbNALPER", {86.3, 115.6, 23.8, 5.6}, Align::Centre},
    {u"lbNDNAL", {111.4, 115.6, 33.1, 5.6}, Align::Centre},
    {u"lbDDNAL", {146.3, 115.6, 23.3, 5.6}, Align::Centre},
    {u"lbTYPNAL", {171.4, 115.6, 8.5, 5.6}, Align::Centre},
    {u"lbNKOR", {0.5, 127.5, 114.0, 27.3}, Align::Left},
};
const CaptionRow kCaptions[] = {
    {u"0401066", {163.0, 0.3, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"ПЛАТЕЖНЫЙ ОРДЕР №", {0.5, 10.6, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Дата", {90.0, 15.9, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Вид платежа", {129.9, 15.9, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Сумма прописью", {0.5, 20.9, 17.2, 8.2}, Place::Wrapped, Face::Caption},
    {u"ИНН", {0.5, 30.7, 0.0, 0.0}, Place::Fitted, Face::Caption},  // (payer)
    {u"КПП", {51.3, 30.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer)
    {u"Сумма", {101.3, 30.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Сч. №", {101.3, 41.0, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer account)
    {u"Плательщик", {0.5, 46.3, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 51.1, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (payer bank)
    {u"Сч. №", {101.3, 56.6, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer bank)
    {u"Банк плательщика", {0.5, 61.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 65.9, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (receiver bank)
    {u"Сч. №", {101.3, 71.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver bank)
    {u"Банк получателя", {0.5, 75.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"№ ч. плат.", {0.0, 100.8, 19.3, 4.0}, Place::Centred, Face::Caption},
    {u"ИНН", {0.5, 80.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver)
    {u"Шифр плат. док.", {21.2, 100.8, 23.5, 4.0}, Place::Centred, Face::Caption},
    {u"№ плат. док.", {46.3, 100.8, 23.5, 4.0}, Place::Centred, Face::Caption},
    {u"КПП", {51.3, 80.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver)
    {u"Дата плат. док.", {71.4, 100.8, 27.8, 4.0}, Place::Centred, Face::Caption},
    {u"Сч. №", {101.3, 80.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver account)
    {u"Сумма ост. пл.", {101.3, 105.8, 11.1, 7.4}, Place::Wrapped, Face::Caption},
    {u"Содержание операции", {0.5, 111.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Вид оп.", {101.3, 90.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назн. пл.", {101.3, 95.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Очер. плат.", {135.7, 90.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Код", {101.3, 100.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Рез. поле", {135.7, 99.0, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Получатель", {0.5, 96.3, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назначение платежа", {0.5, 121.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Отметки банка", {138.1, 122.0, 0.0, 0.0}, Place::Fitted, Face::Caption},
};
const LineRow kLines[] = {
    {Dir::Horizontal, 15.5, 90.0, 124.9},  {Dir::Horizontal, 15.5, 129.9, 164.8},
    {Dir::Horizontal, 30.3, 0.0, 179.9},   {Dir::Horizontal, 35.3, 0.0, 100.0},
    {Dir::Horizontal, 40.3, 100.3, 179.9}, {Dir::Horizontal, 50.4, 0.0, 115.4},
    {Dir::Horizontal, 55.4, 100.3, 115.4}, {Dir::Horizontal, 65.5, 0.0, 179.9},
    {Dir::Horizontal, 70.5, 100.3, 115.4}, {Dir::Horizontal, 80.3, 0.0, 115.4},
    {Dir::Horizontal, 85.3, 0.0, 100.0},   {Dir::Horizontal, 90.4, 100.3, 179.9},
    {Dir::Horizontal, 95.4, 100.3, 115.4}, {Dir::Horizontal, 98.0, 134.9, 155.0},
    {Dir::Horizontal, 100.4, 0.0, 115.4},  {Dir::Horizontal, 105.4, 100.3, 179.9},
    {Dir::Horizontal, 110.5, 0.0, 100.0},  {Dir::Horizontal, 115.5, 0.0, 179.9},
    {Dir::Horizontal, 120.5, 0.0, 179.9},  {Dir::Vertical, 20.5, 20.4, 30.4},
    {Dir::Vertical, 20.8, 100.5, 110.3},   {Dir::Vertical, 45.4, 100.5, 110.3},
    {Dir::Vertical, 45.4, 115.4, 120.4},   {Dir::Vertical, 50.4, 30.4, 35.5},
    {Dir::Vertical, 50.4, 80.4, 85.5},     {Dir::Vertical, 70.5, 100.5, 110.3},
    {Dir::Vertical, 75.3, 115.4, 120.4},   {Dir::Vertical, 85.3, 115.4, 120.4},
    {Dir::Vertical, 100.1, 30.4, 115.4},   {Dir::Vertical, 110.5, 115.4, 120.4},
    {Dir::Vertical, 115.5, 30.4, 115.4},   {Dir::Vertical, 115.5, 120.4, 155.3},
    {Dir::Vertical, 135.1, 90.5, 105.3},   {Dir::Vertical, 145.4, 115.4, 120.4},
    {Dir::Vertical, 155.2, 90.5, 105.3},   {Dir::Vertical, 170.5, 115.4, 120.4},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
    {173.0, 9.3, 6.9, 6.9},
};

} // namespace

PrintLayout MakeLayout16() {
    return BuildLayout({PrintLayoutId::Form16, u"16", u"Платежный ордер", u"0401066", 159.5},
                       kLabels, kCaptions, kLines, kRectangles);
}
