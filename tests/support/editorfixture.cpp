#include "support/editorfixture.h"

#include "editor/orvexform.h"
#include "framework/data/workplace.h"
#include "framework/ui/errorhandler.h"
#include "payment/lookupfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

void TEditorTestMain::CreateMainDataModule() {
    auto *data = new TOrvexMainData(this);
    SetMainDataModule(data);
    ConnectionSettings settings;
    settings.databasePath = dataPath;
    data->setDatabasePath(dataPath);
    data->Connection().open(settings);
    OpenReferenceQueries(*data, {});
}

EditorFixture::EditorFixture() {
    SetMessageSink([this](MessageKind, const QString &text) { messages.append(text); });
    SetOrvexChooserOpener([this](const OrvexChooserRequest &request) { choosers.append(request); });
    const QString path = dir.filePath(u"fixture.dat"_s);
    CreateDatabaseFile(path, fixture::FillFixture);
    main = std::make_unique<TEditorTestMain>();
    main->dataPath = path;
    main->SetWorkplace(Workplace(dir.path()));
    main->Create();
    main->resize(1100, 900);
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main.get()))
        qWarning("the main window did not become active");
}

EditorFixture::~EditorFixture() {
    main.reset();
    SetOrvexChooserOpener({});
    SetMessageSink({});
}

TOrvexMainData &EditorFixture::data() const {
    return *qobject_cast<TOrvexMainData *>(main->MainDataModule());
}

QVariant EditorFixture::scalar(const QString &sql, const QVariantList &values) const {
    QSqlQuery query = data().Connection().exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void EditorFixture::exec(const QString &sql, const QVariantList &values) const {
    data().Connection().exec(sql, values);
}

TOrvexForm *EditorFixture::newDocument(QObject *owner) {
    auto *form = new TOrvexForm(owner);
    main->AddForm(form);
    form->NewRecord();
    Settle();
    return form;
}

TOrvexForm *EditorFixture::openDocument(int id) {
    auto *form = new TOrvexForm;
    main->AddForm(form);
    form->OpenRecord(u"(ORVEX_ID=%1)"_s.arg(id));
    Settle();
    return form;
}

void FocusTo(QWidget *widget) {
    // A closed drop-down may leave the offscreen platform without an active window.
    if (!widget->window()->isActiveWindow()) {
        widget->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(widget->window()))
            qWarning("the window did not become active");
    }
    widget->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

void TypeInto(QWidget *widget, const QString &text) {
    FocusTo(widget);
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    TypeText(widget, text);
}

void TypeText(QWidget *widget, const QString &text) {
    // Key by key with the character as the event's text, Cyrillic as well.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AnswerNextQuestion(int button, QString *text) {
    QTimer::singleShot(0, [button, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (text)
            *text = box->text();
        box->button(QMessageBox::StandardButton(button))->click();
    });
}
