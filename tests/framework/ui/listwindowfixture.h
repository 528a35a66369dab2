#pragma once

// A main window on a temporary workplace, a small data file with a table ITEMS, and
// a list window on it; shared by the grid and list window tests.

#include "framework/data/connection.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/workplace.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "support/nextmodal.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// The list window of the tests: it shows the query it is given.
class TItemBrowser : public TADOBrowser {
    Q_OBJECT
public:
    explicit TItemBrowser(TADOExtQuery *query) : m_query(query) {
        setWindowTitle(QStringLiteral("Предметы"));
    }

protected:
    void CreateDataModule() override {
        TADOBrowser::CreateDataModule();
        MainSource()->setDataSet(m_query);
    }

private:
    TADOExtQuery *m_query;
};

namespace fixture {

using namespace Qt::StringLiterals;

inline FieldDef fieldDef(const QString &name, FieldType type, int size = 0,
                         const QString &label = QString(), const QString &format = QString()) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.displayLabel = label;
    def.displayFormat = format;
    return def;
}

inline FieldDefs itemFields() {
    return {fieldDef(u"ID"_s, FieldType::Int32, 0, u"Код"_s),
            fieldDef(u"CODE"_s, FieldType::Text, 10, u"Шифр"_s),
            fieldDef(u"NAME"_s, FieldType::Text, 40, u"Наименование"_s),
            fieldDef(u"DD"_s, FieldType::Date, 0, u"Дата"_s, u"dd/mm/yyyy"_s)};
}

struct ListWindowFixture {
    std::unique_ptr<QTemporaryDir> dir; // one workplace per test
    std::unique_ptr<TADOMainForm> main;
    std::unique_ptr<TADOConnection> data;
    std::unique_ptr<TADOExtQuery> query;
    QStringList messages;     // error and information boxes, in order
    QList<MessageKind> kinds; // of each message

    void setUp(int rows = 5) {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        messages.clear();
        kinds.clear();
        SetMessageSink([this](MessageKind kind, const QString &text) {
            messages.append(text);
            kinds.append(kind);
        });
        main = std::make_unique<TADOMainForm>();
        main->SetWorkplace(Workplace(dir->path()));
        main->Create();
        QVERIFY2(main->HasSettings(), qPrintable(messages.join(u"; "_s)));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));

        data = std::make_unique<TADOConnection>();
        ConnectionSettings settings;
        settings.databasePath = dir->filePath(u"data.db"_s);
        settings.createIfMissing = true;
        data->open(settings);
        data->exec(u"CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, CODE VARCHAR(10), "
                   "NAME VARCHAR(40), DD REAL)"_s);
        for (int i = 1; i <= rows; ++i)
            data->exec(u"INSERT INTO ITEMS VALUES (?, ?, ?, ?)"_s,
                       {i, u"C%1"_s.arg(i), u"Предмет %1"_s.arg(i), 37987 + i});
        query = makeQuery();
    }

    std::unique_ptr<TADOExtQuery> makeQuery() {
        auto q = std::make_unique<TADOExtQuery>();
        q->setObjectName(u"qrItems"_s);
        q->setConnection(data.get());
        q->setSQL({u"SELECT *"_s, u"FROM ITEMS"_s});
        q->setExtKeyFields(u"ID"_s);
        q->setFieldDefs(itemFields());
        return q;
    }

    void tearDown() {
        main.reset();
        query.reset();
        data.reset();
        dir.reset();
        SetMessageSink({});
    }

    TItemBrowser *open(TADOExtQuery *q = nullptr) {
        auto *form = new TItemBrowser(q ? q : query.get());
        main->AddForm(form);
        form->MainGrid()->setFocus();
        QApplication::processEvents();
        return form;
    }

    // Closes the window and lets the frame finish with it.
    static void close(TADOForm *form) {
        QPointer<TADOForm> guard(form);
        form->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The settings row of a view key as the database holds it.
    QSqlQuery gridsRow(const QString &key, const QString &columns) {
        QSqlQuery q = main->Connection()->exec(
            u"SELECT "_s + columns + u" FROM Grids WHERE NAME = ?"_s, {key});
        return q;
    }

    int gridsRowCount() {
        QSqlQuery q = main->Connection()->exec(u"SELECT COUNT(*) FROM Grids"_s);
        return q.next() ? q.value(0).toInt() : -1;
    }
};

// Opens the cell editor of a cell as F2 does and types the text into it (the test
// keyboard types Latin letters only); nullptr when no line editor opened.
inline QLineEdit *typeIntoOpenCell(TExtDBGrid *grid, int row, int column, const QString &text) {
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_F2);
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (line)
        line->setText(text);
    return line;
}

// Answers the next message box with the button and records its text and the
// captions of its buttons.
inline void answerNextBox(QMessageBox::StandardButton button, QString *text,
                          QStringList *buttons = nullptr) {
    QTimer::singleShot(0, [button, text, buttons] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (text)
            *text = box->text();
        if (buttons) {
            for (QAbstractButton *b : box->buttons())
                buttons->append(b->text());
            buttons->sort();
        }
        box->button(button)->click();
    });
}

} // namespace fixture
