#include "uitestsupport.h"

#include "framework/ui/adomainform.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

MessageCollector::MessageCollector() {
    SetMessageSink([this](MessageKind kind, const QString &text) {
        (kind == MessageKind::Error ? errors : texts).append(text);
    });
}

MessageCollector::~MessageCollector() {
    SetMessageSink({});
}

TTestList::TTestList(QWidget *parent) : TADOForm(parent) {
    resize(300, 200);
}

void TTestList::EnableButtons() {
    static const QStringList listButtons = {u"btOpen"_s,    u"btNew"_s,    u"btCopy"_s,
                                            u"btDelete"_s,  u"btSearch"_s, u"btFields"_s,
                                            u"btRefresh"_s, u"btToExcel"_s};
    for (const QString &name : listButtons)
        MainForm()->BindButton(name, this, [this] { ++opened; });
}

QStringList EnabledButtons(const TADOMainForm &mainForm) {
    QStringList enabled;
    for (const QString &name : TADOMainForm::BoundButtonNames()) {
        if (mainForm.Button(name)->isEnabled())
            enabled.append(name);
    }
    return enabled;
}
