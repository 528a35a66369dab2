// The document editor through its real widgets on the look-up fixture database: the
// change-triggered look-ups, the chooser requests, the drop-down lists, the kind of
// payment, the tax period mask, saving with both parties, the stored parameters, the
// question on closing with unsaved changes and the print layouts.

#include "support/editorfixture.h"

#include "editor/orvexcontrols.h"
#include "editor/orvexdocument.h"
#include "editor/orvexform.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/data/paramstore.h"
#include "framework/ui/dbcontrols.h"
#include "payment/lookupfixture.h"
#include "payment/orvexdata.h"
#include "print/form/printfill.h"
#include "support/nextmodal.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OrvexChooserKind)

namespace {

QString Value(TOrvexForm *form, const QString &column) {
    return form->OrvexData()->MainQuery().fieldByName(column).asString();
}

void SetValue(TOrvexForm *form, const QString &column, const QVariant &value) {
    TDataSet &doc = form->OrvexData()->MainQuery();
    EnsureEditing(doc);
    doc.fieldByName(column).setValue(value);
}

// Drops the list down from its field by Ctrl+Enter, moves to the row and takes it.
void ChooseFromList(TOrvexForm *form, QWidget *field, TOrvexLookupList *list, int row) {
    FocusTo(field);
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(list->isDroppedDown());
    QTableView *view = list->tableView();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(!list->isDroppedDown());
    Q_UNUSED(form);
}

} // namespace

class TstOrvexForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void payerLookupOnLeavingINN_data();
    void payerLookupOnLeavingINN();
    void chosenPayerStartsNoSecondLookup();
    void choosersAreRequested_data();
    void choosersAreRequested();
    void bicLastDigitsCompletedFromDefault();
    void bicLeftLooksUpItsOwnParty_data();
    void bicLeftLooksUpItsOwnParty();
    void pastDateNamedWhileEditing();
    void retypedBicLookedUpAfterFocusElsewhere_data();
    void retypedBicLookedUpAfterFocusElsewhere();
    void storedMaximizedStateOpensTheDocument();
    void amountInTheApplicationsFormat_data();
    void amountInTheApplicationsFormat();
    void operationKindWithItsLeadingZero();
    void kindOfPaymentChosenAutomatically_data();
    void kindOfPaymentChosenAutomatically();
    void kindOfPaymentChosenFromListIsKept_data();
    void kindOfPaymentChosenFromListIsKept();
    void taxPeriodCodeSetsMask();
    void storedTaxPeriodIsKept();
    void nextNumberList_data();
    void nextNumberList();
    void listsOpenByDoubleClickAndArrow_data();
    void listsOpenByDoubleClickAndArrow();
    void listsKeepOKAndCancelRolesWhileOpen();
    void calendarWritesDate();
    void captionFollowsNumber();
    void statusSwitchesToTaxTab();
    void tabFromLastTaxFieldJumpsToPurpose();
    void typedUinIsCheckedAndStored();
    void vatLineAdded();
    void purposeShowsWhatTheBankStillTakes();
    void vatLineFollowsAmountAndRate_data();
    void vatLineFollowsAmountAndRate();
    void emptyRateIsNotStored();
    void okOnUnchangedDocumentWritesBothParties();
    void refusedDocumentWritesNoParty();
    void untouchedNewDocumentIsNotStored();
    void parametersStoredOnlyAfterSave();
    void closingWithUnsavedChangesAsks_data();
    void closingWithUnsavedChangesAsks();
    void cancelButtonClosesWithoutAsking();
    void closingTheProgramAsks();
    void viewAsItemsChooseLayouts_data();
    void viewAsItemsChooseLayouts();
    void previewUsesOperationKind_data();
    void previewUsesOperationKind();
    void wholeDocumentByKeyboard();
    void ctrlBackspaceClearsTheBudgetCode();
    void typingPastTheFieldSizeIsSaid();
    void shortFieldsShowTheirWholeValue_data();
    void shortFieldsShowTheirWholeValue();

private:
    std::unique_ptr<EditorFixture> f;
};

void TstOrvexForm::init() {
    f = std::make_unique<EditorFixture>();
    QVERIFY2(f->main->MainDataModule(), qPrintable(f->messages.join(u"; "_s)));
}

void TstOrvexForm::cleanup() {
    f.reset();
}

void TstOrvexForm::payerLookupOnLeavingINN_data() {
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("kpp");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("account");
    QTest::newRow("client with one account") << fixture::IvanovInn << QString() << u"ИП Иванов"_s
                                             << fixture::BankC << u"40802810900000000003"_s;
    QTest::newRow("unknown INN empties the party")
        << u"7700000001"_s << QString() << QString() << QString() << QString();
    QTest::newRow("client without account")
        << fixture::EmptyInn << u"770201001"_s << u"ЗАО Пустой"_s << QString() << QString();
}

void TstOrvexForm::payerLookupOnLeavingINN() {
    QFETCH(QString, inn);
    TOrvexForm *form = f->openDocument(1);
    SetValue(form, u"KPPA"_s, u"000000000"_s);
    SetValue(form, u"LSKL"_s, u"40702810000000000777"_s);
    // Leaving the field unchanged looks nothing up.
    FocusTo(form->deINNMFKB);
    FocusTo(form->deKPPA);
    QCOMPARE(Value(form, u"KPPA"_s), u"000000000"_s);
    QCOMPARE(Value(form, u"NAMKL"_s), fixture::RomashkaName);

    TypeInto(form->deINNMFKB, inn);
    FocusTo(form->deKPPA);
    QCOMPARE(Value(form, u"INNMFKB"_s), inn);
    QTEST(Value(form, u"KPPA"_s), "kpp");
    QTEST(Value(form, u"NAMKL"_s), "name");
    QTEST(Value(form, u"MFKB"_s), "bic");
    QTEST(Value(form, u"LSKL"_s), "account");
    QCOMPARE(form->deNAMKL->text(), Value(form, u"NAMKL"_s));
}

void TstOrvexForm::chosenPayerStartsNoSecondLookup() {
    TOrvexForm *form = f->newDocument();
    FocusTo(form->deINNMFKB);
    QTest::keyClick(form->deINNMFKB, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f->choosers.size(), 1);
    // What the client chooser does: writes the party and tells the editor its INN.
    const OrvexChooserRequest request = f->choosers.first();
    request.target->setValue(fixture::IvanovInn);
    form->OrvexData()->MainQuery().fieldByName(u"NAMKL"_s).setValue(u"Выбранный плательщик"_s);
    FindOrvexChooserTarget(request.owner)->SetOldPayerINN(fixture::IvanovInn);
    FocusTo(form->deKPPA);
    QCOMPARE(Value(form, u"NAMKL"_s), u"Выбранный плательщик"_s);
}

