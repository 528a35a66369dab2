#include "editor/orvexcontrols.h"

#include "common/errors.h"
#include "framework/data/datasource.h"
#include "framework/data/editmask.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/field.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/errorhandler.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

using namespace Qt::StringLiterals;

// --- TOrvexMaskEdit ---

void TOrvexMaskEdit::setEditMask(const QString &mask) {
    if (mask == m_mask && !(mask.isEmpty() && !inputMask().isEmpty()))
        return;
    m_mask = mask;
    // The shown text is kept: the field is shown again when it changes.
    const QString shown = text();
    const EditMask translated = translateEditMask(mask);
    setInputMask(translated.inputMask);
    setText(QString());
    m_emptyText = text();
    setText(shown);
    setCursorPosition(0);
}

QVariant TOrvexMaskEdit::valueOf(const QString &text) const {
    if (text.isEmpty() || (!inputMask().isEmpty() && text == m_emptyText))
        return QVariant();
    return text;
}

// --- TOrvexLookupList ---

TOrvexLookupList::TOrvexLookupList(QWidget *parent)
    : QComboBox(parent), m_listSource(new TDataSource(this)), m_model(new TDataSetModel(this)) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    m_listSource->setAutoEdit(false);
    m_model->setEditable(false);
    m_model->setIndicatorShown(false);
    m_model->setDataSource(m_listSource);
    // A row taken in the closed box (arrow keys, the wheel) is a choice too; a choice
    // in the list was written when the list closed.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (m_choiceWritten) {
            m_choiceWritten = false;
            return;
        }
        if (!Guarded([this, row] { choose(row); }))
            showCurrent();
    });
}

