// Run: bench_gridviews [rows] (default 100000) on the offscreen platform. Prints the
// median of several runs for each figure.

#include "benchdata.h"

#include "framework/data/connection.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/gridsearch.h"
#include "framework/data/workplace.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/extdbgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class TDocumentBrowser : public TADOBrowser {
public:
    explicit TDocumentBrowser(TADOExtQuery *query) : m_query(query) {
        setWindowTitle(u"Документы"_s);
    }

protected:
    void CreateDataModule() override {
        TADOBrowser::CreateDataModule();
        MainSource()->setDataSet(m_query);
    }

private:
    TADOExtQuery *m_query;
};

// Notes the first paint of a grid's cells after it is armed.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && qobject_cast<TExtDBGrid *>(w->parentWidget()) &&
                w->window()->objectName() != u"ADOSetupForm"_s)
                painted = true;
        }
        return false;
    }
};

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(u"documents.db"_s);
    CreateDocumentDatabase(dataFile, rows);

    TADOMainForm main;
    main.SetWorkplace(Workplace(dir.path()));
    main.Create();
    main.resize(1024, 768);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    TADOConnection data;
    ConnectionSettings settings;
    settings.databasePath = dataFile;
    data.open(settings);
    TADOExtQuery query;
    query.setConnection(&data);
    query.setSQL({u"SELECT *"_s, u"FROM RKCDOF"_s});
    query.setExtKeyFields(u"ORVEX_ID"_s);
    query.setFieldDefs(DocumentFieldDefs());

    auto *form = new TDocumentBrowser(&query);
    main.AddForm(form);
    TExtDBGrid *grid = form->MainGrid();
    grid->setFocus();
    QApplication::processEvents();

    // The search walks: nothing matches, so every cell is examined once.
    const int contains = int(SearchRelationCaptions().indexOf(u"содержит"_s));
    const int nameField = query.fieldByName(u"NAMKOR"_s).index();
    QList<double> allMs, digitsMs, oneMs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        if (FindNextCell(query, 0, 0, true, contains, u"ничего такого"_s, false))
            std::fprintf(stderr, "the search found something\n");
        allMs.append(t.nsecsElapsed() / 1e6);
        // Digits may be in every number and date: all of them are formed as text.
        t.start();
        if (FindNextCell(query, 0, 0, true, contains, u"9999999999999"_s, false))
            std::fprintf(stderr, "the search found something\n");
        digitsMs.append(t.nsecsElapsed() / 1e6);
        t.start();
        if (FindNextCell(query, 0, nameField, false, contains, u"ничего такого"_s, false))
            std::fprintf(stderr, "the search found something\n");
        oneMs.append(t.nsecsElapsed() / 1e6);
    }

    // The filter through the view setup: from OK to the first painted rows.
    PaintWatch watch;
    app.installEventFilter(&watch);
    QList<double> filterMs, readMs;
    int filtered = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        auto *poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || !d->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            d->findChild<QCheckBox *>(u"Filtered1"_s)->setChecked(true);
            auto *field = d->findChild<QComboBox *>(u"Field1"_s);
            field->setCurrentIndex(field->findText(u"SU"_s));
            auto *action = d->findChild<QComboBox *>(u"Action1"_s);
            action->setCurrentIndex(action->findText(u"больше"_s));
            d->findChild<QComboBox *>(u"Value1"_s)->setEditText(u"500000"_s);
            watch.painted = false;
            t.start();
            d->findChild<QPushButton *>(u"ApplyButton"_s)->click();
        });
        poll->start();
        QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
        while (!watch.painted)
            QApplication::processEvents();
        filterMs.append(t.nsecsElapsed() / 1e6);
        filtered = query.recordCount();

        // The data set's own read of the same statement.
        query.close();
        t.start();
        query.open();
        readMs.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("rows                                   %d (%d fields)\n", rows,
                query.fieldCount());
    const auto spread = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return QString::asprintf("%.1f / %.1f / %.1f", v.first(), v[v.size() / 2], v.last());
    };
    std::printf("all-fields search, full wrap           %s ms (min / median / max)\n",
                qPrintable(spread(allMs)));
    std::printf("  the same for digits                  %s ms\n", qPrintable(spread(digitsMs)));
    std::printf("one-field search, full wrap            %8.1f ms\n", median(oneMs));
    std::printf("filter rows                            %d\n", filtered);
    std::printf("filter by the dialog to painted rows   %8.1f ms\n", median(filterMs));
    std::printf("the data set's read of the same rows   %8.1f ms\n", median(readMs));
    std::printf("ratio                                  %8.2f\n",
                median(filterMs) / median(readMs));
    form->close();
    QApplication::processEvents();
    return 0;
}