void TstOrvexForm::choosersAreRequested_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("byCtrlEnter");
    QTest::addColumn<OrvexChooserKind>("kind");
    QTest::addColumn<QString>("owner"); // empty: the editor itself
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("suffix");
    using K = OrvexChooserKind;
    QTest::newRow("payer INN") << u"deINNMFKB"_s << true << K::PayerClient << u"deINNMFKB"_s
                               << u"INNMFKB"_s << u" - Выбор плательщика"_s;
    QTest::newRow("payer name") << u"deNAMKL"_s << false << K::PayerClient << u"deINNMFKB"_s
                                << u"INNMFKB"_s << u" - Выбор плательщика"_s;
    QTest::newRow("receiver INN") << u"deINNMF"_s << true << K::ReceiverClient << u"deINNMF"_s
                                  << u"INNMF"_s << u" - Выбор получателя"_s;
    QTest::newRow("receiver name") << u"deNAMKOR"_s << false << K::ReceiverClient << u"deINNMF"_s
                                   << u"INNMF"_s << u" - Выбор получателя"_s;
    QTest::newRow("payer bank") << u"deMFKB"_s << true << K::PayerBank << u"deMFKB"_s << u"MFKB"_s
                                << u" - Выбор банка плательщика"_s;
    QTest::newRow("receiver bank") << u"deMF"_s << true << K::ReceiverBank << u"deMF"_s << u"MF"_s
                                   << u" - Выбор банка получателя"_s;
    QTest::newRow("budget code") << u"deCODBCLAS"_s << true << K::BudgetCode << QString()
                                 << u"CODBCLAS"_s << u" - Выбор кода бюджетной классификации"_s;
    QTest::newRow("purpose") << u"deNKOR"_s << true << K::Purpose << QString() << u"NKOR"_s
                             << u" - Выбор назначения платежа"_s;
}

void TstOrvexForm::choosersAreRequested() {
    QFETCH(QString, control);
    QFETCH(bool, byCtrlEnter);
    TOrvexForm *form = f->openDocument(2);
    QCOMPARE(form->windowTitle(), u"Платежный документ № 7"_s);
    auto *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    if (widget->isHidden() || !widget->isVisibleTo(form))
        form->PageControl1->setCurrentWidget(widget->parentWidget());
    FocusTo(widget);
    QWidget *clicked = widget;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        clicked = memo->viewport();
    QTest::mouseDClick(clicked, Qt::LeftButton);
    QCOMPARE(f->choosers.size(), 1);
    const OrvexChooserRequest request = f->choosers.first();
    QTEST(request.kind, "kind");
    QFETCH(QString, owner);
    QCOMPARE(request.owner,
             owner.isEmpty() ? static_cast<QObject *>(form) : form->findChild<QObject *>(owner));
    QTEST(request.target->fieldName(), "target");
    QCOMPARE(&request.target->dataSet(), &form->OrvexData()->MainQuery());
    QFETCH(QString, suffix);
    QCOMPARE(request.caption, u"Платежный документ № 7"_s + suffix);
    QCOMPARE(FindOrvexChooserTarget(request.owner), static_cast<OrvexChooserTarget *>(form));
    // Ctrl+Enter opens the same window where the gesture allows it, else nothing.
    QTest::keyClick(widget, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f->choosers.size(), byCtrlEnter ? 2 : 1);
}

void TstOrvexForm::bicLastDigitsCompletedFromDefault() {
    TOrvexForm *form = f->newDocument();
    TypeInto(form->deMFKB, u"567"_s);
    FocusTo(form->deNAMMFKB);
    QCOMPARE(Value(form, u"MFKB"_s), fixture::BankA);
    QVERIFY2(Value(form, u"NAMMFKB"_s).startsWith(u"АКБ ПРИМЕР"_s),
             qPrintable(Value(form, u"NAMMFKB"_s)));
    QCOMPARE(Value(form, u"KRKB"_s), u"30101810500000000567"_s);
    // Entering and leaving the completed BIC again looks nothing up.
    SetValue(form, u"KRKB"_s, u"1"_s);
    FocusTo(form->deMFKB);
    FocusTo(form->deNAMMFKB);
    QCOMPARE(Value(form, u"KRKB"_s), u"1"_s);
}

// Leaving a changed BIC completes the bank of that party only: its bank text, its
// correspondent account and its account at that bank; the other party keeps its own.
void TstOrvexForm::bicLeftLooksUpItsOwnParty_data() {
    QTest::addColumn<bool>("payer");
    QTest::newRow("payer") << true;
    QTest::newRow("receiver") << false;
}

void TstOrvexForm::bicLeftLooksUpItsOwnParty() {
    QFETCH(bool, payer);
    struct Party {
        QString inn, bic, bank, corr, account;
    };
    const Party own = payer ? Party{u"INNMFKB"_s, u"MFKB"_s, u"NAMMFKB"_s, u"KRKB"_s, u"LSKL"_s}
                            : Party{u"INNMF"_s, u"MF"_s, u"NAMMF"_s, u"KR"_s, u"LSKOR"_s};
    const Party other = payer ? Party{u"INNMF"_s, u"MF"_s, u"NAMMF"_s, u"KR"_s, u"LSKOR"_s}
                              : Party{u"INNMFKB"_s, u"MFKB"_s, u"NAMMFKB"_s, u"KRKB"_s, u"LSKL"_s};
    TOrvexForm *form = f->openDocument(1);
    // Ivanov's bank changes; the other party is at another bank with its own account.
    SetValue(form, own.inn, fixture::IvanovInn);
    SetValue(form, own.bic, fixture::BankA);
    SetValue(form, own.bank, u"АКБ ПРИМЕР"_s);
    SetValue(form, own.account, u"40702810500000000001"_s);
    SetValue(form, other.inn, fixture::RomashkaInn);
    SetValue(form, other.bic, fixture::BankA);
    SetValue(form, other.bank, u"Банк другой стороны"_s);
    SetValue(form, other.corr, u"30101810500000000567"_s);
    SetValue(form, other.account, u"40702810800000000002"_s);

    QWidget *bicBox = payer ? static_cast<QWidget *>(form->deMFKB) : form->deMF;
    QWidget *next = payer ? static_cast<QWidget *>(form->deNAMMFKB) : form->deNAMMF;
    TypeInto(bicBox, fixture::BankC);
    FocusTo(next);
    QCOMPARE(Value(form, own.bic), fixture::BankC);
    QVERIFY2(Value(form, own.bank).startsWith(u"БАНК ТРИ"_s), qPrintable(Value(form, own.bank)));
    QCOMPARE(Value(form, own.corr), u"30101810100000000225"_s);
    QCOMPARE(Value(form, own.account), u"40802810900000000003"_s);
    QCOMPARE(Value(form, other.bic), fixture::BankA);
    QCOMPARE(Value(form, other.bank), u"Банк другой стороны"_s);
    QCOMPARE(Value(form, other.corr), u"30101810500000000567"_s);
    QCOMPARE(Value(form, other.account), u"40702810800000000002"_s);
    // Tabbing through the completed BIC again keeps what it completed.
    FocusTo(bicBox);
    FocusTo(next);
    QCOMPARE(Value(form, own.account), u"40802810900000000003"_s);
    QVERIFY(Value(form, own.bank).startsWith(u"БАНК ТРИ"_s));
}

// The check runs as the document is edited: a date in the past is named at once.
void TstOrvexForm::pastDateNamedWhileEditing() {
    const QString past = u"Дата документа меньше текущей"_s;
    TOrvexForm *form = f->openDocument(1); // dated 1 March 2025
    TypeInto(form->deNAMKOR, u"ООО Другой"_s);
    FocusTo(form->deINNMF);
    QVERIFY(form->OrvexData()->MainQuery().isEditing());
    QVERIFY2(form->CheckLines().contains(past), qPrintable(form->CheckLines().join(u"; "_s)));
    QVERIFY(!form->Image(2)->property("checkOk").toBool());
    // Today's date takes the line away while editing goes on.
    SetValue(form, u"DD"_s, QDate::currentDate());
    QVERIFY2(!form->CheckLines().contains(past), qPrintable(form->CheckLines().join(u"; "_s)));
}

