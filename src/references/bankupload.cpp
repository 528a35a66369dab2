#include "references/bankupload.h"

#include "editor/bankexportcheck.h"
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/faultlistdlg.h"
#include "payment/orvexmaindata.h"
#include "payment/statementimport.h"
#include "references/codelistbrowsers.h"
#include "references/documentfaults.h"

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
                                      const QList<BankDocument> &documents) {
    return DocumentsPassingCheck(
        parent, data, documents, true,
        {u"Выгрузка в банк"_s,
         u"Ни один из выбранных документов не прошел проверку; выгрузка не выполнена."_s,
         u"Документы с ошибками проверки: %1 из %2 не будут выгружены."_s,
         u"Выгрузить остальные"_s});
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
    MarkDocumentsUploaded(data.Connection(), documents, QDate::currentDate());
    ShowText(u"Выгружено документов: %1.\nФайл: %2"_s.arg(
        QString::number(documents.size()),
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}
