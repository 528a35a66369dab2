#include "print/printrender.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double kMmPerInch = 25.4;
// A line that reaches into the bottom of its box by less than this still prints:
// the boxes are rounded to 0.1 mm.
constexpr double kFitToleranceMm = 0.05;

// Text is laid out and measured at one resolution whatever the device's, and drawn
// scaled to it: a line break, the lines a box holds and the size a word prints in are
// the same on a printer of 180 dpi, on the screen and in the PDF.
constexpr int kTextDpi = 1200;

const QPaintDevice &TextDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(kTextDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFont MakeFont(const QString &family, double points, QFont::StyleHint hint) {
    InstallPrintFontSubstitutes();
    QFont font(family);
    font.setStyleHint(hint, QFont::PreferOutline);
    font.setPointSizeF(points);
    // Unhinted metrics: the text wraps the same on the screen, the printer and in PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Millimetres of the sheet in device units.
class MmScale {
public:
    explicit MmScale(const QPaintDevice &device)
        : m_x(device.logicalDpiX() / kMmPerInch), m_y(device.logicalDpiY() / kMmPerInch) {}
    double x(double mm) const { return (kMarginLeftMm + mm) * m_x; }
    double y(double mm) const { return (kMarginTopMm + mm) * m_y; }
    double width(double mm) const { return mm * m_x; }
    double height(double mm) const { return mm * m_y; }
    QRectF rect(const MmRect &box) const {
        return {x(box.left), y(box.top), width(box.width), height(box.height)};
    }
    double dotsPerMm() const { return std::min(m_x, m_y); }

private:
    double m_x;
    double m_y;
};

// None: one line per paragraph. InBox: wrapped at word boundaries, and a word wider than
// the box breaks anywhere (fixed captions). Words: wrapped at word boundaries only; a word
// wider than the box prints whole in a smaller size (data labels), see FitWords.
enum class Wrap { None, InBox, Words };

// The smallest size a data label shrinks to so that its widest word fits its box, and how
// far it is then narrowed (per cent of its normal width) before the word is cut.
constexpr double kMinDataPoints = 6.0;
constexpr int kMinDataStretch = 70;

// Text in a box from its top edge; lines below the box's bottom are left out, and what a
// line holds beyond the box's right edge is cut there.
void DrawText(QPainter &painter, const MmScale &scale, const QString &text, const QFont &font,
              const QRectF &box, Qt::Alignment align, Wrap wrap) {
    QTextOption option(align);
    option.setWrapMode(wrap == Wrap::InBox   ? QTextOption::WrapAtWordBoundaryOrAnywhere
                       : wrap == Wrap::Words ? QTextOption::WordWrap
                                             : QTextOption::NoWrap);
    const double bottom = box.bottom() + scale.height(kFitToleranceMm);
    double y = box.top();
    bool first = true;
    if (wrap == Wrap::Words) {
        painter.save();
        // Only the right and left edges cut (with the tolerance of the boxes): the first
        // line prints even when taller.
        const double slack = scale.width(kFitToleranceMm);
        painter.setClipRect(QRectF(box.left() - slack, box.top() - box.height(),
                                   box.width() + 2 * slack, box.height() * 3 + scale.y(400)),
                            Qt::IntersectClip);
    }
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font, &TextDevice());
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QList<QTextLine> lines;
        bool full = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrap == Wrap::None ? 1e6 : box.width());
            line.setPosition(QPointF(0, y));
            if (!first && y + line.height() > bottom) {
                full = true;
                break;
            }
            lines.append(line);
            y += line.height();
            first = false;
        }
        layout.endLayout();
        for (const QTextLine &line : lines)
            line.draw(&painter, QPointF(box.left(), 0));
        if (full)
            break;
    }
    if (wrap == Wrap::Words)
        painter.restore();
}

