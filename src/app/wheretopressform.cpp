#include "wheretopressform.h"

#include "framework/ui/adobrowser.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "orvexmainform.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The first two links lead to the documents themselves: the document list, and for a
// new order a new document in it. The others show their help topic.
enum class LinkAction { Help, DocumentList, NewDocument };

struct Link {
    const char16_t *text;
    int topic;
    LinkAction action;
};

const Link links[] = {
    {u"- набрать новое платежное поручение?", 150, LinkAction::NewDocument},
    {u"- изменить существующее платежное поручение?", 260, LinkAction::DocumentList},
    {u"- посмотреть справочник банков?", 40, LinkAction::Help},
    {u"- посмотреть справочник клиентов?", 30, LinkAction::Help},
    {u"- изменить настройки программы?", 60, LinkAction::Help},
};

const QString kDocumentListItem = u"N1"_s;
constexpr int DesignHeight = 278;

void RunLink(const Link &link) {
    auto *main = qobject_cast<TOrvexMainForm *>(MainForm());
    if (link.action == LinkAction::Help || !main) {
        if (MainForm())
            MainForm()->GetHelp(link.topic);
        return;
    }
    main->RunMenuItem(kDocumentListItem);
    auto *list = qobject_cast<TADOBrowser *>(main->FindForm(u"TOrvexBrowser"_s));
    if (list && link.action == LinkAction::NewDocument)
        list->MainGrid()->InsertRecord();
}

} // namespace

QString TWhereToPressForm::InfoParam() {
    return u"CurrentUser.Info3"_s;
}

TWhereToPressForm::TWhereToPressForm(QWidget *parent) : TADOForm(parent) {
    setObjectName(u"WhereToPressForm"_s);
    setWindowTitle(u"Куда нажать?"_s);
    setWindowIcon(QIcon(u":/icons/help.png"_s));
    resize(490, DesignHeight);

    auto *layout = new QVBoxLayout(Client());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    auto *title = new QLabel(u"Куда нажать чтобы ..."_s, Client());
    title->setObjectName(u"Label1"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // On a workplace without its reference books: what to load first, and from where.
    lbFirstSteps = new QLabel(Client());
    lbFirstSteps->setObjectName(u"lbFirstSteps"_s);
    lbFirstSteps->setWordWrap(true);
    lbFirstSteps->hide();
    layout->addWidget(lbFirstSteps);

    int number = 1;
    for (const Link &link : links) {
        auto *label = new QLabel(Client());
        label->setObjectName(u"lbLink%1"_s.arg(number++));
        const QString color = palette().color(QPalette::Highlight).name();
        label->setText(u"<a href=\"%1\" style=\"color:%2\">%3</a>"_s.arg(link.topic)
                           .arg(color, QString::fromUtf16(link.text).toHtmlEscaped()));
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        label->setCursor(Qt::PointingHandCursor);
        label->setProperty("helpTopic", link.topic);
        connect(label, &QLabel::linkActivated, this, Guard([&link] { RunLink(link); }));
        layout->addWidget(label);
    }
    layout->addStretch();
    cbDontShow = new QCheckBox(u"не показывать это окно при запуске программы"_s, Client());
    cbDontShow->setObjectName(u"cbDontShow"_s);
    layout->addWidget(cbDontShow);
}

void TWhereToPressForm::FormCreate() {
    TADOForm::FormCreate();
    TADOMainForm *main = MainForm();
    if (main && main->HasSettings())
        cbDontShow->setChecked(main->LoadIntParam(InfoParam(), 0) == 1);
    if (auto *orvex = qobject_cast<TOrvexMainForm *>(main))
        ShowNotice(orvex->StartNotice());
}

void TWhereToPressForm::ShowNotice(const QString &notice) {
    lbFirstSteps->setText(notice);
    lbFirstSteps->setVisible(!notice.isEmpty());
    // The design height holds the links; the notice below the title needs its own.
    if (!notice.isEmpty())
        resize(width(),
               qMax(height(), DesignHeight + lbFirstSteps->heightForWidth(width() - 40) + 6));
}

void TWhereToPressForm::FormDestroy() {
    TADOForm::FormDestroy();
    TADOMainForm *main = MainForm();
    if (main && main->HasSettings())
        main->SaveParam(InfoParam(), cbDontShow->isChecked() ? u"1"_s : u"0"_s);
}
