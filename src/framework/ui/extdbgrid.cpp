#include "framework/ui/extdbgrid.h"

#include "framework/data/connection.h"
#include "framework/data/datamodule.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/ui/adoapplication.h"
#include "framework/ui/adoeditor.h"
#include "framework/ui/adoform.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/adosearchform.h"
#include "framework/ui/adosetupform.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/errorhandler.h"

#include "common/errors.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The grid's cells: painted with the lines the options ask for (column lines on the
// right edge, row lines along the bottom) and edited in a cell editor.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(TExtDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const GridOptions o = m_grid->Options();
        if (!(o & (dgColLines | dgRowLines)))
            return;
        painter->save();
        painter->setPen(QPen(m_grid->palette().color(QPalette::Mid), 0));
        const QRect r = option.rect;
        if (o & dgColLines)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (o & dgRowLines)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

    // The cell editor takes no more characters than the text field holds, as the
    // data-aware edits do.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        const TField *field = m_grid->Model()->columnField(index.column());
        if (auto *line = qobject_cast<QLineEdit *>(editor);
            line && field && field->dataType() == FieldType::Text && field->size() > 0)
            line->setMaxLength(field->size());
        return editor;
    }

protected:
    // Enter and Tab write the text first: a text the field refuses keeps the editor
    // open with it, after the message, instead of closing it and losing what was typed.
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (!m_grid->WriteEditor())
                    return true;
                break;
            default:
                break;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TExtDBGrid *m_grid;
};

// What a command needs of the data set to be offered at all.
enum class CommandNeeds { OpenDataSet, CurrentRecord };

// A grid command: the toolbar button and the action-menu item that call it.
struct GridCommand {
    const char *button;
    const char *menuItem;
    void (TExtDBGrid::*command)();
    CommandNeeds needs;
};

const GridCommand gridCommands[] = {
    {"btOpen", "miOpen", &TExtDBGrid::EditRecord, CommandNeeds::CurrentRecord},
    {"btNew", "miNew", &TExtDBGrid::InsertRecord, CommandNeeds::OpenDataSet},
    {"btCopy", "miCopy", &TExtDBGrid::CopyRecord, CommandNeeds::CurrentRecord},
    {"btDelete", "miDelete", &TExtDBGrid::DeleteRecord, CommandNeeds::CurrentRecord},
    {"btRefresh", "miRefresh", &TExtDBGrid::RefreshData, CommandNeeds::OpenDataSet},
    {"btSearch", "miSearch", &TExtDBGrid::Search, CommandNeeds::OpenDataSet},
    {"btFields", "miSetup", &TExtDBGrid::Setup, CommandNeeds::OpenDataSet},
    {"btToExcel", "miExport", &TExtDBGrid::ExportToExcel, CommandNeeds::OpenDataSet},
};

constexpr int searchCommand = 5;
constexpr int setupCommand = 6;

QString keyTerm(const TField &field, const SqlDialect &dialect) {
    const QString &name = field.fieldName();
    if (field.isNull())
        return u"("_s + name + u" is Null)"_s;
    switch (field.dataType()) {
    case FieldType::Text:
    case FieldType::Memo:
        return u"("_s + name + u"="_s + dialect.textLiteral(field.asString()) + u")"_s;
    case FieldType::Date:
        return u"("_s + name + u"="_s + dialect.dateLiteral(field.asDateTime()) + u")"_s;
    case FieldType::Float:
        return u"("_s + name + u"="_s + dialect.numberLiteral(field.asFloat()) + u")"_s;
    case FieldType::Bool:
        return u"("_s + name + u"="_s + dialect.boolLiteral(field.asBoolean()) + u")"_s;
    case FieldType::Int16:
    case FieldType::Int32:
        break;
    }
    return u"("_s + name + u"="_s + QString::number(field.asInteger()) + u")"_s;
}

