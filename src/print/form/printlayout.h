#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The five printed forms as data: every item of a layout with its place on the report
// band in millimetres (x to the right, y downwards from the band's top left corner).

enum class PrintLayoutId { Form01, Form02, Form06, Form09, Form16 };

struct MmRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// A label that shows a value of the document (see FillPrintForm): fixed box, text
// wrapped at word boundaries from the top of the box, what does not fit is cut off.
struct PrintDataLabel {
    enum class Align { Left, Centre };
    QString name; // "lb" + column, or lbSUMPROP, lbMFKBPLACE, lbMFPLACE
    MmRect box;
    Align align = Align::Left;
};

// A static caption. Fitted: one line from (left, top), the size follows the text.
// Centred: each line centred in the fixed box. Wrapped: left-aligned, wrapped in it.
struct PrintCaption {
    enum class Place { Fitted, Centred, Wrapped };
    enum class Face { Caption, Heading }; // Arial 8 pt; Times New Roman 11 pt
    QString text;
    MmRect box; // width and height are 0 for fitted captions
    Place place = Place::Fitted;
    Face face = Face::Caption;
};

// A line given by the position of its middle: y for a horizontal line (from and to are
// x), x for a vertical one (from and to are y).
struct PrintLine {
    enum class Dir { Horizontal, Vertical };
    Dir dir = Dir::Horizontal;
    double at = 0;
    double from = 0;
    double to = 0;
};

struct PrintLayout {
    PrintLayoutId id = PrintLayoutId::Form01;
    QString className;   // "TOrvexPrintForm01"
    QString code;        // "01", as on the command line
    QString caption;     // window caption of the print form
    QString reportTitle; // "Платежное поручение"; the filled title adds the number
    QString formCode;    // "0401060"
    double bandHeight = 0;
    int designPenWidth = 3;
    QList<PrintDataLabel> labels;
    QList<PrintCaption> captions;
    QList<PrintLine> lines;
    QList<MmRect> rectangles;

    const PrintDataLabel *label(const QString &name) const;
};

// Page set-up shared by every layout: A4 portrait, the band at the margins.
inline constexpr double kPageWidthMm = 210.0;
inline constexpr double kPageHeightMm = 297.0;
inline constexpr double kMarginLeftMm = 20.0;
inline constexpr double kMarginTopMm = 10.0;
inline constexpr double kMarginRightMm = 10.0;
inline constexpr double kMarginBottomMm = 10.0;
inline constexpr double kBandWidthMm = 180.2;

// The layout as first designed: the form of its time.
const PrintLayout &PrintLayoutOf(PrintLayoutId id);
// The edition of the layout in force on a document's date: a form changed by the Bank of
// Russia prints a document dated from the change on its new layout, an older document on
// the layout of its time. An invalid date gives the latest edition.
const PrintLayout &PrintLayoutOf(PrintLayoutId id, const QDate &date);
// The dates from which later editions of the layout are in force, in order.
QList<QDate> PrintLayoutEditions(PrintLayoutId id);
const QList<PrintLayoutId> &AllPrintLayouts();

// The layout of a document by its operation kind VO: 2, 6, 9 and 16 have their own,
// any other value (or an empty or unreadable one) prints as a payment order.
PrintLayoutId PrintLayoutForOperation(const QVariant &vo);

// "01", "02", "06", "09", "16"; nullopt for any other text.
std::optional<PrintLayoutId> PrintLayoutFromCode(const QString &code);

// The items of the editor's submenu "Просмотр в &виде", in menu order.
struct ViewAsItem {
    QString text;          // "Платежное &поручение"
    QString componentName; // the menu item's object name
    PrintLayoutId layout;
};
const QList<ViewAsItem> &ViewAsItems();
