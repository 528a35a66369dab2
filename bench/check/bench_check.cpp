/*
 * Measures how long the check of a payment document takes, along with the insertion of a VAT line
 * into a payment purpose. Two helpers build the fixed input, a filled tax payment and the lists of
 * allowed codes, and each benchmark calls them before its loop so that only the work itself is
 * timed. The variants differ in what surrounds the check: no bank directory, a directory held in
 * memory, a document refilled from a record on each pass, and a document with nothing but a date.
 * No state is shared between the benchmarks, so they can be run singly or in another order.
 */
#include "editor/rules/documentcheck.h"
#include "editor/rules/vatline.h"

#include <QHash>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A fixed day for the document and the check, so the outcome does not change with the calendar.
const QDate Today(2026, 3, 10);

// A filled tax payment with a purpose of a few lines: every rule is evaluated, the VAT
// search included.
DocumentValues TypicalDocument() {
    return DocumentValues{
        {u"INNMFKB"_s, u"7701234560"_s},
        {u"KPPA"_s, u"770101001"_s},
        {u"NAMKL"_s, u"ООО Ромашка"_s},
        {u"MFKB"_s, u"041234567"_s},
        {u"KRKB"_s, u"30101810500000000567"_s},
        {u"LSKL"_s, u"40702810500000000001"_s},
        {u"NAMMFKB"_s, u"АКБ ПРИМЕР, г. МОСКВА"_s},
        {u"INNMF"_s, u"7727406020"_s},
        {u"KPPB"_s, u"770801001"_s},
        {u"NAMKOR"_s, u"УФК по г. Москве (ИФНС России № 27 по г. Москве)"_s},
        {u"MF"_s, u"041234000"_s},
        {u"LSKOR"_s, u"40101810800000010001"_s},
        {u"NAMMF"_s, u"ГУ БАНКА РОССИИ, г. МОСКВА"_s},
        {u"ND"_s, 125},
        {u"DD"_s, Today},
        {u"SU"_s, 125400.0},
        {u"VO"_s, 1},
        {u"PRIOR"_s, 5},
        {u"SSTATUS"_s, u"01"_s},
        {u"CODBCLAS"_s, u"1821010201001100011"_s},
        {u"CODOKATO"_s, u"45286555000"_s},
        {u"NALPLAT"_s, u"ТП"_s},
        {u"NALPER"_s, u"МС.03.2026"_s},
        {u"NDNAL"_s, u"0"_s},
        {u"DDNAL"_s, u"0"_s},
        {u"TYPNAL"_s, u"НС"_s},
        {u"UIN"_s, u"18801771012345678918"_s},
        {u"NKOR"_s, u"Налог на доходы физических лиц\r\nза март 2026 г.\r\nпо сроку 15.04.2026"_s},
    };
}

// Leaves bankState unset; a benchmark that wants the banks looked up adds it to its own copy.
CheckReferences References() {
    CheckReferences references;
    for (const auto &code : {u"ТП"_s, u"ЗД"_s, u"БФ"_s, u"ТР"_s, u"РС"_s, u"ОТ"_s, u"РТ"_s, u"ВУ"_s,
                             u"ПР"_s, u"АП"_s, u"АР"_s})
        references.taxBases.add(code, u"Наименование"_s);
    for (const auto &code : {u"НС"_s, u"ПЕ"_s, u"ПЦ"_s, u"СА"_s, u"АШ"_s, u"ИШ"_s})
        references.taxTypes.add(code, u"Наименование"_s);
    references.vatTexts = {u"НДС не облагается"_s, u"В т.ч. НДС"_s};
    return references;
}

void CheckTypicalDocument(benchmark::State &state) {
    const DocumentValues document = TypicalDocument();
    const CheckReferences references = References();
    // The result is handed to DoNotOptimize, since otherwise the compiler could drop work whose
    // outcome is not used.
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckDocument(document, true, Today, references));
}
// The unit changes only how the time is printed, not how many iterations are run.
BENCHMARK(CheckTypicalDocument)->Unit(benchmark::kMicrosecond);

// The same with the bank directory in the references: both banks' state is looked up by
// BIC, as the editor's cache answers it once the directory was read.
void CheckTypicalDocumentWithBankStates(benchmark::State &state) {
    const DocumentValues document = TypicalDocument();
    CheckReferences references = References();
    // Shared with the lambda below, which keeps the table alive for as long as the references hold
    // it. The two BICs are the MFKB and MF of the typical document, so both lookups find an entry.
    auto known = std::make_shared<QHash<QString, BankState>>();
    known->insert(u"041234567"_s, BankState{true, QString(), QDate(2020, 1, 1)});
    known->insert(u"041234000"_s, BankState{true, QString(), QDate(2020, 1, 1)});
    references.bankState = [known](const QString &bic) {
        return known->value(bic);
    };
    qsizetype faults = 0;
    for (auto _ : state) {
        const QStringList lines = CheckDocument(document, true, Today, references);
        // The input is the same on each pass, so the count kept from the last one holds for all of
        // them.
        faults = lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["faults"] = double(faults);
    // One more check after the loop, outside the measured time, puts the fault lines themselves
    // beside the figure. A change in the rules or in the sample document is then seen in the
    // output.
    state.SetLabel(CheckDocument(document, true, Today, references).join(u"; "_s).toStdString());
}
BENCHMARK(CheckTypicalDocumentWithBankStates)->Unit(benchmark::kMicrosecond);

// What the editor does on every change: the values taken from its record by name,
// then the check.
void FillAndCheckTypicalDocument(benchmark::State &state) {
    const DocumentValues source = TypicalDocument();
    QList<std::pair<QString, QVariant>> record;
    // Goes through all the columns a document knows, not just those the sample fills, and is done
    // ahead of the loop.
    for (const QString &column : DocumentValues::columns())
        record.append({column, source.value(column)});
    const CheckReferences references = References();
    for (auto _ : state) {
        // A new document on each pass, so nothing is left from the one before, and setting each
        // value by its column name is part of the time.
        DocumentValues document;
        for (const auto &[column, value] : record)
            document.set(column, value);
        benchmark::DoNotOptimize(CheckDocument(document, true, Today, references));
    }
}
BENCHMARK(FillAndCheckTypicalDocument)->Unit(benchmark::kMicrosecond);

// A document with many faults: every message line is built.
void CheckEmptyDocument(benchmark::State &state) {
    // Only the date is set; the other values are missing.
    const DocumentValues document{{u"DD"_s, Today}};
    const CheckReferences references = References();
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckDocument(document, true, Today, references));
}
BENCHMARK(CheckEmptyDocument)->Unit(benchmark::kMicrosecond);

void AddVatLine(benchmark::State &state) {
    // The last line already starts with the second of the texts below, so the call is measured on
    // a purpose that has a VAT line, not on one without.
    const QString purpose =
        u"Оплата по счету № 12 от 01.03.2026\r\nза услуги связи\r\nВ т.ч. НДС 1-00"_s;
    const VatTexts texts{u"НДС не облагается"_s, u"В т.ч. НДС"_s};
    for (auto _ : state)
        benchmark::DoNotOptimize(AddNDS(purpose, 125400.0, u"20"_s, texts));
}
BENCHMARK(AddVatLine)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs the benchmarks registered above; --benchmark_filter selects some of
// them by function name.
BENCHMARK_MAIN();