// Kept by an action-menu item: the grid that bound the item last, forgotten when that
// grid goes.
class GridCommandBinding : public QObject {
public:
    GridCommandBinding(QAction *item, void (TExtDBGrid::*command)()) : QObject(item) {
        connect(item, &QAction::triggered, this, [this, command] {
            if (TExtDBGrid *g = grid)
                Guarded([&] { (g->*command)(); });
        });
    }
    QPointer<TExtDBGrid> grid;
};

} // namespace

TExtDBGrid::TExtDBGrid(QWidget *parent) : QTableView(parent), m_model(new TDataSetModel(this)) {
    setObjectName(u"MainGrid"_s);
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The indicator column: a fixed-width vertical header of uniform rows.
    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    rows->setMinimumSectionSize(fontMetrics().height() + 2);
    rows->setFixedWidth(14);
    rows->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_model->setGridFonts(font(), horizontalHeader()->font());

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        UpdateCommands();
    });
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row < 0 || m_model->columnCount() == 0)
            return;
        m_syncing = true;
        const int column = qBound(0, m_column, m_model->columnCount() - 1);
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          (m_options & dgMultiSelect)
                                              ? QItemSelectionModel::NoUpdate
                                              : QItemSelectionModel::ClearAndSelect |
                                                    ((m_options & dgRowSelect)
                                                         ? QItemSelectionModel::Rows
                                                         : QItemSelectionModel::NoUpdate));
        m_syncing = false;
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int width) {
                if (m_applyingWidths)
                    return;
                m_model->setColumnWidth(logical, width);
                fillLastColumn();
            });
    // After the drag has ended: the header is not re-laid out under the mouse.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { QTimer::singleShot(0, this, [this] { adoptVisualOrder(); }); });
    applyOptions();
}

TExtDBGrid::~TExtDBGrid() {
    Guarded([this] { SaveView(); });
}

void TExtDBGrid::setDataSource(TDataSource *source) {
    m_model->setDataSource(source);
    disconnect(m_stateConnection);
    // Opening, closing and the first or last row coming or going change what the
    // bound commands can do.
    if (source)
        m_stateConnection =
            connect(source, &TDataSource::stateChanged, this, &TExtDBGrid::UpdateCommands);
}
TDataSource *TExtDBGrid::DataSource() const {
    return m_model->dataSource();
}
TDataSet *TExtDBGrid::DataSet() const {
    return m_model->dataSet();
}
TADOExtQuery *TExtDBGrid::ExtQuery() const {
    return m_extQuery;
}

void TExtDBGrid::setOptions(GridOptions options) {
    m_options = options;
    applyOptions();
}

void TExtDBGrid::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    applyOptions();
}

