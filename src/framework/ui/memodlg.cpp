#include "memodlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
TMemoDlg *theMemoDlg = nullptr;
}

TMemoDlg *MemoDlg() {
    return theMemoDlg;
}

TMemoDlg::TMemoDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(u"MemoDlg"_s);
    setWindowTitle(u"Сообщения"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(403, 223);
    setSizeGripEnabled(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setBackgroundRole(QPalette::Button);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    Memo1->setPalette(memoPalette);

    auto *Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(36);
    BitBtn1 = new QPushButton(u"Закрыть"_s, Panel1);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addStretch();
    panelLayout->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Panel1);

    if (!theMemoDlg)
        theMemoDlg = this;
}

TMemoDlg::~TMemoDlg() {
    if (theMemoDlg == this)
        theMemoDlg = nullptr;
}

int TMemoDlg::ShowMsg(const QStringList &lines) {
    m_lines = lines;
    showLines();
    return exec();
}

void TMemoDlg::Clear() {
    m_lines.clear();
    showLines();
}

void TMemoDlg::Add(const QString &text) {
    if (text.isEmpty())
        return;
    m_lines.append(text);
    showLines();
}

void TMemoDlg::ShowNotEmpty() {
    if (m_lines.isEmpty())
        return;
    showLines();
    exec();
}

void TMemoDlg::showLines() {
    Memo1->setPlainText(m_lines.join(u'\n'));
}