// The font a data label prints in: its own size, or a smaller one, down to kMinDataPoints
// and then narrowed down to kMinDataStretch, in which the widest word of the text fits the
// box's width. A word is never split: dates, accounts and codes print whole, or (wider
// than the box even so) cut at the box's edge.
QFont FitWords(const QString &text, const QFont &font, const QRectF &box) {
    const auto widest = [&text](const QFont &f) {
        const QFontMetricsF metrics(f, &TextDevice());
        double width = 0;
        for (const QStringView line : QStringView(text).tokenize(u'\n'))
            for (const QStringView word : line.tokenize(u' ', Qt::SkipEmptyParts))
                width = std::max(width, metrics.horizontalAdvance(word.toString()));
        return width;
    };
    // A word that fits keeps its size; one that does not is made a little narrower than
    // the box, so that it does not touch the box's edges.
    double width = widest(font);
    if (width <= box.width())
        return font;
    const double room = box.width() * 0.995;
    QFont smaller = font;
    double points = font.pointSizeF();
    while (points > kMinDataPoints && width > room) {
        points = std::max(kMinDataPoints, std::min(points - 0.25, points * room / width));
        smaller.setPointSizeF(points);
        width = widest(smaller);
    }
    int stretch = 100;
    while (stretch > kMinDataStretch && width > room) {
        stretch = std::max(kMinDataStretch, std::min(stretch - 2, int(stretch * room / width)));
        smaller.setStretch(stretch);
        width = widest(smaller);
    }
    return smaller;
}

QPen ShapePen(const MmScale &scale, int penWidth) {
    const double dots = std::max(PenThicknessMm(penWidth) * scale.dotsPerMm(), 1.0);
    QPen pen(Qt::black, dots, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

} // namespace

void InstallPrintFontSubstitutes() {
    static const bool installed = [] {
        QFont::insertSubstitution(u"Times New Roman"_s, u"Liberation Serif"_s);
        QFont::insertSubstitution(u"Arial"_s, u"Liberation Sans"_s);
        return true;
    }();
    Q_UNUSED(installed);
}

QFont PrintDataFont() {
    return MakeFont(u"Times New Roman"_s, 11, QFont::Serif);
}

QFont PrintCaptionFont() {
    return MakeFont(u"Arial"_s, 8, QFont::SansSerif);
}

QFont PrintHeadingFont() {
    return PrintDataFont();
}

double PenThicknessMm(int penWidth) {
    return std::max(penWidth, 0) * 0.1;
}

void RenderPrintForm(QPainter &painter, const FilledPrintForm &form) {
    Q_ASSERT(form.layout);
    const PrintLayout &layout = *form.layout;
    const QPaintDevice &device = *painter.device();
    const MmScale scale(device);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(ShapePen(scale, form.penWidth));
    for (const PrintLine &line : layout.lines) {
        if (line.dir == PrintLine::Dir::Horizontal)
            painter.drawLine(QPointF(scale.x(line.from), scale.y(line.at)),
                             QPointF(scale.x(line.to), scale.y(line.at)));
        else
            painter.drawLine(QPointF(scale.x(line.at), scale.y(line.from)),
                             QPointF(scale.x(line.at), scale.y(line.to)));
    }
    for (const MmRect &rect : layout.rectangles)
        painter.drawRect(scale.rect(rect));

    painter.setPen(Qt::black);
    painter.scale(double(device.logicalDpiX()) / kTextDpi, double(device.logicalDpiY()) / kTextDpi);
    const MmScale text(TextDevice());
    const QFont caption = PrintCaptionFont();
    const QFont heading = PrintHeadingFont();
    for (const PrintCaption &item : layout.captions) {
        const QFont &font = item.face == PrintCaption::Face::Heading ? heading : caption;
        const QRectF box = text.rect(item.box);
        switch (item.place) {
        case PrintCaption::Place::Fitted:
            DrawText(painter, text, item.text, font, box, Qt::AlignLeft, Wrap::None);
            break;
        case PrintCaption::Place::Centred:
            DrawText(painter, text, item.text, font, box, Qt::AlignHCenter, Wrap::InBox);
            break;
        case PrintCaption::Place::Wrapped:
            DrawText(painter, text, item.text, font, box, Qt::AlignLeft, Wrap::InBox);
            break;
        }
    }

    const QFont data = PrintDataFont();
    for (const PrintDataLabel &label : layout.labels) {
        const QString value = form.text(label.name);
        if (value.trimmed().isEmpty())
            continue;
        const Qt::Alignment align =
            label.align == PrintDataLabel::Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
        const QRectF box = text.rect(label.box);
        DrawText(painter, text, value, FitWords(value, data, box), box, align, Wrap::Words);
    }
    painter.restore();
}