void TExtDBGrid::applyOptions() {
    const GridOptions o = m_options;
    m_model->setEditable((o & dgEditing) && !m_readOnly);
    setEditTriggers((o & dgEditing) && !m_readOnly
                        ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::SelectedClicked
                        : QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setVisible(o & dgTitles);
    verticalHeader()->setVisible(o & dgIndicator);
    m_model->setIndicatorShown(o & dgIndicator);
    const bool resize = o & dgColumnResize;
    horizontalHeader()->setSectionsMovable(resize);
    horizontalHeader()->setSectionResizeMode(resize ? QHeaderView::Interactive
                                                    : QHeaderView::Fixed);
    setTabKeyNavigation(o & dgTabs);
    const bool rowSelect = (o & dgRowSelect) || (o & dgMultiSelect);
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
    const QAbstractItemView::SelectionMode mode = (o & dgMultiSelect)
                                                      ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection;
    if (mode != selectionMode()) {
        setSelectionMode(mode);
        // The highlight of the current cell is no choice of the user's: multi-select
        // starts with nothing chosen, so the first Ctrl+click on the current row selects it.
        if (selectionModel()) {
            selectionModel()->clearSelection();
            if (mode == QAbstractItemView::SingleSelection && currentIndex().isValid())
                selectionModel()->select(
                    currentIndex(),
                    QItemSelectionModel::Select |
                        (rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
        }
    }
    // Without "always show selection" the highlight goes when the grid loses the focus.
    QPalette p = palette();
    const QPalette app = QApplication::palette(this);
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               (o & dgAlwaysShowSelection) ? app.color(QPalette::Active, QPalette::Highlight)
                                           : app.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               (o & dgAlwaysShowSelection) ? app.color(QPalette::Active, QPalette::HighlightedText)
                                           : app.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
    viewport()->update();
}

void TExtDBGrid::applyWidths() {
    m_applyingWidths = true;
    const GridColumns &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        horizontalHeader()->resizeSection(i, columns[i].width ? *columns[i].width
                                                              : m_model->defaultWidth(i, font()));
    m_applyingWidths = false;
    fillLastColumn();
}

void TExtDBGrid::fillLastColumn() {
    // The last column, while it has no width of its own, takes the grid's free width: a
    // long name is not cut while the grid stands empty to its right. The width is not
    // the column's: the view keeps it unset.
    const GridColumns &columns = m_model->columns();
    QHeaderView *header = horizontalHeader();
    if (columns.isEmpty() || header->count() != columns.size() || m_applyingWidths)
        return;
    const int last = header->logicalIndex(header->count() - 1);
    if (last < 0 || columns[last].width)
        return;
    int others = 0;
    for (int visual = 0; visual + 1 < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            others += header->sectionSize(logical);
    }
    m_applyingWidths = true;
    header->resizeSection(last,
                          qMax(m_model->defaultWidth(last, font()), viewport()->width() - others));
    m_applyingWidths = false;
}

void TExtDBGrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    fillLastColumn();
}

GridColumns TExtDBGrid::Columns() const {
    GridColumns result;
    const QHeaderView *header = horizontalHeader();
    const GridColumns &columns = m_model->columns();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < columns.size())
            result.append(columns[logical]);
    }
    return result;
}

void TExtDBGrid::adoptVisualOrder() {
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        if (header->logicalIndex(visual) != visual) {
            const int column = SelectedIndex();
            setColumns(Columns());
            setSelectedIndex(column);
            return;
        }
    }
}

void TExtDBGrid::setColumns(const GridColumns &columns) {
    // Restore the natural order first: the list itself carries the display order.
    QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical != visual)
            header->moveSection(header->visualIndex(visual), visual);
    }
    m_model->setColumns(columns);
    if (DataSet() && DataSet()->active())
        emit m_model->currentRowChanged(DataSet()->currentRow());
}

void TExtDBGrid::setLeadingColumns(const GridColumns &columns, const QStringList &last) {
    m_model->setLeadingColumns(columns, last);
}

int TExtDBGrid::SelectedIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? horizontalHeader()->visualIndex(current.column()) : m_column;
}

void TExtDBGrid::setSelectedIndex(int column) {
    const int logical = horizontalHeader()->logicalIndex(column);
    if (logical < 0)
        return;
    m_column = logical;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        m_syncing = true;
        selectionModel()->setCurrentIndex(m_model->index(current.row(), logical),
                                          QItemSelectionModel::NoUpdate);
        m_syncing = false;
    }
}

TField *TExtDBGrid::SelectedField() const {
    const QModelIndex current = currentIndex();
    return m_model->columnField(current.isValid() ? current.column() : m_column);
}

QList<int> TExtDBGrid::SelectedRows() const {
    QList<int> rows;
    if (!(m_options & dgMultiSelect))
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

TADOForm *TExtDBGrid::Owner() const {
    if (m_owner)
        return qobject_cast<TADOForm *>(m_owner.data());
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<TADOForm *>(w))
            return form;
    }
    return nullptr;
}

QString TExtDBGrid::ViewKey() const {
    if (!m_viewKey.isEmpty())
        return m_viewKey;
    const TADOForm *owner = Owner();
    const QString className =
        owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();
    return className + u"."_s + objectName();
}

