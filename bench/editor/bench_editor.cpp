// Run: bench_editor [documents] (default 100000) on the offscreen platform. Prints the
// median of several runs for each figure.

#include "app/mainmenu.h"
#include "app/orvexmainform.h"
#include "editor/orvexcontrols.h"
#include "editor/orvexform.h"
#include "framework/data/connection.h"
#include "framework/data/extquery.h"
#include "framework/data/workplace.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexdata.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "references/orvexbrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class PaintWatch : public QObject {
public:
    QPointer<QWidget> target; // notes the first paint of this widget or a child of it
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && target) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == target || target->isAncestorOf(w)))
                painted = true;
        }
        return false;
    }
};

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void insertRows(TADOConnection &c, const QString &sql, int rows,
                const std::function<QVariantList(int)> &values) {
    QSqlQuery q = c.prepare(sql);
    for (int i = 0; i < rows; ++i) {
        const QVariantList row = values(i);
        for (int v = 0; v < row.size(); ++v)
            q.bindValue(v, row[v]);
        q.exec();
    }
}

QString digits(qint64 value, int width) {
    return u"%1"_s.arg(value, width, 10, QChar(u'0'));
}

void fill(TADOConnection &c, int documents) {
    CreateOrvexDatabase(c);
    c.beginWriteTransaction();
    c.exec(u"DELETE FROM OKATO"_s);
    c.exec(u"DELETE FROM CBC"_s);
    insertRows(c, u"INSERT INTO OKATO (CODE, NAME) VALUES (?, ?)"_s, 200000, [](int i) {
        return QVariantList{digits(i, 11), u"Населенный пункт номер %1 Энского района"_s.arg(i)};
    });
    insertRows(c, u"INSERT INTO CBC (CODE, NAME) VALUES (?, ?)"_s, 1443, [](int i) {
        return QVariantList{QString(u"182101"_s + digits(i, 14)), u"Налог номер %1"_s.arg(i)};
    });
    insertRows(c,
               u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP, KSNP, TNP, NNP, PZN) "
               "VALUES (?, ?, ?, ?, '1', 'МОСКВА', '20')"_s,
               2108, [](int i) {
                   return QVariantList{digits(i, 8), QString(u"044"_s + digits(i, 6)),
                                       u"БАНК %1"_s.arg(i), QString(u"30101810"_s + digits(i, 12))};
               });
    insertRows(c,
               u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN, KPP, CANPAY) VALUES (?, ?, ?, ?, 1)"_s,
               20000, [](int i) {
                   return QVariantList{i + 1, u"ООО Клиент %1"_s.arg(i),
                                       QString(u"77"_s + digits(i, 8)), u"770101001"_s};
               });
    insertRows(c,
               u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) VALUES (?, ?, ?, ?)"_s,
               20000, [](int i) {
                   return QVariantList{i + 1, i + 1, QString(u"40702810"_s + digits(i, 12)),
                                       QString(u"044"_s + digits(i % 2108, 6))};
               });
    insertRows(c,
               u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, INNMFKB, NAMKL, MFKB, LSKL, INNMF, "
               "NAMKOR, MF, LSKOR, VO, NKOR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"_s,
               documents, [](int i) {
                   const int payer = i % 20000;
                   const int receiver = (i * 7 + 3) % 20000;
                   return QVariantList{i + 1,
                                       46000 + i % 365,
                                       i % 30000 + 1,
                                       1000.0 + i,
                                       QString(u"77"_s + digits(payer, 8)),
                                       u"ООО Клиент %1"_s.arg(payer),
                                       QString(u"044"_s + digits(payer % 2108, 6)),
                                       QString(u"40702810"_s + digits(payer, 12)),
                                       QString(u"77"_s + digits(receiver, 8)),
                                       u"ООО Клиент %1"_s.arg(receiver),
                                       QString(u"044"_s + digits(receiver % 2108, 6)),
                                       QString(u"40702810"_s + digits(receiver, 12)),
                                       u"Оплата по счету %1\r\nВ т.ч. НДС 180-33"_s.arg(i)};
               });
    c.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES ('ORVEX_ID', ?)"_s, {documents});
    c.commit();
}

QString documentListItem() {
    for (const MainMenuItemDef &item : MainMenuItems()) {
        if (item.windowClass == u"TOrvexBrowser"_s)
            return item.name;
    }
    return {};
}

void waitFor(const bool &flag) {
    while (!flag)
        QApplication::processEvents();
}

