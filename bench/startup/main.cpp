// Start-up with full-size references, against the sqlite3 shell's read of the same
// twelve tables. Every measurement runs in a process of its own; min / median / max of
// seven runs are printed.
//
//   bench_startup [--okato-rows N]
#include "app/orvexmainform.h"
#include "framework/data/connection.h"
#include "framework/data/paramstore.h"
#include "framework/data/workplace.h"
#include "framework/ui/adoapplication.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "payment/referenceimport.h"
#include "payment/startup.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString RawRead =
    u"SELECT * FROM CONST; SELECT * FROM OKATO; SELECT * FROM CBC; SELECT * FROM TAXSTATUS; "
    "SELECT * FROM TAXBASE; SELECT * FROM TAXPAYMENT; SELECT * FROM TAXPERIOD; "
    "SELECT * FROM TNP; SELECT * FROM PAYORD; SELECT * FROM PARTICIPIANT; SELECT * FROM PAYDOC; "
    "SELECT * FROM BNKSEEK;"_s;

void prepare(const QString &folder, int okatoRows) {
    OrvexWorkplace workplace = OpenOrvexWorkplace(folder, {}, WorkplaceUse::Tool);
    workplace.params->SaveParam(u"CurrentUser.Info3"_s, 1); // no quick-start window
    TADOConnection &data = workplace.data->Connection();
    ImportBNKSEEK(data, QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"), {});
    WriteTransaction transaction(data);
    QSqlQuery insert = data.prepare(u"INSERT INTO OKATO (CODE, NAME) VALUES (?, ?)"_s);
    for (int i = 1; i <= okatoRows; ++i) {
        insert.bindValue(0, u"%1"_s.arg(qint64(i) * 37, 11, 10, QChar(u'0')));
        insert.bindValue(1, u"Населенный пункт номер %1 муниципального района"_s.arg(i));
        insert.exec();
    }
    data.exec(u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, VO, PRIOR, INNMFKB, KPPA, NAMKL, MFKB, "
              "KRKB, LSKL, NAMMFKB, INNMF, KPPB, NAMKOR, MF, KR, LSKOR, NAMMF, NKOR) VALUES (7, "
              "45717, 12, 1000, 1, 5, '7701234567', '770101001', 'ООО Ромашка', '041234567', "
              "'30101810500000000567', '40702810500000000001', 'АКБ ПРИМЕР, г. МОСКВА', "
              "'7707654321', '0', 'ИФНС № 1', '041234000', NULL, '40101810800000010001', "
              "'ГУ БАНКА РОССИИ, г. МОСКВА', 'Оплата')"_s);
    transaction.commit();
}

double runMs(const QString &program, const QStringList &arguments, const QString &input = {}) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!input.isEmpty()) {
        process.write(input.toUtf8());
        process.closeWriteChannel();
    }
    process.waitForFinished(600000);
    return timer.nsecsElapsed() / 1e6;
}

// One desktop start in this process: prints "start-ms list-ms read-ms qt-ms data-ms": qt-ms
// the part of the start before the main window is made, data-ms the start's opening of
// the twelve reference lists done again (the data part of the start).
int measureDesktop(int argc, char **argv, const QString &folder) {
    QElapsedTimer timer;
    timer.start();
    TADOApplication app(argc, argv);
    QApplication::setApplicationDisplayName(u"Orvex"_s);
    const double qtStart = timer.nsecsElapsed() / 1e6;
    auto form = std::make_unique<TOrvexMainForm>();
    form->SetWorkplace(Workplace(folder));
    form->Create();
    form->show();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    form->repaint();
    const double start = timer.nsecsElapsed() / 1e6;

    // The OKATO list to its first painted rows.
    timer.restart();
    form->RunMenuItem(u"N12"_s);
    auto *list = qobject_cast<TADOBrowser *>(form->FindForm(u"TOKATOBrowser"_s));
    QCoreApplication::processEvents();
    list->MainGrid()->viewport()->repaint();
    const double opening = timer.nsecsElapsed() / 1e6;

    // The data set's own read of the same rows.
    TDataSet &okato = form->OrvexMainData()->qrOKATO;
    okato.close();
    timer.restart();
    okato.open();
    const double read = timer.nsecsElapsed() / 1e6;

    TOrvexMainData &data = *form->OrvexMainData();
    for (TADOExtQuery *query : {&data.qrConst, &data.qrOKATO, &data.qrCBC, &data.qrTaxStatus,
                                &data.qrTaxBase, &data.qrTaxType, &data.qrTaxPeriod, &data.qrTNP,
                                &data.qrPayOrd, &data.qrParticipiant, &data.qrVO, &data.qrBank})
        query->close();
    timer.restart();
    OpenReferenceQueries(data, {});
    const double references = timer.nsecsElapsed() / 1e6;
    QTextStream(stdout) << start << ' ' << opening << ' ' << read << ' ' << qtStart << ' '
                        << references << Qt::endl;
    form.reset();
    return 0;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// "min / median / max ms" of the runs.
QString spread(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? QString()
                            : QString::asprintf("%.1f / %.1f / %.1f ms", values.first(),
                                                values.at(values.size() / 2), values.last());
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], "--measure-desktop") == 0)
        return measureDesktop(argc, argv, QString::fromLocal8Bit(argv[2]));
    int okatoRows = 200000;
    if (argc == 3 && qstrcmp(argv[1], "--okato-rows") == 0)
        okatoRows = QByteArray(argv[2]).toInt();

    QCoreApplication core(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"workplace"_s);
    prepare(folder, okatoRows);
    const QString dataFile = Workplace(folder).filePath(u"Orvex.dat"_s);
    const QString self = QCoreApplication::applicationFilePath();

    constexpr int runs = 7;
    QList<double> raw, check, start, opening, read, window, references;
    for (int run = 0; run < runs; ++run) {
        raw << runMs(u"sqlite3"_s, {dataFile}, RawRead);
        check << runMs(QStringLiteral(ORVEX_PROGRAM),
                       {u"--workplace"_s, folder, u"--check"_s, u"7"_s});
        QProcess desktop;
        desktop.start(self, {u"--measure-desktop"_s, folder});
        desktop.waitForFinished(600000);
        const QStringList figures =
            QString::fromUtf8(desktop.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        if (figures.size() == 5) {
            start << figures.at(0).toDouble();
            opening << figures.at(1).toDouble();
            read << figures.at(2).toDouble();
            window << figures.at(0).toDouble() - figures.at(3).toDouble();
            references << figures.at(4).toDouble();
        }
    }
    QTextStream out(stdout);
    const double shell = median(raw);
    out << "OKATO rows: " << okatoRows << ", banks: 2108, min / median / max of " << runs
        << " runs; ratios of the medians\n";
    out << "sqlite3 shell, twelve tables:   " << spread(raw) << "\n";
    out << "--check (whole process):        " << spread(check) << "  (" << median(check) / shell
        << "x)\n";
    out << "desktop start to ready window:  " << spread(start) << "  (" << median(start) / shell
        << "x)\n";
    out << "  of which the window and its data " << spread(window) << "  ("
        << median(window) / shell << "x)\n";
    out << "  the twelve lists opened again     " << spread(references) << "  ("
        << median(references) / shell << "x)\n";
    out << "OKATO list to painted rows:     " << spread(opening) << ", data set read "
        << spread(read) << "\n";
    return 0;
}