QString TExtDBGrid::commandCaption() const {
    if (!m_caption.isEmpty())
        return m_caption;
    const TADOForm *owner = Owner();
    return owner ? owner->windowTitle() : QString();
}

// --- current record ---

void TExtDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    m_column = current.column();
    if (!m_syncing)
        syncToDataSet(current.row());
    if ((m_options & dgAlwaysShowEditor) && (m_model->flags(current) & Qt::ItemIsEditable))
        edit(current);
}

void TExtDBGrid::syncToDataSet(int row) {
    TDataSet *ds = DataSet();
    if (!ds || !ds->active() || row == ds->currentRow())
        return;
    const int inserted = ds->currentRow();
    if (cancelUnchangedInsert() && row > inserted)
        --row;
    const bool moved = Guarded([&] { ds->setRecNo(row + 1); });
    if (!moved || ds->currentRow() != row)
        emit m_model->currentRowChanged(ds->currentRow());
}

bool TExtDBGrid::cancelUnchangedInsert() {
    TDataSet *ds = DataSet();
    if (!(m_options & dgCancelOnExit) || !ds || ds->state() != DataSetState::Insert ||
        ds->modified())
        return false;
    ds->cancel();
    return true;
}

bool TExtDBGrid::canModify() const {
    const TDataSet *ds = DataSet();
    return ds && ds->active() && !ds->isReadOnly();
}

// --- keys and focus ---

void TExtDBGrid::keyPressEvent(QKeyEvent *event) {
    const auto mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Moving to another row from the open cell: a text the field refuses stays in it.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!WriteEditor())
            return;
        break;
    default:
        break;
    }
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_R:
            Guarded([this] { RefreshData(); });
            return;
        case Qt::Key_S:
            Guarded([this] { SaveView(); });
            return;
        case Qt::Key_E:
            Guarded([this] { ExportToExcel(); });
            return;
        case Qt::Key_F:
            if (commandAvailable(searchCommand))
                Guarded([this] { Search(); });
            return;
        case Qt::Key_U:
            if (commandAvailable(setupCommand))
                Guarded([this] { Setup(); });
            return;
        case Qt::Key_Delete:
            Guarded([this] { DeleteRecord(); });
            return;
        default:
            break;
        }
    }
    TDataSet *ds = DataSet();
    const bool editing = (m_options & dgEditing) && !m_readOnly && canModify();
    if (mods == Qt::NoModifier && state() != QAbstractItemView::EditingState && ds) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter opens the cell for typing; in the open cell it writes the text. A list
            // whose records are typed in their editor opens the record there.
            if (editing && (m_model->flags(currentIndex()) & Qt::ItemIsEditable)) {
                edit(currentIndex());
                return;
            }
            if (!editing && OnEditFormCreate && ds->active() && !ds->isEmpty()) {
                Guarded([this] { EditRecord(); });
                return;
            }
            break;
        case Qt::Key_Insert:
            if (editing)
                Guarded([this] { appendOrInsert(false); });
            return;
        case Qt::Key_Down:
            // Down on the last row appends a new one, unless that row is an untouched new one.
            if (editing && ds->active() && ds->currentRow() == ds->recordCount() - 1 &&
                !(ds->state() == DataSetState::Insert && !ds->modified())) {
                Guarded([this] { appendOrInsert(true); });
                return;
            }
            break;
        case Qt::Key_Escape:
            if (ds->isEditing()) {
                Guarded([ds] { ds->cancel(); });
                return;
            }
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void TExtDBGrid::appendOrInsert(bool append) {
    TDataSet *ds = DataSet();
    PostIfEditing(*ds);
    if (append)
        ds->append();
    else
        ds->insert();
}

void TExtDBGrid::focusInEvent(QFocusEvent *event) {
    QTableView::focusInEvent(event);
    emit entered();
}

void TExtDBGrid::focusOutEvent(QFocusEvent *event) {
    QTableView::focusOutEvent(event);
    // The cell editor is part of the grid; leaving for any other control leaves the row.
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        return;
    Guarded([this] { cancelUnchangedInsert(); });
}

void TExtDBGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    emit doubleClicked();
}

// --- commands ---

QString TExtDBGrid::KeyWhereText(const TDataSet &dataSet) {
    const auto *query = qobject_cast<const TADOExtQuery *>(&dataSet);
    if (!query)
        return {};
    const SqlDialect &dialect =
        dataSet.connection() ? dataSet.connection()->dialect() : SqlDialect::sqlite();
    QStringList terms;
    for (const QString &part : query->ExtKeyFields().split(u';')) {
        const TField *field = dataSet.findField(part.trimmed());
        if (field)
            terms.append(keyTerm(*field, dialect));
    }
    return terms.join(u" and "_s);
}

void TExtDBGrid::EditRecord() {
    if (OnEditFormCreate)
        OnEditFormCreate(*this);
    if (!EditForm)
        return;
    TDataSet *ds = DataSet();
    const QString where = ds ? KeyWhereText(*ds) : QString();
    if (TADODataModule *module = EditForm->DataModule())
        module->setListDataSet(qobject_cast<TADOExtQuery *>(ds));
    EditForm->OpenRecord(where);
}

void TExtDBGrid::InsertRecord() {
    if (OnEditFormCreate)
        OnEditFormCreate(*this);
    if (!EditForm)
        return;
    if (TADODataModule *module = EditForm->DataModule())
        module->setListDataSet(qobject_cast<TADOExtQuery *>(DataSet()));
    EditForm->NewRecord();
}

bool TExtDBGrid::WriteEditor() {
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    commitData(editor);
    if (!m_model->writeRefused())
        return true;
    editor->setFocus();
    return false;
}

bool TExtDBGrid::CommitEdit() {
    if (!WriteEditor())
        return false;
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget *editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return true;
}

void TExtDBGrid::CopyRecord() {
    auto *query = qobject_cast<TADOExtQuery *>(DataSet());
    if (!query || m_readOnly || !canModify() || query->isEmpty())
        return;
    if (!CommitEdit())
        return;
    query->AppendCopy();
}

void TExtDBGrid::DeleteRecord() {
    TDataSet *ds = DataSet();
    if (!m_readOnly && canModify() && !ds->isEmpty()) {
        QList<int> rows = SelectedRows();
        if (rows.size() < 2)
            rows.clear();
        bool confirmed = true;
        if (m_options & dgConfirmDelete) {
            const QString text =
                rows.isEmpty() ? u"Удалить запись?"_s : u"Удалить все выделенные записи?"_s;
            QMessageBox box(QMessageBox::Question, ApplicationTitle(), text,
                            QMessageBox::Ok | QMessageBox::Cancel, this);
            box.button(QMessageBox::Cancel)->setText(u"Отмена"_s);
            box.setDefaultButton(QMessageBox::Cancel);
            confirmed = box.exec() == QMessageBox::Ok;
        }
        if (confirmed) {
            if (rows.isEmpty()) {
                ds->deleteRecord();
            } else {
                // From the last row up, so the rows still to delete keep their numbers.
                ds->disableControls();
                try {
                    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
                        ds->setRecNo(*it + 1);
                        ds->deleteRecord();
                    }
                } catch (...) {
                    ds->enableControls();
                    throw;
                }
                ds->enableControls();
                clearSelection();
            }
        }
    }
    if (OnDeleteRecord)
        OnDeleteRecord(*this);
}

void TExtDBGrid::RefreshData() {
    if (!m_extQuery)
        m_extQuery = qobject_cast<TADOExtQuery *>(DataSet());
    if (!m_extQuery)
        return;
    const int column = m_column;
    TDataSet *ds = DataSet();
    // Re-reading closes the data set: a row being typed is saved first (or, when the
    // database refuses it, stays with its message and nothing is re-read).
    if (!CommitEdit())
        return;
    if (ds && ds->active()) {
        cancelUnchangedInsert();
        PostIfEditing(*ds);
    }
    if (ds)
        ds->disableControls();
    bool found = false;
    try {
        found = m_extQuery->Requery();
    } catch (...) {
        if (ds)
            ds->enableControls();
        throw;
    }
    m_column = found ? column : 0;
    if (ds)
        ds->enableControls();
}

