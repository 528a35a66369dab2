#include "references/documentprint.h"

#include "common/errors.h"
#include "editor/bankexportcheck.h"
#include "editor/orvexform.h"
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "payment/orvexdocument.h"
#include "payment/orvexmaindata.h"
#include "print/printoutput.h"
#include "references/codelistbrowsers.h"
#include "references/documentfaults.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// A long run over documents on the main window's hint line and gauge, with the
// hourglass; Esc stops it. While it runs, the other keys and the mouse are held back, so
// that no other command starts in the middle of it. Everything is put back however the
// run ends.
class BatchProgress : public QObject {
public:
    BatchProgress(const QString &what, int total)
        : m_main(MainForm()), m_what(what), m_total(total) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
        if (m_main) {
            m_hint = m_main->HintLabel()->text();
            QProgressBar *gauge = m_main->Gauge();
            gauge->setRange(0, std::max(total, 1));
            gauge->setValue(0);
            gauge->show();
        }
        show(0);
    }
    ~BatchProgress() override {
        qApp->removeEventFilter(this);
        if (m_main) {
            m_main->Gauge()->setValue(0);
            m_main->Gauge()->hide();
            m_main->ShowHint(m_hint);
        }
        QApplication::restoreOverrideCursor();
    }
    BatchProgress(const BatchProgress &) = delete;
    BatchProgress &operator=(const BatchProgress &) = delete;

    // After each document: false once the user has pressed Esc.
    bool step(int done) {
        show(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        return !m_stopped;
    }
    PrintProgress callback() {
        return [this](int done) {
            return step(done);
        };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                m_stopped = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    void show(int done) {
        if (!m_main)
            return;
        m_main->ShowHint(u"%1: %2 из %3 (Esc — остановить)"_s.arg(m_what).arg(done).arg(m_total));
        m_main->Gauge()->setValue(done);
        m_main->HintLabel()->repaint();
        m_main->Gauge()->repaint();
    }

    TADOMainForm *m_main;
    QString m_what;
    int m_total;
    QString m_hint;
    bool m_stopped = false;
};

QList<BankDocument> ReadDocuments(TOrvexMainData &data, const QList<qint64> &keys) {
    return ReadBankDocumentsByKeys(data.Connection(), keys);
}

QList<FilledPrintForm> FormsOf(TOrvexMainData &data, const QList<BankDocument> &documents) {
    TADOMainForm *main = MainForm();
    std::optional<int> penWidth;
    if (main && main->HasSettings()) {
        bool ok = false;
        const int width = main->LoadStrParam(PenWidthParam(), QString()).trimmed().toInt(&ok);
        if (ok)
            penWidth = width;
    }
    return FillPrintForms(DocumentMaps(documents), ReadOrvexConstants(data.Connection()), penWidth);
}

QString DocumentsTitle(int count) {
    return u"Документы (%1)"_s.arg(count);
}

QString StartFile(const QString &name) {
    const TADOMainForm *main = MainForm();
    return main ? main->CurrentWorkplace().filePath(name) : QDir::home().filePath(name);
}

QString AskPdfFile(QWidget *parent, const QString &caption, const QString &name) {
    QString path = QFileDialog::getSaveFileName(parent, caption, StartFile(name),
                                                u"Файлы PDF (*.pdf);;Все файлы (*)"_s);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u".pdf"_s;
    return path;
}

QString Native(const QString &path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

// The documents without check faults, once the user agreed to leave the others out;
// empty when printing stops.
QList<BankDocument> DocumentsToPrint(QWidget *parent, TOrvexMainData &data,
                                     const QList<BankDocument> &documents, const QString &caption) {
    return DocumentsPassingCheck(
        parent, data, documents, false,
        {caption, u"Ни один из выбранных документов не прошел проверку; печать не выполнена."_s,
         u"Документы с ошибками проверки: %1 из %2 не будут напечатаны."_s,
         u"Печатать остальные"_s});
}

void PrintDocuments(QWidget *parent, const QList<qint64> &keys) {
    // The printer first: no list of faults to answer for a job that cannot start.
    const QPrinterInfo target = PrintTarget();
    TOrvexMainData &data = MainData();
    const QList<BankDocument> documents =
        DocumentsToPrint(parent, data, ReadDocuments(data, keys), u"Печать документов"_s);
    if (documents.isEmpty())
        return;
    const QList<FilledPrintForm> forms = FormsOf(data, documents);
    TADOMainForm *main = MainForm();
    const int copies =
        main && main->HasSettings() ? main->LoadIntParam(TOrvexForm::CopiesParam, 1) : 1;
    QPrinter printer(target, QPrinter::HighResolution);
    bool complete = false;
    {
        BatchProgress progress(u"Печать документов"_s, int(forms.size()));
        complete = PrintPrintFormsOn(printer, forms, copies, DocumentsTitle(int(forms.size())),
                                     progress.callback());
    }
    if (!complete)
        ShowText(
            u"Печать остановлена; задание на принтере «%1» отменено."_s.arg(printer.printerName()));
}

void DocumentsToPdf(QWidget *parent, const QList<qint64> &keys) {
    TOrvexMainData &data = MainData();
    const QList<BankDocument> documents =
        DocumentsToPrint(parent, data, ReadDocuments(data, keys), u"Документы в PDF"_s);
    if (documents.isEmpty())
        return;
    const QString path = AskPdfFile(parent, u"Документы в PDF"_s, u"documents.pdf"_s);
    if (path.isEmpty())
        return;
    const QList<FilledPrintForm> forms = FormsOf(data, documents);
    bool complete = false;
    {
        BatchProgress progress(u"Документы в PDF"_s, int(forms.size()));
        complete =
            WritePrintFormsPdf(forms, path, DocumentsTitle(int(forms.size())), progress.callback());
    }
    if (!complete) {
        ShowText(u"Запись остановлена; файл не записан."_s);
        return;
    }
    ShowText(
        u"Документов в файле: %1.\nФайл: %2"_s.arg(QString::number(forms.size()), Native(path)));
}

void ShowDocumentRegister(QWidget *parent, const QList<qint64> &keys) {
    TOrvexMainData &data = MainData();
    const DocumentRegister reg =
        ComposeDocumentRegister(DocumentMaps(ReadDocuments(data, keys)), {}, {});
    QPrintPreviewDialog *dialog = CreateRegisterPreview(reg, parent);
    dialog->setObjectName(u"RegisterPreview"_s);
    auto *save = new QAction(u"Сохранить в PDF..."_s, dialog);
    save->setObjectName(u"miRegisterPdf"_s);
    save->setIcon(QIcon::fromTheme(u"document-save-as"_s));
    save->setToolTip(u"Сохранить реестр в файл PDF"_s);
    QObject::connect(save, &QAction::triggered, dialog, Guard([dialog, reg] {
                         const QString path =
                             AskPdfFile(dialog, u"Реестр документов"_s, u"register.pdf"_s);
                         if (path.isEmpty())
                             return;
                         WriteRegisterPdf(reg, path);
                         ShowText(u"Реестр документов: %1.\nФайл: %2"_s.arg(
                             QString::number(reg.count()), Native(path)));
                     }));
    if (auto *toolbar = dialog->findChild<QToolBar *>())
        toolbar->addAction(save);
    else
        dialog->addAction(save);
    dialog->exec();
}
