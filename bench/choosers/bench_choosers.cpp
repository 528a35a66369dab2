// Run: bench_choosers [clients] (default 20000, two accounts each) on the offscreen
// platform. Prints the median of several runs for each figure.

#include "app/orvexmainform.h"
#include "editor/orvexchoosers.h"
#include "framework/data/connection.h"
#include "framework/data/field.h"
#include "framework/data/workplace.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexdata.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Takes its own copy to sort. The list must not be empty; seven values give index 3, the fourth in
// order.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ten digits: client 10000 gets 7700010000. The number depends on the client alone, so the timed
// part can name a stored client without a query.
QString inn(int client) {
    return u"77%1"_s.arg(client, 8, 10, QChar(u'0'));
}
// Twenty digits as long as n is a single one: client 10000 with n = 2 gets 40702810500000100002.
QString account(int client, int n) {
    return u"407028105%1%2"_s.arg(client, 10, 10, QChar(u'0')).arg(n);
}
// Nine digits, so bank 7 gets 044500007.
QString bic(int n) {
    return u"0445%1"_s.arg(n, 5, 10, QChar(u'0'));
}

void fill(TADOConnection &c, int clients) {
    CreateOrvexDatabase(c);
    QSqlQuery bank = c.prepare(
        u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP, KSNP, TNP, NNP, PZN) VALUES (?, ?, ?, ?, '1', 'МОСКВА', '20')"_s);
    // A thousand banks with the numbers 0 to 999, which is why the accounts below take their bank
    // as i % 1000 and always meet a stored one.
    for (int i = 0; i < 1000; ++i) {
        bank.bindValue(0, QString::number(i + 1));
        bank.bindValue(1, bic(i));
        bank.bindValue(2, u"БАНК НОМЕР %1"_s.arg(i));
        bank.bindValue(3, u"301018104%1"_s.arg(i, 11, 10, QChar(u'0')));
        bank.exec();
    }
    QSqlQuery client = c.prepare(
        u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN, KPP, CANPAY) VALUES (?, ?, ?, ?, 'True')"_s);
    QSqlQuery acc = c.prepare(
        u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) VALUES (?, ?, ?, ?)"_s);
    for (int i = 1; i <= clients; ++i) {
        client.bindValue(0, i);
        client.bindValue(1, u"ООО Клиент номер %1"_s.arg(i));
        client.bindValue(2, inn(i));
        client.bindValue(3, u"770101001"_s);
        client.exec();
        for (int n = 1; n <= 2; ++n) {
            // Unique across clients: client 1 gets the keys 3 and 4, client 2 gets 5 and 6, and
            // the last one ends at 2 * clients + 2.
            acc.bindValue(0, 2 * i + n);
            acc.bindValue(1, i);
            acc.bindValue(2, account(i, n));
            acc.bindValue(3, bic(i % 1000));
            acc.exec();
        }
    }
    // The key counters are set to the highest keys used above, so that numbering continued from
    // them does not meet a stored row. There are no documents yet, hence the 0 for ORVEX_ID.
    c.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES ('CLIENT_ID', ?)"_s, {clients});
    c.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES ('ACCOUNT_ID', ?)"_s,
           {2 * clients + 2});
    c.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES ('ORVEX_ID', '0')"_s);
}

