#include "framework/ui/adogridformat.h"

#include "framework/data/dataset.h"
#include "framework/data/field.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/extdbgrid.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPointer<TADOGridFormat> theGridFormat;

const ColumnAlign alignments[] = {ColumnAlign::Left, ColumnAlign::Center, ColumnAlign::Right};

QString alignmentCaption(ColumnAlign align) {
    for (int i = 0; i < 3; ++i) {
        if (alignments[i] == align)
            return TADOGridFormat::AlignmentCaptions()[i];
    }
    return QString();
}

std::optional<ColumnAlign> alignmentOfCaption(const QString &caption) {
    const qsizetype i = TADOGridFormat::AlignmentCaptions().indexOf(caption);
    if (i < 0)
        return std::nullopt;
    return alignments[i];
}

ColumnAlign fieldAlignment(const TField *field) {
    if (!field)
        return ColumnAlign::Left;
    switch (field->dataType()) {
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Float:
        return ColumnAlign::Right;
    case FieldType::Bool:
        return ColumnAlign::Center;
    default:
        return ColumnAlign::Left;
    }
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TADOGridFormat *GridFormat() {
    if (!theGridFormat)
        theGridFormat = new TADOGridFormat(qApp->activeWindow());
    return theGridFormat;
}

const QStringList &TADOGridFormat::AlignmentCaptions() {
    static const QStringList captions = {u"По левому краю"_s, u"По центру"_s, u"По правому краю"_s};
    return captions;
}

TADOGridFormat::TADOGridFormat(QWidget *parent) : QDialog(parent), m_example(new TExtDBGrid) {
    if (!theGridFormat)
        theGridFormat = this;
    setObjectName(u"ADOGridFormat"_s);
    setWindowTitle(u"Формат столбца"_s);
    resize(420, 420);

    auto *cells = new QGroupBox(u"Ячейки"_s, this);
    cbAlignment = new QComboBox(cells);
    cbAlignment->setObjectName(u"cbAlignment"_s);
    cbAlignment->addItems(AlignmentCaptions());
    edWidth = new QLineEdit(cells);
    edWidth->setObjectName(u"edWidth"_s);
    btFont = button(u"btFont"_s, u"&Шрифт ячейки"_s, cells);
    btColor = button(u"btColor"_s, u"&Цвет фона"_s, cells);
    auto *cellsLayout = new QGridLayout(cells);
    auto *lbAlignment = new QLabel(u"&Выравнивание"_s, cells);
    lbAlignment->setBuddy(cbAlignment);
    auto *lbWidth = new QLabel(u"Ш&ирина столбца"_s, cells);
    lbWidth->setBuddy(edWidth);
    cellsLayout->addWidget(lbAlignment, 0, 0);
    cellsLayout->addWidget(cbAlignment, 1, 0);
    cellsLayout->addWidget(lbWidth, 0, 1);
    cellsLayout->addWidget(edWidth, 1, 1);
    cellsLayout->addWidget(btFont, 2, 0);
    cellsLayout->addWidget(btColor, 2, 1);

    auto *title = new QGroupBox(u"Заголовок"_s, this);
    edTitle = new QLineEdit(title);
    edTitle->setObjectName(u"edTitle"_s);
    cbTitleAlignment = new QComboBox(title);
    cbTitleAlignment->setObjectName(u"cbTitleAlignment"_s);
    cbTitleAlignment->addItems(AlignmentCaptions());
    btTitleFont = button(u"btTitleFont"_s, u"Ш&рифт заголовка"_s, title);
    btTitleColor = button(u"btTitleColor"_s, u"Цвет &фона"_s, title);
    auto *titleLayout = new QGridLayout(title);
    auto *lbTitle = new QLabel(u"Текст &заголовка"_s, title);
    lbTitle->setBuddy(edTitle);
    auto *lbTitleAlignment = new QLabel(u"В&ыравнивание"_s, title);
    lbTitleAlignment->setBuddy(cbTitleAlignment);
    titleLayout->addWidget(lbTitle, 0, 0);
    titleLayout->addWidget(edTitle, 1, 0);
    titleLayout->addWidget(lbTitleAlignment, 0, 1);
    titleLayout->addWidget(cbTitleAlignment, 1, 1);
    titleLayout->addWidget(btTitleFont, 2, 0);
    titleLayout->addWidget(btTitleColor, 2, 1);

    auto *sample = new QGroupBox(u"Образец"_s, this);
    m_example->setParent(sample);
    m_example->setObjectName(u"Example"_s);
    m_example->setFocusPolicy(Qt::NoFocus);
    m_example->setReadOnly(true);
    m_example->setOptions(dgTitles | dgColLines | dgRowLines);
    m_example->horizontalHeader()->setMinimumSectionSize(0); // any width typed shows as such
    auto *sampleLayout = new QVBoxLayout(sample);
    sampleLayout->addWidget(m_example);

    BitBtn1 = button(u"BitBtn1"_s, u"В&осстановить формат"_s, this);
    btOK = button(u"btOK"_s, u"OK"_s, this);
    btOK->setDefault(true);
    btCancel = button(u"btCancel"_s, u"Отмена"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(cells);
    top->addWidget(title);
    layout->addLayout(top);
    layout->addWidget(sample, 1);
    layout->addLayout(buttons);

    connect(btFont, &QPushButton::clicked, this, &TADOGridFormat::btFontClick);
    connect(btColor, &QPushButton::clicked, this, &TADOGridFormat::btColorClick);
    connect(btTitleFont, &QPushButton::clicked, this, &TADOGridFormat::btTitleFontClick);
    connect(btTitleColor, &QPushButton::clicked, this, &TADOGridFormat::btTitleColorClick);
    connect(edWidth, &QLineEdit::textChanged, this, &TADOGridFormat::edWidthChange);
    connect(cbAlignment, &QComboBox::currentTextChanged, this, &TADOGridFormat::cbAlignmentChange);
    connect(edTitle, &QLineEdit::textChanged, this, &TADOGridFormat::edTitleChange);
    connect(cbTitleAlignment, &QComboBox::currentTextChanged, this,
            &TADOGridFormat::cbTitleAlignmentChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TADOGridFormat::BitBtn1Click);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TADOGridFormat::FormHelp);
}

TADOGridFormat::~TADOGridFormat() = default;

GridColumn TADOGridFormat::SampleColumn() const {
    return m_sample;
}

void TADOGridFormat::setSample(const GridColumn &column) {
    m_sample = column;
    m_example->setColumns({column});
}

QFont TADOGridFormat::cellFont() const {
    return m_grid ? m_grid->font() : font();
}

QFont TADOGridFormat::titleFont() const {
    return m_grid ? m_grid->horizontalHeader()->font() : font();
}

int TADOGridFormat::Execute(const QString &captionPrefix, TExtDBGrid *grid, int index) {
    const GridColumns columns = grid ? grid->Columns() : GridColumns();
    if (index < 0 || index >= columns.size())
        return QDialog::Rejected;
    setWindowTitle(captionPrefix + u" - Формат столбца"_s);
    m_grid = grid;
    m_index = index;
    m_example->setFont(grid->font());
    m_example->horizontalHeader()->setFont(grid->horizontalHeader()->font());
    m_example->setDataSource(grid->DataSource());
    setSample(columns[index]);
    FillControls();
    const int result = exec();
    if (result == QDialog::Accepted && m_grid) {
        GridColumns changed = m_grid->Columns();
        if (m_index < changed.size()) {
            changed[m_index] = SampleColumn();
            const int selected = m_grid->SelectedIndex();
            m_grid->setColumns(changed);
            m_grid->setSelectedIndex(selected);
        }
    }
    // The sample lets the records go: it must not follow a data set whose window closed.
    m_example->setDataSource(nullptr);
    return result;
}

void TADOGridFormat::FillControls() {
    const GridColumn c = SampleColumn();
    const TField *field = m_example->Model()->columnField(0);
    m_filling = true;
    edWidth->setText(QString::number(
        c.width.value_or(m_example->model()->columnCount() > 0
                             ? m_example->Model()->defaultWidth(0, m_example->font())
                             : 0)));
    cbAlignment->setCurrentText(alignmentCaption(c.alignment.value_or(fieldAlignment(field))));
    edTitle->setText(c.titleCaption.value_or(field ? field->displayLabel() : c.fieldName));
    cbTitleAlignment->setCurrentText(
        alignmentCaption(c.titleAlignment.value_or(ColumnAlign::Left)));
    m_filling = false;
}

void TADOGridFormat::edWidthChange(const QString &text) {
    if (m_filling)
        return;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return;
    }
    GridColumn c = SampleColumn();
    c.width = text.isEmpty() ? 0 : qMin(text.toInt(), 10000);
    setSample(c);
}