void TstOrvexForm::retypedBicLookedUpAfterFocusElsewhere_data() {
    QTest::addColumn<QString>("elsewhere");
    QTest::newRow("another application") << u"application"_s;
    QTest::newRow("another window of the program") << u"window"_s;
    QTest::newRow("a message box") << u"message"_s;
    QTest::newRow("saved with F11 from the box") << u"save"_s;
}

void TstOrvexForm::retypedBicLookedUpAfterFocusElsewhere() {
    QFETCH(QString, elsewhere);
    TOrvexForm *form = f->newDocument();
    TypeInto(form->deMFKB, fixture::BankA);
    FocusTo(form->deNAMMFKB);
    QCOMPARE(Value(form, u"KRKB"_s), u"30101810500000000567"_s);
    TypeInto(form->deMFKB, fixture::BankC);
    if (elsewhere == u"application"_s) {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        f->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->main.get()));
    } else if (elsewhere == u"window"_s) {
        TOrvexForm *second = f->openDocument(2);
        QCOMPARE(f->main->ActiveChild(), second);
        f->main->ClientArea()->setActiveSubWindow(form);
        Settle();
    } else if (elsewhere == u"message"_s) {
        fixture::onNextModal([](QWidget *box) { box->close(); });
        QMessageBox::information(form, u"Сообщение"_s, u"Текст"_s);
        f->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->main.get()));
    }
    if (elsewhere == u"save"_s) {
        QTest::keyClick(form->deMFKB, Qt::Key_F11);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form->deMFKB, 2000);
        FocusTo(form->deNAMMFKB);
    }
    QCOMPARE(Value(form, u"MFKB"_s), fixture::BankC);
    QVERIFY2(Value(form, u"NAMMFKB"_s).startsWith(u"БАНК ТРИ"_s),
             qPrintable(Value(form, u"NAMMFKB"_s)));
    QCOMPARE(Value(form, u"KRKB"_s), u"30101810100000000225"_s);
}

void TstOrvexForm::storedMaximizedStateOpensTheDocument() {
    f->main->SaveParam(u"TOrvexForm.WindowState"_s, 2);
    TOrvexForm *created = f->newDocument();
    QVERIFY(created->isMaximized());
    QVERIFY(created->OrvexData()->MainQuery().isEditing());
    TOrvexForm *opened = f->openDocument(2);
    QVERIFY(opened->isMaximized());
    QCOMPARE(Value(opened, u"ND"_s), u"7"_s);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
}

void TstOrvexForm::amountInTheApplicationsFormat_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as the list shows it") << u"2 000,75"_s << 2000.75 << u"2 000,75"_s;
    QTest::newRow("with a full stop") << u"1500.5"_s << 1500.5 << u"1 500,50"_s;
    QTest::newRow("whole roubles") << u"1234567"_s << 1234567.0 << u"1 234 567,00"_s;
}

void TstOrvexForm::amountInTheApplicationsFormat() {
    TOrvexForm *form = f->openDocument(1);
    QCOMPARE(form->deSU->text(), u"100,00"_s);
    QFETCH(QString, typed);
    TypeInto(form->deSU, typed);
    FocusTo(form->deVP);
    QTEST(form->OrvexData()->MainQuery().fieldByName(u"SU"_s).asFloat(), "stored");
    QTEST(form->deSU->text(), "shown");
}

// The kind of operation shows as the lists and the form show it, also after a save.
void TstOrvexForm::operationKindWithItsLeadingZero() {
    TOrvexForm *form = f->openDocument(1);
    SetValue(form, u"VO"_s, 1);
    QCOMPARE(form->deVO->text(), u"01"_s);
    TypeInto(form->deVO, u"6"_s);
    FocusTo(form->deVP);
    QCOMPARE(form->OrvexData()->MainQuery().fieldByName(u"VO"_s).asInteger(), 6);
    QCOMPARE(form->deVO->text(), u"06"_s);
    QTest::keyClick(form->deVP, Qt::Key_F11);
    QVERIFY(!form->OrvexData()->MainQuery().isEditing());
    QCOMPARE(form->deVO->text(), u"06"_s);
}

void TstOrvexForm::kindOfPaymentChosenAutomatically_data() {
    QTest::addColumn<bool>("farElectronic");
    QTest::addColumn<QString>("payerBic");
    QTest::addColumn<QString>("receiverBic");
    QTest::addColumn<QString>("kind");
    QTest::newRow("far banks, constant on")
        << true << fixture::BankA << u"044525256"_s << u"электронно"_s;
    QTest::newRow("same region, constant on")
        << true << fixture::BankA << fixture::BankC << QString();
    QTest::newRow("far banks, constant off")
        << false << fixture::BankA << u"044525256"_s << QString();
}

void TstOrvexForm::kindOfPaymentChosenAutomatically() {
    QFETCH(bool, farElectronic);
    QFETCH(QString, payerBic);
    QFETCH(QString, receiverBic);
    f->exec(u"UPDATE CONST SET FARELECTRONICAL=? WHERE CONST_ID=1"_s, {farElectronic});
    f->data().qrConst.Requery();
    TOrvexForm *form = f->newDocument();
    SetValue(form, u"MFKB"_s, payerBic);
    SetValue(form, u"MF"_s, receiverBic);
    FocusTo(form->deVP);
    QTEST(Value(form, u"VP"_s), "kind");
    QTEST(form->deVP->text(), "kind");
}

void TstOrvexForm::kindOfPaymentChosenFromListIsKept_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("kind");
    QTest::newRow("focus back from the list") << QString() << u"почтой"_s;
    QTest::newRow("Tab away and back") << u"tab"_s << u"почтой"_s;
    QTest::newRow("another window active and back") << u"activate"_s << u"почтой"_s;
    QTest::newRow("a bank changed since") << u"bank"_s << u"электронно"_s;
}

void TstOrvexForm::kindOfPaymentChosenFromListIsKept() {
    QFETCH(QString, then);
    f->exec(u"UPDATE CONST SET FARELECTRONICAL=1 WHERE CONST_ID=1"_s);
    f->data().qrConst.Requery();
    TOrvexForm *form = f->newDocument();
    SetValue(form, u"MFKB"_s, fixture::BankA);
    SetValue(form, u"MF"_s, u"044525256"_s);
    FocusTo(form->deVP);
    QCOMPARE(Value(form, u"VP"_s), u"электронно"_s);
    const int post = int(f->data().qrVP.lookup(u"VP"_s, {u"почтой"_s}, u"VP_ID"_s).toInt());
    QVERIFY(post > 0);
    ChooseFromList(form, form->deVP, form->cbVP, post - 1);
    QCOMPARE(QApplication::focusWidget(), form->deVP);
    QCOMPARE(Value(form, u"VP"_s), u"почтой"_s);
    QVERIFY(form->cbVP->isHidden());
    // The closed list leaves the offscreen platform with no active window: back first.
    f->main->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(form->isActiveWindow(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form->deVP, 2000);
    if (then == u"tab"_s) {
        FocusTo(form->deVO);
        FocusTo(form->deVP);
    } else if (then == u"activate"_s) {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        f->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->main.get()));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form->deVP, 2000);
    } else if (then == u"bank"_s) {
        FocusTo(form->deVO);
        SetValue(form, u"MF"_s, u"045004001"_s);
        FocusTo(form->deVP);
    }
    QTEST(Value(form, u"VP"_s), "kind");
}

