// The document lists on the look-up fixture database: the list of all documents with
// its purpose columns, new, open, copy and delete through the editor, the list standing
// on the saved document, and one client's debit and credit lists with their new
// documents starting with the client as party, and the upload of the chosen documents
// to the bank.

#include "support/editorfixture.h"

#include "editor/orvexform.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/data/gridfilter.h"
#include "framework/data/sqldialect.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/extdbgrid.h"
#include "framework/ui/faultlistdlg.h"
#include "payment/lookupfixture.h"
#include "payment/orvexdata.h"
#include "references/orvexbrowser.h"
#include "references/referencewindows.h"
#include "support/nextmodal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TDataSet &ListOf(TOrvexBrowser *list) {
    return *list->MainGrid()->DataSet();
}

QList<int> Keys(TOrvexBrowser *list) {
    TDataSet &ds = ListOf(list);
    QList<int> keys;
    const int key = ds.fieldByName(u"ORVEX_ID"_s).index();
    for (int row = 0; row < ds.recordCount(); ++row)
        keys.append(ds.cellValue(row, key).toInt());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The numbers of the documents in an exchange file, in their order: the "Номер" keys of
// its document sections.
QList<int> NumbersInExchangeFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QStringDecoder("windows-1251").decode(file.readAll());
    QList<int> numbers;
    bool inDocument = false;
    for (const QString &line : text.split(u"\r\n"_s)) {
        if (line.startsWith(u"СекцияДокумент="_s))
            inDocument = true;
        else if (line == u"КонецДокумента"_s)
            inDocument = false;
        else if (inDocument && line.startsWith(u"Номер="_s))
            numbers.append(line.mid(6).toInt());
    }
    return numbers;
}

// What the upload showed: the fault list and its buttons, where its save dialog started.
struct UploadDialogs {
    QString faults;
    QStringList faultButtons;
    QString saveStart;
};

// Answers the fault list with the button of that caption (none expected: empty) and the
// save dialog with the path, as the user types it.
void AnswerUpload(UploadDialogs *seen, const QString &faultAnswer, const QString &path) {
    auto save = [seen, path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "no save dialog");
        auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(edit);
        seen->saveStart = QDir(dialog->directory()).filePath(edit->text());
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    if (faultAnswer.isEmpty()) {
        fixture::onNextModal(save);
        return;
    }
    fixture::onNextModal([seen, faultAnswer, save](QWidget *modal) {
        auto *box = qobject_cast<TFaultListDlg *>(modal);
        QVERIFY2(box, "no fault list");
        seen->faults = box->findChild<QLabel *>(u"lbHeading"_s)->text() + u'\n' +
                       box->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText();
        QAbstractButton *chosen = nullptr;
        for (const char16_t *name : {u"btProceed", u"btCancel"}) {
            auto *button = box->findChild<QPushButton *>(QString::fromUtf16(name));
            QVERIFY(button);
            seen->faultButtons.append(button->text());
            if (button->text() == faultAnswer)
                chosen = button;
        }
        QVERIFY2(chosen, qPrintable(faultAnswer));
        if (faultAnswer != u"Отмена"_s)
            fixture::onNextModal(save);
        chosen->click();
    });
}

QString PdfText(const QString &file, int page = 0) {
    QProcess process;
    QStringList arguments{u"-layout"_s};
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    process.start(u"pdftotext"_s, arguments << file << u"-"_s);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The document numbers of a PDF of documents, a page each: the number after the heading.
QList<int> NumbersInPdf(const QString &file) {
    QList<int> numbers;
    if (!QFile::exists(file))
        return numbers;
    static const QRegularExpression heading(uR"re(№\s+(\d+))re"_s);
    for (int page = 1;; ++page) {
        const QString text = PdfText(file, page);
        if (text.trimmed().isEmpty())
            break;
        numbers.append(heading.match(text).captured(1).toInt());
        if (page > 50)
            break;
    }
    return numbers;
}

// Presses Esc as soon as the main window's gauge shows: the user stopping a long run.
class EscOnGauge : public QObject {
public:
    explicit EscOnGauge(QWidget *gauge) { gauge->installEventFilter(this); }
    bool pressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && !pressed) {
            pressed = true;
            QCoreApplication::postEvent(
                watched, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        return false;
    }
};

} // namespace