void TADOGridFormat::cbAlignmentChange(const QString &text) {
    if (m_filling)
        return;
    if (const auto align = alignmentOfCaption(text)) {
        GridColumn c = SampleColumn();
        c.alignment = *align;
        setSample(c);
    }
}

void TADOGridFormat::edTitleChange(const QString &text) {
    if (m_filling)
        return;
    GridColumn c = SampleColumn();
    c.titleCaption = text;
    setSample(c);
}

void TADOGridFormat::cbTitleAlignmentChange(const QString &text) {
    if (m_filling)
        return;
    if (const auto align = alignmentOfCaption(text)) {
        GridColumn c = SampleColumn();
        c.titleAlignment = *align;
        setSample(c);
    }
}

namespace {

// The platform's font dialog on the current font; the colour of the text is kept.
std::optional<ColumnFont> chooseFont(QWidget *parent, const std::optional<ColumnFont> &current,
                                     const QFont &fallback) {
    QFontDialog dialog(columnFont(current, fallback), parent);
    dialog.setObjectName(u"FontDialog"_s);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return storedFont(dialog.selectedFont(), current ? current->color : 0xff000000);
}

std::optional<quint32> chooseColor(QWidget *parent, const std::optional<quint32> &current,
                                   const QColor &fallback) {
    QColorDialog dialog(current ? QColor::fromRgba(*current) : fallback, parent);
    dialog.setObjectName(u"ColorDialog"_s);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor().rgba();
}

} // namespace

