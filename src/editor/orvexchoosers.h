#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;
class TField;

// The selection windows that the document editor opens live in the reference-window
// layer above it; the editor asks for them by kind through one hook, which that layer
// (or the shell) installs at start-up. Without a hook the gesture opens nothing.
enum class OrvexChooserKind {
    PayerClient,    // TClnSelBrowserA, target INNMFKB
    ReceiverClient, // TClnSelBrowserB, target INNMF
    PayerBank,      // TBankSelect, target MFKB
    ReceiverBank,   // TBankSelect, target MF
    BudgetCode,     // TCBCSelect, target CODBCLAS
    Purpose,        // TPurposeBrowser, target NKOR
};

struct OrvexChooserRequest {
    OrvexChooserKind kind;
    QObject *owner = nullptr; // the editor control, or the editor window itself
    TField *target = nullptr; // the field of the editor's document record
    QString caption;          // the editor's caption followed by the suffix
};

using OrvexChooserOpener = std::function<void(const OrvexChooserRequest &)>;

void SetOrvexChooserOpener(OrvexChooserOpener opener);
// Opens the window of the request; false when no opener is installed.
bool OpenOrvexChooser(const OrvexChooserRequest &request);

// What a selection window may ask of the editor whose record it fills. The editor
// implements it; a chooser finds it from its owner or its target field's data set.
class OrvexChooserTarget {
public:
    virtual ~OrvexChooserTarget() = default;
    // The INN last looked up, so that leaving the INN box starts no second look-up.
    virtual void SetOldPayerINN(const QString &inn) = 0;
    virtual void SetOldReceiverINN(const QString &inn) = 0;
    // The bank look-ups of the payer and of the receiver (after a BIC was written).
    virtual void GetBankA() = 0;
    virtual void GetBankB() = 0;
};

// The first object, from `from` up its parent chain, that is a chooser target.
OrvexChooserTarget *FindOrvexChooserTarget(QObject *from);