class TstOrvexBrowser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listOfAllDocuments();
    void newOpenCopyDelete();
    void clientListsShowTheirDocuments_data();
    void clientListsShowTheirDocuments();
    void newDocumentStartsWithTheClient_data();
    void newDocumentStartsWithTheClient();
    void closingListAsksForItsEditor();
    void uploadCommandInEveryList();
    void uploadsChosenDocuments_data();
    void uploadsChosenDocuments();
    void documentsIntoOnePdf_data();
    void documentsIntoOnePdf();
    void escStopsThePdf();
    void registerOfTheList();
    void printingWithoutPrinterSaysSo();
    void stateColumnFilteredAndNotCopied();

private:
    TOrvexBrowser *openList();
    void completeDocuments();
    void select(TOrvexBrowser *list, const QList<int> &keys);
    TOrvexForm *editorOf(TOrvexBrowser *list);

    std::unique_ptr<EditorFixture> f;
};

void TstOrvexBrowser::init() {
    f = std::make_unique<EditorFixture>();
    QVERIFY2(f->main->MainDataModule(), qPrintable(f->messages.join(u"; "_s)));
}

void TstOrvexBrowser::cleanup() {
    f.reset();
}

TOrvexBrowser *TstOrvexBrowser::openList() {
    for (const ReferenceWindow &window : ReferenceWindows()) {
        if (window.className == u"TOrvexBrowser"_s) {
            auto *list =
                qobject_cast<TOrvexBrowser *>(f->main->ShowForm(window.className, window.create));
            list->MainGrid()->setFocus();
            Settle();
            return list;
        }
    }
    return nullptr;
}

TOrvexForm *TstOrvexBrowser::editorOf(TOrvexBrowser *list) {
    return qobject_cast<TOrvexForm *>(list->MainGrid()->EditForm.data());
}

void TstOrvexBrowser::listOfAllDocuments() {
    TOrvexBrowser *list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QApplication::applicationDisplayName());
    QCOMPARE(list->HelpContext(), 20);
    QCOMPARE(Keys(list), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // The one-line purpose stands next to the memo column.
    TDataSetModel *model = list->MainGrid()->Model();
    const int memo = model->columnOfField(u"NKOR"_s);
    QCOMPARE(model->columnOfField(u"NKORSTR"_s), memo + 1);
    QCOMPARE(model->headerData(memo, Qt::Horizontal, Qt::DisplayRole).toString(),
             u"Назначение платежа (memo)"_s);
    QCOMPARE(model->headerData(memo + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
             u"Назначение платежа"_s);
    TDataSet &ds = ListOf(list);
    QVERIFY(ds.locate(u"ORVEX_ID"_s, 1));
    QCOMPARE(ds.fieldByName(u"NKORSTR"_s).asString(), u"Оплата по счету 1 В т.ч. НДС 180-00"_s);
    // The same menu command brings the open list to the front.
    QCOMPARE(openList(), list);
}

void TstOrvexBrowser::newOpenCopyDelete() {
    TOrvexBrowser *list = openList();
    TExtDBGrid *grid = list->MainGrid();
    grid->InsertRecord();
    Settle();
    TOrvexForm *editor = editorOf(list);
    QVERIFY(editor);
    QCOMPARE(editor->OwnerWindow(), list);
    QCOMPARE(list->Editors(), QList<TOrvexForm *>{editor});
    const int key = int(editor->OrvexData()->MainQuery().fieldByName(u"ORVEX_ID"_s).asInteger());
    TypeInto(editor->deINNMFKB, fixture::IvanovInn);
    TypeInto(editor->deND, u"77"_s);
    TypeInto(editor->deNKOR, u"Первая\r\nвторая"_s);
    QPointer<TOrvexForm> alive(editor);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
    QCOMPARE(QApplication::focusWidget(), grid);
    // The list was re-read and stands on the saved document.
    TDataSet &ds = ListOf(list);
    QCOMPARE(ds.recordCount(), 8);
    QCOMPARE(ds.fieldByName(u"ORVEX_ID"_s).asInteger(), key);
    QCOMPARE(ds.fieldByName(u"NAMKL"_s).asString(), u"ИП Иванов"_s);

    // Reopen it: the editor shows the saved document.
    grid->EditRecord();
    Settle();
    editor = editorOf(list);
    QCOMPARE(editor->windowTitle(), u"Платежный документ № 77"_s);
    QCOMPARE(editor->deNAMKL->text(), u"ИП Иванов"_s);
    alive = editor;
    QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    // Cancelled too, the keyboard is the list's again.
    QCOMPARE(QApplication::focusWidget(), grid);

    grid->CopyRecord();
    QCOMPARE(ds.recordCount(), 9);
    const qint64 copy = ds.fieldByName(u"ORVEX_ID"_s).asInteger();
    QVERIFY(copy != key);
    QCOMPARE(f->scalar(u"SELECT ND FROM RKCDOF WHERE ORVEX_ID=?"_s, {copy}).toInt(), 77);
    AnswerNextQuestion(QMessageBox::Ok);
    grid->DeleteRecord();
    Settle();
    QCOMPARE(ds.recordCount(), 8);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM RKCDOF WHERE ORVEX_ID=?"_s, {copy}).toInt(), 0);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM RKCDOF WHERE ORVEX_ID=?"_s, {key}).toInt(), 1);
}