void TstOrvexForm::taxPeriodCodeSetsMask() {
    TOrvexForm *form = f->newDocument();
    SetValue(form, u"NALPER"_s, u"01.01.2025"_s);
    form->PageControl1->setCurrentWidget(form->tsTax);
    const int quarter = [&] {
        TDataSet &periods = f->data().qrTaxPeriod;
        for (int row = 0; row < periods.recordCount(); ++row)
            if (periods.cellText(row, periods.fieldByName(u"CODE"_s).index()) == u"КВ"_s)
                return row;
        return -1;
    }();
    QVERIFY(quarter >= 0);
    ChooseFromList(form, form->deNALPER, form->cbTaxPeriod, quarter);
    QCOMPARE(Value(form, u"NPCODE"_s), u"КВ"_s);
    QVERIFY(form->OrvexData()->MainQuery().fieldByName(u"NALPER"_s).isNull());
    QCOMPARE(form->deNALPER->editMask(), u"КВ.00.0000;1;_"_s);
    QCOMPARE(QApplication::focusWidget(), form->deNALPER);
    QTest::keyClicks(form->deNALPER, u"032025"_s);
    FocusTo(form->deNDNAL);
    QCOMPARE(Value(form, u"NALPER"_s), u"КВ.03.2025"_s);
    // Emptied again, the field is null rather than the mask's literals.
    FocusTo(form->deNALPER);
    QTest::keyClick(form->deNALPER, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->deNALPER, Qt::Key_Backspace);
    FocusTo(form->deNDNAL);
    QVERIFY(form->OrvexData()->MainQuery().fieldByName(u"NALPER"_s).isNull());
}

void TstOrvexForm::storedTaxPeriodIsKept() {
    f->exec(u"UPDATE RKCDOF SET NPCODE='МС', NALPER='МС.05.2025' WHERE ORVEX_ID=3"_s);
    TOrvexForm *form = f->openDocument(3);
    QCOMPARE(Value(form, u"NALPER"_s), u"МС.05.2025"_s);
    QCOMPARE(form->deNALPER->editMask(), u"МС.00.0000;1;_"_s);
    QCOMPARE(form->deNALPER->text(), u"МС.05.2025"_s);
    QVERIFY(!form->OrvexData()->MainQuery().isEditing());
}

void TstOrvexForm::nextNumberList_data() {
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("offered");
    QTest::newRow("payer with documents in the year") << fixture::RomashkaInn << u"8"_s;
    QTest::newRow("payer without documents in the year") << fixture::EmptyInn << QString();
}

void TstOrvexForm::nextNumberList() {
    QFETCH(QString, payer);
    f->exec(u"UPDATE RKCDOF SET ND=99 WHERE ORVEX_ID=5"_s);
    TOrvexForm *form = f->openDocument(5);
    SetValue(form, u"INNMFKB"_s, payer);
    FocusTo(form->deND);
    QTest::mouseDClick(form->deND, Qt::LeftButton);
    QVERIFY(form->cbND->isDroppedDown());
    QCOMPARE(form->cbND->dropDownWidth(), form->deND->width());
    QCOMPARE(form->cbND->tableView()->model()->rowCount(), 1);
    QTEST(form->cbND->tableView()->model()->index(0, 0).data().toString(), "offered");
    // The number is in sight: its cell lies within the list.
    QTableView *view = form->cbND->tableView();
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    QVERIFY(view->viewport()->rect().contains(cell));
    QTest::keyClick(form->cbND->tableView(), Qt::Key_Return);
    QTEST(Value(form, u"ND"_s), "offered");
}

void TstOrvexForm::listsOpenByDoubleClickAndArrow_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("byArrow");
    const std::pair<const char *, const char *> lists[] = {{"deND", "cbND"},
                                                           {"deVP", "cbVP"},
                                                           {"deVO", "cbVO"},
                                                           {"dePRIOR", "cbPrior"},
                                                           {"deSSTATUS", "cbTaxStatus"},
                                                           {"deCODOKATO", "cbOKATO"},
                                                           {"deNALPLAT", "cbTaxBase"},
                                                           {"deNALPER", "cbTaxPeriod"},
                                                           {"deTYPNAL", "cbTaxType"}};
    for (const auto &[field, list] : lists)
        for (const bool byArrow : {false, true})
            QTest::addRow("%s, %s", field, byArrow ? "arrow" : "double click")
                << QString::fromLatin1(field) << QString::fromLatin1(list) << byArrow;
}

void TstOrvexForm::listsOpenByDoubleClickAndArrow() {
    QFETCH(QString, field);
    QFETCH(QString, list);
    QFETCH(bool, byArrow);
    TOrvexForm *form = f->openDocument(1);
    auto *edit = form->findChild<QLineEdit *>(field);
    auto *dropDown = form->findChild<TOrvexLookupList *>(list);
    QVERIFY(edit && dropDown);
    form->PageControl1->setCurrentWidget(form->tsTax);
    FocusTo(edit);
    if (byArrow) {
        auto *arrow = edit->findChild<QAction *>(field + u"DropDown"_s);
        QVERIFY(arrow);
        QVERIFY(edit->actions().contains(arrow));
        arrow->trigger();
    } else {
        // Through the window, as the system delivers it: the second release comes after
        // the list has opened, and goes to the list.
        QWindow *window = edit->window()->windowHandle();
        QTest::mouseDClick(window, Qt::LeftButton, {},
                           edit->mapTo(edit->window(), edit->rect().center()));
    }
    Settle();
    QVERIFY(dropDown->isDroppedDown());
    QTest::keyClick(dropDown->tableView(), Qt::Key_Escape);
    QVERIFY(!dropDown->isDroppedDown());
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
}

