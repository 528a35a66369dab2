#include "print/form/layouttables.h"

// Form 0401071: "Инкассовое поручение".

namespace {

using Align = PrintDataLabel::Align;
using Place = PrintCaption::Place;
using Face = PrintCaption::Face;
using Dir = PrintLine::Dir;

const LabelRow kLabels[] = {
    {u"lbND", {58.7, 15.3, 27.8, 4.8}, Align::Left},
    {u"lbDD", {90.0, 15.3, 34.9, 4.8}, Align::Centre},
    {u"lbVP", {129.9, 15.3, 34.9, 4.8}, Align::Centre},
    {u"lbSSTATUS", {173.8, 15.3, 5.6, 4.8}, Align::Centre},
    {u"lbSUMPROP", {22.0, 25.9, 156.1, 13.5}, Align::Left},
    {u"lbINNMFKB", {8.5, 40.5, 40.5, 4.8}, Align::Left},
    {u"lbKPPA", {58.7, 40.5, 40.5, 4.8}, Align::Left},
    {u"lbSU", {117.5, 41.0, 60.6, 4.8}, Align::Left},
    {u"lbNAMKL", {0.5, 46.0, 99.2, 14.8}, Align::Left},
    {u"lbLSKL", {117.5, 56.1, 60.6, 4.8}, Align::Left},
    {u"lbMFKB", {117.5, 66.4, 60.6, 5.6}, Align::Left},
    {u"lbNAMMFKB", {0.5, 66.1, 99.2, 9.3}, Align::Left},
    {u"lbKRKB", {117.5, 72.8, 60.6, 5.6}, Align::Left},
    {u"lbMFKBPLACE", {27.5, 75.4, 72.2, 4.8}, Align::Left},
    {u"lbMF", {117.5, 81.8, 60.6, 5.6}, Align::Left},
    {u"lbNAMMF", {0.5, 81.2, 99.2, 9.3}, Align::Left},
    {u"lbKR", {117.5, 88.1, 60.6, 5.6}, Align::Left},
    {u"lbMFPLACE", {27.5, 90.5, 72.2, 4.8}, Align::Left},
    {u"lbINNMF", {8.5, 95.8, 40.5, 4.8}, Align::Left},
    {u"lbKPPB", {58.7, 95.8, 40.5, 4.8}, Align::Left},
    {u"lbLSKOR", {117.5, 96.8, 60.6, 5.6}, Align::Left},
    {u"lbNAMKOR", {0.5, 101.3, 99.2, 14.8}, Align::Left},
    {u"lbVO", {117.5, 105.8, 16.1, 5.6}, Align::Left},
    {u"lbPRIOR", {157.2, 107.2, 21.2, 5.6}, Align::Left},
    {u"lbCODBCLAS", {0.5, 120.7, 43.7, 5.6}, Align::Centre},
    {u"lbCODOKATO", {46.3, 120.7, 28.6, 5.6}, Align::Centre},
    {u"lbNALPLAT", {75.9, 120.7, 9.0, 5.6}, Align::Centre},
    {u"lbNALPER", {86.3, 120.7, 23.8, 5.6}, Align::Centre},
    {u"lbNDNAL", {111.4, 120.7, 33.1, 5.6}, Align::Centre},
    {u"lbDDNAL", {146.3, 120.7, 23.3, 5.6}, Align::Centre},
    {u"lbTYPNAL", {171.4, 120.7, 8.5, 5.6}, Align::Centre},
    {u"lbNKOR", {0.5, 127.0, 178.6, 27.8}, Align::Left},
};
const CaptionRow kCaptions[] = {
    {u"0401071", {163.0, 0.5, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Поступ. в банк плат.", {0.0, 5.8, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Списано со сч. плат.", {39.7, 5.8, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"ИНКАССОВОЕ ПОРУЧЕНИЕ №", {0.5, 15.3, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Дата", {90.0, 20.6, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Вид платежа", {129.9, 20.6, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Сумма прописью", {0.5, 25.9, 17.2, 11.4}, Place::Wrapped, Face::Caption},
    {u"ИНН", {0.5, 40.7, 0.0, 0.0}, Place::Fitted, Face::Caption},  // (payer)
    {u"КПП", {51.3, 40.7, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer)
    {u"Сумма", {101.3, 40.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Сч. №", {101.3, 55.8, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer account)
    {u"Плательщик", {0.5, 61.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 66.1, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (payer bank)
    {u"Сч. №", {101.3, 71.4, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer bank)
    {u"Банк плательщика", {0.5, 76.2, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 81.2, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (receiver bank)
    {u"Сч. №", {101.3, 86.5, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver bank)
    {u"Банк получателя", {0.5, 91.3, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"№ ч. плат.", {0.5, 196.1, 9.0, 9.0}, Place::Centred, Face::Caption},
    {u"ИНН", {0.5, 96.0, 0.0, 0.0}, Place::Fitted, Face::Caption},     // (receiver)
    {u"КПП", {51.3, 96.0, 0.0, 0.0}, Place::Fitted, Face::Caption},    // (receiver)
    {u"Сч. №", {101.3, 96.0, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver account)
    {u"Вид оп.", {101.3, 106.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назн. пл.", {101.3, 110.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Очер. плат.", {135.7, 107.2, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Код", {101.3, 115.9, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Рез. поле", {135.7, 114.6, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Получатель", {0.5, 116.4, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назначение платежа", {0.5, 156.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Подписи", {50.8, 161.9, 59.5, 4.0}, Place::Centred, Face::Caption},
    {u"Отметки банка получателя", {124.9, 161.9, 53.2, 4.0}, Place::Centred, Face::Caption},
    {u"М.П.", {2.1, 176.7, 46.8, 4.0}, Place::Centred, Face::Caption},
    {u"Дата помещения в картотеку", {124.9, 195.8, 53.2, 4.0}, Place::Centred, Face::Caption},
    {u"№ плат. ордера", {11.1, 196.1, 14.0, 9.0}, Place::Centred, Face::Caption},
    {u"Дата плат. ордера", {25.9, 196.1, 24.1, 9.0}, Place::Centred, Face::Caption},
    {u"Сумма частичного платежа", {51.3, 196.1, 29.1, 9.0}, Place::Centred, Face::Caption},
    {u"Сумма остатка платежа", {81.0, 196.1, 29.1, 9.0}, Place::Centred, Face::Caption},
    {u"Подпись", {111.1, 196.1, 14.0, 9.0}, Place::Centred, Face::Caption},
    {u"Отметки банка плательщика", {124.9, 214.8, 53.2, 4.0}, Place::Centred, Face::Caption},
};
const LineRow kLines[] = {
    {Dir::Horizontal, 5.4, 0.0, 34.9},      {Dir::Horizontal, 5.4, 40.0, 74.9},
    {Dir::Horizontal, 20.5, 90.0, 124.9},   {Dir::Horizontal, 20.5, 129.9, 164.8},
    {Dir::Horizontal, 40.3, 0.0, 179.9},    {Dir::Horizontal, 45.4, 0.0, 100.0},
    {Dir::Horizontal, 55.4, 100.3, 179.9},  {Dir::Horizontal, 65.5, 0.0, 115.4},
    {Dir::Horizontal, 70.5, 100.3, 115.4},  {Dir::Horizontal, 80.6, 0.0, 179.9},
    {Dir::Horizontal, 85.6, 100.3, 115.4},  {Dir::Horizontal, 95.6, 0.0, 115.4},
    {Dir::Horizontal, 100.7, 0.0, 100.0},   {Dir::Horizontal, 105.7, 100.3, 179.9},
    {Dir::Horizontal, 110.5, 100.3, 115.4}, {Dir::Horizontal, 113.1, 134.9, 155.0},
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
    {Dir::Vertical, 135.1, 105.8, 120.4},   {Dir::Vertical, 145.4, 120.7, 125.4},
    {Dir::Vertical, 155.2, 105.8, 120.4},   {Dir::Vertical, 170.5, 120.7, 125.4},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
    {173.0, 13.5, 6.9, 6.9},
};

} // namespace

PrintLayout MakeLayout06() {
    return BuildLayout({PrintLayoutId::Form06, u"06", u"Инкассовое поручение", u"0401071", 271.7},
                       kLabels, kCaptions, kLines, kRectangles);
}
