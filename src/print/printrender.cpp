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

namespace {

// The register's measures on one device, in device units.
class RegisterMetrics {
public:
    explicit RegisterMetrics(QPaintDevice *device)
        : m_layout(DocumentRegisterLayout()), m_device(device),
          m_dots(device->logicalDpiY() / kMmPerInch), m_dotsX(device->logicalDpiX() / kMmPerInch),
          m_text(MakeFont(u"Times New Roman"_s, 9, QFont::Serif)), m_caption(PrintCaptionFont()),
          m_title(MakeFont(u"Times New Roman"_s, 13, QFont::Serif)) {
        m_title.setBold(true);
        m_caption.setBold(true);
    }
    const RegisterLayout &layout() const { return m_layout; }
    double x(double mm) const { return mm * m_dotsX; }
    double y(double mm) const { return mm * m_dots; }
    const QFont &text() const { return m_text; }
    const QFont &caption() const { return m_caption; }
    const QFont &title() const { return m_title; }
    QPaintDevice *device() const { return m_device; }

    double lineHeight(const QFont &font) const { return QFontMetricsF(font, m_device).height(); }
    // The height of a wrapped text in a cell of this width (device units).
    double wrappedHeight(const QString &text, const QFont &font, double width) const {
        if (text.isEmpty())
            return lineHeight(font);
        QTextLayout layout(text, font, m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        return height;
    }
    double cellWidth(const RegisterColumn &column) const {
        return x(column.width - 2 * kCellPadMm);
    }
    double rowHeight(const RegisterRow &row) const {
        double height = lineHeight(m_text);
        for (const RegisterColumn &column : m_layout.columns) {
            if (column.field == RegisterColumn::Field::Purpose)
                continue;
            height =
                std::max(height, wrappedHeight(row.text(column.field), m_text, cellWidth(column)));
        }
        return height + 2 * y(m_layout.rowPadding);
    }
    double headerHeight() const {
        double height = y(m_layout.headerRowHeight);
        for (const RegisterColumn &column : m_layout.columns)
            height = std::max(height, wrappedHeight(column.caption, m_caption, cellWidth(column)) +
                                          2 * y(m_layout.rowPadding));
        return height;
    }
    double headingHeight(const DocumentRegister &reg) const {
        double height = lineHeight(m_title) + y(1.0);
        if (!reg.firm.isEmpty())
            height += lineHeight(m_text);
        if (!reg.period.isEmpty())
            height += lineHeight(m_text);
        return height + y(3.0);
    }
    double totalsHeight(const DocumentRegister &reg) const {
        const double width = x(m_layout.tableWidth());
        return y(3.0) + wrappedHeight(reg.countLine(), m_text, width) +
               wrappedHeight(reg.totalLine(), m_text, width);
    }
    double top() const { return y(m_layout.marginTop); }
    // The bottom of the table's room: the page number stands below it.
    double bottom() const {
        return y(m_layout.pageHeight - m_layout.marginBottom) - lineHeight(m_text) - y(1.0);
    }

    static constexpr double kCellPadMm = 1.0;

private:
    const RegisterLayout &m_layout;
    QPaintDevice *m_device;
    double m_dots;
    double m_dotsX;
    QFont m_text;
    QFont m_caption;
    QFont m_title;
};

void DrawCell(QPainter &painter, const RegisterMetrics &m, const QString &text, const QFont &font,
              const QRectF &cell, const RegisterColumn &column) {
    const QRectF box = cell.adjusted(m.x(RegisterMetrics::kCellPadMm), m.y(m.layout().rowPadding),
                                     -m.x(RegisterMetrics::kCellPadMm), 0);
    painter.setFont(font);
    if (column.field == RegisterColumn::Field::Purpose) {
        const QFontMetricsF metrics(font, m.device());
        painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()),
                         metrics.elidedText(text, Qt::ElideRight, box.width()));
        return;
    }
    QTextOption option(column.right                                    ? Qt::AlignRight
                       : column.align == PrintDataLabel::Align::Centre ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font, m.device());
    layout.setTextOption(option);
    layout.beginLayout();
    double y = box.top();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(box.left(), 0));
}

} // namespace