void TExtDBGrid::ActivateCommands() {
    TADOMainForm *main = MainForm();
    TADOForm *owner = Owner();
    for (const GridCommand &c : gridCommands) {
        auto run = [grid = QPointer<TExtDBGrid>(this), command = c.command] {
            if (grid)
                (grid->*command)();
        };
        if (main && owner)
            main->BindButton(QString::fromLatin1(c.button), owner, run);
        if (!owner)
            continue;
        auto *item = owner->findChild<QAction *>(QString::fromLatin1(c.menuItem));
        if (!item)
            continue;
        auto *binding =
            item->findChild<GridCommandBinding *>(QString(), Qt::FindDirectChildrenOnly);
        if (!binding)
            binding = new GridCommandBinding(item, c.command);
        binding->grid = this;
    }
    UpdateCommands();
}

bool TExtDBGrid::commandAvailable(int command) const {
    const TDataSet *ds = DataSet();
    if (!ds || !ds->active())
        return false; // nothing works on a list that could not be read
    return gridCommands[command].needs == CommandNeeds::OpenDataSet || !ds->isEmpty();
}

void TExtDBGrid::UpdateCommands() {
    TADOForm *owner = Owner();
    if (!owner || owner->IsDestroyed())
        return;
    TADOMainForm *main = MainForm();
    for (int i = 0; i < int(std::size(gridCommands)); ++i) {
        const GridCommand &c = gridCommands[i];
        const bool available = commandAvailable(i);
        const QString button = QString::fromLatin1(c.button);
        if (main && main->ButtonOwner(button) == owner && main->Button(button))
            main->Button(button)->setEnabled(available);
        auto *item = owner->findChild<QAction *>(QString::fromLatin1(c.menuItem));
        auto *binding =
            item ? item->findChild<GridCommandBinding *>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
        if (binding && binding->grid == this)
            item->setEnabled(available);
    }
}

void TExtDBGrid::ProtectAutoKeyColumn() {
    if (!m_extQuery)
        return;
    const QString key = m_extQuery->ExtAutoKeyField();
    // The default columns, one per field, are known only once the data set opens.
    m_model->setReadOnlyField(key);
    GridColumns columns = m_model->designColumns();
    bool changed = false;
    for (GridColumn &c : columns) {
        if (!key.isEmpty() && c.fieldName == key) {
            c.readOnly = true;
            changed = true;
        }
    }
    if (changed)
        setColumns(columns);
}

GridColumns TExtDBGrid::knownColumns(const GridColumns &columns) const {
    const TDataSet *ds = DataSet();
    if (!ds || ds->fieldCount() == 0)
        return columns; // the fields are known only once it opens
    GridColumns known;
    for (const GridColumn &c : columns) {
        if (ds->findField(c.fieldName))
            known.append(c);
    }
    return known;
}

