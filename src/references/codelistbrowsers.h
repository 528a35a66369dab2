#pragma once

#include "framework/ui/adobrowser.h"

#include <QList>
#include <QStringView>

class TADOExtQuery;
class TOrvexMainData;

// The code-list windows: each shows one of the main data module's shared queries, so
// a change made here is seen at once by every other user of that query (the document
// editor's drop-down lists). None has a record editor: rows are typed, changed and
// deleted in the grid.
class TCodeListBrowser;
struct CodeListDefinition {
    QStringView className; // the window class, also its position and view key
    QStringView caption;
    TADOExtQuery TOrvexMainData::*query;
    TCodeListBrowser *(*create)(QWidget *parent);
};

// The ten definitions, in the order of the "Прочие &справочники" menu.
const QList<CodeListDefinition> &CodeListDefinitions();
const CodeListDefinition &CodeListDefinitionOf(QStringView className);

// The main data module of the running program; throws when there is none.
TOrvexMainData &MainData();

class TCodeListBrowser : public TADOBrowser {
    Q_OBJECT
public:
    TCodeListBrowser(const CodeListDefinition &definition, QWidget *parent);
    const CodeListDefinition &Definition() const { return m_definition; }

    // A new window of the class named by the definition.
    static TCodeListBrowser *Create(QStringView className, QWidget *parent = nullptr);

protected:
    void CreateDataModule() override;

private:
    const CodeListDefinition &m_definition;
};

// The classes exist for their names: a window's class names its stored position, its
// saved view and the one window per class that the menu opens.
class TVPBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TVPBrowser(QWidget *parent = nullptr);
};
class TTNPBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TTNPBrowser(QWidget *parent = nullptr);
};
class TStatusBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TStatusBrowser(QWidget *parent = nullptr);
};
class TCBCBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TCBCBrowser(QWidget *parent = nullptr);
};
class TOKATOBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TOKATOBrowser(QWidget *parent = nullptr);
};
class TTaxBaseBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TTaxBaseBrowser(QWidget *parent = nullptr);
};
class TTaxTypeBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TTaxTypeBrowser(QWidget *parent = nullptr);
};
class TTaxPerBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TTaxPerBrowser(QWidget *parent = nullptr);
};
class TVOBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TVOBrowser(QWidget *parent = nullptr);
};
class TPayOrdBrowser : public TCodeListBrowser {
    Q_OBJECT
public:
    explicit TPayOrdBrowser(QWidget *parent = nullptr);
};

// The budget classification chooser of the document editor: created in select mode on
// the document's CODBCLAS, it starts at its first row and writes the chosen CODE.
class TCBCSelect : public TCBCBrowser {
    Q_OBJECT
public:
    explicit TCBCSelect(QWidget *parent = nullptr);

protected:
    void DoOnSelect() override;
};
