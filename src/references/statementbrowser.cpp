#include "references/statementbrowser.h"

#include "framework/data/field.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/statementimport.h"
#include "references/codelistbrowsers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The declared fields with the keys that only link rows kept out of the grid.
FieldDefs ShownFields(const QString &table, const QStringList &hidden) {
    FieldDefs defs = schemaFieldDefs(table);
    for (FieldDef &def : defs)
        if (hidden.contains(def.name))
            def.visible = false;
    return defs;
}

} // namespace

TStatementData::TStatementData(TADOConnection &connection, QObject *owner)
    : TADODataModule(connection, owner) {
    setObjectName(u"StatementData"_s);
    TADOExtQuery &query = MainQuery();
    query.setSQL({u"SELECT *"_s, u"FROM BANKSTMT"_s, u"ORDER BY ACCOUNT, DFROM"_s});
    query.setExtKeyFields(u"BANKSTMT_ID"_s);
    query.setExtMainTable(u"BANKSTMT"_s);
    query.setFieldDefs(ShownFields(u"BANKSTMT"_s, {u"BANKSTMT_ID"_s}));
    // The figures are the bank's: the list shows them, it does not change them.
    query.setReadOnly(true);
    MainSource.setObjectName(u"MainSource"_s);
    MainSource.setDataSet(&query);

    tbDocuments.setObjectName(u"tbDocuments"_s);
    tbDocuments.setConnection(&connection);
    tbDocuments.setTableName(u"BANKSTMTDOC"_s);
    tbDocuments.setFieldDefs(
        ShownFields(u"BANKSTMTDOC"_s, {u"STMTDOC_ID"_s, u"BANKSTMT_ID"_s, u"DOCKEY"_s}));
    tbDocuments.setReadOnly(true);
    tbDocuments.setMasterSource(&MainSource, u"BANKSTMT_ID"_s, u"BANKSTMT_ID"_s);
    dsDocuments.setObjectName(u"dsDocuments"_s);
    dsDocuments.setDataSet(&tbDocuments);
}

void TStatementData::MainQueryAfterOpen(TDataSet &dataSet) {
    TADODataModule::MainQueryAfterOpen(dataSet);
    tbDocuments.close();
    tbDocuments.open();
}

TStatementBrowser::TStatementBrowser(QWidget *parent)
    : TADOBrowser(parent), m_lbBalanceCheck(new QLabel), m_grDocuments(new TExtDBGrid) {
    setObjectName(u"StatementBrowser"_s);
    setWindowTitle(u"Выписки банка"_s);
    SetHelpContext(10);
    MainGrid()->setOptions(MainGrid()->Options() & ~GridOptions(dgEditing));
    m_lbBalanceCheck->setObjectName(u"lbBalanceCheck"_s);
    m_lbBalanceCheck->setWordWrap(true);
    m_lbBalanceCheck->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_grDocuments->setObjectName(u"grDocuments"_s);
    m_grDocuments->setOptions(m_grDocuments->Options() & ~GridOptions(dgEditing));
    // What a person checks first: the document, its amount, what the import did with it
    // and the parties, in columns that leave room for each other.
    GridColumns leading;
    for (const auto &[name, width] : {std::pair{u"DOCNUM", 0},
                                      {u"DD", 0},
                                      {u"SU", 0},
                                      {u"OUTCOME", 0},
                                      {u"NAMKL", 220},
                                      {u"NAMKOR", 220},
                                      {u"KIND", 160}}) {
        GridColumn column;
        column.fieldName = QString::fromUtf16(name);
        if (width > 0)
            column.width = width;
        leading << column;
    }
    m_grDocuments->setLeadingColumns(leading);
    auto *documentsLabel = new QLabel(u"&Документы выписки"_s);
    documentsLabel->setBuddy(m_grDocuments);
    auto *layout = qobject_cast<QVBoxLayout *>(Client()->layout());
    layout->addWidget(m_lbBalanceCheck);
    layout->addWidget(documentsLabel);
    layout->addWidget(m_grDocuments);
    layout->setStretch(0, 2);
    layout->setStretch(3, 3);
    connect(MainSource(), &TDataSource::dataChanged, this, [this] { updateCheck(); });
    connect(MainSource(), &TDataSource::dataSetChanged, this, [this] { updateCheck(); });
}

void TStatementBrowser::CreateDataModule() {
    auto *module = new TStatementData(MainData().Connection(), this);
    SetDataModule(module);
    MainSource()->setDataSet(&module->MainQuery());
    module->tbDocuments.setMasterSource(MainSource(), u"BANKSTMT_ID"_s, u"BANKSTMT_ID"_s);
    m_grDocuments->setDataSource(&module->dsDocuments);
}

QString TStatementBrowser::BalanceCheckText() const {
    return m_lbBalanceCheck->text();
}

void TStatementBrowser::updateCheck() {
    const TDataSet *ds = MainSource()->dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) {
        m_lbBalanceCheck->clear();
        return;
    }
    const auto value = [ds](const QString &name) {
        return ds->fieldByName(name).asFloat();
    };
    const QString fault = StatementBalanceFault(value(u"OPENBAL"_s), value(u"CREDIT"_s),
                                                value(u"DEBIT"_s), value(u"CLOSEBAL"_s));
    m_lbBalanceCheck->setText(fault.isEmpty() ? u"Остатки сходятся: начальный остаток + "
                                                u"поступило − списано = конечный остаток."_s
                                              : fault);
    m_lbBalanceCheck->setStyleSheet(fault.isEmpty() ? QString() : u"color: #b00000;"_s);
}
