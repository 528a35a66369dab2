#include "print/form/layouttables.h"

// Form 0401060: "Платежное поручение".

namespace {

using Align = PrintDataLabel::Align;
using Place = PrintCaption::Place;
using Face = PrintCaption::Face;
using Dir = PrintLine::Dir;

const LabelRow kLabels[] = {
    {u"lbND", {57.1, 15.3, 29.9, 4.8}, Align::Left},
    {u"lbDD", {90.0, 15.3, 34.9, 4.8}, Align::Centre},
    {u"lbVP", {129.9, 15.3, 34.9, 4.8}, Align::Centre},
    {u"lbSSTATUS", {173.8, 15.3, 5.6, 4.8}, Align::Centre},
    {u"lbSUMPROP", {22.0, 24.9, 156.1, 14.6}, Align::Left},
    {u"lbINNMFKB", {8.5, 40.5, 40.5, 4.8}, Align::Left},
    {u"lbKPPA", {58.7, 40.5, 40.5, 4.8}, Align::Left},
    {u"lbSU", {117.5, 41.0, 60.6, 4.8}, Align::Left},
    {u"lbNAMKL", {0.5, 46.3, 99.2, 19.8}, Align::Left},
    {u"lbLSKL", {117.5, 56.1, 60.6, 4.8}, Align::Left},
    {u"lbMFKB", {117.5, 70.6, 60.6, 4.8}, Align::Left},
    {u"lbNAMMFKB", {0.5, 71.4, 99.2, 9.3}, Align::Left},
    {u"lbKRKB", {117.5, 77.0, 60.6, 4.8}, Align::Left},
    {u"lbMFKBPLACE", {27.5, 80.4, 72.2, 4.8}, Align::Left},
    {u"lbMF", {117.5, 86.0, 60.6, 4.8}, Align::Left},
    {u"lbNAMMF", {0.5, 86.3, 99.2, 9.3}, Align::Left},
    {u"lbKR", {117.5, 92.3, 60.6, 4.8}, Align::Left},
    {u"lbMFPLACE", {27.5, 95.5, 72.2, 4.8}, Align::Left},
    {u"lbINNMF", {8.5, 100.5, 40.5, 4.8}, Align::Left},
    {u"lbKPPB", {58.7, 100.5, 40.5, 4.8}, Align::Left},
    {u"lbLSKOR", {117.5, 101.1, 60.6, 4.8}, Align::Left},
    {u"lbNAMKOR", {0.5, 106.1, 99.2, 19.8}, Align::Left},
    {u"lbVO", {117.5, 115.6, 16.1, 4.8}, Align::Left},
    {u"lbPRIOR", {157.2, 120.4, 21.2, 4.8}, Align::Left},
    {u"lbCODBCLAS", {0.5, 130.4, 43.7, 4.8}, Align::Centre},
    {u"lbCODOKATO", {46.3, 130.4, 28.6, 4.8}, Align::Centre},
    {u"lbNALPLAT", {75.9, 130.4, 9.0, 4.8}, Align::Centre},
    {u"lbNALPER", {86.3, 130.4, 23.8, 4.8}, Align::Centre},
    {u"lbNDNAL", {111.4, 130.4, 33.1, 4.8}, Align::Centre},
    {u"lbDDNAL", {146.3, 130.4, 23.3, 4.8}, Align::Centre},
    {u"lbTYPNAL", {171.4, 130.4, 8.5, 4.8}, Align::Centre},
    {u"lbNKOR", {0.5, 136.3, 178.6, 23.5}, Align::Left},
};
const CaptionRow kCaptions[] = {
    {u"0401060", {163.0, 0.3, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Поступ. в банк плат.", {0.0, 5.8, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Списано со сч. плат.", {60.1, 5.8, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №", {0.5, 15.3, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Дата", {90.0, 21.2, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Вид платежа", {129.9, 21.2, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Сумма прописью", {0.5, 24.9, 17.2, 11.4}, Place::Wrapped, Face::Caption},
    {u"ИНН", {0.5, 40.7, 0.0, 0.0}, Place::Fitted, Face::Caption},  // (payer)
    {u"КПП", {51.3, 40.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer)
    {u"Сумма", {101.3, 40.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Сч. №", {101.3, 55.8, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer account)
    {u"Плательщик", {0.5, 66.4, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 70.9, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (payer bank)
    {u"Сч. №", {101.3, 75.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer bank)
    {u"Банк плательщика", {0.5, 81.2, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 85.7, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (receiver bank)
    {u"Сч. №", {101.3, 90.8, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver bank)
    {u"Банк получателя", {0.5, 96.3, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"ИНН", {0.5, 100.8, 0.0, 0.0}, Place::Fitted, Face::Caption},     // (receiver)
    {u"КПП", {51.3, 100.8, 0.0, 0.0}, Place::Fitted, Face::Caption},    // (receiver)
    {u"Сч. №", {101.3, 100.8, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver account)
    {u"Вид оп.", {101.3, 115.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Срок плат.", {135.7, 115.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назн. пл.", {101.3, 120.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Очер. плат.", {135.7, 120.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Код", {101.3, 125.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Рез. поле", {135.7, 125.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Получатель", {0.5, 126.2, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назначение платежа", {0.5, 161.4, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Подписи", {50.8, 166.2, 59.5, 4.0}, Place::Centred, Face::Caption},
    {u"Отметки банка", {112.2, 166.2, 65.9, 4.0}, Place::Centred, Face::Caption},
    {u"М.П.", {2.1, 181.0, 46.8, 4.0}, Place::Centred, Face::Caption},
};
const LineRow kLines[] = {
    {Dir::Horizontal, 5.4, 0.0, 34.9},      {Dir::Horizontal, 5.4, 60.1, 95.0},
    {Dir::Horizontal, 20.5, 90.0, 124.9},   {Dir::Horizontal, 20.5, 129.9, 164.8},
    {Dir::Horizontal, 40.3, 0.0, 179.9},    {Dir::Horizontal, 45.4, 0.0, 100.0},
    {Dir::Horizontal, 55.4, 100.3, 179.9},  {Dir::Horizontal, 70.5, 0.0, 115.4},
    {Dir::Horizontal, 75.3, 100.3, 115.4},  {Dir::Horizontal, 85.3, 0.0, 179.9},
    {Dir::Horizontal, 90.4, 100.3, 115.4},  {Dir::Horizontal, 100.4, 0.0, 115.4},
    {Dir::Horizontal, 105.4, 0.0, 100.0},   {Dir::Horizontal, 115.5, 100.3, 179.9},
    {Dir::Horizontal, 120.5, 100.3, 115.4}, {Dir::Horizontal, 120.5, 134.9, 155.0},
    {Dir::Horizontal, 125.3, 100.3, 115.4}, {Dir::Horizontal, 125.3, 134.9, 155.0},
    {Dir::Horizontal, 130.3, 0.0, 179.9},   {Dir::Horizontal, 135.3, 0.0, 179.9},
    {Dir::Horizontal, 165.5, 0.0, 179.9},   {Dir::Horizontal, 180.3, 50.0, 110.1},
    {Dir::Horizontal, 195.4, 50.0, 110.1},  {Dir::Vertical, 20.5, 24.9, 40.2},
    {Dir::Vertical, 45.4, 130.4, 135.2},    {Dir::Vertical, 50.4, 40.5, 45.2},
    {Dir::Vertical, 50.4, 100.5, 105.3},    {Dir::Vertical, 75.3, 130.4, 135.2},
    {Dir::Vertical, 85.3, 130.4, 135.2},    {Dir::Vertical, 100.1, 40.5, 130.2},
    {Dir::Vertical, 110.5, 130.4, 135.2},   {Dir::Vertical, 115.5, 40.5, 130.2},
    {Dir::Vertical, 135.1, 115.6, 130.2},   {Dir::Vertical, 145.4, 130.2, 135.2},
    {Dir::Vertical, 155.2, 115.6, 130.2},   {Dir::Vertical, 170.5, 130.2, 135.2},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
    {173.0, 13.5, 6.9, 6.9},
};

} // namespace

PrintLayout MakeLayout01() {
    return BuildLayout({PrintLayoutId::Form01, u"01", u"Платежное поручение", u"0401060", 210.3},
                       kLabels, kCaptions, kLines, kRectangles);
}
