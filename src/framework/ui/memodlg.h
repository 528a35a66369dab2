#pragma once

#include "common/messagelist.h"

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The message list dialog: collects messages line by line and shows them together.
// One instance lives for the whole run (created at launch, reached through MemoDlg());
// its lines stay between uses until a caller clears them.
class TMemoDlg : public QDialog, public MessageList {
    Q_OBJECT
public:
    explicit TMemoDlg(QWidget *parent = nullptr);
    ~TMemoDlg() override;

    // Replaces the text with the lines and shows the dialog modally; the close result.
    int ShowMsg(const QStringList &lines);
    void Clear() override;
    // Appends a last line; an empty text adds nothing.
    void Add(const QString &text) override;
    int Count() const override { return int(m_lines.size()); }
    // Shows the dialog modally when it holds at least one line.
    void ShowNotEmpty() override;

    QStringList Lines() const { return m_lines; }

private:
    void showLines();

    QStringList m_lines;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1;
};

// The run's message list dialog; null before launch created it.
TMemoDlg *MemoDlg();