void settle() {
    QApplication::processEvents();
    // processEvents leaves deferred deletions alone, and main never enters an event loop that
    // would carry them out. Without this line closed choosers would pile up from run to run.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv) {
    // Has to come before the QApplication, whose constructor picks the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int clients = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    const Workplace workplace(dir.path());
    CreateDatabaseFile(workplace.filePath(DefaultDataFileName()),
                       [clients](TADOConnection &c) { fill(c, clients); });

    TOrvexMainForm main;
    main.SetWorkplace(workplace);
    main.Create();
    main.resize(1024, 768);
    main.show();
    // The painting of the chooser is part of the measured time, so the window must be exposed
    // first.
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    TOrvexMainData &data = *main.OrvexMainData();

    // A document query of its own on the main form's connection; declared after the form, it is
    // destroyed before it.
    TOrvexData documents(data.Connection());
    TADOExtQuery &document = documents.MainQuery();
    document.ParseSQL();
    // The condition lets no row through, so the query opens empty. It is set between parsing and
    // building because BuildSQL puts the final text together before the open.
    document.setExtWhere(u"FALSE"_s);
    document.BuildSQL();
    document.open();
    auto field = [&document](const char *name) -> TField & {
        return document.fieldByName(QString::fromLatin1(name));
    };

    QList<double> chooserMs, saveMs, readMs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        // Closed before the timer starts, so that each open is a full one and the closing is not
        // counted.
        data.qrFullClient.close();
        t.start();
        data.qrFullClient.open();
        readMs.append(t.nsecsElapsed() / 1e6);
    }
    for (int run = 0; run < 7; ++run) {
        // With 20000 clients the payers run from 10000 to 10606 and the receivers from 6666 to
        // 6888, so each run meets other rows. The highest payer, clients / 2 + 606, must be a
        // stored client, which takes at least 1211 of them.
        const int payer = clients / 2 + run * 101;
        const int receiver = clients / 3 + run * 37;
        EnsureEditing(document);
        field("INNMFKB").setValue(inn(payer));
        field("LSKL").setValue(account(payer, 2));

        QElapsedTimer t;
        t.start();
        OpenOrvexChooser({OrvexChooserKind::PayerClient, &document, &field("INNMFKB"),
                          u"Платежное поручение - Выбор плательщика"_s});
        auto *chooser = qobject_cast<TADOBrowser *>(main.ActiveChild());
        // repaint draws at once instead of queuing the paint, so the time includes the grid's
        // drawing.
        if (chooser)
            chooser->MainGrid()->repaint();
        chooserMs.append(t.nsecsElapsed() / 1e6);
        // Checked after the time is taken: the client view must stand on the payer's second
        // account, the one set in the document. A miss is only reported, and the run still counts.
        if (!chooser || data.qrFullClient.fieldByName(u"ACCOUNT"_s).asString() != account(payer, 2))
            std::fprintf(stderr, "the chooser did not stand on the payer\n");
        if (chooser)
            chooser->close();
        settle();

        // The save of a document: both parties (known clients, a changed name, a new
        // account of the receiver) written back, then the document row.
        field("KPPA").setValue(u"770101001"_s);
        field("NAMKL").setValue(u"ООО Клиент номер %1"_s.arg(payer));
        field("MFKB").setValue(bic(payer % 1000));
        field("INNMF").setValue(inn(receiver));
        field("NAMKOR").setValue(u"ООО Получатель %1"_s.arg(run));
        field("MF").setValue(bic(receiver % 1000));
        field("LSKOR").setValue(account(receiver, 7));
        field("ND").setValue(run + 1);
        t.start();
        data.SaveClient(field("INNMFKB"), field("KPPA"), field("NAMKL"), field("MFKB"),
                        field("LSKL"), true);
        data.SaveClient(field("INNMF"), field("KPPB"), field("NAMKOR"), field("MF"), field("LSKOR"),
                        false);
        document.post();
        saveMs.append(t.nsecsElapsed() / 1e6);
    }
    // Both parties have stored INNs, so the number of clients must be what it was at the start,
    // however many saves were made.
    QSqlQuery count = data.Connection().exec(u"SELECT COUNT(*) FROM CLIENT"_s);
    count.next();
    if (count.value(0).toInt() != clients)
        std::fprintf(stderr, "the save created a client\n");
    std::printf("clients, accounts                     %d, %d\n", clients, 2 * clients);
    std::printf("the client view read (open)           %8.1f ms\n", median(readMs));
    std::printf("payer chooser open on the payer       %8.1f ms\n", median(chooserMs));
    std::printf("document save with both parties       %8.1f ms\n", median(saveMs));
    return 0;
}