void TADOGridFormat::btFontClick() {
    GridColumn c = SampleColumn();
    if (const auto chosen = chooseFont(this, c.font, cellFont())) {
        c.font = chosen;
        setSample(c);
    }
}

void TADOGridFormat::btColorClick() {
    GridColumn c = SampleColumn();
    const QColor base = m_grid ? m_grid->palette().color(QPalette::Base) : QColor(Qt::white);
    if (const auto chosen = chooseColor(this, c.color, base)) {
        c.color = chosen;
        setSample(c);
    }
}

void TADOGridFormat::btTitleFontClick() {
    GridColumn c = SampleColumn();
    if (const auto chosen = chooseFont(this, c.titleFont, titleFont())) {
        c.titleFont = chosen;
        setSample(c);
    }
}

void TADOGridFormat::btTitleColorClick() {
    GridColumn c = SampleColumn();
    if (const auto chosen = chooseColor(this, c.titleColor, palette().color(QPalette::Button))) {
        c.titleColor = chosen;
        setSample(c);
    }
}

void TADOGridFormat::BitBtn1Click() {
    // Everything but the width follows the grid and the field again.
    GridColumn c = SampleColumn();
    c.font.reset();
    c.color.reset();
    c.alignment.reset();
    c.titleFont.reset();
    c.titleColor.reset();
    c.titleAlignment.reset();
    c.titleCaption.reset();
    setSample(c);
    FillControls();
}

void TADOGridFormat::FormHelp() {
    if (MainForm())
        MainForm()->GetHelp(9);
}
