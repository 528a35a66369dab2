// Run: bench_grid [rows] (default 200000) on the offscreen platform. Prints the median
// of several runs for each figure.

#include "app/mainmenu.h"
#include "app/orvexmainform.h"
#include "framework/data/connection.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "references/codelistbrowsers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

// Notes the first paint of a grid's cells after it is armed.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && qobject_cast<TExtDBGrid *>(w->parentWidget()))
                painted = true;
        }
        return false;
    }
};

size_t heapInUse() {
    return mallinfo2().uordblks;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fill(TADOConnection &c, int rows) {
    CreateOrvexDatabase(c);
    c.exec(u"DELETE FROM OKATO"_s);
    QSqlQuery q = c.prepare(u"INSERT INTO OKATO (CODE, NAME) VALUES (?, ?)"_s);
    for (int i = 0; i < rows; ++i) {
        q.bindValue(0, u"%1"_s.arg(i, 11, 10, QChar(u'0')));
        q.bindValue(1, u"Населенный пункт номер %1 Энского района"_s.arg(i));
        q.exec();
    }
}

QString okatoItem() {
    for (const MainMenuItemDef &item : MainMenuItems()) {
        if (item.windowClass == u"TOKATOBrowser"_s)
            return item.name;
    }
    return {};
}

void waitForPaint(PaintWatch &watch) {
    while (!watch.painted)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    QTemporaryDir dir;
    const Workplace workplace(dir.path());
    CreateDatabaseFile(workplace.filePath(DefaultDataFileName()),
                       [rows](TADOConnection &c) { fill(c, rows); });

    TOrvexMainForm main;
    main.SetWorkplace(workplace);
    main.Create();
    main.resize(1024, 768);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    TADOExtQuery &okato = main.OrvexMainData()->qrOKATO;
    const QString item = okatoItem();
    PaintWatch watch;
    app.installEventFilter(&watch);

    QList<double> readMs, openMs, endMs, pageMs, insertMs;
    QList<double> gridBytes, dataBytes;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        okato.close();
        const size_t closed = heapInUse();
        t.start();
        okato.open();
        readMs.append(t.nsecsElapsed() / 1e6);
        dataBytes.append(double(heapInUse()) - double(closed));

        const size_t before = heapInUse();
        watch.painted = false;
        t.start();
        main.RunMenuItem(item);
        waitForPaint(watch);
        openMs.append(t.nsecsElapsed() / 1e6);
        gridBytes.append(double(heapInUse()) - double(before));

        auto *form = qobject_cast<TOKATOBrowser *>(main.FindForm(u"TOKATOBrowser"_s));
        TExtDBGrid *grid = form->MainGrid();
        grid->setFocus();
        watch.painted = false;
        t.start();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        waitForPaint(watch);
        endMs.append(t.nsecsElapsed() / 1e6);
        if (okato.recNo() != okato.recordCount() ||
            grid->verticalScrollBar()->value() != grid->verticalScrollBar()->maximum())
            std::fprintf(stderr, "Ctrl+End did not reach the last row\n");

        t.start();
        for (int i = 0; i < 50; ++i) {
            watch.painted = false;
            QTest::keyClick(grid, Qt::Key_PageUp);
            waitForPaint(watch);
        }
        pageMs.append(t.nsecsElapsed() / 1e6 / 50);

        // A new row started and given up: the grid follows the changed row count.
        watch.painted = false;
        t.start();
        QTest::keyClick(grid, Qt::Key_Insert);
        waitForPaint(watch);
        watch.painted = false;
        QTest::keyClick(grid, Qt::Key_Escape);
        waitForPaint(watch);
        insertMs.append(t.nsecsElapsed() / 1e6);
        form->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The grid alone on the open data set, which it does not re-read.
    QList<double> aloneBytes;
    TDataSource source;
    source.setDataSet(&okato);
    for (int run = 0; run < 5; ++run) {
        const size_t before = heapInUse();
        auto *grid = new TExtDBGrid;
        grid->setDataSource(&source);
        grid->resize(800, 600);
        watch.painted = false;
        grid->show();
        waitForPaint(watch);
        aloneBytes.append(double(heapInUse()) - double(before));
        delete grid;
    }
    std::printf("rows                                  %d\n", rows);
    std::printf("data set read (open)                  %8.1f ms\n", median(readMs));
    std::printf("heap of the data set's rows           %8.0f KiB (%.1f bytes a row)\n",
                median(dataBytes) / 1024, median(dataBytes) / rows);
    std::printf("menu command to first painted rows    %8.1f ms\n", median(openMs));
    std::printf("Ctrl+End to the painted last row      %8.1f ms\n", median(endMs));
    std::printf("one PageUp, painted                   %8.2f ms\n", median(pageMs));
    std::printf("Insert and Escape, both painted       %8.1f ms\n", median(insertMs));
    std::printf("heap added by the open window         %8.0f KiB (%.1f bytes a row)\n",
                median(gridBytes) / 1024, median(gridBytes) / rows);
    std::printf("heap of a grid on the open data set   %8.0f KiB (%.1f bytes a row)\n",
                median(aloneBytes) / 1024, median(aloneBytes) / rows);
    return 0;
}