QList<RegisterPage> PaginateRegister(const DocumentRegister &reg, QPaintDevice *device) {
    const RegisterMetrics m(device);
    QList<RegisterPage> pages;
    RegisterPage page;
    double y = m.top() + m.headingHeight(reg) + m.headerHeight();
    for (int row = 0; row < reg.count(); ++row) {
        const double height = m.rowHeight(reg.rows.at(row));
        if (y + height > m.bottom() && page.last > page.first) {
            pages.append(page);
            page = {row, row};
            y = m.top() + m.headerHeight();
        }
        y += height;
        page.last = row + 1;
    }
    pages.append(page);
    if (y + m.totalsHeight(reg) > m.bottom() && reg.count() > 0)
        pages.append({reg.count(), reg.count()});
    return pages;
}

void RenderRegisterPage(QPainter &painter, const DocumentRegister &reg,
                        const QList<RegisterPage> &pages, int page) {
    Q_ASSERT(page >= 0 && page < pages.size());
    const RegisterMetrics m(painter.device());
    const RegisterLayout &layout = m.layout();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const double left = m.x(layout.marginLeft);
    const double width = m.x(layout.tableWidth());
    double y = m.top();
    painter.setPen(Qt::black);
    if (page == 0) {
        painter.setFont(m.title());
        const double title = m.lineHeight(m.title());
        painter.drawText(QRectF(left, y, width, title), Qt::AlignHCenter | Qt::AlignTop, reg.title);
        y += title + m.y(1.0);
        painter.setFont(m.text());
        for (const QString &line : {reg.firm, reg.period}) {
            if (line.isEmpty())
                continue;
            const double height = m.lineHeight(m.text());
            painter.drawText(QRectF(left, y, width, height), Qt::AlignHCenter | Qt::AlignTop, line);
            y += height;
        }
        y += m.y(3.0);
    }
    const RegisterPage &rows = pages.at(page);
    const bool table = rows.last > rows.first || reg.count() == 0 || page == 0;
    QPen pen(Qt::black, std::max(0.2 * m.y(1.0), 1.0));
    if (table) {
        const auto drawRow = [&](double height, const auto &textOf, const QFont &font,
                                 bool header) {
            double x = left;
            painter.setPen(pen);
            painter.drawRect(QRectF(left, y, width, height));
            for (const RegisterColumn &column : layout.columns) {
                const QRectF cell(x, y, m.x(column.width), height);
                if (x > left)
                    painter.drawLine(QPointF(x, y), QPointF(x, y + height));
                painter.setPen(Qt::black);
                RegisterColumn drawn = column;
                if (header) {
                    drawn.align = PrintDataLabel::Align::Centre;
                    drawn.right = false;
                    drawn.field = RegisterColumn::Field::Number; // wrapped, not cut
                }
                DrawCell(painter, m, textOf(column), font, cell, drawn);
                painter.setPen(pen);
                x += m.x(column.width);
            }
            y += height;
        };
        drawRow(
            m.headerHeight(), [](const RegisterColumn &column) { return column.caption; },
            m.caption(), true);
        for (int index = rows.first; index < rows.last; ++index) {
            const RegisterRow &row = reg.rows.at(index);
            drawRow(
                m.rowHeight(row),
                [&row](const RegisterColumn &column) { return row.text(column.field); }, m.text(),
                false);
        }
    }
    if (page == pages.size() - 1) {
        painter.setPen(Qt::black);
        painter.setFont(m.text());
        y += m.y(3.0);
        for (const QString &line : {reg.countLine(), reg.totalLine()}) {
            const double height = m.wrappedHeight(line, m.text(), width);
            painter.drawText(QRectF(left, y, width, height), Qt::AlignLeft | Qt::TextWordWrap,
                             line);
            y += height;
        }
    }
    painter.setPen(Qt::black);
    painter.setFont(m.text());
    const double footer = m.y(layout.pageHeight - layout.marginBottom) - m.lineHeight(m.text());
    painter.drawText(QRectF(left, footer, width, m.lineHeight(m.text())),
                     Qt::AlignRight | Qt::AlignTop,
                     RegisterPageCaption(page + 1, int(pages.size())));
    painter.restore();
}
