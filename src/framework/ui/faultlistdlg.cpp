#include "faultlistdlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFaultListDlg::TFaultListDlg(const QString &caption, const QString &heading,
                             const QStringList &lines, const QString &proceedText, QWidget *parent)
    : QDialog(parent), m_lines(lines) {
    setObjectName(u"FaultListDlg"_s);
    setWindowTitle(caption);
    setSizeGripEnabled(true);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(proceedText.isEmpty() ? QStyle::SP_MessageBoxCritical
                                                             : QStyle::SP_MessageBoxWarning,
                                       nullptr, this)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    lbHeading = new QLabel(heading, this);
    lbHeading->setObjectName(u"lbHeading"_s);
    lbHeading->setWordWrap(true);
    lbHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(lbHeading, 1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(lines.join(u'\n'));

    auto *buttons = new QDialogButtonBox(this);
    btCopy = buttons->addButton(u"Копировать"_s, QDialogButtonBox::ActionRole);
    btCopy->setObjectName(u"btCopy"_s);
    btCopy->setAutoDefault(false);
    connect(btCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_lines.join(u'\n')); });
    if (!proceedText.isEmpty()) {
        btProceed = buttons->addButton(proceedText, QDialogButtonBox::AcceptRole);
        btProceed->setObjectName(u"btProceed"_s);
        btProceed->setAutoDefault(false);
    }
    // Going on is a choice made on purpose: Enter and Escape stop.
    btCancel = buttons->addButton(proceedText.isEmpty() ? u"Закрыть"_s : u"Отмена"_s,
                                  QDialogButtonBox::RejectRole);
    btCancel->setObjectName(u"btCancel"_s);
    btCancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addWidget(buttons);
    fitToScreen();
    btCancel->setFocus();
}

void TFaultListDlg::fitToScreen() {
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics(Memo1->font());
    int widest = 0;
    for (const QString &line : std::as_const(m_lines))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int frame = 2 * Memo1->frameWidth() + 2 * int(Memo1->document()->documentMargin());
    const int scroll = Memo1->verticalScrollBar()->sizeHint().width();
    const QSize text(widest + frame + scroll,
                     metrics.lineSpacing() * int(qMax<qsizetype>(m_lines.size(), 3)) + frame +
                         Memo1->horizontalScrollBar()->sizeHint().height());
    const QSize chrome = sizeHint() - Memo1->sizeHint();
    // Room for the window manager's frame around it.
    const QSize most(area.width() * 9 / 10, area.height() * 8 / 10);
    resize((text + chrome).expandedTo(QSize(480, 240)).boundedTo(most));
}

bool TFaultListDlg::Ask(QWidget *parent, const QString &caption, const QString &heading,
                        const QStringList &lines, const QString &proceedText) {
    TFaultListDlg dialog(caption, heading, lines, proceedText, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TFaultListDlg::Inform(QWidget *parent, const QString &caption, const QString &heading,
                           const QStringList &lines) {
    TFaultListDlg dialog(caption, heading, lines, QString(), parent);
    dialog.exec();
}