void TstOrvexBrowser::clientListsShowTheirDocuments_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("documents");
    QTest::newRow("debit, an extra space is another name")
        << false << fixture::RomashkaName << u"ООО Ромашка - Дебетовые платежи"_s
        << QList<int>{1, 2, 3, 4};
    QTest::newRow("credit") << true << fixture::RomashkaName
                            << u"ООО Ромашка - Кредитовые платежи"_s << QList<int>{5, 7};
    QTest::newRow("apostrophe in the name")
        << false << fixture::QuoteName << u"ООО 'Кавычка' - Дебетовые платежи"_s << QList<int>{7};
}

void TstOrvexBrowser::clientListsShowTheirDocuments() {
    QFETCH(bool, credit);
    QFETCH(QString, name);
    auto open = [&]() -> TOrvexBrowser * {
        if (credit)
            return TOrvexByReceiverBrowser::Open(fixture::RomashkaInn, name);
        return TOrvexByPayerBrowser::Open(fixture::RomashkaInn, name);
    };
    TOrvexBrowser *first = open();
    TOrvexBrowser *second = open();
    Settle();
    QVERIFY(first != second);
    QVERIFY(f->messages.isEmpty());
    QTEST(first->windowTitle(), "caption");
    QTEST(Keys(first), "documents");
    QTEST(Keys(second), "documents");
    QCOMPARE(first->HelpContext(), 20);
    // Re-reading the list keeps the client's condition.
    first->MainGrid()->RefreshData();
    QTEST(Keys(first), "documents");
}

void TstOrvexBrowser::newDocumentStartsWithTheClient_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("innField");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QString>("bicField");
    QTest::addColumn<QString>("accountField");
    QTest::newRow("debit list: payer")
        << false << u"INNMFKB"_s << u"NAMKL"_s << u"MFKB"_s << u"LSKL"_s;
    QTest::newRow("credit list: receiver")
        << true << u"INNMF"_s << u"NAMKOR"_s << u"MF"_s << u"LSKOR"_s;
}

void TstOrvexBrowser::newDocumentStartsWithTheClient() {
    QFETCH(bool, credit);
    TOrvexBrowser *list = credit ? static_cast<TOrvexBrowser *>(TOrvexByReceiverBrowser::Open(
                                       fixture::IvanovInn, u"ИП Иванов"_s))
                                 : TOrvexByPayerBrowser::Open(fixture::IvanovInn, u"ИП Иванов"_s);
    Settle();
    list->MainGrid()->InsertRecord();
    Settle();
    TOrvexForm *editor = editorOf(list);
    QVERIFY(editor);
    TDataSet &doc = editor->OrvexData()->MainQuery();
    QFETCH(QString, innField);
    QFETCH(QString, nameField);
    QFETCH(QString, bicField);
    QFETCH(QString, accountField);
    QCOMPARE(doc.fieldByName(innField).asString(), fixture::IvanovInn);
    QCOMPARE(doc.fieldByName(nameField).asString(), u"ИП Иванов"_s);
    QCOMPARE(doc.fieldByName(bicField).asString(), fixture::BankC);
    QCOMPARE(doc.fieldByName(accountField).asString(), u"40802810900000000003"_s);
    QCOMPARE(doc.fieldByName(u"DD"_s).asDate(), QDate::currentDate());
    // The other party is untouched.
    QVERIFY(doc.fieldByName(credit ? u"INNMFKB"_s : u"INNMF"_s).isNull());

    // What the list wrote in is no change of the user's: closed untouched, the editor
    // asks nothing and stores nothing.
    const int before = f->scalar(u"SELECT COUNT(*) FROM RKCDOF"_s).toInt();
    QPointer<TOrvexForm> alive(editor);
    QString question;
    AnswerNextQuestion(QMessageBox::Cancel, &question);
    editor->close();
    Settle();
    QCOMPARE(question, QString());
    QVERIFY(!alive);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM RKCDOF"_s).toInt(), before);
}