void TstOrvexForm::listsKeepOKAndCancelRolesWhileOpen() {
    TOrvexForm *form = f->openDocument(1);
    FocusTo(form->deVO);
    QTest::keyClick(form->deVO, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(form->cbVO->isDroppedDown());
    QCOMPARE(form->cbVO->pos(), form->deVO->mapTo(form->Fields(), QPoint(0, 0)));
    QVERIFY(!form->OKIsDefault());
    QVERIFY(!form->CancelIsCancel());
    QVERIFY(form->SavedDefault && form->SavedCancel);
    QTest::keyClick(form->cbVO->tableView(), Qt::Key_Escape);
    QVERIFY(!form->cbVO->isDroppedDown());
    QVERIFY(form->cbVO->isHidden());
    QVERIFY(form->OKIsDefault());
    QVERIFY(form->CancelIsCancel());
    QCOMPARE(QApplication::focusWidget(), form->deVO);
    QVERIFY(Value(form, u"VO"_s).isEmpty());
}

void TstOrvexForm::calendarWritesDate() {
    TOrvexForm *form = f->openDocument(1);
    FocusTo(form->deDD);
    QTest::keyClick(form->deDD, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(form->Calendar->isVisible());
    QCOMPARE(form->Calendar->selectedDate(), QDate(2025, 3, 1));
    QVERIFY(!form->OKIsDefault());
    form->Calendar->setSelectedDate(QDate(2025, 3, 14));
    emit form->Calendar->activated(QDate(2025, 3, 14));
    QVERIFY(form->Calendar->isHidden());
    QCOMPARE(form->OrvexData()->MainQuery().fieldByName(u"DD"_s).asDate(), QDate(2025, 3, 14));
    QCOMPARE(QApplication::focusWidget(), form->deDD);
    QVERIFY(form->OKIsDefault());
}

void TstOrvexForm::captionFollowsNumber() {
    TOrvexForm *form = f->newDocument();
    QCOMPARE(form->windowTitle(), u"Платежный документ"_s);
    QCOMPARE(f->main->CurrentHelpContext(), 150);
    TypeInto(form->deND, u"42"_s);
    QCOMPARE(form->windowTitle(), u"Платежный документ № 42"_s);
    QCOMPARE(form->PageControl1->currentWidget(), form->tsPurpose);
}

void TstOrvexForm::statusSwitchesToTaxTab() {
    TOrvexForm *form = f->newDocument();
    ChooseFromList(form, form->deSSTATUS, form->cbTaxStatus, 1);
    QCOMPARE(Value(form, u"SSTATUS"_s), u"02"_s);
    QCOMPARE(form->PageControl1->currentWidget(), form->tsTax);
}

void TstOrvexForm::tabFromLastTaxFieldJumpsToPurpose() {
    TOrvexForm *form = f->newDocument();
    form->PageControl1->setCurrentWidget(form->tsTax);
    FocusTo(form->deTYPNAL);
    // The key goes to the control that has the focus, as the keyboard sends it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->deUIN);
    QCOMPARE(form->PageControl1->currentWidget(), form->tsTax);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->deTYPNAL);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->seCopies);
    QVERIFY(form->JumpToPurpose);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(form->PageControl1->currentWidget(), form->tsPurpose);
    QCOMPARE(QApplication::focusWidget(), form->deNKOR);
    QVERIFY(!form->JumpToPurpose);
}

void TstOrvexForm::typedUinIsCheckedAndStored() {
    TOrvexForm *form = f->newDocument();
    QPointer<TOrvexForm> alive(form);
    const qint64 key = form->OrvexData()->MainQuery().fieldByName(u"ORVEX_ID"_s).asInteger();
    // A payment order that passes every rule, so only the code decides; set while no
    // party field has the focus, so leaving it starts no look-up.
    form->PageControl1->setCurrentWidget(form->tsTax);
    FocusTo(form->deUIN);
    const std::pair<const char16_t *, QVariant> values[] = {
        {u"ND", 17},
        {u"SU", 1000.0},
        {u"VO", 1},
        {u"PRIOR", 5},
        {u"VP", u"электронно"_s},
        {u"INNMFKB", u"7707083893"_s},
        {u"KPPA", u"770101001"_s},
        {u"NAMKL", u"ООО Ромашка"_s},
        {u"MFKB", fixture::BankA},
        {u"KRKB", u"30101810500000000567"_s},
        {u"LSKL", u"40702810500000000001"_s},
        {u"NAMMFKB", u"АКБ ПРИМЕР, г. МОСКВА"_s},
        {u"INNMF", u"7707654321"_s},
        {u"KPPB", u"770701001"_s},
        {u"NAMKOR", u"АО Лютик"_s},
        {u"MF", fixture::BankA},
        {u"KR", u"30101810500000000567"_s},
        {u"LSKOR", u"40702810800000000002"_s},
        {u"NAMMF", u"АКБ ПРИМЕР, г. МОСКВА"_s},
        {u"NKOR", u"Оплата по счету № 5"_s},
    };
    for (const auto &[column, value] : values)
        SetValue(form, QString::fromUtf16(column), value);
    auto checkOk = [form] {
        return form->Image(2)->property("checkOk").toBool();
    };
    QVERIFY2(checkOk(), qPrintable(form->CheckLines().join(u"; "_s)));
    QCOMPARE(form->deUIN->maxLength(), 25);

    // The control digit is judged as the field is left, and again after a correction.
    const struct {
        const char16_t *typed;
        bool ok;
    } steps[] = {
        {u"18801771012345678919", false},
        {u"18801771012345678918", true},
        {u"00000000000000000000", false},
    };
    for (const auto &step : steps) {
        const QString typed = QString::fromUtf16(step.typed);
        form->PageControl1->setCurrentWidget(form->tsTax);
        TypeInto(form->deUIN, typed);
        QTest::keyClick(form->deUIN, Qt::Key_Tab);
        QCOMPARE(Value(form, u"UIN"_s), typed);
        QVERIFY2(checkOk() == step.ok,
                 qPrintable(typed + u": "_s + form->CheckLines().join(u"; "_s)));
        QCOMPARE(form->CheckLines().isEmpty(), step.ok);
    }
    // Ctrl+Backspace empties it: no code is no fault.
    form->PageControl1->setCurrentWidget(form->tsTax);
    FocusTo(form->deUIN);
    QTest::keyClick(form->deUIN, Qt::Key_Backspace, Qt::ControlModifier);
    QVERIFY(form->OrvexData()->MainQuery().fieldByName(u"UIN"_s).isNull());
    QVERIFY(checkOk());

    TypeInto(form->deUIN, u"18801771012345678918"_s);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
    QCOMPARE(f->scalar(u"SELECT UIN FROM RKCDOF WHERE ORVEX_ID=?"_s, {key}).toString(),
             u"18801771012345678918"_s);
}

void TstOrvexForm::vatLineAdded() {
    TOrvexForm *form = f->newDocument();
    QCOMPARE(form->dePNDS->text(), u"22"_s);
    TypeInto(form->deSU, u"1220"_s);
    TypeInto(form->deNKOR, u"Оплата по счету 5"_s);
    TypeInto(form->dePNDS, u"22"_s);
    QTest::keyClick(form->dePNDS, Qt::Key_Return, Qt::ControlModifier);
    const QString ndsNot0 = f->data().qrConst.lookup(u"CONST_ID"_s, {1}, u"NDSNOT0"_s).toString();
    QCOMPARE(Value(form, u"NKOR"_s), u"Оплата по счету 5\r\n"_s + ndsNot0 + u" 220-00"_s);
    QCOMPARE(form->NDSFound(), 1);
    QCOMPARE(form->VatRate, 22.0);
    // "Вкл." again replaces the line.
    TypeInto(form->dePNDS, u"10"_s);
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
    QCOMPARE(Value(form, u"NKOR"_s), u"Оплата по счету 5\r\n"_s + ndsNot0 + u" 110-91"_s);
}

void TstOrvexForm::purposeShowsWhatTheBankStillTakes() {
    TOrvexForm *form = f->newDocument();
    auto *left = form->findChild<QLabel *>(u"lbPurposeLeft"_s);
    QVERIFY(left);
    TypeInto(form->deNKOR, QString(150, u'а'));
    QCOMPARE(left->text(), u"Осталось знаков: 60 из 210"_s);
    // A line break counts as the one space the bank's file writes for it.
    QTest::keyClick(form->deNKOR, Qt::Key_Return);
    TypeText(form->deNKOR, QString(70, u'б'));
    QCOMPARE(left->text(), u"Лишних знаков: 11 (банк принимает не более 210)"_s);
}

