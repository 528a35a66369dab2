#pragma once

#include "payment/bankexchange.h"

#include <QList>
#include <QString>

class QWidget;
class TOrvexMainData;

// What a command on many documents says of the ones that fail their check.
struct DocumentFaultTexts {
    QString caption; // the window's
    QString none;    // when every document fails: nothing is done
    QString some;    // "%1 из %2 не будут …": the faulty count and the whole count
    QString proceed; // the button that goes on with the others
};

// The documents without check faults, once the user agreed to leave the others out in
// the fault list; empty when the command stops. For the upload, the bank's own
// documents count as faults too.
QList<BankDocument> DocumentsPassingCheck(QWidget *parent, TOrvexMainData &data,
                                          const QList<BankDocument> &documents, bool forUpload,
                                          const DocumentFaultTexts &texts);
