#pragma once

#include "editor/orvexchoosers.h"
#include "editor/rules/documentcheck.h"
#include "framework/ui/adoeditor.h"
#include "print/form/printlayout.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QCalendarWidget;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDBDateEdit;
class TDBEditBS;
class TDBMemo;
class TOrvexData;
class TOrvexLookupList;
class TOrvexMainData;
class TOrvexMaskEdit;
struct FilledPrintForm;

// The editor of one payment document (a row of RKCDOF): payer and receiver completed
// from the client book and the bank directory as their fields are left, the coded
// fields from drop-down lists in place of the field, the check on every change, the
// VAT line, saving that writes both parties into the client book, and printing.
class TOrvexForm : public TADOEditor, public OrvexChooserTarget {
    Q_OBJECT
public:
    // owner: the list window the editor was opened from (it may list one client's
    // documents, which a new document then starts with).
    explicit TOrvexForm(QObject *owner = nullptr, QWidget *parent = nullptr);
    ~TOrvexForm() override;

    QObject *OwnerWindow() const { return m_owner; }
    TOrvexData *OrvexData() const { return m_data; }

    void NewRecord() override;
    void SaveRecord() override;
    void btOKClick() override;
    void btCancelClick() override;

    // Look-ups of the main data module on the document's fields.
    void GetBankA() override;
    void GetBankB() override;
    void GetPayerByINN();
    void GetReceiverByINN();
    void SavePayer();
    void SaveReceiver();
    void SetOldPayerINN(const QString &inn) override { OldPayerINN = inn; }
    void SetOldReceiverINN(const QString &inn) override { OldReceiverINN = inn; }

    // The document check; its outcome shows as Image2 with its hint.
    void Check();
    QStringList CheckLines() const { return m_checkLines; }
    bool CheckOK() const { return m_checkLines.isEmpty(); }
    // Image2 clicked: the check, and its messages in the message list dialog.
    void Image2Click();
    int NDSFound();
    void AddNDS();

    void PreparePrint();
    void Print();
    void Preview();
    // The preview of one layout, whatever the operation kind.
    void PreviewAs(PrintLayoutId layout);
    // The print form filled last; null before the first print or preview.
    const FilledPrintForm *PrintForm() const;
    // How a filled form is shown and printed; tests replace them. By default the
    // preview window (modal) and the default printer.
    std::function<void(const FilledPrintForm &, QWidget *)> OnShowPreview;
    std::function<void(const FilledPrintForm &, int)> OnPrint;

    // The edit-window state of the change-triggered look-ups and the kind of payment.
    QString OldPayerBIC;
    QString OldReceiverBIC;
    QString OldPayerINN;
    QString OldReceiverINN;
    bool SavedDefault = true;
    bool SavedCancel = true;
    bool JumpToPurpose = false;
    // The kind of payment may be set automatically: no choice of the user's stands in it.
    bool AutoVP = true;
    double VatRate = 0;

    // The parameters stored after a successful OK.
    static const QString PercentNDSParam;
    static const QString CopiesParam;

protected:
    void FormCreate() override;
    void CreateDataModule() override;
    void EnableButtons() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FieldGesture;
    // The look-ups and the client book write-back of the payer or the receiver.
    void getBank(bool payer);
    void getClient(bool payer);
    void saveClient(bool payer);
    CheckReferences references();
    void buildControls();
    void buildLists();
    void buildMenu();
    void setUpGestures();
    void setFocusOrder();
    TDataSet &document() const;
    TOrvexMainData &mainData() const;
    bool editing() const;
    // The text of a document field; empty while no record is open.
    QString fieldText(const QString &column) const;
    // The first six characters of both BICs, as the kind of payment depends on them.
    QString vpBanks() const;
    // The text the user is typing in the focused control goes into its field.
    void commitTypedText();
    bool hasUnsavedChanges();

    void openChooser(OrvexChooserKind kind, QObject *owner, const QString &target,
                     const QString &suffix);
    void dropDown(TOrvexLookupList *list, QWidget *field);
    void listDroppedDown();
    void listClosedUp(TOrvexLookupList *list, QWidget *field, bool chosen);
    void storeRoles();
    void restoreRoles();
    void showCalendar();
    void makeCalendar();
    void calendarChosen();
    void hideCalendar();
    void applyTaxPeriodMask();
    void taxPeriodCodeChanged();
    void deVPEnter();
    void leaveTaxStatus();
    void jumpToPurpose();
    void updateCaption();
    void fieldChanged(TField *field);
    void followVatLine();
    void recogniseVatLine();
    void printForm(PrintLayoutId layout, bool preview);

    QPointer<QObject> m_owner;
    TOrvexData *m_data = nullptr;
    QHash<QObject *, FieldGesture *> m_gestures;
    QList<FieldGesture *> m_gestureList;
    QStringList m_checkLines;
    std::function<BankState(const QString &bic)> m_bankStates;
    bool m_bankStatesRead = false;
    std::unique_ptr<FilledPrintForm> m_printForm;
    bool m_discard = false;
    bool m_changed = false;   // a field changed since the record was opened or started
    bool m_settingUp = false; // the window fills in a new record itself
    bool m_showingCalendar = false;
    bool m_settingVP = false; // the kind of payment is being set automatically
    QString m_vpBanks;        // the banks when the kind of payment was last chosen
    QString m_vatLine;        // the VAT line the program wrote, while it stands unchanged
    QString m_lastTaxPeriodCode;

public:
    // The controls, by their component names.
    QGroupBox *gbPayer;
    QGroupBox *gbReceiver;
    QGroupBox *gbPayment;
    TDBEditBS *deINNMFKB, *deKPPA, *deNAMKL, *deMFKB, *deNAMMFKB, *deKRKB, *deLSKL;
    TDBEditBS *deINNMF, *deKPPB, *deNAMKOR, *deMF, *deNAMMF, *deKR, *deLSKOR;
    TDBDateEdit *deDD;
    TDBEditBS *deND, *deSU, *deVP, *deVO, *dePRIOR, *deSSTATUS;
    QTabWidget *PageControl1;
    QWidget *tsTax, *tsPurpose, *tsCondition, *tsPartial;
    TDBEditBS *deCODBCLAS, *deCODOKATO, *deNALPLAT, *deNDNAL, *deDDNAL, *deTYPNAL, *deUIN;
    TOrvexMaskEdit *deNALPER;
    TDBMemo *deNKOR;
    QLineEdit *dePNDS;
    QPushButton *BitBtn3;
    TDBMemo *dePAYCOND;
    TDBEditBS *deACCEPT;
    TDBEditBS *deN_CH_PL, *deSHIFR, *deN_PLDOK, *deSU_OST, *deOPERATION;
    TDBDateEdit *deD_PL;
    QSpinBox *seCopies;
    QPushButton *btPrint;
    TOrvexLookupList *cbCBC, *cbTaxStatus, *cbOKATO, *cbTaxBase, *cbTaxPeriod, *cbTaxType, *cbVO,
        *cbPrior, *cbVP, *cbND;
    TDBEditBS *deTaxPerCode;
    QCalendarWidget *Calendar = nullptr; // made when first shown
    QMenu *miViewAs;
};

// The main data module of the running program; throws when there is none.
TOrvexMainData &OrvexMainDataOf();
