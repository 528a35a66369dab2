// The grid's export command: the export file and the workbook of the list, opened in
// the desktop's program for spreadsheets.

#include "framework/data/dataset.h"
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "framework/ui/gridexport.h"

#include "common/errors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The main window's hint line and gauge and the hourglass while the export runs; all
// put back however it ends.
class ExportProgressView {
public:
    ExportProgressView(TADOMainForm *main, int steps) : m_main(main) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!m_main)
            return;
        m_hint = m_main->HintLabel()->text();
        m_main->ShowHint(u"Экспорт в Excel"_s);
        m_main->HintLabel()->repaint();
        QProgressBar *gauge = m_main->Gauge();
        gauge->setRange(0, std::max(steps, 1));
        gauge->setValue(0);
        gauge->show();
        gauge->repaint();
    }
    ~ExportProgressView() {
        if (m_main) {
            m_main->Gauge()->setValue(0);
            m_main->Gauge()->hide();
            m_main->ShowHint(m_hint);
        }
        QApplication::restoreOverrideCursor();
    }
    ExportProgressView(const ExportProgressView &) = delete;
    ExportProgressView &operator=(const ExportProgressView &) = delete;

    ExportStep stage(int offset) const {
        return [main = m_main, offset](int records) {
            if (!main)
                return;
            main->Gauge()->setValue(offset + records);
            main->Gauge()->repaint();
        };
    }

private:
    TADOMainForm *m_main;
    QString m_hint;
};

// Repaints of the data set's controls held while the rows are read.
class HeldControls {
public:
    explicit HeldControls(TDataSet &dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~HeldControls() { m_dataSet.enableControls(); }
    HeldControls(const HeldControls &) = delete;
    HeldControls &operator=(const HeldControls &) = delete;

private:
    TDataSet &m_dataSet;
};

} // namespace

void TExtDBGrid::ExportToExcel() {
    TDataSet *ds = DataSet();
    if (!ds || !ds->active())
        return;
    // What was typed is part of the list; an untouched new row is not.
    if (!CommitEdit())
        return;
    cancelUnchangedInsert();
    PostIfEditing(*ds);

    ExportSource source;
    source.caption = commandCaption();
    source.dataSet = ds;
    const QHeaderView *header = horizontalHeader();
    const GridColumns &shown = m_model->columns();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= shown.size())
            continue;
        GridColumn column = shown[logical];
        column.width = header->sectionSize(logical);
        source.columns.append(column);
    }

    TADOMainForm *main = MainForm();
    const Workplace workplace = main ? main->CurrentWorkplace() : Workplace();
    const QString textFile = workplace.exportFilePath();
    const QString workbook = workplace.exportWorkbookPath();
    int cut = 0;
    {
        const int records = ds->recordCount();
        ExportProgressView progress(main, 2 * records);
        HeldControls held(*ds);
        WriteExportFile(source, textFile, progress.stage(0));
        cut = WriteExportWorkbook(source, workbook, progress.stage(records));
    }
    const QString cutMessage =
        cut > 0 ? CutTextsMessage(cut, QDir::toNativeSeparators(textFile)) : QString();
    // The workbook is written either way: without a program to open it, that is news,
    // not a failure.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(workbook))) {
        QString text = u"Не найдена программа для работы с электронными таблицами. "
                       "Книга записана в файл «%1»."_s.arg(QDir::toNativeSeparators(workbook));
        if (!cutMessage.isEmpty())
            text += u"\n"_s + cutMessage;
        ShowText(text);
    } else if (!cutMessage.isEmpty()) {
        ShowText(cutMessage);
    }
}
