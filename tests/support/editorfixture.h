#pragma once

// A running main window on the look-up fixture database (clients with zero, one and two
// accounts, a few banks, documents over several years), for the document editor and
// the document lists. The chooser hook is replaced by one that records the requests.

#include "editor/orvexchoosers.h"
#include "framework/ui/adomainform.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class QWidget;
class TOrvexForm;
class TOrvexMainData;

class TEditorTestMain : public TADOMainForm {
    Q_OBJECT
public:
    QString dataPath;

protected:
    void CreateMainDataModule() override;
};

struct EditorFixture {
    EditorFixture();
    ~EditorFixture();

    TOrvexMainData &data() const;
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    void exec(const QString &sql, const QVariantList &values = {}) const;
    // A new document in an editor without a list, as the list's new command opens it.
    TOrvexForm *newDocument(QObject *owner = nullptr);
    TOrvexForm *openDocument(int id);

    QTemporaryDir dir;
    std::unique_ptr<TEditorTestMain> main;
    QStringList messages;
    QList<OrvexChooserRequest> choosers;
};

// Focus moves as the user's Tab does, with the events delivered.
void FocusTo(QWidget *widget);
// Types into the focused edit as the keyboard does (the text replaces the selection).
void TypeInto(QWidget *widget, const QString &text);
// Types at the cursor, any characters.
void TypeText(QWidget *widget, const QString &text);
// Lets deferred deletes and posted events run.
void Settle();
// Clicks the button of the message box that opens next (QMessageBox::StandardButton),
// and keeps its text.
void AnswerNextQuestion(int button, QString *text = nullptr);
