#pragma once

#include "payment/bankexchange.h"

#include <QList>
#include <QString>

class QWidget;
class TOrvexMainData;

// The commands of the document lists on many documents at once: the documents with these
// keys, in this order (the rows chosen in the list, else every row it shows).

// "Печать документов...": every document on its own layout (by its operation kind), each
// with the copies of the parameter "Orvex.Copies", in one job on the default printer.
void PrintDocuments(QWidget *parent, const QList<qint64> &keys);

// "Документы в PDF...": the same pages in one PDF file named in a save dialog.
void DocumentsToPdf(QWidget *parent, const QList<qint64> &keys);

// "Реестр документов...": the register of the documents in a preview, from which it is
// printed or saved as a PDF file.
void ShowDocumentRegister(QWidget *parent, const QList<qint64> &keys);

// The documents to print once the user has seen the ones whose check fails: all of them
// when none fails; the others when the user answers "Печатать остальные"; none when the
// user stops or every one fails. The faults show in the fault list the upload uses too;
// caption: the command's own, the title of the list.
QList<BankDocument> DocumentsToPrint(QWidget *parent, TOrvexMainData &data,
                                     const QList<BankDocument> &documents, const QString &caption);
