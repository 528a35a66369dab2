#include "common/errors.h"
#include "framework/data/datasetprivate.h"

using namespace Qt::StringLiterals;

namespace {

// Clears the calculated fields of the record being computed while it lives.
struct CalculationScope {
    TDataSetData &d;
    CalculationScope(TDataSetData &data, int row) : d(data) {
        d.calculating = true;
        d.calcRow = row;
    }
    ~CalculationScope() { d.calculating = false; }
};

} // namespace

void TDataSetData::rebuildFieldIndex() {
    fieldIndex.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->m_index = int(i);
        fieldIndex.insert(fields[i]->fieldName().toUpper(), int(i));
    }
    formulaOf.assign(fields.size(), nullptr);
    formulaSource.assign(fields.size(), -1);
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto formula = formulas.constFind(fields[i]->fieldName().toUpper());
        if (formula == formulas.constEnd() || fields[i]->kind() != FieldKind::Calculated)
            continue;
        const auto source = fieldIndex.constFind(formula->source.toUpper());
        if (source == fieldIndex.constEnd() || *source == int(i))
            continue;
        formulaOf[i] = &*formula;
        formulaSource[i] = *source;
    }
}

QVariant TDataSetData::formulaValue(int field, const QVariant &source) const {
    const FieldDef &def = fields[size_t(field)]->def();
    QVariant typed = ConvertFieldValue(def, formulaOf[size_t(field)]->compute(source));
    // A calculated text is cut to its size, as a stored one could not be.
    if (def.type == FieldType::Text && def.size > 0 && typed.isValid() &&
        typed.toString().size() > def.size)
        typed = typed.toString().left(def.size);
    return typed;
}

void TDataSetData::adoptFields(const FieldDefs &defs) {
    // Field objects of names that stay are kept: controls may hold them.
    std::vector<std::unique_ptr<TField>> kept;
    kept.reserve(size_t(defs.size()));
    for (const FieldDef &def : defs) {
        std::unique_ptr<TField> field;
        for (auto &old : fields) {
            if (old && old->fieldName().compare(def.name, Qt::CaseInsensitive) == 0) {
                field = std::move(old);
                field->m_def = def;
                break;
            }
        }
        if (!field)
            field = std::make_unique<TField>(q, def);
        kept.push_back(std::move(field));
    }
    fields = std::move(kept);
    rebuildFieldIndex();
}

int TDataSetData::physicalCurrent() const {
    return current >= 0 && size_t(current) < order.size() ? order[size_t(current)] : -1;
}

QVariant TDataSetData::storedValue(int physicalRow, int field) const {
    if (physicalRow < 0)
        return QVariant(); // no record: closed or empty
    const TField &f = *fields[size_t(field)];
    if (f.kind() == FieldKind::Lookup)
        return lookupValue(f, physicalRow, false);
    if (formulaOf[size_t(field)])
        return formulaValue(field, storedValue(physicalRow, formulaSource[size_t(field)]));
    if (size_t(field) >= columns.size())
        return QVariant();
    return columns[size_t(field)].value(physicalRow);
}

QVariant TDataSetData::lookupValue(const TField &field, int physicalRow, bool fromEdit) const {
    const FieldDef &def = field.def();
    const TDataSet *source = lookupSources.value(def.lookupDataSet.toUpper());
    if (!source || !source->active())
        return QVariant();
    QVariantList keys;
    for (const QString &name : SplitFieldNames(def.keyFields)) {
        const auto it = fieldIndex.constFind(name.toUpper());
        if (it == fieldIndex.constEnd())
            return QVariant();
        keys << (fromEdit ? editValues.value(*it) : storedValue(physicalRow, *it));
    }
    return source->lookup(def.lookupKeyFields, keys, def.lookupResultField);
}

QVariant TDataSetData::recordValue(int field) const {
    if (field < 0 || size_t(field) >= fields.size())
        return QVariant();
    if (formulaOf[size_t(field)])
        return formulaValue(field, recordValue(formulaSource[size_t(field)]));
    if (calculating) {
        if (calcRow >= 0)
            return storedValue(calcRow, field);
    } else if (!q.isEditing()) {
        return storedValue(physicalCurrent(), field);
    }
    if (fields[size_t(field)]->kind() == FieldKind::Lookup)
        return lookupValue(*fields[size_t(field)], -1, true);
    return editValues.value(field);
}