void TstOrvexBrowser::closingListAsksForItsEditor() {
    TOrvexBrowser *list = openList();
    QPointer<TOrvexBrowser> listAlive(list);
    list->MainGrid()->EditRecord();
    Settle();
    TOrvexForm *editor = editorOf(list);
    QPointer<TOrvexForm> editorAlive(editor);
    TypeInto(editor->deNAMKOR, u"ООО Другой"_s);
    QString question;
    AnswerNextQuestion(QMessageBox::Cancel, &question);
    list->close();
    Settle();
    QCOMPARE(question, u"Сохранить изменения?"_s);
    QVERIFY(listAlive);
    QVERIFY(editorAlive);
    AnswerNextQuestion(QMessageBox::No);
    list->close();
    Settle();
    QVERIFY(!listAlive);
    QVERIFY(!editorAlive);
}

void TstOrvexBrowser::uploadCommandInEveryList() {
    f->exec(u"DELETE FROM RKCDOF WHERE NAMKOR=?"_s, {fixture::QuoteName});
    const QList<TOrvexBrowser *> lists{
        openList(), TOrvexByPayerBrowser::Open(fixture::RomashkaInn, fixture::RomashkaName),
        TOrvexByReceiverBrowser::Open(fixture::RomashkaInn, fixture::RomashkaName),
        // Its documents 2 and 4 went: the list is empty.
        TOrvexByReceiverBrowser::Open(fixture::QuoteNameInn, fixture::QuoteName)};
    Settle();
    for (TOrvexBrowser *list : lists) {
        QAction *upload = list->MenuItem(u"miBankUpload"_s);
        QVERIFY2(upload, qPrintable(list->windowTitle()));
        QCOMPARE(upload->text(), u"Выгрузить в &банк..."_s);
        QVERIFY(upload->shortcut().isEmpty());
        QCOMPARE(upload->isEnabled(), list != lists.last());
        // After the list's own commands and their separator.
        const QList<QAction *> items = list->ActionsMenu()->actions();
        const qsizetype at = items.indexOf(upload);
        QVERIFY(at >= 2);
        QVERIFY(items[at - 1]->isSeparator());
        QCOMPARE(items[at - 2], list->MenuItem(u"miExport"_s));
        // The commands on many documents follow it, each with a key of its own.
        QList<QKeySequence> keys;
        for (QAction *item : items) {
            if (!item->shortcut().isEmpty()) {
                QVERIFY2(!keys.contains(item->shortcut()), qPrintable(item->text()));
                keys.append(item->shortcut());
            }
        }
        const QList<std::pair<QString, QString>> batch{
            {u"miPrintDocuments"_s, u"Печать &документов..."_s},
            {u"miDocumentsPdf"_s, u"Документы в &PDF..."_s},
            {u"miDocumentRegister"_s, u"&Реестр документов..."_s}};
        QVERIFY(items[at + 1]->isSeparator());
        for (qsizetype i = 0; i < batch.size(); ++i) {
            QAction *item = items.value(at + 2 + i);
            QVERIFY(item);
            QCOMPARE(item->objectName(), batch[i].first);
            QCOMPARE(item->text(), batch[i].second);
            QVERIFY(!item->shortcut().isEmpty());
            QCOMPARE(item->isEnabled(), list != lists.last());
        }
        // The grid's own Ctrl keys are not taken.
        for (const QKeySequence &grid :
             {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::Key_S),
              QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::Key_F),
              QKeySequence(Qt::CTRL | Qt::Key_U), QKeySequence(Qt::Key_F9),
              QKeySequence(Qt::SHIFT | Qt::Key_F9)})
            QVERIFY(!keys.contains(grid));
    }
}

