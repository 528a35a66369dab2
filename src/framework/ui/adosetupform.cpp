#include "framework/ui/adosetupform.h"

#include "framework/data/connection.h"
#include "framework/data/dataset.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/gridfilter.h"
#include "framework/data/sqldialect.h"
#include "framework/ui/adogridformat.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"

#include "common/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString noSort = u"(не сортировать)"_s;

// The width of the stored condition values (FVALUE1 to FVALUE3): a value is typed no
// longer than it can be kept.
constexpr int valueLength = 50;

struct OptionBox {
    const char *name;
    const char16_t *caption;
    GridOption option;
};

// The option boxes of the "Сетка" page, top to bottom.
const OptionBox optionBoxes[] = {
    {"cbTitles", u"показать заголовки столбцов", dgTitles},
    {"cbIndicator", u"показать индикатор", dgIndicator},
    {"cbColumnLines", u"линии между столбцами", dgColLines},
    {"cbRowLines", u"линии между строками", dgRowLines},
    {"cbEditing", u"разрешить редактирование", dgEditing},
    {"cbAlwaysEdit", u"всегда в режиме редактирования", dgAlwaysShowEditor},
    {"cbColumnResize", u"разрешить изменение ширины столбца", dgColumnResize},
    {"cbTab", u"разрешить перемещение клавишей Tab", dgTabs},
    {"cbRowSelect", u"выделять всю строку", dgRowSelect},
    {"cbAlwaysSelect", u"всегда показывать выделение", dgAlwaysShowSelection},
    {"cbConfirmDelete", u"подтверждать удаление", dgConfirmDelete},
    {"cbCancelOnExit", u"отменить редактирование при выходе", dgCancelOnExit},
    {"cbMultiSelect", u"множественное выделение", dgMultiSelect},
};

QPushButton *button(const QString &name, const QString &caption, QWidget *parent) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QComboBox *comboBox(const QString &name, bool editable, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A box's text as a stored view gives it: an editable box takes it as it is, a list
// box selects the item of that text (letter case ignored) or none.
void setBoxText(QComboBox *box, const QString &text) {
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString));
}

// Adds the text to the history of a value box, sorted, once (letter case ignored).
void remember(QComboBox *box) {
    const QString text = box->currentText();
    if (text.isEmpty() || box->findText(text, Qt::MatchFixedString) >= 0)
        return;
    int at = 0;
    while (at < box->count() &&
           QString::localeAwareCompare(box->itemText(at).toUpper(), text.toUpper()) < 0)
        ++at;
    box->insertItem(at, text);
    box->setEditText(text);
}

} // namespace

