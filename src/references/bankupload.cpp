#include "references/bankupload.h"

#include "editor/bankexportcheck.h"
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/faultlistdlg.h"
#include "payment/orvexmaindata.h"
#include "references/codelistbrowsers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString EncodingParam = u"BankExport.Encoding"_s;

// The documents without check faults, once the user agreed to leave the others out;
// empty when the upload stops.
QList<BankDocument> DocumentsToUpload(QWidget *parent, TOrvexMainData &data,
                                      QList<BankDocument> documents) {
    const QList<BankExportFault> faults = CheckBankDocuments(data, documents);
    if (faults.isEmpty())
        return documents;
    QStringList lines;
    for (const BankExportFault &fault : faults)
        lines.append(fault.document + u": "_s + fault.message);
    const QString caption = u"Выгрузка в банк"_s;
    if (faults.size() == documents.size()) {
        TFaultListDlg::Inform(parent, caption,
                              u"Ни один из выбранных документов не прошел проверку; выгрузка не "
                              u"выполнена."_s,
                              lines);
        return {};
    }
    if (!TFaultListDlg::Ask(parent, caption,
                            u"Документы с ошибками проверки: %1 из %2 не будут выгружены."_s.arg(
                                QString::number(faults.size()), QString::number(documents.size())),
                            lines, u"Выгрузить остальные"_s))
        return {};
    QList<BankDocument> good;
    for (const BankDocument &document : documents) {
        const qint64 key = document.value(u"ORVEX_ID"_s).toLongLong();
        if (std::none_of(faults.cbegin(), faults.cend(),
                         [key](const BankExportFault &fault) { return fault.key == key; }))
            good.append(document);
    }
    return good;
}

} // namespace

void UploadDocumentsToBank(QWidget *parent, const QList<qint64> &keys) {
    TOrvexMainData &data = MainData();
    const QList<BankDocument> documents =
        DocumentsToUpload(parent, data, ReadBankDocumentsByKeys(data.Connection(), keys));
    if (documents.isEmpty())
        return;

    TADOMainForm *main = MainForm();
    const bool dos =
        main &&
        main->LoadStrParam(EncodingParam, u"Windows"_s).compare(u"DOS"_s, Qt::CaseInsensitive) == 0;
    BankExchangeOptions options = BankExportOptionsOf(data);
    options.encoding = dos ? BankExchangeEncoding::Dos : BankExchangeEncoding::Windows;
    const BankExchangeFile file = ComposeBankExchange(documents, options);
    if (!file.ok()) {
        ShowError(u"Файл не записан:\n\n"_s + file.refusals.join(u'\n'));
        return;
    }

    const QString start = main ? main->CurrentWorkplace().filePath(u"1c_to_kl.txt"_s)
                               : QDir::home().filePath(u"1c_to_kl.txt"_s);
    const QString path = QFileDialog::getSaveFileName(
        parent, u"Выгрузка в банк"_s, start, u"Файлы обмена с банком (*.txt);;Все файлы (*)"_s);
    if (path.isEmpty())
        return;
    WriteBankExchangeFile(path, file.bytes);
    ShowText(u"Выгружено документов: %1.\nФайл: %2"_s.arg(
        QString::number(documents.size()),
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}
