#include "helpwindow.h"

#include "adoapplication.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int ContentsTopic = 10;
}

THelpWindow::THelpWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(u"HelpWindow"_s);
    setWindowTitle(u"Справка"_s);
    resize(640, 520);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(u"HelpBrowser"_s);
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);

    struct Command {
        const char16_t *name;
        const char16_t *text;
    };
    static const Command commands[] = {
        {u"btHelpBack", u"< Назад"},
        {u"btHelpForward", u"Вперед >"},
        {u"btHelpContents", u"Содержание"},
    };
    auto *bar = new QHBoxLayout;
    QList<QToolButton *> buttons;
    for (const Command &command : commands) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromUtf16(command.name));
        button->setText(QString::fromUtf16(command.text));
        button->setAutoRaise(true);
        bar->addWidget(button);
        buttons.append(button);
    }
    bar->addStretch();
    connect(buttons[0], &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(buttons[1], &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(buttons[2], &QToolButton::clicked, this, [this] { ShowTopic(ContentsTopic); });
    connect(m_browser, &QTextBrowser::backwardAvailable, buttons[0], &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, buttons[1], &QToolButton::setEnabled);
    buttons[0]->setEnabled(false);
    buttons[1]->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
}

void THelpWindow::ShowTopic(int context) {
    m_topic = context;
    const QString path = m_folder + u'/' + QString::number(context) + u".html"_s;
    if (QFile::exists(path)) {
        const QUrl url = path.startsWith(u':') ? QUrl(u"qrc"_s + path) : QUrl::fromLocalFile(path);
        m_browser->setSource(url, QTextDocument::HtmlResource);
    } else {
        m_browser->setHtml(u"<p>Раздел справки %1 не найден.</p>"_s.arg(context));
    }
    setWindowTitle(u"Справка - "_s + ApplicationTitle());
    // Asked from a modal dialog, help must not be blocked by it; asked from the main
    // window, it must not block the work.
    const QWidget *modal = QApplication::activeModalWidget();
    const Qt::WindowModality modality = modal == this ? windowModality()
                                        : modal       ? Qt::ApplicationModal
                                                      : Qt::NonModal;
    if (modality != windowModality()) {
        hide();
        setWindowModality(modality);
    }
    show();
    raise();
    activateWindow();
}

void THelpWindow::keyPressEvent(QKeyEvent *event) {
    // Escape closes help and returns to the work, as the platform's help window does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
