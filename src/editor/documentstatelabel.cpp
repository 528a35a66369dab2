#include "editor/documentstatelabel.h"

#include "framework/data/dataset.h"
#include "framework/data/datasource.h"
#include "framework/data/field.h"

using namespace Qt::StringLiterals;

TDocumentStateLabel::TDocumentStateLabel(TDataSource *source, QWidget *parent)
    : QLabel(parent), m_source(source) {
    setObjectName(u"lbSOST"_s);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(source, &TDataSource::dataChanged, this, [this] { refresh(); });
    connect(source, &TDataSource::dataSetChanged, this, [this] { refresh(); });
    connect(source, &TDataSource::stateChanged, this, [this] { refresh(); });
    connect(source, &TDataSource::dataSetReplaced, this, [this] { refresh(); });
    refresh();
}

void TDocumentStateLabel::refresh() {
    const TDataSet *ds = m_source ? m_source->dataSet() : nullptr;
    const TField *state = ds && ds->active() ? ds->findField(u"SOST"_s) : nullptr;
    const TField *date = ds && ds->active() ? ds->findField(u"D_SOST"_s) : nullptr;
    const QString text = state ? state->asString().trimmed() : QString();
    if (text.isEmpty()) {
        clear();
        return;
    }
    const QDate day = date ? date->asDate() : QDate();
    setText(u"Состояние: "_s + text +
            (day.isValid() ? u' ' + day.toString(u"dd.MM.yyyy"_s) : QString()));
}