void TDataSetData::setRecordValue(int field, const QVariant &value) {
    editValues[field] = value;
    changed[size_t(field)] = true;
    modified = true;
    if (hasCalculatedFields())
        calculate(-1);
    TField &f = *fields[size_t(field)];
    if (q.OnFieldChange)
        q.OnFieldChange(f);
    notifyField(&f);
}

bool TDataSetData::hasCalculatedFields() const {
    if (!q.OnCalcFields)
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]->kind() == FieldKind::Calculated && !formulaOf[i])
            return true;
    }
    return false;
}

void TDataSetData::calculate(int physicalRow) {
    if (!hasCalculatedFields())
        return;
    CalculationScope scope(*this, physicalRow);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]->kind() != FieldKind::Calculated || formulaOf[i])
            continue;
        if (physicalRow < 0)
            editValues[int(i)] = QVariant();
        else
            columns[i].set(physicalRow, QVariant());
    }
    q.OnCalcFields(q);
}

QList<int> TDataSetData::resolveFields(const QString &names) const {
    QList<int> result;
    for (const QString &name : SplitFieldNames(names))
        result << q.fieldByName(name).index();
    if (result.isEmpty())
        throw DatabaseError(u"Не заданы поля для поиска записи."_s);
    return result;
}

int TDataSetData::findRow(const QList<int> &fieldIndexes, const QVariantList &values) const {
    if (values.size() != fieldIndexes.size())
        throw DatabaseError(u"Число значений для поиска (%1) не равно числу полей (%2)."_s.arg(
            QString::number(values.size()), QString::number(fieldIndexes.size())));
    QVariantList targets;
    for (int i = 0; i < fieldIndexes.size(); ++i) {
        const TField &field = *fields[size_t(fieldIndexes[i])];
        // A value that is not of the field's type equals no stored value.
        try {
            targets << ConvertFieldValue(field.def(), values[i]);
        } catch (const ConversionError &) {
            return -1;
        }
    }
    for (size_t r = 0; r < order.size(); ++r) {
        const int row = order[r];
        bool match = true;
        for (int i = 0; i < fieldIndexes.size() && match; ++i) {
            const int f = fieldIndexes[i];
            if (fields[size_t(f)]->kind() == FieldKind::Lookup || formulaOf[size_t(f)]) {
                const QVariant v = storedValue(row, f);
                match = v.isValid() == targets[i].isValid() && (!v.isValid() || v == targets[i]);
            } else {
                match = columns[size_t(f)].equals(row, targets[i]);
            }
        }
        if (match)
            return int(r);
    }
    return -1;
}

void TDataSetData::checkActive() const {
    if (state == DataSetState::Inactive)
        throw DatabaseError(u"Набор данных закрыт: операция невозможна."_s);
}

void TDataSetData::checkWritable() const {
    checkActive();
    if (q.isReadOnly()) {
        const QString name = q.objectName().isEmpty() ? QString() : u" «%1»"_s.arg(q.objectName());
        throw DatabaseError(
            u"Набор данных%1 доступен только для чтения: изменять его записи нельзя."_s.arg(name));
    }
}

void TDataSetData::setState(DataSetState newState) {
    if (state == newState)
        return;
    state = newState;
    if (q.OnStateChange)
        q.OnStateChange(q);
    if (disableCount == 0)
        emit q.stateChanged();
}

void TDataSetData::notifyDataSet() {
    if (disableCount > 0)
        heldChange = true;
    else
        emit q.dataSetChanged();
}

void TDataSetData::notifyCurrent() {
    if (disableCount > 0)
        heldChange = true;
    else
        emit q.currentChanged();
}

void TDataSetData::notifyField(TField *field) {
    if (disableCount > 0)
        heldChange = true;
    else
        emit q.fieldChanged(field);
}

void TDataSetData::notifyRow(int row) {
    if (disableCount > 0)
        heldChange = true;
    else
        emit q.rowChanged(row);
}

void TDataSetData::afterScroll() {
    notifyCurrent();
    if (q.AfterScroll)
        q.AfterScroll(q);
}
