#include "references/documentfaults.h"

#include "editor/bankexportcheck.h"
#include "framework/ui/faultlistdlg.h"

#include <QSet>

using namespace Qt::StringLiterals;

QList<BankDocument> DocumentsPassingCheck(QWidget *parent, TOrvexMainData &data,
                                          const QList<BankDocument> &documents, bool forUpload,
                                          const DocumentFaultTexts &texts) {
    const QList<BankExportFault> faults = CheckBankDocuments(data, documents, forUpload);
    if (faults.isEmpty())
        return documents;
    QStringList lines;
    QSet<qint64> faulty;
    for (const BankExportFault &fault : faults) {
        lines.append(fault.document + u": "_s + fault.message);
        faulty.insert(fault.key);
    }
    if (faults.size() == documents.size()) {
        TFaultListDlg::Inform(parent, texts.caption, texts.none, lines);
        return {};
    }
    if (!TFaultListDlg::Ask(
            parent, texts.caption,
            texts.some.arg(QString::number(faults.size()), QString::number(documents.size())),
            lines, texts.proceed))
        return {};
    QList<BankDocument> good;
    for (const BankDocument &document : documents) {
        if (!faulty.contains(document.value(u"ORVEX_ID"_s).toLongLong()))
            good.append(document);
    }
    return good;
}