void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const Workplace workplace(dir.path());
    CreateDatabaseFile(workplace.filePath(DefaultDataFileName()),
                       [documents](TADOConnection &c) { fill(c, documents); });

    TOrvexMainForm main;
    main.SetWorkplace(workplace);
    main.Create();
    main.resize(1280, 1000);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    TOrvexMainData &data = *main.OrvexMainData();
    PaintWatch watch;
    app.installEventFilter(&watch);

    QList<double> readMs, listMs, editorMs, okatoMs, keyMs, checkMs, numberMs, saveMs, showMs,
        rereadMs, commitMs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        {
            TOrvexData module(data.Connection());
            t.start();
            module.MainQuery().open();
            readMs.append(t.nsecsElapsed() / 1e6);
        }

        watch.painted = false;
        watch.target = main.ClientArea();
        t.start();
        main.RunMenuItem(documentListItem());
        auto *list = qobject_cast<TOrvexBrowser *>(main.FindForm(u"TOrvexBrowser"_s));
        watch.target = list->MainGrid();
        watch.painted = false;
        waitFor(watch.painted);
        listMs.append(t.nsecsElapsed() / 1e6);

        // The editor on the current document, as F4 opens it, to its first paint.
        list->MainGrid()->setFocus();
        list->MainGrid()->DataSet()->setRecNo(documents / 2);
        t.start();
        list->MainGrid()->EditRecord();
        auto *editor = qobject_cast<TOrvexForm *>(list->MainGrid()->EditForm.data());
        watch.target = editor;
        watch.painted = false;
        waitFor(watch.painted);
        editorMs.append(t.nsecsElapsed() / 1e6);

        // The OKATO list dropped down from its field by Ctrl+Enter, painted.
        editor->PageControl1->setCurrentWidget(editor->tsTax);
        editor->deCODOKATO->setFocus();
        settle();
        watch.target = editor->cbOKATO->tableView();
        watch.painted = false;
        t.start();
        QTest::keyClick(editor->deCODOKATO, Qt::Key_Return, Qt::ControlModifier);
        waitFor(watch.painted);
        okatoMs.append(t.nsecsElapsed() / 1e6);
        QTest::keyClick(editor->cbOKATO->tableView(), Qt::Key_Escape);
        settle();

        // Keystrokes in the purpose, each with the check the change runs.
        editor->PageControl1->setCurrentWidget(editor->tsPurpose);
        editor->deNKOR->setFocus();
        settle();
        t.start();
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(editor->deNKOR, Qt::Key_A);
            editor->Check();
        }
        keyMs.append(t.nsecsElapsed() / 1e6 / 100);
        t.start();
        for (int i = 0; i < 100; ++i)
            editor->Check();
        checkMs.append(t.nsecsElapsed() / 1e6 / 100);
        // Keystrokes in the number: the caption follows each.
        editor->deND->setFocus();
        settle();
        t.start();
        for (int i = 0; i < 100; ++i)
            QTest::keyClick(editor->deND, i % 2 ? Qt::Key_Backspace : Qt::Key_1);
        numberMs.append(t.nsecsElapsed() / 1e6 / 100);

        // The save from the editor with the list open: the whole save, then the list's
        // part of it (the saved record shown) against reading the list again.
        auto *listQuery = qobject_cast<TADOExtQuery *>(list->MainGrid()->DataSet());
        TDataSet &document = editor->OrvexData()->MainQuery();
        document.fieldByName(u"NKOR"_s).setValue(u"Оплата по счету %1"_s.arg(run));
        t.start();
        editor->SaveRecord();
        settle();
        saveMs.append(t.nsecsElapsed() / 1e6);
        // What one write of the row costs on this disk: an UPDATE and its commit.
        const QVariant key = document.fieldByName(u"ORVEX_ID"_s).value();
        t.start();
        data.Connection().exec(u"UPDATE RKCDOF SET NKOR=? WHERE ORVEX_ID=?"_s,
                               {u"Оплата по счету %1"_s.arg(run + 100), key});
        commitMs.append(t.nsecsElapsed() / 1e6);
        t.start();
        listQuery->SaveKeyValues(document);
        if (!listQuery->RefreshKeyRecord())
            std::fprintf(stderr, "the list was not refreshed by its record\n");
        settle();
        showMs.append(t.nsecsElapsed() / 1e6);
        t.start();
        listQuery->SaveKeyValues(document);
        listQuery->close();
        listQuery->open();
        listQuery->LocateKeyValues();
        settle();
        rereadMs.append(t.nsecsElapsed() / 1e6);

        editor->OrvexData()->MainQuery().cancel();
        editor->close();
        list->close();
        settle();
    }
    std::printf("documents                              %d\n", documents);
    std::printf("document data set read (open)          %8.1f ms\n", median(readMs));
    std::printf("menu command to first painted rows     %8.1f ms (%.2fx the read)\n",
                median(listMs), median(listMs) / median(readMs));

    std::printf("OKATO list (200,000) dropped, painted  %8.1f ms\n", median(okatoMs));
    std::printf("keystroke in the purpose with check    %8.3f ms\n", median(keyMs));
    std::printf("the check alone                        %8.3f ms\n", median(checkMs));
    std::printf("keystroke in the number (caption)      %8.3f ms\n", median(numberMs));
    const auto spread = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return QString::asprintf("%.2f / %.2f / %.2f", v.first(), v[v.size() / 2], v.last());
    };
    std::printf("editor opened on a document, painted   %s ms (min / median / max)\n",
                qPrintable(spread(editorMs)));
    std::printf("save from the editor, list open        %s ms (min / median / max)\n",
                qPrintable(spread(saveMs)));
    std::printf("  one UPDATE of the row with its commit %s ms\n", qPrintable(spread(commitMs)));
    std::printf("  the saved record shown in the list   %s ms\n", qPrintable(spread(showMs)));
    std::printf("  reference: the list read again       %s ms\n", qPrintable(spread(rereadMs)));
    return 0;
}
