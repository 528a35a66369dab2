#pragma once

#include <QList>

class QWidget;

// "Выгрузить в банк...": the documents with these keys, in this order, into an exchange
// file for the bank's client program. Documents whose check fails are listed first, and
// the user exports the others or stops; the file is named in a save dialog that starts
// on "1c_to_kl.txt" in the workplace folder. The encoding is the parameter
// "BankExport.Encoding": "Windows" (the default) or "DOS".
void UploadDocumentsToBank(QWidget *parent, const QList<qint64> &keys);