void TExtDBGrid::LoadView() {
    // The owner's class is known only while it lives: the key is fixed here, and the
    // destructor, which runs after the owner's own, saves under it.
    m_owner = Owner();
    m_viewKey = ViewKey();
    m_extQuery = qobject_cast<TADOExtQuery *>(DataSet());
    if (!m_extQuery) {
        if (auto *ext = qobject_cast<TExtDataSource *>(DataSource())) {
            m_extQuery = ext->Query();
            if (DataSet())
                DataSet()->close();
        }
    }
    if (m_extQuery) {
        m_extQuery->ParseSQL();
        m_designWhere = m_extQuery->DesignWherePart();
        m_designOrder = m_extQuery->DesignOrderPart();
    }
    TADOMainForm *main = MainForm();
    if (main && main->Connection() && main->Connection()->isOpen()) {
        const GridViewStore store(main->Connection()->database());
        if (const auto view = store.load(ViewKey())) {
            if (m_extQuery) {
                m_extQuery->setWherePart(view->whereStr);
                m_extQuery->setOrderPart(view->orderStr);
                m_viewApplied = !view->whereStr.isEmpty() || !view->orderStr.isEmpty();
            }
            setOptions(view->options);
            // A column list that cannot be read leaves the designed columns, and so
            // does one whose fields the data set no longer has.
            if (const auto columns = decodeGridColumns(view->columns)) {
                const GridColumns known = knownColumns(*columns);
                if (!known.isEmpty())
                    setColumns(known);
            }
        }
    }
    // The key the database gives is never typed over, also before a view is saved.
    ProtectAutoKeyColumn();
    if (m_extQuery)
        m_extQuery->BuildSQL();
    if (m_caption.isEmpty() && Owner())
        m_caption = Owner()->windowTitle();
}

void TExtDBGrid::OpenDataSet() {
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    if (m_extQuery && m_viewApplied) {
        try {
            OpenIfClosed(*ds);
            return;
        } catch (const OrvexError &error) {
            m_viewApplied = false;
            m_extQuery->setWherePart(m_designWhere);
            m_extQuery->setOrderPart(m_designOrder);
            m_extQuery->BuildSQL();
            ShowError(u"Сохранённые условия отбора и сортировки списка не применены: база данных "
                      u"их не принимает.\n%1\nСписок открыт без них; исправьте условия в "
                      u"настройке (Ctrl+U)."_s.arg(error.message()));
        }
    }
    OpenIfClosed(*ds);
}

TADOSearchForm *TExtDBGrid::SearchForm() const {
    return m_searchForm;
}
TADOSetupForm *TExtDBGrid::SetupForm() const {
    return m_setupForm;
}

void TExtDBGrid::Search() {
    if (!CommitEdit())
        return;
    if (!m_searchForm) {
        m_searchForm = new TADOSearchForm(Owner() ? static_cast<QWidget *>(Owner()) : this);
        m_searchForm->setWindowTitle(commandCaption() + u" - Поиск"_s);
        m_searchForm->ReadData(this);
    }
    m_searchForm->exec();
    returnFocus();
}

void TExtDBGrid::Setup() {
    if (!CommitEdit())
        return;
    TDataSet *ds = DataSet();
    if (ds && ds->active()) {
        cancelUnchangedInsert();
        PostIfEditing(*ds);
    }
    if (!m_setupForm) {
        m_setupForm = new TADOSetupForm(Owner() ? static_cast<QWidget *>(Owner()) : this);
        m_setupForm->setWindowTitle(commandCaption() + u" - Настройка"_s);
    }
    const int column = SelectedIndex();
    if (ds)
        ds->disableControls();
    try {
        m_setupForm->ReadData(this);
        m_setupForm->Execute();
    } catch (...) {
        if (ds)
            ds->enableControls();
        throw;
    }
    setSelectedIndex(qBound(0, column, qMax(0, m_model->columnCount() - 1)));
    if (ds)
        ds->enableControls();
    returnFocus();
}

void TExtDBGrid::returnFocus() {
    // Back from a dialog the keyboard is the list's again.
    if (QWidget *top = window())
        top->activateWindow();
    setFocus();
}

void TExtDBGrid::SaveView() {
    TADOMainForm *main = MainForm();
    // Only a grid whose view was loaded has a view of its own (the working copies of
    // the dialogs have none).
    if (m_viewKey.isEmpty() || !main || !main->Connection() || !main->Connection()->isOpen())
        return;
    const GridViewStore store(main->Connection()->database());
    if (m_setupForm) {
        const GridViewFilter filter = m_setupForm->ViewFilter();
        store.save(ViewKey(), m_options, encodeGridColumns(Columns()), &filter);
        return;
    }
    store.save(ViewKey(), m_options, encodeGridColumns(Columns()), nullptr);
}
