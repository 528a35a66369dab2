#include "print/form/layouttables.h"

// Form 0401061: "Платежное требование".

namespace {

using Align = PrintDataLabel::Align;
using Place = PrintCaption::Place;
using Face = PrintCaption::Face;
using Dir = PrintLine::Dir;

const LabelRow kLabels[] = {
    {u"lbND", {59.3, 15.3, 29.9, 4.8}, Align::Left},
    {u"lbDD", {90.0, 15.3, 34.9, 4.8}, Align::Centre},
    {u"lbVP", {129.9, 15.3, 34.9, 4.8}, Align::Centre},
    {u"lbSUMPROP", {22.0, 40.7, 156.1, 13.5}, Align::Left},
    {u"lbPAYCOND", {22.0, 25.9, 126.5, 12.4}, Align::Left},
    {u"lbACCEPT", {171.7, 25.9, 7.9, 12.4}, Align::Left},
    {u"lbINNMFKB", {8.5, 55.3, 40.5, 4.8}, Align::Left},
    {u"lbSU", {117.5, 55.8, 60.6, 4.8}, Align::Left},
    {u"lbNAMKL", {0.5, 60.9, 99.2, 14.8}, Align::Left},
    {u"lbLSKL", {117.5, 70.9, 60.6, 4.8}, Align::Left},
    {u"lbMFKB", {117.5, 81.2, 60.6, 5.6}, Align::Left},
    {u"lbNAMMFKB", {0.5, 81.0, 99.2, 9.3}, Align::Left},
    {u"lbKRKB", {117.5, 87.6, 60.6, 5.6}, Align::Left},
    {u"lbMFKBPLACE", {27.5, 90.5, 72.2, 4.8}, Align::Left},
    {u"lbMF", {117.5, 96.6, 60.6, 5.6}, Align::Left},
    {u"lbNAMMF", {0.5, 96.3, 99.2, 9.3}, Align::Left},
    {u"lbKR", {117.5, 102.9, 60.6, 5.6}, Align::Left},
    {u"lbMFPLACE", {27.5, 105.6, 72.2, 4.8}, Align::Left},
    {u"lbINNMF", {8.5, 110.6, 40.5, 5.6}, Align::Left},
    {u"lbLSKOR", {117.5, 111.7, 60.6, 5.6}, Align::Left},
    {u"lbNAMKOR", {0.5, 116.2, 99.2, 14.8}, Align::Left},
    {u"lbVO", {117.5, 120.4, 16.1, 5.6}, Align::Left},
    {u"lbPRIOR", {157.2, 122.0, 21.2, 5.6}, Align::Left},
    {u"lbNKOR", {0.5, 141.8, 178.6, 23.5}, Align::Left},
};
const CaptionRow kCaptions[] = {
    {u"0401061", {163.0, 0.3, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Поступ. в банк плат.", {0.0, 5.8, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Оконч. срока акцепта", {40.0, 5.8, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Списано со сч. плат.", {79.9, 5.8, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"ПЛАТЕЖНОЕ ТРЕБОВАНИЕ №", {0.5, 15.3, 0.0, 0.0}, Place::Fitted, Face::Heading},
    {u"Дата", {90.0, 20.6, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Вид платежа", {129.9, 20.6, 34.9, 4.5}, Place::Centred, Face::Caption},
    {u"Сумма прописью", {0.5, 40.7, 17.2, 11.4}, Place::Wrapped, Face::Caption},
    {u"Условие оплаты", {0.5, 25.9, 17.2, 11.4}, Place::Wrapped, Face::Caption},
    {u"Срок для акцепта", {150.8, 25.9, 17.2, 11.4}, Place::Wrapped, Face::Caption},
    {u"ИНН", {0.5, 55.6, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer)
    {u"Сумма", {101.3, 55.6, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Сч. №", {101.3, 70.6, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer account)
    {u"Плательщик", {0.5, 75.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 81.0, 0.0, 0.0}, Place::Fitted, Face::Caption},   // (payer bank)
    {u"Сч. №", {101.3, 86.3, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (payer bank)
    {u"Банк плательщика", {0.5, 90.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"БИК", {101.3, 96.0, 0.0, 0.0}, Place::Fitted, Face::Caption},    // (receiver bank)
    {u"Сч. №", {101.3, 101.3, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver bank)
    {u"Банк получателя", {0.5, 106.1, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"№ ч. плат.", {0.5, 206.6, 9.0, 9.0}, Place::Centred, Face::Caption},
    {u"ИНН", {0.5, 110.9, 0.0, 0.0}, Place::Fitted, Face::Caption},     // (receiver)
    {u"Сч. №", {101.3, 110.9, 0.0, 0.0}, Place::Fitted, Face::Caption}, // (receiver account)
    {u"Вид оп.", {101.3, 120.7, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назн. пл.", {101.3, 125.4, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Очер. плат.", {135.7, 122.0, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Код", {101.3, 130.4, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Рез. поле", {135.7, 129.4, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Получатель", {0.5, 131.0, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Назначение платежа", {0.5, 136.8, 0.0, 0.0}, Place::Fitted, Face::Caption},
    {u"Подписи", {50.8, 172.5, 59.5, 4.0}, Place::Centred, Face::Caption},
    {u"Дата отсылки (вручения) плательщику предусмотренных договором документов",
     {0.5, 166.4, 0.0, 0.0},
     Place::Fitted,
     Face::Caption},
    {u"Отметки банка получателя", {124.9, 172.5, 53.2, 4.0}, Place::Centred, Face::Caption},
    {u"М.П.", {2.1, 187.3, 46.8, 4.0}, Place::Centred, Face::Caption},
    {u"Дата помещения в картотеку", {124.9, 206.4, 53.2, 4.0}, Place::Centred, Face::Caption},
    {u"№ плат. ордера", {11.1, 206.6, 14.0, 9.0}, Place::Centred, Face::Caption},
    {u"Дата плат. ордера", {25.9, 206.6, 24.1, 9.0}, Place::Centred, Face::Caption},
    {u"Сумма частичного платежа", {51.3, 206.6, 29.1, 9.0}, Place::Centred, Face::Caption},
    {u"Сумма остатка платежа", {81.0, 206.6, 29.1, 9.0}, Place::Centred, Face::Caption},
    {u"Подпись", {111.1, 206.6, 14.0, 9.0}, Place::Centred, Face::Caption},
    {u"Отметки банка плательщика", {124.9, 225.4, 53.2, 4.0}, Place::Centred, Face::Caption},
};
const LineRow kLines[] = {
    {Dir::Horizontal, 5.4, 0.0, 34.9},      {Dir::Horizontal, 5.4, 40.0, 74.9},
    {Dir::Horizontal, 5.4, 79.9, 114.8},    {Dir::Horizontal, 20.5, 90.0, 124.9},
    {Dir::Horizontal, 20.5, 129.9, 164.8},  {Dir::Horizontal, 25.3, 0.0, 179.9},
    {Dir::Horizontal, 40.1, 0.0, 179.9},    {Dir::Horizontal, 55.2, 0.0, 179.9},
    {Dir::Horizontal, 70.2, 100.3, 179.9},  {Dir::Horizontal, 80.3, 0.0, 115.4},
    {Dir::Horizontal, 85.3, 100.3, 115.4},  {Dir::Horizontal, 95.4, 0.0, 179.9},
    {Dir::Horizontal, 100.4, 100.3, 115.4}, {Dir::Horizontal, 110.5, 0.0, 115.4},
    {Dir::Horizontal, 120.5, 100.3, 179.9}, {Dir::Horizontal, 125.3, 100.3, 115.4},
    {Dir::Horizontal, 127.9, 134.9, 155.0}, {Dir::Horizontal, 130.3, 100.3, 115.4},
    {Dir::Horizontal, 135.3, 0.0, 179.9},   {Dir::Horizontal, 171.1, 0.0, 179.9},
    {Dir::Horizontal, 186.1, 50.0, 110.1},  {Dir::Horizontal, 201.2, 50.0, 110.1},
    {Dir::Horizontal, 206.2, 0.0, 124.9},   {Dir::Horizontal, 216.0, 0.0, 124.9},
    {Dir::Vertical, 10.5, 206.1, 261.1},    {Dir::Vertical, 20.5, 25.4, 40.2},
    {Dir::Vertical, 20.5, 39.7, 55.0},      {Dir::Vertical, 25.3, 206.1, 261.1},
    {Dir::Vertical, 50.4, 206.1, 261.1},    {Dir::Vertical, 80.3, 206.1, 261.1},
    {Dir::Vertical, 100.1, 55.3, 135.2},    {Dir::Vertical, 110.5, 206.1, 261.1},
    {Dir::Vertical, 115.5, 55.3, 135.2},    {Dir::Vertical, 135.1, 120.7, 135.2},
    {Dir::Vertical, 149.6, 25.4, 40.0},     {Dir::Vertical, 155.2, 120.7, 135.2},
    {Dir::Vertical, 170.5, 25.4, 40.0},
};
const MmRect kRectangles[] = {
    {158.2, 0.0, 22.0, 5.3},
};

} // namespace

PrintLayout MakeLayout02() {
    return BuildLayout({PrintLayoutId::Form02, u"02", u"Платежное требование", u"0401061", 271.7},
                       kLabels, kCaptions, kLines, kRectangles);
}