void TstOrvexForm::vatLineFollowsAmountAndRate_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("line"); // after the lead-in; empty: the user's own line
    QTest::newRow("amount changed") << u"amount"_s << u" 196-67"_s;
    QTest::newRow("rate changed") << u"rate"_s << u" 90-91"_s;
    QTest::newRow("stored document, amount changed") << u"reopened"_s << u" 196-67"_s;
    QTest::newRow("line changed by the user") << u"user"_s << QString();
}

void TstOrvexForm::vatLineFollowsAmountAndRate() {
    QFETCH(QString, change);
    const QString ndsNot0 = f->data().qrConst.lookup(u"CONST_ID"_s, {1}, u"NDSNOT0"_s).toString();
    TOrvexForm *form = f->newDocument();
    TypeInto(form->deSU, u"1000"_s);
    TypeInto(form->deNKOR, u"Оплата по счету 5"_s);
    TypeInto(form->dePNDS, u"20"_s);
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
    QCOMPARE(Value(form, u"NKOR"_s), u"Оплата по счету 5\r\n"_s + ndsNot0 + u" 166-67"_s);
    const QString userLine = ndsNot0 + u" 166-67 (по счету)"_s;
    if (change == u"reopened"_s) {
        // OK keeps the rate for the next editor, which recognises the line as the program's.
        const int id = int(form->OrvexData()->MainQuery().fieldByName(u"ORVEX_ID"_s).asInteger());
        QTest::mouseClick(form->OKButton(), Qt::LeftButton);
        Settle();
        form = f->openDocument(id);
        QCOMPARE(form->dePNDS->text(), u"20"_s);
    } else if (change == u"user"_s) {
        SetValue(form, u"NKOR"_s, QString(u"Оплата по счету 5\r\n"_s + userLine));
    }
    if (change == u"rate"_s)
        TypeInto(form->dePNDS, u"10"_s);
    else
        TypeInto(form->deSU, u"1180"_s);
    FocusTo(form->deVP);
    QFETCH(QString, line);
    QCOMPARE(Value(form, u"NKOR"_s),
             u"Оплата по счету 5\r\n"_s + (line.isEmpty() ? userLine : ndsNot0 + line));
}

void TstOrvexForm::emptyRateIsNotStored() {
    f->main->SaveParam(TOrvexForm::PercentNDSParam, u"18"_s);
    TOrvexForm *form = f->openDocument(1);
    QCOMPARE(form->dePNDS->text(), u"18"_s);
    TypeInto(form->dePNDS, QString());
    TypeInto(form->deNAMKOR, u"ООО Другой"_s);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QCOMPARE(f->main->LoadStrParam(TOrvexForm::PercentNDSParam, {}), u"18"_s);
    QCOMPARE(f->newDocument()->dePNDS->text(), u"18"_s);
}

void TstOrvexForm::okOnUnchangedDocumentWritesBothParties() {
    f->exec(u"UPDATE RKCDOF SET INNMF='7711111111', NAMKOR='ООО Новый', MF=?, "
            "LSKOR='40702810000000000099', MFKB=?, LSKL='40802810900000000003' WHERE ORVEX_ID=5"_s,
            {fixture::BankA, fixture::BankC});
    TOrvexForm *form = f->openDocument(5);
    QPointer<TOrvexForm> alive(form);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QCOMPARE(f->scalar(u"SELECT NAME FROM CLIENT WHERE INN='7711111111'"_s).toString(),
             u"ООО Новый"_s);
    QCOMPARE(
        f->scalar(u"SELECT COUNT(*) FROM ACCOUNT a JOIN CLIENT c ON a.CLIENT_ID=c.CLIENT_ID "
                  "WHERE c.INN='7711111111' AND a.BIC=? AND a.ACCOUNT='40702810000000000099'"_s,
                  {fixture::BankA})
            .toInt(),
        1);
    QVERIFY(f->scalar(u"SELECT CANPAY FROM CLIENT WHERE INN=?"_s, {fixture::IvanovInn}).toBool());
    QVERIFY(f->messages.isEmpty());
}

// The parties and the document are one save: a document the database refuses leaves
// the client book as it was, and the shared client list with it.
void TstOrvexForm::refusedDocumentWritesNoParty() {
    f->exec(u"UPDATE RKCDOF SET INNMF='7711111111', NAMKOR='ООО Новый', MF=?, "
            "LSKOR='40702810000000000099' WHERE ORVEX_ID=5"_s,
            {fixture::BankA});
    f->exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON RKCDOF BEGIN "
            "SELECT RAISE(ABORT, 'запись заблокирована'); END"_s);
    const int clients = f->scalar(u"SELECT COUNT(*) FROM CLIENT"_s).toInt();
    const int accounts = f->scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt();
    TOrvexForm *form = f->openDocument(5);
    QPointer<TOrvexForm> alive(form);
    TypeInto(form->deNAMKOR, u"ООО Новый и К"_s);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(alive);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM CLIENT"_s).toInt(), clients);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), accounts);
    TADOExtQuery &list = OrvexMainDataOf().qrClient;
    QCOMPARE(list.state(), DataSetState::Browse);
    QVERIFY(!list.locate(u"INN"_s, u"7711111111"_s));

    f->exec(u"DROP TRIGGER refuse"_s);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QCOMPARE(f->scalar(u"SELECT NAME FROM CLIENT WHERE INN='7711111111'"_s).toString(),
             u"ООО Новый и К"_s);
    QCOMPARE(f->scalar(u"SELECT NAMKOR FROM RKCDOF WHERE ORVEX_ID=5"_s).toString(),
             u"ООО Новый и К"_s);
}

void TstOrvexForm::untouchedNewDocumentIsNotStored() {
    const int before = f->scalar(u"SELECT COUNT(*) FROM RKCDOF"_s).toInt();
    TOrvexForm *form = f->newDocument();
    QPointer<TOrvexForm> alive(form);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QCOMPARE(f->scalar(u"SELECT COUNT(*) FROM RKCDOF"_s).toInt(), before);
    QVERIFY(f->messages.isEmpty());
}

void TstOrvexForm::parametersStoredOnlyAfterSave() {
    f->exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON RKCDOF BEGIN "
            "SELECT RAISE(ABORT, 'запись заблокирована'); END"_s);
    TOrvexForm *form = f->openDocument(1);
    QPointer<TOrvexForm> alive(form);
    TypeInto(form->dePNDS, u"10"_s);
    form->seCopies->setValue(3);
    TypeInto(form->deNAMKOR, u"ООО Другой"_s);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(alive);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(form->deNAMKOR->text(), u"ООО Другой"_s);
    QVERIFY(form->OrvexData()->MainQuery().isEditing());
    QVERIFY(!f->main->Params()->find(TOrvexForm::PercentNDSParam).found);
    QVERIFY(!f->main->Params()->find(TOrvexForm::CopiesParam).found);

    f->exec(u"DROP TRIGGER refuse"_s);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QCOMPARE(f->main->LoadStrParam(TOrvexForm::PercentNDSParam, {}), u"10"_s);
    QCOMPARE(f->main->LoadIntParam(TOrvexForm::CopiesParam, 0), 3);
    QCOMPARE(f->scalar(u"SELECT NAMKOR FROM RKCDOF WHERE ORVEX_ID=1"_s).toString(),
             u"ООО Другой"_s);
    // The next editor starts with them.
    TOrvexForm *next = f->openDocument(2);
    QCOMPARE(next->dePNDS->text(), u"10"_s);
    QCOMPARE(next->seCopies->value(), 3);
}

