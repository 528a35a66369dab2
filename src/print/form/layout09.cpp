#include "print/form/layouttables.h"

using namespace Qt::StringLiterals;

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

// Form 0401108 as Указание Банка России от 29.12.2008 № 2161-У «О порядке составления и
// оформления мемориального ордера», приложение 1, gives it (the form's items as published
// at zakonbase.ru/content/part/600780): the compiler, number and date, the debit and the
// credit account each with its name, the amount in figures and in words, the document's
// code, the content of the operation, the signatures and the enclosures. It has none of
// the payment order's bank, INN, KPP and priority boxes.

namespace {

using Align = PrintDataLabel::Align;
using Face = PrintCaption::Face;
using Place = PrintCaption::Place;

const LineRow kLines2161[] = {
    {Dir::Horizontal, 12.6, 18.0, 140.1},  {Dir::Horizontal, 20.5, 90.0, 124.9},
    {Dir::Horizontal, 26.0, 0.0, 179.9},   {Dir::Horizontal, 34.0, 0.0, 140.1},
    {Dir::Horizontal, 44.0, 0.0, 140.1},   {Dir::Horizontal, 52.0, 0.0, 140.1},
    {Dir::Horizontal, 62.0, 0.0, 179.9},   {Dir::Horizontal, 74.0, 0.0, 179.9},
    {Dir::Horizontal, 100.0, 0.0, 179.9},  {Dir::Horizontal, 112.0, 50.0, 110.1},
    {Dir::Horizontal, 122.0, 50.0, 110.1}, {Dir::Horizontal, 131.4, 22.0, 58.0},
    {Dir::Horizontal, 131.4, 81.0, 112.0}, {Dir::Vertical, 20.5, 62.0, 74.0},
    {Dir::Vertical, 100.1, 26.0, 62.0},    {Dir::Vertical, 140.1, 26.0, 74.0},
    {Dir::Vertical, 158.9, 62.0, 74.0},
};
const MmRect kRectangles2161[] = {
    {158.2, 0.0, 22.0, 5.3},
};

} // namespace

PrintLayout MakeLayout09Of2161U() {
    PrintLayout layout = BuildLayout(
        {PrintLayoutId::Form09, u"09", u"Мемориальный ордер", u"0401108", 136.0}, {}, {});
    layout.labels = {
        // The compiler: the bank's name (its place, when split off, is not printed).
        {u"lbNAMMFKB"_s, {20.0, 7.8, 120.0, 4.8}, Align::Left},
        {u"lbND"_s, {55.0, 15.3, 27.8, 4.8}, Align::Left},
        {u"lbDD"_s, {90.0, 15.3, 34.9, 4.8}, Align::Centre},
        {u"lbNAMKL"_s, {0.5, 34.5, 99.2, 9.3}, Align::Left},
        {u"lbLSKL"_s, {101.5, 36.6, 38.0, 4.8}, Align::Left},
        {u"lbSU"_s, {141.5, 45.6, 37.5, 4.8}, Align::Centre},
        {u"lbNAMKOR"_s, {0.5, 52.5, 99.2, 9.3}, Align::Left},
        {u"lbLSKOR"_s, {101.5, 54.6, 38.0, 4.8}, Align::Left},
        {u"lbSUMPROP"_s, {22.0, 62.6, 117.5, 11.0}, Align::Left},
        // The document's code: its operation kind, 09.
        {u"lbVO"_s, {159.5, 62.6, 19.8, 4.8}, Align::Centre},
        {u"lbNKOR"_s, {0.5, 74.6, 178.6, 17.4}, Align::Left},
    };
    const auto at = [](const char16_t *text, double left, double top, Face face = Face::Caption) {
        return PrintCaption{QString::fromUtf16(text), {left, top, 0, 0}, Place::Fitted, face};
    };
    const auto centred = [](const char16_t *text, double left, double top, double width,
                            double height) {
        return PrintCaption{
            QString::fromUtf16(text), {left, top, width, height}, Place::Centred, Face::Caption};
    };
    const auto wrapped = [](const char16_t *text, double left, double top, double width,
                            double height) {
        return PrintCaption{
            QString::fromUtf16(text), {left, top, width, height}, Place::Wrapped, Face::Caption};
    };
    layout.captions = {
        at(u"0401108", 163.0, 0.3, Face::Heading),
        at(u"Код формы документа по ОКУД", 112.0, 1.2),
        at(u"Составитель", 0.5, 8.4),
        at(u"МЕМОРИАЛЬНЫЙ ОРДЕР №", 0.5, 15.3, Face::Heading),
        centred(u"Дата", 90.0, 20.9, 34.9, 4.5),
        centred(u"Наименование счета", 0.0, 28.0, 100.1, 4.0),
        centred(u"Дебет", 100.1, 26.6, 40.0, 3.6),
        centred(u"счета", 100.1, 30.0, 40.0, 3.6),
        centred(u"Сумма цифрами", 140.1, 28.0, 39.8, 4.0),
        centred(u"Наименование счета", 0.0, 46.0, 100.1, 4.0),
        centred(u"Кредит", 100.1, 44.6, 40.0, 3.6),
        centred(u"счета", 100.1, 48.0, 40.0, 3.6),
        wrapped(u"Сумма прописью", 0.5, 62.6, 17.2, 8.2),
        wrapped(u"Шифр документа", 141.0, 62.6, 17.2, 8.2),
        wrapped(u"Содержание операции, наименование, номер и дата документа, на основании "
                u"которого составлен мемориальный ордер",
                0.5, 92.4, 178.6, 7.4),
        centred(u"Подписи", 50.8, 100.8, 59.5, 4.0),
        at(u"Приложение:", 0.5, 128.0),
        at(u"документов на", 59.0, 128.0),
        at(u"листах.", 113.0, 128.0),
    };
    for (const LineRow &row : kLines2161)
        layout.lines.append({row.dir, row.at, row.from, row.to});
    for (const MmRect &rect : kRectangles2161)
        layout.rectangles.append(rect);
    return layout;
}