TADOSetupForm::TADOSetupForm(QWidget *parent) : QDialog(parent), DBGrid1(new TExtDBGrid(this)) {
    setObjectName(u"ADOSetupForm"_s);
    setWindowTitle(u"Настройка"_s);
    resize(520, 440);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->hide();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);

    // Page "Поля".
    auto *fieldsPage = new QWidget;
    fieldsPage->setObjectName(u"tsFields"_s);
    auto *columnsGroup = new QGroupBox(u" Поля "_s, fieldsPage);
    Box1 = new QListWidget(columnsGroup);
    Box1->setObjectName(u"Box1"_s);
    Box2 = new QListWidget(columnsGroup);
    Box2->setObjectName(u"Box2"_s);
    btAdd = button(u"btAdd"_s, u"&Добавить"_s, columnsGroup);
    btDelete = button(u"btDelete"_s, u"&Скрыть"_s, columnsGroup);
    BitBtn3 = button(u"BitBtn3"_s, u"В&верх"_s, columnsGroup);
    BitBtn4 = button(u"BitBtn4"_s, u"В&низ"_s, columnsGroup);
    BitBtn5 = button(u"BitBtn5"_s, u"&Формат ..."_s, columnsGroup);
    auto *lbVisible = new QLabel(u"Видимые поля"_s, columnsGroup);
    lbVisible->setBuddy(Box1);
    auto *lbAvailable = new QLabel(u"Доступные поля"_s, columnsGroup);
    lbAvailable->setBuddy(Box2);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : {btAdd, btDelete, BitBtn3, BitBtn4, BitBtn5})
        middle->addWidget(b);
    middle->addStretch();
    auto *columnsLayout = new QGridLayout(columnsGroup);
    columnsLayout->addWidget(lbVisible, 0, 0);
    columnsLayout->addWidget(lbAvailable, 0, 2);
    columnsLayout->addWidget(Box1, 1, 0);
    columnsLayout->addLayout(middle, 1, 1);
    columnsLayout->addWidget(Box2, 1, 2);

    auto *sortGroup = new QGroupBox(u"Сортировка"_s, fieldsPage);
    auto *sortLayout = new QGridLayout(sortGroup);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        SortField[i] = comboBox(u"SortField"_s + n, false, sortGroup);
        cbDescending[i] = new QCheckBox(u"по убыванию"_s, sortGroup);
        cbDescending[i]->setObjectName(u"cbDescending"_s + n);
        auto *label = new QLabel(i == 0 ? u"Сортировать по полю"_s : u"Затем по полю"_s, sortGroup);
        label->setBuddy(SortField[i]);
        sortLayout->addWidget(label, i, 0);
        sortLayout->addWidget(SortField[i], i, 1);
        sortLayout->addWidget(cbDescending[i], i, 2);
    }
    sortLayout->setColumnStretch(1, 1);
    auto *fieldsLayout = new QVBoxLayout(fieldsPage);
    fieldsLayout->addWidget(columnsGroup, 1);
    fieldsLayout->addWidget(sortGroup);
    PageControl1->addTab(fieldsPage, u"Поля"_s);

    // Page "Записи".
    auto *recordsPage = new QWidget;
    recordsPage->setObjectName(u"tsRecords"_s);
    auto *recordsLayout = new QVBoxLayout(recordsPage);
    recordsLayout->addWidget(
        new QLabel(u"Отобразить только записи, удовлетворяющие условиям:"_s, recordsPage));
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        auto *group = new QGroupBox(u"Условие "_s + n, recordsPage);
        Filtered[i] = new QCheckBox(u"применить условие "_s + n, group);
        Filtered[i]->setObjectName(u"Filtered"_s + n);
        Filtered[i]->setToolTip(u"Отметьте, чтобы применить условие"_s);
        Field[i] = comboBox(u"Field"_s + n, false, group);
        Field[i]->setToolTip(u"Поле"_s);
        Action[i] = comboBox(u"Action"_s + n, false, group);
        Action[i]->setToolTip(u"Отношение"_s);
        Action[i]->addItems(FilterRelationCaptions());
        Value[i] = comboBox(u"Value"_s + n, true, group);
        Value[i]->setToolTip(u"Значение"_s);
        Value[i]->lineEdit()->setMaxLength(valueLength);
        // A long field title stays in the list it drops: the value typed keeps the room.
        Field[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Field[i]->setMinimumContentsLength(14);
        Value[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Value[i]->setMinimumContentsLength(20);
        auto *groupLayout = new QGridLayout(group);
        groupLayout->addWidget(Filtered[i], 0, 0, 1, 3);
        groupLayout->addWidget(Field[i], 1, 0);
        groupLayout->addWidget(Action[i], 1, 1);
        groupLayout->addWidget(Value[i], 1, 2);
        groupLayout->setColumnStretch(0, 1);
        groupLayout->setColumnStretch(2, 1);
        recordsLayout->addWidget(group);
        if (i < 2) {
            Add[i] = comboBox(u"Add"_s + n, false, recordsPage);
            Add[i]->addItems({u"И"_s, u"ИЛИ"_s});
            Add[i]->setToolTip(u"Наложение условий"_s);
            auto *row = new QHBoxLayout;
            row->addStretch();
            row->addWidget(Add[i]);
            row->addStretch();
            recordsLayout->addLayout(row);
        }
    }
    recordsLayout->addStretch();
    PageControl1->addTab(recordsPage, u"Записи"_s);

    // Page "Сетка".
    auto *gridPage = new QWidget;
    gridPage->setObjectName(u"tsGrid"_s);
    auto *optionsGroup = new QGroupBox(u" Параметры сетки "_s, gridPage);
    auto *optionsLayout = new QVBoxLayout(optionsGroup);
    for (size_t i = 0; i < m_options.size(); ++i) {
        m_options[i] = new QCheckBox(QString::fromUtf16(optionBoxes[i].caption), optionsGroup);
        m_options[i]->setObjectName(QString::fromLatin1(optionBoxes[i].name));
        optionsLayout->addWidget(m_options[i]);
    }
    auto *gridLayout = new QVBoxLayout(gridPage);
    gridLayout->addWidget(optionsGroup);
    gridLayout->addStretch();
    PageControl1->addTab(gridPage, u"Сетка"_s);

    // Page "SQL".
    auto *sqlPage = new QWidget;
    sqlPage->setObjectName(u"tsSQL"_s);
    auto *sqlGroup = new QGroupBox(u"SQL-предложение "_s, sqlPage);
    Memo1 = new QPlainTextEdit(sqlGroup);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *sqlGroupLayout = new QVBoxLayout(sqlGroup);
    sqlGroupLayout->addWidget(Memo1);
    auto *sqlLayout = new QVBoxLayout(sqlPage);
    sqlLayout->addWidget(sqlGroup);
    PageControl1->addTab(sqlPage, u"SQL"_s);

    ApplyButton = button(u"ApplyButton"_s, u"OK"_s, this);
    ApplyButton->setDefault(true);
    CancelButton = button(u"CancelButton"_s, u"Отмена"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // FormCreate: the relation boxes show "равно", the empty boxes nothing.
    for (int i = 0; i < 3; ++i) {
        Action[i]->setCurrentIndex(0);
        Field[i]->setCurrentIndex(-1);
    }

    for (int i = 0; i < 3; ++i)
        connect(Field[i], &QComboBox::currentIndexChanged, this, [this, i] { offerRelations(i); });
    connect(ApplyButton, &QPushButton::clicked, this, Guard([this] { ApplyButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAdd, &QPushButton::clicked, this, Guard([this] { btAddClick(); }));
    connect(btDelete, &QPushButton::clicked, this, Guard([this] { btDeleteClick(); }));
    connect(Box1, &QListWidget::itemDoubleClicked, this, Guard([this] { btDeleteClick(); }));
    connect(Box2, &QListWidget::itemDoubleClicked, this, Guard([this] { btAddClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guard([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, Guard([this] { BitBtn4Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, Guard([this] { BitBtn5Click(); }));
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TADOSetupForm::FormHelp);
}

TADOSetupForm::~TADOSetupForm() = default;

int TADOSetupForm::Execute() {
    FormShow();
    return exec();
}

QString TADOSetupForm::fieldLabel(const QString &fieldName) const {
    const TDataSet *ds = m_grid ? m_grid->DataSet() : nullptr;
    const TField *field = ds ? ds->findField(fieldName) : nullptr;
    return field ? field->displayLabel() : QString();
}

void TADOSetupForm::ReadData(TExtDBGrid *grid) {
    m_grid = grid;
    m_query = grid ? grid->ExtQuery() : nullptr;
    GetGridData();
    std::array<int, 3> selected{};
    for (int i = 0; i < 3; ++i) {
        selected[i] = Field[i]->currentIndex();
        Field[i]->clear();
        SortField[i]->clear();
        SortField[i]->addItem(noSort, QString());
    }
    if (m_query) {
        for (const TField *field : m_query->fields()) {
            if (!field->isDataField())
                continue;
            for (int i = 0; i < 3; ++i) {
                Field[i]->addItem(field->displayLabel(), field->fieldName());
                SortField[i]->addItem(field->displayLabel(), field->fieldName());
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        Field[i]->setCurrentIndex(selected[i] < Field[i]->count() ? selected[i] : -1);
}

void TADOSetupForm::GetGridData() {
    m_columns.clear();
    m_selectedField.clear();
    if (!m_grid)
        return;
    const TDataSet *ds = m_grid->DataSet();
    for (const GridColumn &c : m_grid->Columns()) {
        if (ds && ds->findField(c.fieldName))
            m_columns.append(c);
    }
    if (const TField *field = m_grid->SelectedField())
        m_selectedField = field->fieldName();
    DBGrid1->setDataSource(m_grid->DataSource());
    DBGrid1->setFont(m_grid->font());
    for (size_t i = 0; i < m_options.size(); ++i)
        m_options[i]->setChecked(m_grid->Options() & optionBoxes[i].option);
    FillGridBox();
    FillFieldsBox();
}

void TADOSetupForm::SetGridData() {
    if (!m_grid)
        return;
    const TDataSet *ds = m_grid->DataSet();
    const QString autoKey = m_query ? m_query->ExtAutoKeyField() : QString();
    GridColumns columns = m_columns;
    for (qsizetype i = columns.size() - 1; i >= 0; --i) {
        if (!autoKey.isEmpty() && columns[i].fieldName == autoKey)
            columns[i].readOnly = true;
        if (!ds || !ds->findField(columns[i].fieldName))
            columns.removeAt(i);
    }
    m_grid->setColumns(columns);
    GridOptions options = 0;
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i]->isChecked())
            options |= optionBoxes[i].option;
    }
    m_grid->setOptions(options);
}

void TADOSetupForm::FillGridBox() {
    Box1->clear();
    for (const GridColumn &c : std::as_const(m_columns)) {
        auto *item = new QListWidgetItem(fieldLabel(c.fieldName), Box1);
        item->setData(Qt::UserRole, c.fieldName);
        if (c.fieldName.compare(m_selectedField, Qt::CaseInsensitive) == 0)
            Box1->setCurrentItem(item);
    }
    if (!Box1->currentItem() && Box1->count() > 0)
        Box1->setCurrentRow(0);
}

void TADOSetupForm::FillFieldsBox() {
    Box2->clear();
    const TDataSet *ds = m_grid ? m_grid->DataSet() : nullptr;
    if (!ds)
        return;
    for (const TField *field : ds->fields()) {
        const bool shown =
            std::any_of(m_columns.cbegin(), m_columns.cend(),
                        [&](const GridColumn &c) { return c.fieldName == field->fieldName(); });
        if (shown)
            continue;
        auto *item = new QListWidgetItem(field->displayLabel(), Box2);
        item->setData(Qt::UserRole, field->fieldName());
    }
    if (Box2->count() > 0)
        Box2->setCurrentRow(0);
}

void TADOSetupForm::AddColumn(int index) {
    if (index < 0 || index >= Box2->count())
        return;
    GridColumn column;
    column.fieldName = Box2->item(index)->data(Qt::UserRole).toString();
    m_columns.append(column);
    auto *item = new QListWidgetItem(Box2->item(index)->text(), Box1);
    item->setData(Qt::UserRole, column.fieldName);
    Box1->setCurrentItem(item);
    delete Box2->takeItem(index);
    if (Box2->count() > 0)
        Box2->setCurrentRow(qMin(index, Box2->count() - 1));
}

void TADOSetupForm::DeleteColumn(int index) {
    if (index < 0 || index >= Box1->count() || index >= m_columns.size())
        return;
    const QString fieldName = m_columns[index].fieldName;
    m_columns.removeAt(index);
    delete Box1->takeItem(index);
    if (Box1->count() > 0)
        Box1->setCurrentRow(qMin(index, Box1->count() - 1));
    FillFieldsBox();
    for (int i = 0; i < Box2->count(); ++i) {
        if (Box2->item(i)->data(Qt::UserRole).toString() == fieldName)
            Box2->setCurrentRow(i);
    }
}

void TADOSetupForm::btAddClick() {
    AddColumn(Box2->currentRow());
}

void TADOSetupForm::btDeleteClick() {
    DeleteColumn(Box1->currentRow());
}

void TADOSetupForm::moveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= m_columns.size() || to >= m_columns.size())
        return;
    m_columns.swapItemsAt(from, to);
    QListWidgetItem *item = Box1->takeItem(from);
    Box1->insertItem(to, item);
    Box1->setCurrentRow(to);
}

void TADOSetupForm::BitBtn3Click() {
    const int i = Box1->currentRow();
    if (i > 0)
        moveColumn(i, i - 1);
}

void TADOSetupForm::BitBtn4Click() {
    const int i = Box1->currentRow();
    if (i >= 0 && i < Box1->count() - 1)
        moveColumn(i, i + 1);
}

void TADOSetupForm::BitBtn5Click() {
    const int i = Box1->currentRow();
    if (i < 0 || i >= m_columns.size())
        return;
    DBGrid1->setColumns(m_columns);
    if (GridFormat()->Execute(windowTitle(), DBGrid1, i) == QDialog::Accepted)
        m_columns[i] = DBGrid1->Columns().value(i, m_columns[i]);
}

void TADOSetupForm::FormShow() {
    if (m_grid)
        LoadGrid(m_grid->ViewKey());
    Memo1->setPlainText(m_query ? m_query->statementText() : QString());
    readSortBoxes();
}

void TADOSetupForm::readSortBoxes() {
    if (!m_query)
        return;
    // The sort line as the statement was composed, not searched for in its text: a
    // value of the filter may hold the words.
    QStringList entries;
    const QString order = m_query->StatementOrderPart();
    if (const qsizetype at = order.toUpper().indexOf(u"ORDER BY "_s); at >= 0)
        entries = order.mid(at + 9, 255).split(u", "_s);
    for (int i = 0; i < 3; ++i) {
        if (i >= entries.size()) {
            SortField[i]->setCurrentIndex(-1);
            continue;
        }
        QString entry = entries[i];
        const qsizetype desc = entry.indexOf(u" DESC"_s, 0, Qt::CaseInsensitive);
        cbDescending[i]->setChecked(desc >= 0);
        if (desc >= 0)
            entry = entry.left(desc);
        const TField *field = m_query->findField(entry.trimmed());
        SortField[i]->setCurrentIndex(field ? SortField[i]->findData(field->fieldName()) : -1);
    }
}

void TADOSetupForm::LoadGrid(const QString &key) {
    TADOMainForm *main = MainForm();
    if (!main || !main->Connection() || !main->Connection()->isOpen())
        return;
    const auto stored = GridViewStore(main->Connection()->database()).loadFilter(key);
    if (!stored)
        return;
    for (int i = 0; i < 3; ++i) {
        const GridViewCondition &c = stored->conditions[size_t(i)];
        Filtered[i]->setChecked(c.filtered);
        setBoxText(Field[i], c.field);
        // A row stored before the conditions were ever set holds no relation: "равно",
        // as on a first opening, never an empty box that drops a ticked condition.
        if (c.action.isEmpty())
            Action[i]->setCurrentIndex(0);
        else
            setBoxText(Action[i], c.action);
        setBoxText(Value[i], c.value);
        if (i < 2)
            Add[i]->setCurrentIndex(c.add == 1 ? 1 : 0);
        setBoxText(SortField[i], stored->sortBy[size_t(i)]);
        cbDescending[i]->setChecked(stored->descend[size_t(i)]);
    }
    m_whereText = stored->whereText;
}

GridViewFilter TADOSetupForm::ViewFilter() const {
    GridViewFilter f;
    for (int i = 0; i < 3; ++i) {
        GridViewCondition &c = f.conditions[size_t(i)];
        c.filtered = Filtered[i]->isChecked();
        c.field = Field[i]->currentText();
        c.action = Action[i]->currentText();
        c.value = Value[i]->currentText();
        c.add = i < 2 ? qMax(0, Add[i]->currentIndex()) : 0;
        f.sortBy[size_t(i)] = SortField[i]->currentText();
        f.descend[size_t(i)] = cbDescending[i]->isChecked();
    }
    f.whereText = m_whereText;
    if (m_query)
        f.orderPart = m_query->OrderPart();
    return f;
}

void TADOSetupForm::offerRelations(int condition) {
    auto *model = qobject_cast<QStandardItemModel *>(Action[size_t(condition)]->model());
    const int item = Field[size_t(condition)]->currentIndex();
    const TField *field =
        m_query && item >= 0
            ? m_query->findField(Field[size_t(condition)]->itemData(item).toString())
            : nullptr;
    for (int r = 0; model && r < model->rowCount(); ++r)
        model->item(r)->setEnabled(!field || FilterRelationFits(field->dataType(), r));
}

TADOSetupForm::ComposedFilter TADOSetupForm::composeFilter() const {
    ComposedFilter composed;
    const SqlDialect &dialect =
        m_query->connection() ? m_query->connection()->dialect() : SqlDialect::sqlite();
    const auto refuse = [&composed](int n, QWidget *box, const QString &message) {
        composed.failed = n;
        composed.box = box;
        composed.message = message;
        return composed;
    };
    QString joiner = u" and "_s;
    for (int i = 0; i < 3; ++i) {
        if (Filtered[i]->isChecked()) {
            const QString wrong =
                u"Неверное построение фильтра в условии "_s + QString::number(i + 1);
            const int item = Field[i]->currentIndex();
            if (item < 0)
                return refuse(i + 1, Field[i], wrong);
            // A ticked condition is applied or refused, never dropped in silence.
            const int relation = int(FilterRelationCaptions().indexOf(Action[i]->currentText()));
            if (relation < 0)
                return refuse(i + 1, Action[i], wrong);
            const QString name = Field[i]->itemData(item).toString();
            const TField *field = m_query->findField(name);
            const FieldType type = field ? field->dataType() : FieldType::Text;
            if (!FilterRelationFits(type, relation))
                return refuse(i + 1, Action[i],
                              u"Условие %1: отношение «%2» применимо только к текстовым полям, а "
                              u"«%3» — не текст."_s.arg(QString::number(i + 1),
                                                        Action[i]->currentText(),
                                                        Field[i]->currentText()));
            QString condition;
            try {
                condition =
                    FilterConditionText(name, type, relation, Value[i]->currentText(), dialect);
            } catch (const ConversionError &error) {
                return refuse(i + 1, Value[i], error.message());
            }
            if (!composed.where.isEmpty())
                composed.where += joiner;
            composed.where += condition;
        }
        if (i < 2)
            joiner = Add[i]->currentIndex() == 1 ? u" or "_s : u" and "_s;
    }
    return composed;
}

void TADOSetupForm::showRefusedCondition(const ComposedFilter &composed) {
    PageControl1->setCurrentIndex(1);
    ShowText(composed.message);
    if (composed.box)
        composed.box->setFocus();
}

bool TADOSetupForm::SetFilter() {
    if (!m_query)
        return true;
    const ComposedFilter composed = composeFilter();
    if (composed.failed) {
        showRefusedCondition(composed);
        return false;
    }
    // What the list shows now, kept for a text the database refuses.
    const QString appliedWhere = m_query->WherePart();
    const QString appliedOrder = m_query->OrderPart();
    const auto restore = [&] {
        m_query->setWherePart(appliedWhere);
        m_query->setOrderPart(appliedOrder);
    };
    m_query->ParseSQL();
    QString order;
    for (int i = 0; i < 3; ++i) {
        const QString name = SortField[i]->currentData().toString();
        if (name.isEmpty())
            continue;
        const QString entry = name + (cbDescending[i]->isChecked() ? u" DESC"_s : QString());
        order = order.isEmpty() ? entry : order + u", "_s + entry;
    }
    if (!order.isEmpty() && !order.contains(u"ORDER BY "_s))
        order.prepend(u"ORDER BY "_s);
    m_query->setWherePart(composed.where);
    m_query->setOrderPart(order);

    m_query->SaveKeyValues(*m_query);
    const auto reopen = [this] {
        m_query->BuildSQL();
        if (m_query->SelectPart().isEmpty() || m_query->FromPart().isEmpty())
            return;
        m_query->open();
        m_query->LocateKeyValues();
        if (auto *ext = qobject_cast<TExtDataSource *>(m_grid ? m_grid->DataSource() : nullptr)) {
            if (TDataSet *own = ext->dataSet(); own && own != m_query) {
                own->close();
                own->open();
            }
        }
    };
    try {
        reopen();
    } catch (const OrvexError &error) {
        // The database did not take the text: the list comes back as it was.
        restore();
        ShowError(u"Условия отбора и сортировки не применены.\n"_s + error.message());
        reopen();
        return false;
    }
    m_whereText = composed.where;
    return true;
}

void TADOSetupForm::SaveGrid() {
    TADOMainForm *main = MainForm();
    if (!m_grid || !main || !main->Connection() || !main->Connection()->isOpen())
        return;
    GridViewFilter f = ViewFilter();
    if (m_query)
        f.sql = m_query->statementText();
    GridViewStore(main->Connection()->database())
        .save(m_grid->ViewKey(), m_grid->Options(), encodeGridColumns(m_grid->Columns()), &f);
}

void TADOSetupForm::ApplyButtonClick() {
    for (QComboBox *box : Value)
        remember(box);
    // A condition that cannot be built keeps the dialog open on it, with its message,
    // and nothing is applied yet: what the user typed stays to be mended.
    if (m_query) {
        if (const ComposedFilter composed = composeFilter(); composed.failed) {
            showRefusedCondition(composed);
            return;
        }
    }
    SetGridData();
    // A text the database refuses was reported and the list put back; the view is
    // stored with the conditions as typed and the filter last applied.
    Guarded([this] { SetFilter(); });
    SaveGrid();
    accept();
}

void TADOSetupForm::FormHelp() {
    if (MainForm())
        MainForm()->GetHelp(4);
}