void TstOrvexForm::closingWithUnsavedChangesAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("yes saves") << int(QMessageBox::Yes) << false << u"ООО Другой"_s << false;
    QTest::newRow("no drops") << int(QMessageBox::No) << false << u"ИП Иванов"_s << false;
    QTest::newRow("cancel stays") << int(QMessageBox::Cancel) << true << u"ИП Иванов"_s << false;
    QTest::newRow("Escape asks, yes saves")
        << int(QMessageBox::Yes) << false << u"ООО Другой"_s << true;
    QTest::newRow("Escape asks, cancel stays")
        << int(QMessageBox::Cancel) << true << u"ИП Иванов"_s << true;
}

void TstOrvexForm::closingWithUnsavedChangesAsks() {
    QFETCH(int, answer);
    TOrvexForm *form = f->openDocument(1);
    QPointer<TOrvexForm> alive(form);
    // Typed and not yet left: the text still counts.
    TypeInto(form->deNAMKOR, u"ООО Другой"_s);
    QString question;
    AnswerNextQuestion(QMessageBox::StandardButton(answer), &question);
    QFETCH(bool, byEscape);
    if (byEscape)
        QTest::keyClick(form->deNAMKOR, Qt::Key_Escape);
    else
        form->close();
    Settle();
    QCOMPARE(question, u"Сохранить изменения?"_s);
    QTEST(bool(alive), "staysOpen");
    QTEST(f->scalar(u"SELECT NAMKOR FROM RKCDOF WHERE ORVEX_ID=1"_s).toString(), "stored");
    if (alive)
        QCOMPARE(form->deNAMKOR->text(), u"ООО Другой"_s);
}

void TstOrvexForm::cancelButtonClosesWithoutAsking() {
    TOrvexForm *form = f->openDocument(1);
    QPointer<TOrvexForm> alive(form);
    TypeInto(form->deNAMKOR, u"ООО Другой"_s);
    FocusTo(form->deKPPB);
    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    Settle();
    QVERIFY(!alive);
    QCOMPARE(f->scalar(u"SELECT NAMKOR FROM RKCDOF WHERE ORVEX_ID=1"_s).toString(), u"ИП Иванов"_s);
    // An unchanged document closes without a question too.
    TOrvexForm *other = f->openDocument(2);
    QPointer<TOrvexForm> otherAlive(other);
    other->close();
    Settle();
    QVERIFY(!otherAlive);
}

void TstOrvexForm::closingTheProgramAsks() {
    TOrvexForm *form = f->openDocument(1);
    QPointer<TOrvexForm> alive(form);
    TypeInto(form->deNAMKOR, u"ООО Другой"_s);
    QString question;
    AnswerNextQuestion(QMessageBox::Cancel, &question);
    QVERIFY(!f->main->close());
    Settle();
    QCOMPARE(question, u"Сохранить изменения?"_s);
    QVERIFY(alive);
    QVERIFY(f->main->isVisible());
    AnswerNextQuestion(QMessageBox::Yes);
    QVERIFY(f->main->close());
    Settle();
    QVERIFY(!alive);
    QCOMPARE(f->scalar(u"SELECT NAMKOR FROM RKCDOF WHERE ORVEX_ID=1"_s).toString(),
             u"ООО Другой"_s);
}

void TstOrvexForm::viewAsItemsChooseLayouts_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("layout");
    QTest::newRow("payment order") << u"Gkfntyjtgjhextybt1"_s << u"01"_s;
    QTest::newRow("payment demand") << u"N3"_s << u"02"_s;
    QTest::newRow("collection order") << u"N4"_s << u"06"_s;
    QTest::newRow("payment ordinance") << u"N5"_s << u"16"_s;
    QTest::newRow("memorial order") << u"N6"_s << u"09"_s;
}

void TstOrvexForm::viewAsItemsChooseLayouts() {
    QFETCH(QString, item);
    TOrvexForm *form = f->openDocument(1);
    QString shown;
    form->OnShowPreview = [&shown](const FilledPrintForm &filled, QWidget *) {
        shown = filled.layout->code + u' ' + filled.reportTitle;
    };
    auto *action = form->miViewAs->findChild<QAction *>(item);
    QVERIFY(action);
    action->trigger();
    QFETCH(QString, layout);
    QVERIFY2(shown.startsWith(layout + u' '), qPrintable(shown));
    QVERIFY(shown.endsWith(u" 3"_s));
    QCOMPARE(form->PrintForm()->layout->code, layout);
}

void TstOrvexForm::previewUsesOperationKind_data() {
    QTest::addColumn<QVariant>("vo");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("condition"); // the layout prints the payment condition
    QTest::newRow("empty") << QVariant() << u"01"_s << false;
    QTest::newRow("16") << QVariant(16) << u"16"_s << false;
    QTest::newRow("2") << QVariant(2) << u"02"_s << true;
}

void TstOrvexForm::previewUsesOperationKind() {
    QFETCH(QVariant, vo);
    TOrvexForm *form = f->openDocument(1);
    QString shown;
    int printedCopies = 0;
    form->OnShowPreview = [&shown](const FilledPrintForm &filled, QWidget *) {
        shown = filled.layout->code;
    };
    form->OnPrint = [&shown, &printedCopies](const FilledPrintForm &filled, int copies) {
        shown = filled.layout->code + u" printed"_s;
        printedCopies = copies;
    };
    SetValue(form, u"VO"_s, vo);
    // The payment condition and the purpose being typed are printed as they stand,
    // each in its own place.
    form->PageControl1->setCurrentWidget(form->tsCondition);
    TypeInto(form->dePAYCOND, u"Оплата по получении товара"_s);
    form->PageControl1->setCurrentWidget(form->tsPurpose);
    TypeInto(form->deNKOR, u"Новое назначение"_s);
    QTest::keyClick(form->deNKOR, Qt::Key_F9, Qt::ShiftModifier);
    QFETCH(QString, layout);
    QCOMPARE(shown, layout);
    QCOMPARE(form->PrintForm()->text(u"lbNKOR"_s), u"Новое назначение"_s);
    QFETCH(bool, condition);
    QCOMPARE(form->PrintForm()->texts.contains(u"lbPAYCOND"_s), condition);
    if (condition)
        QCOMPARE(form->PrintForm()->text(u"lbPAYCOND"_s), u"Оплата по получении товара"_s);
    form->seCopies->setValue(2);
    QTest::mouseClick(form->btPrint, Qt::LeftButton);
    QCOMPARE(shown, layout + u" printed"_s);
    QCOMPARE(printedCopies, 2);
    // The main toolbar's buttons act on the active editor.
    shown.clear();
    QToolButton *preview = f->main->Button(u"btPreview"_s);
    QVERIFY(preview->isEnabled());
    preview->click();
    QCOMPARE(shown, layout);
    f->main->Button(u"btPrint"_s)->click();
    QCOMPARE(shown, layout + u" printed"_s);
}