// The box's model and its drop-down table, made on the first need: an editor makes ten
// lists, and most of them are never opened.
void TOrvexLookupList::makeView() {
    if (m_view)
        return;
    m_view = new QTableView(this);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->setVisible(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setVisible(false);
    // Fixed row heights: the view never measures the rows of a long list.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setModel(m_model);
    setView(m_view);
    setModelColumn(m_shownColumn);
    // After the combo box's own reaction to re-read rows, which puts it on the first.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showCurrent(); });
    // A drop-down of at most 16 rows below the field, also in styles whose combo box
    // otherwise opens a menu as high as the screen.
    setStyleSheet(u"QComboBox { combobox-popup: 0; }"_s);
    setMaxVisibleItems(16);
    // Installed after the combo box's own filters, so it sees a choice before they
    // close the list.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
}

QTableView *TOrvexLookupList::tableView() {
    makeView();
    return m_view;
}

TOrvexLookupList::~TOrvexLookupList() = default;

void TOrvexLookupList::setDataSource(TDataSource *source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (!source)
        return;
    // A box that is shown follows its field; a hidden one finds its row when it opens.
    connect(source, &TDataSource::dataChanged, this, [this](TField *changed) {
        if (isVisible() && (!changed || changed->fieldName() == m_fieldName))
            showCurrent();
    });
}

void TOrvexLookupList::showEvent(QShowEvent *event) {
    makeView();
    QComboBox::showEvent(event);
    showCurrent();
}

void TOrvexLookupList::setDataField(const QString &name) {
    m_fieldName = name;
}

TField *TOrvexLookupList::field() const {
    TDataSet *dataSet = m_source ? m_source->dataSet() : nullptr;
    return dataSet && dataSet->active() ? dataSet->findField(m_fieldName) : nullptr;
}

void TOrvexLookupList::setList(TDataSet *list, const QString &keyField,
                               const QStringList &shownFields) {
    m_keyField = keyField;
    GridColumns columns;
    for (const QString &name : shownFields) {
        GridColumn column;
        column.fieldName = name;
        columns.append(column);
    }
    m_model->setColumns(columns);
    m_listSource->setDataSet(list);
    m_shownColumn = int(shownFields.size()) - 1;
    if (m_view)
        setModelColumn(m_shownColumn);
}

TDataSet *TOrvexLookupList::list() const {
    return m_listSource->dataSet();
}

void TOrvexLookupList::showCurrent() {
    makeView();
    TDataSet *rows = list();
    const TField *target = field();
    int found = -1;
    if (rows && rows->active() && target && !target->isNull()) {
        if (const TField *key = rows->findField(m_keyField)) {
            const QString value = target->asString();
            for (int row = 0; row < rows->recordCount(); ++row) {
                if (rows->cellText(row, key->index()) == value) {
                    found = row;
                    break;
                }
            }
        }
    }
    setCurrentIndex(found);
}

void TOrvexLookupList::showPopup() {
    makeView();
    if (TDataSet *rows = list())
        Guarded([rows] { OpenIfClosed(*rows); });
    showCurrent();
    m_pendingRow = -1;
    m_droppedDown = true;
    emit droppedDown();
    if (m_model->columnCount() > 1) {
        // The code column as wide as its longest code can be, the name takes the rest.
        const TField *code = m_model->columnField(0);
        const int chars = code && code->dataType() == FieldType::Text && code->size() > 0
                              ? qMin(code->size(), 20)
                              : 4;
        m_view->setColumnWidth(0, fontMetrics().horizontalAdvance(QString(chars, u'0')) + 12);
    }
    m_view->setMinimumWidth(m_dropDownWidth);
    // Opened by a double click: the button still held is released over the list's frame,
    // which would close it at once.
    m_swallowRelease = QGuiApplication::mouseButtons() != Qt::NoButton;
    QComboBox::showPopup();
    // The last column takes the rest of the list's width: a list as narrow as its field
    // (the next number) would otherwise show its value beyond the right edge.
    if (const int last = m_model->columnCount() - 1; last >= 0) {
        int others = 0;
        for (int column = 0; column < last; ++column)
            others += m_view->columnWidth(column);
        m_view->setColumnWidth(last, qMax(1, m_view->viewport()->width() - others));
    }
    if (QWidget *frame = m_view->parentWidget(); frame && frame != m_filteredFrame) {
        frame->installEventFilter(this);
        m_filteredFrame = frame;
    }
    if (currentIndex() >= 0)
        m_view->scrollTo(m_model->index(currentIndex(), 0), QAbstractItemView::PositionAtCenter);
}

void TOrvexLookupList::hidePopup() {
    m_swallowRelease = false;
    QComboBox::hidePopup();
    if (!m_droppedDown)
        return;
    m_droppedDown = false;
    const int row = m_pendingRow;
    m_pendingRow = -1;
    const bool chosen = row >= 0 && Guarded([this, row] { choose(row); });
    m_choiceWritten = chosen;
    emit closedUp(chosen);
}

void TOrvexLookupList::keyPressEvent(QKeyEvent *event) {
    // Ctrl+Backspace empties the field, as in the editors' boxes.
    if (!IsClearFieldKey(event)) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    Guarded([this] {
        if (!m_source || !m_source->dataSet())
            throw DatabaseError(u"Список не связан с полем документа."_s);
        m_source->setFieldValue(m_fieldName, QVariant());
        showCurrent();
    });
}

void TOrvexLookupList::choose(int row) {
    TDataSet *rows = list();
    TField *target = field();
    if (!rows || !target || !m_source)
        throw DatabaseError(u"Список не связан с полем документа."_s);
    if (!m_source->canModify())
        throw DatabaseError(u"Данные нельзя изменить: набор данных не редактируется."_s);
    const TField &key = rows->fieldByName(m_keyField);
    m_source->setFieldValue(*target, rows->cellValue(row, key.index()));
    setCurrentIndex(row);
}

bool TOrvexLookupList::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_filteredFrame && event->type() == QEvent::MouseButtonRelease &&
        m_swallowRelease) {
        m_swallowRelease = false;
        return true;
    }
    // The list takes Enter at its shortcut override, before the key press.
    if (!m_view)
        return QComboBox::eventFilter(watched, event);
    if (watched == m_view &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            m_pendingRow = m_view->currentIndex().row();
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (index.isValid())
            m_pendingRow = index.row();
    }
    return QComboBox::eventFilter(watched, event);
}