void TstOrvexBrowser::uploadsChosenDocuments_data() {
    QTest::addColumn<bool>("clientList");
    QTest::addColumn<QList<int>>("selected"); // document keys; none: every row shown
    QTest::addColumn<QString>("faultAnswer"); // empty: no fault list expected
    QTest::addColumn<QList<int>>("uploaded"); // document numbers in the file; none: no file
    QTest::newRow("two selected rows")
        << false << QList<int>{1, 3} << QString() << QList<int>{3, 10};
    QTest::newRow("none selected: every row of the client's list, the faulty one left out")
        << true << QList<int>{} << u"Выгрузить остальные"_s << QList<int>{3, 7, 10};
    QTest::newRow("a faulty one selected, the upload stopped")
        << false << QList<int>{2, 4} << u"Отмена"_s << QList<int>{};
}

void TstOrvexBrowser::uploadsChosenDocuments() {
    QFETCH(bool, clientList);
    QFETCH(QList<int>, selected);
    QFETCH(QString, faultAnswer);
    QFETCH(QList<int>, uploaded);
    // Documents 1 to 3 are complete payment orders of today; 4 has no receiver's bank.
    f->exec(
        u"UPDATE RKCDOF SET DD=?, VO=1, PRIOR=5, VP='электронно', INNMFKB='7707083893', "
        "KPPA='770101001', MFKB=?, KRKB='30101810500000000567', "
        "LSKL='40702810500000000001', NAMMFKB='АКБ ПРИМЕР, г. МОСКВА', INNMF='7707654321', "
        "KPPB='770701001', MF=?, KR='30101810500000000567', LSKOR='40702810800000000002', "
        "NAMMF='АКБ ПРИМЕР, г. МОСКВА' WHERE ORVEX_ID IN (1, 2, 3)"_s,
        {SqlDialect::sqlite().toDatabase(FieldType::Date, QDateTime(QDate::currentDate(), QTime())),
         fixture::BankA, fixture::BankA});
    TOrvexBrowser *list =
        clientList ? TOrvexByPayerBrowser::Open(fixture::RomashkaInn, fixture::RomashkaName)
                   : openList();
    Settle();
    TExtDBGrid *grid = list->MainGrid();
    TDataSet &ds = ListOf(list);
    if (!selected.isEmpty()) {
        // The user turned on multi-select in the view setup and picks rows with Ctrl.
        grid->setOptions(grid->Options() | dgMultiSelect);
        for (const int key : selected) {
            QVERIFY(ds.locate(u"ORVEX_ID"_s, key));
            const QRect cell = grid->visualRect(grid->Model()->index(ds.currentRow(), 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
        QCOMPARE(grid->SelectedRows().size(), selected.size());
    }
    const QString path = f->dir.filePath(u"day.txt"_s);
    UploadDialogs seen;
    AnswerUpload(&seen, faultAnswer, path);
    list->MenuItem(u"miBankUpload"_s)->trigger();
    Settle();

    QCOMPARE(NumbersInExchangeFile(path), uploaded);
    if (!faultAnswer.isEmpty()) {
        // The faulty document is listed with its first message, before any file is named.
        QVERIFY2(seen.faults.contains(u"№ 20 от 01.01.2026"_s), qPrintable(seen.faults));
        QVERIFY2(!seen.faults.contains(u"№ 10 "_s), qPrintable(seen.faults));
        seen.faultButtons.sort();
        QCOMPARE(seen.faultButtons, (QStringList{u"Выгрузить остальные"_s, u"Отмена"_s}));
    }
    if (uploaded.isEmpty()) {
        QVERIFY(seen.saveStart.isEmpty());
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
    } else {
        QCOMPARE(seen.saveStart, f->dir.filePath(u"1c_to_kl.txt"_s));
        QCOMPARE(f->messages.value(0).section(u'\n', 0, 0),
                 u"Выгружено документов: %1."_s.arg(uploaded.size()));
    }
    // The list shows which documents the file holds, on the day of the upload.
    const int number = ds.fieldByName(u"ND"_s).index();
    const int state = ds.fieldByName(u"SOST"_s).index();
    const int day = ds.fieldByName(u"D_SOST"_s).index();
    for (int row = 0; row < ds.recordCount(); ++row) {
        const bool inFile = uploaded.contains(ds.cellValue(row, number).toInt());
        QCOMPARE(ds.cellValue(row, state).toString(), inFile ? u"Выгружен"_s : QString());
        QCOMPARE(ds.cellValue(row, day).toDateTime().date(),
                 inFile ? QDate::currentDate() : QDate());
    }
}

void TstOrvexBrowser::stateColumnFilteredAndNotCopied() {
    f->exec(u"UPDATE RKCDOF SET SOST='Исполнен', D_SOST=? WHERE ORVEX_ID IN (1, 5)"_s,
            {SqlDialect::sqlite().toDatabase(FieldType::Date,
                                             QDateTime(QDate(2026, 12, 18), QTime()))});
    f->exec(u"UPDATE RKCDOF SET SOST='Получен' WHERE ORVEX_ID=2"_s);
    TOrvexBrowser *list = openList();
    // The state stands next to the amount, where the eye looks after a statement.
    TDataSetModel *model = list->MainGrid()->Model();
    const int amount = model->columnOfField(u"SU"_s);
    QCOMPARE(model->columnOfField(u"SOST"_s), amount + 1);
    QCOMPARE(model->columnOfField(u"D_SOST"_s), amount + 2);
    QCOMPARE(model->headerData(amount + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
             u"Состояние"_s);

    // A view filters on it like on any column.
    auto &query = static_cast<TADOExtQuery &>(ListOf(list));
    query.setWherePart(FilterConditionText(u"SOST"_s, FieldType::Text, 0, u"Исполнен"_s,
                                           query.connection()->dialect()));
    query.BuildSQL();
    query.Requery();
    QCOMPARE(Keys(list), (QList<int>{1, 5}));

    // A copy is a new document: the bank has not seen it.
    QVERIFY(query.locate(u"ORVEX_ID"_s, 1));
    list->MainGrid()->CopyRecord();
    const qint64 copy = query.fieldByName(u"ORVEX_ID"_s).asInteger();
    QVERIFY(copy != 1);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM RKCDOF WHERE ORVEX_ID=? AND SOST IS NULL AND "
                       u"D_SOST IS NULL"_s,
                       {copy})
                 .toInt(),
             1);
    QCOMPARE(f->scalar(u"SELECT ND FROM RKCDOF WHERE ORVEX_ID=?"_s, {copy}).toInt(), 3);
}

void TstOrvexBrowser::completeDocuments() {
    // Documents 1 to 3 are complete payment orders of today; 4 has no receiver's bank.
    f->exec(
        u"UPDATE RKCDOF SET DD=?, VO=1, PRIOR=5, VP='электронно', INNMFKB='7707083893', "
        "KPPA='770101001', MFKB=?, KRKB='30101810500000000567', "
        "LSKL='40702810500000000001', NAMMFKB='АКБ ПРИМЕР, г. МОСКВА', INNMF='7707654321', "
        "KPPB='770701001', MF=?, KR='30101810500000000567', LSKOR='40702810800000000002', "
        "NAMMF='АКБ ПРИМЕР, г. МОСКВА' WHERE ORVEX_ID IN (1, 2, 3)"_s,
        {SqlDialect::sqlite().toDatabase(FieldType::Date, QDateTime(QDate::currentDate(), QTime())),
         fixture::BankA, fixture::BankA});
}

void TstOrvexBrowser::select(TOrvexBrowser *list, const QList<int> &keys) {
    if (keys.isEmpty())
        return;
    TExtDBGrid *grid = list->MainGrid();
    TDataSet &ds = ListOf(list);
    grid->setOptions(grid->Options() | dgMultiSelect);
    for (const int key : keys) {
        QVERIFY(ds.locate(u"ORVEX_ID"_s, key));
        const QRect cell = grid->visualRect(grid->Model()->index(ds.currentRow(), 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
    QCOMPARE(grid->SelectedRows().size(), keys.size());
}

void TstOrvexBrowser::documentsIntoOnePdf_data() {
    QTest::addColumn<bool>("clientList");
    QTest::addColumn<QList<int>>("selected"); // document keys; none: every row shown
    QTest::addColumn<QString>("faultAnswer"); // empty: no fault list expected
    QTest::addColumn<QList<int>>("printed");  // document numbers, a page each; none: no file
    QTest::newRow("two selected rows")
        << false << QList<int>{3, 1} << QString() << QList<int>{3, 10};
    QTest::newRow("none selected: every row of the client's list, the faulty one left out")
        << true << QList<int>{} << u"Печатать остальные"_s << QList<int>{3, 7, 10};
    QTest::newRow("a faulty one selected, printing stopped")
        << false << QList<int>{2, 4} << u"Отмена"_s << QList<int>{};
}

void TstOrvexBrowser::documentsIntoOnePdf() {
    QFETCH(bool, clientList);
    QFETCH(QList<int>, selected);
    QFETCH(QString, faultAnswer);
    QFETCH(QList<int>, printed);
    completeDocuments();
    TOrvexBrowser *list =
        clientList ? TOrvexByPayerBrowser::Open(fixture::RomashkaInn, fixture::RomashkaName)
                   : openList();
    Settle();
    select(list, selected);
    const QString path = f->dir.filePath(u"day.pdf"_s);
    UploadDialogs seen;
    AnswerUpload(&seen, faultAnswer, path);
    list->MenuItem(u"miDocumentsPdf"_s)->trigger();
    Settle();

    // In the list's order, a page each.
    QCOMPARE(NumbersInPdf(path), printed);
    if (!faultAnswer.isEmpty()) {
        QVERIFY2(seen.faults.contains(u"№ 20 от 01.01.2026"_s), qPrintable(seen.faults));
        QVERIFY2(seen.faults.contains(u"не будут напечатаны"_s), qPrintable(seen.faults));
        seen.faultButtons.sort();
        QCOMPARE(seen.faultButtons, (QStringList{u"Отмена"_s, u"Печатать остальные"_s}));
    }
    if (printed.isEmpty()) {
        QVERIFY(seen.saveStart.isEmpty());
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
    } else {
        QCOMPARE(seen.saveStart, f->dir.filePath(u"documents.pdf"_s));
        QCOMPARE(f->messages.value(0).section(u'\n', 0, 0),
                 u"Документов в файле: %1."_s.arg(printed.size()));
    }
    // The hint line and the gauge are as they were.
    QVERIFY(!f->main->Gauge()->isVisible());
}

void TstOrvexBrowser::escStopsThePdf() {
    completeDocuments();
    TOrvexBrowser *list = openList();
    select(list, {1, 3});
    const QString path = f->dir.filePath(u"stopped.pdf"_s);
    EscOnGauge esc(f->main->Gauge());
    UploadDialogs seen;
    AnswerUpload(&seen, QString(), path);
    list->MenuItem(u"miDocumentsPdf"_s)->trigger();
    Settle();
    QVERIFY(esc.pressed);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(f->messages, QStringList{u"Запись остановлена; файл не записан."_s});
    QVERIFY(!f->main->Gauge()->isVisible());
}

void TstOrvexBrowser::registerOfTheList() {
    TOrvexBrowser *list = openList();
    const int rows = ListOf(list).recordCount();
    QVERIFY(rows > 2);
    const QString path = f->dir.filePath(u"register.pdf"_s);
    bool previewed = false;
    fixture::onNextModal([&](QWidget *modal) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
        QVERIFY2(preview, "no preview");
        previewed = true;
        QCOMPARE(preview->windowTitle(), u"Реестр документов"_s);
        auto *save = preview->findChild<QAction *>(u"miRegisterPdf"_s);
        QVERIFY(save);
        fixture::onNextModal([path](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            QVERIFY(edit);
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        save->trigger();
        preview->reject();
    });
    list->MenuItem(u"miDocumentRegister"_s)->trigger();
    Settle();
    QVERIFY(previewed);
    const QString text = PdfText(path);
    QVERIFY2(text.contains(u"Реестр документов"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Всего документов: %1 ("_s.arg(rows)), qPrintable(text));
    QVERIFY2(text.contains(u"Страница 1 из"_s), qPrintable(text));
    QCOMPARE(f->messages.value(0).section(u'\n', 0, 0), u"Реестр документов: %1."_s.arg(rows));
}

void TstOrvexBrowser::printingWithoutPrinterSaysSo() {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    TOrvexBrowser *list = openList();
    list->MenuItem(u"miPrintDocuments"_s)->trigger();
    Settle();
    QCOMPARE(f->messages,
             QStringList{u"Принтер не найден. Установите принтер в системе и повторите печать."_s});
    QVERIFY(!f->main->Gauge()->isVisible());
}

QTEST_MAIN(TstOrvexBrowser)
#include "tst_orvexbrowser.moc"