void TstOrvexForm::wholeDocumentByKeyboard() {
    TOrvexForm *form = f->newDocument();
    QPointer<TOrvexForm> alive(form);
    const qint64 key = form->OrvexData()->MainQuery().fieldByName(u"ORVEX_ID"_s).asInteger();
    QVERIFY(key > 7);
    QCOMPARE(form->OrvexData()->MainQuery().fieldByName(u"DD"_s).asDate(), QDate::currentDate());
    QCOMPARE(QApplication::focusWidget(), form->deINNMFKB);
    auto keys = [](const QString &text) {
        TypeText(QApplication::focusWidget(), text);
    };
    auto tab = [](int count = 1) {
        for (int i = 0; i < count; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };
    keys(fixture::IvanovInn);
    tab(7);
    QCOMPARE(QApplication::focusWidget(), form->deINNMF);
    keys(fixture::QuoteNameInn);
    tab(7);
    QCOMPARE(QApplication::focusWidget(), form->deDD);
    tab();
    keys(u"12"_s);
    tab();
    keys(u"1500.50"_s);
    tab(2);
    keys(u"1"_s);
    tab();
    keys(u"5"_s);
    tab();
    QCOMPARE(QApplication::focusWidget(), form->deSSTATUS);
    QTest::keyClick(form->deSSTATUS, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(form->cbTaxStatus->tableView(), Qt::Key_Return);
    QCOMPARE(form->PageControl1->currentWidget(), form->tsTax);
    tab(2);
    QCOMPARE(QApplication::focusWidget(), form->deCODBCLAS);
    keys(u"18210102010011000110"_s);
    tab(2);
    QCOMPARE(QApplication::focusWidget(), form->deCODOKATO);
    keys(u"45000000000"_s);
    tab(5);
    QCOMPARE(QApplication::focusWidget(), form->deTYPNAL);
    tab();
    QCOMPARE(QApplication::focusWidget(), form->deUIN);
    keys(u"18801771012345678918"_s);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->deNKOR);
    keys(u"Оплата по договору"_s);
    tab();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    QVERIFY(!alive);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u"; "_s)));
    const QString where = u" FROM RKCDOF WHERE ORVEX_ID="_s + QString::number(key);
    QCOMPARE(f->scalar(u"SELECT NAMKL"_s + where).toString(), u"ИП Иванов"_s);
    QCOMPARE(f->scalar(u"SELECT LSKL"_s + where).toString(), u"40802810900000000003"_s);
    QCOMPARE(f->scalar(u"SELECT NAMKOR"_s + where).toString(), fixture::QuoteName);
    QCOMPARE(f->scalar(u"SELECT MF"_s + where).toString(), fixture::BankCB);
    QCOMPARE(f->scalar(u"SELECT ND"_s + where).toInt(), 12);
    QCOMPARE(f->scalar(u"SELECT SU"_s + where).toDouble(), 1500.5);
    QCOMPARE(f->scalar(u"SELECT PRIOR"_s + where).toInt(), 5);
    QCOMPARE(f->scalar(u"SELECT SSTATUS"_s + where).toString(), u"01"_s);
    QCOMPARE(f->scalar(u"SELECT CODOKATO"_s + where).toString(), u"45000000000"_s);
    QCOMPARE(f->scalar(u"SELECT UIN"_s + where).toString(), u"18801771012345678918"_s);
    QVERIFY(f->scalar(u"SELECT NKOR"_s + where).toString().startsWith(u"Оплата по договору\r\n"_s));
}

void TstOrvexForm::ctrlBackspaceClearsTheBudgetCode() {
    f->exec(u"INSERT INTO CBC (CODE, NAME) VALUES ('18210102010011000110', 'НДФЛ')"_s);
    f->data().qrCBC.Requery();
    f->exec(u"UPDATE RKCDOF SET CODBCLAS='18210102010011000110' WHERE ORVEX_ID=1"_s);
    TOrvexForm *form = f->openDocument(1);
    form->PageControl1->setCurrentWidget(form->tsTax);
    Settle();
    QCOMPARE(form->cbCBC->currentText(), u"НДФЛ"_s);
    FocusTo(form->cbCBC);
    QTest::keyClick(form->cbCBC, Qt::Key_Backspace, Qt::ControlModifier);
    QVERIFY(form->OrvexData()->MainQuery().fieldByName(u"CODBCLAS"_s).isNull());
    QVERIFY(form->OrvexData()->MainQuery().isEditing());
    QCOMPARE(form->cbCBC->currentIndex(), -1);
    QCOMPARE(form->deCODBCLAS->text(), QString());
}

void TstOrvexForm::typingPastTheFieldSizeIsSaid() {
    TOrvexForm *form = f->openDocument(1);
    form->PageControl1->setCurrentWidget(form->tsPartial);
    const QString text = u"Оплата по договору поставки № 15"_s;
    TypeInto(form->deOPERATION, text);
    QTRY_VERIFY2_WITH_TIMEOUT(QToolTip::text().contains(u"не более 25 знаков"_s),
                              qPrintable(QToolTip::text()), 2000);
    QVERIFY(QToolTip::text().contains(u"Содержание операции"_s));
    FocusTo(form->deSU_OST);
    QCOMPARE(Value(form, u"OPERATION"_s), text.left(25));
}

void TstOrvexForm::shortFieldsShowTheirWholeValue_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::newRow("payer INN") << u"deINNMFKB"_s << u"770708389300"_s;
    QTest::newRow("payer KPP") << u"deKPPA"_s << u"770701001"_s;
    QTest::newRow("receiver BIC") << u"deMF"_s << u"044525225"_s;
    QTest::newRow("date") << u"deDD"_s << u"28.12.2026"_s;
    QTest::newRow("status") << u"deSSTATUS"_s << u"01"_s;
    QTest::newRow("budget code") << u"deCODBCLAS"_s << u"18210102010011000110"_s;
    QTest::newRow("tax period") << u"deNALPER"_s << u"МС.12.2026"_s;
    QTest::newRow("tax document date") << u"deDDNAL"_s << u"28.12.2026"_s;
    QTest::newRow("kind of operation") << u"deVO"_s << u"01"_s;
    QTest::newRow("number") << u"deND"_s << u"32767"_s;
}

void TstOrvexForm::shortFieldsShowTheirWholeValue() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    TOrvexForm *form = f->openDocument(1);
    auto *edit = form->findChild<QLineEdit *>(control);
    QVERIFY(edit);
    form->PageControl1->setCurrentWidget(form->tsTax);
    Settle();
    // The text, the line edit's margins and its frame fit in the box.
    // A drop-down arrow takes its icon's place besides.
    const int needed =
        edit->fontMetrics().horizontalAdvance(value) + 8 +
        int(edit->actions().size()) * (edit->style()->pixelMetric(QStyle::PM_SmallIconSize) + 6);
    QVERIFY2(edit->width() >= needed, qPrintable(u"%1 px of %2"_s.arg(edit->width()).arg(needed)));
}

QTEST_MAIN(TstOrvexForm)
#include "tst_orvexform.moc"
