#include "framework/ui/datasetmodel.h"

#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/ui/errorhandler.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxDefaultChars = 40;

Qt::Alignment fieldAlignment(const TField &field) {
    switch (field.dataType()) {
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Float:
        return Qt::AlignRight | Qt::AlignVCenter;
    case FieldType::Bool:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

int fieldDisplayChars(const TField &field) {
    switch (field.dataType()) {
    case FieldType::Text:
        return qMin(field.size() > 0 ? field.size() : 20, maxDefaultChars);
    case FieldType::Int16:
        return 6;
    case FieldType::Int32:
        return 10;
    case FieldType::Float:
        return 15;
    case FieldType::Date:
        return field.def().displayFormat.size() > 10 ? 16 : 10;
    case FieldType::Bool:
        return 5;
    case FieldType::Memo:
        return 10;
    }
    return 10;
}

} // namespace

QFont columnFont(const std::optional<ColumnFont> &font, const QFont &fallback) {
    if (!font)
        return fallback;
    QFont f(fallback);
    if (!font->name.isEmpty())
        f.setFamily(font->name);
    f.setPointSize(font->pointSize);
    f.setBold(font->style & ColumnFont::Bold);
    f.setItalic(font->style & ColumnFont::Italic);
    f.setUnderline(font->style & ColumnFont::Underline);
    f.setStrikeOut(font->style & ColumnFont::StrikeOut);
    return f;
}

ColumnFont storedFont(const QFont &font, quint32 color) {
    ColumnFont f;
    f.name = font.family();
    f.pointSize = qMax(1, font.pointSize());
    f.style =
        quint8((font.bold() ? ColumnFont::Bold : 0) | (font.italic() ? ColumnFont::Italic : 0) |
               (font.underline() ? ColumnFont::Underline : 0) |
               (font.strikeOut() ? ColumnFont::StrikeOut : 0));
    f.color = color;
    return f;
}

Qt::Alignment columnAlignment(ColumnAlign align) {
    switch (align) {
    case ColumnAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

TDataSource *TDataSetModel::dataSource() const {
    return m_source;
}

TDataSet *TDataSetModel::dataSet() const {
    return m_source ? m_source->dataSet() : nullptr;
}

void TDataSetModel::setDataSource(TDataSource *source) {
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    connectSource();
    reset();
}

void TDataSetModel::connectSource() {
    if (!m_source)
        return;
    auto *s = m_source.data();
    m_connections << connect(s, &TDataSource::dataSetReplaced, this, &TDataSetModel::reset);
    m_connections << connect(s, &TDataSource::dataSetChanged, this, &TDataSetModel::reset);
    m_connections << connect(s, &TDataSource::stateChanged, this, [this] {
        // Insert and cancel change the number of rows; edit and post do not.
        TDataSet *ds = dataSet();
        const int rows = ds && ds->active() ? ds->recordCount() : 0;
        if (rows != m_rows)
            reset();
        else if (m_rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    });
    m_connections << connect(s, &TDataSource::dataChanged, this, [this](TField *field) {
        TDataSet *ds = dataSet();
        if (!ds || !ds->active())
            return;
        const int rows = ds->recordCount();
        if (rows != m_rows) {
            reset();
            return;
        }
        const int row = ds->currentRow();
        if (row >= 0 && row < m_rows && !m_columns.isEmpty()) {
            if (field) {
                const int column = m_fieldIndex.indexOf(field->index());
                if (column >= 0)
                    emit dataChanged(index(row, column), index(row, column));
            } else {
                emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
            }
        }
        if (!field) {
            if (m_rows > 0)
                emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
            emit currentRowChanged(row);
        }
    });
    m_connections << connect(s, &TDataSource::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
}

void TDataSetModel::reset() {
    beginResetModel();
    TDataSet *ds = dataSet();
    m_rows = ds && ds->active() ? ds->recordCount() : 0;
    resolveColumns();
    endResetModel();
    emit currentRowChanged(ds && ds->active() ? ds->currentRow() : -1);
}

void TDataSetModel::resolveColumns() {
    m_fieldIndex.clear();
    TDataSet *ds = dataSet();
    if (m_design.isEmpty()) {
        m_columns.clear();
        if (!ds)
            return;
        const auto add = [this](GridColumn c, const TField &f) {
            if (!m_readOnlyField.isEmpty() &&
                c.fieldName.compare(m_readOnlyField, Qt::CaseInsensitive) == 0)
                c.readOnly = true;
            m_columns.append(c);
            m_fieldIndex.append(f.index());
        };
        for (const GridColumn &leading : std::as_const(m_leading)) {
            const TField *f = ds->findField(leading.fieldName);
            if (f && f->isVisible() && !m_fieldIndex.contains(f->index())) {
                GridColumn c = leading;
                c.fieldName = f->fieldName();
                add(c, *f);
            }
        }
        const auto isLast = [this](const TField &f) {
            return m_last.contains(f.fieldName(), Qt::CaseInsensitive);
        };
        for (bool last : {false, true}) {
            for (TField *f : ds->fields()) {
                if (!f->isVisible() || m_fieldIndex.contains(f->index()) || isLast(*f) != last)
                    continue;
                GridColumn c;
                c.fieldName = f->fieldName();
                add(c, *f);
            }
        }
        return;
    }
    // Columns whose field the data set lacks stay in the list but are shown empty
    // until the field appears; a closed data set keeps the list as designed.
    m_columns = m_design;
    for (const GridColumn &c : std::as_const(m_columns)) {
        TField *f = ds ? ds->findField(c.fieldName) : nullptr;
        m_fieldIndex.append(f ? f->index() : -1);
    }
}

void TDataSetModel::setReadOnlyField(const QString &fieldName) {
    beginResetModel();
    m_readOnlyField = fieldName;
    resolveColumns();
    endResetModel();
}

void TDataSetModel::setLeadingColumns(const GridColumns &columns, const QStringList &last) {
    beginResetModel();
    m_leading = columns;
    m_last = last;
    resolveColumns();
    endResetModel();
}

void TDataSetModel::setColumns(const GridColumns &columns) {
    beginResetModel();
    m_design = columns;
    resolveColumns();
    endResetModel();
}

void TDataSetModel::setColumnProperties(int column, const GridColumn &properties) {
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column] = properties;
    if (!m_design.isEmpty())
        m_design[column] = properties;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

void TDataSetModel::setColumnWidth(int column, int width) {
    if (column < 0 || column >= m_columns.size())
        return;
    if (m_design.isEmpty())
        m_design = m_columns;
    m_columns[column].width = width;
    m_design[column].width = width;
}

int TDataSetModel::fieldIndexOf(int column) const {
    return column >= 0 && column < m_fieldIndex.size() ? m_fieldIndex[column] : -1;
}

TField *TDataSetModel::columnField(int column) const {
    TDataSet *ds = dataSet();
    const int fi = fieldIndexOf(column);
    return ds && fi >= 0 && fi < ds->fieldCount() ? ds->field(fi) : nullptr;
}

int TDataSetModel::columnOfField(const QString &fieldName) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TDataSetModel::setGridFonts(const QFont &font, const QFont &titleFont) {
    m_font = font;
    m_titleFont = titleFont;
}

void TDataSetModel::setEditable(bool editable) {
    m_editable = editable;
}

int TDataSetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const GridColumn &c = m_columns[index.column()];
    TField *f = columnField(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return f ? dataSet()->cellText(index.row(), f->index()) : QString();
    case Qt::EditRole: {
        if (!f)
            return {};
        if (f->dataType() == FieldType::Text || f->dataType() == FieldType::Memo)
            return dataSet()->cellValue(index.row(), f->index()).toString();
        // Numbers and dates are typed as they are shown.
        return dataSet()->cellText(index.row(), f->index());
    }
    case Qt::TextAlignmentRole:
        if (c.alignment)
            return QVariant::fromValue(columnAlignment(*c.alignment));
        return QVariant::fromValue(f ? fieldAlignment(*f) : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return c.color ? QVariant(QBrush(QColor::fromRgba(*c.color))) : QVariant();
    case Qt::ForegroundRole:
        return c.font ? QVariant(QBrush(QColor::fromRgba(c.font->color))) : QVariant();
    case Qt::FontRole:
        return c.font ? QVariant(columnFont(c.font, m_font)) : QVariant();
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || !m_indicator)
            return {};
        TDataSet *ds = dataSet();
        if (!ds || !ds->active() || section != ds->currentRow())
            return QString();
        switch (ds->state()) {
        case DataSetState::Edit:
            return u"I"_s;
        case DataSetState::Insert:
            return u"*"_s;
        default:
            return u"►"_s;
        }
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole: {
        if (c.titleCaption)
            return *c.titleCaption;
        TField *f = columnField(section);
        return f ? f->displayLabel() : c.fieldName;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columnAlignment(c.titleAlignment.value_or(ColumnAlign::Left)));
    case Qt::BackgroundRole:
        return c.titleColor ? QVariant(QBrush(QColor::fromRgba(*c.titleColor))) : QVariant();
    case Qt::ForegroundRole:
        return c.titleFont ? QVariant(QBrush(QColor::fromRgba(c.titleFont->color))) : QVariant();
    case Qt::FontRole:
        return c.titleFont ? QVariant(columnFont(c.titleFont, m_titleFont)) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TField *f = columnField(index.column());
    TDataSet *ds = dataSet();
    const GridColumn &c = m_columns[index.column()];
    if (m_editable && f && ds && !ds->isReadOnly() && !f->isReadOnly() &&
        !c.readOnly.value_or(false) && (f->isDataField() || f->kind() == FieldKind::Lookup))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    m_writeRefused = false;
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TDataSet *ds = dataSet();
    TField *f = columnField(index.column());
    if (!ds || !f)
        return false;
    // The editor belongs to the current record; the view moved the cursor there.
    if (ds->currentRow() != index.row())
        return false;
    if (f->displayText() == value.toString() && !f->isNull() == !value.toString().isEmpty())
        return true;
    m_writeRefused = !Guarded([&] { m_source->setFieldValue(*f, value); });
    return !m_writeRefused;
}

int TDataSetModel::defaultWidth(int column, const QFont &font) const {
    const QFontMetrics fm(font);
    TField *f = columnField(column);
    const int chars = f ? fieldDisplayChars(*f) : 10;
    // Codes and numbers are digits, which are wider than the average letter.
    const int data = chars * qMax(fm.averageCharWidth(), fm.horizontalAdvance(u'0')) + 6;
    const QFontMetrics tm(m_titleFont);
    const int title =
        tm.horizontalAdvance(headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) + 10;
    return qMax(data, title);
}
