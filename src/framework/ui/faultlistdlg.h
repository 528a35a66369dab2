#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// A list of faults of any length: a heading that says how many and what follows, the
// lines in a scrolling read-only text that can be selected and copied, and the buttons
// below, always in view. The dialog takes the size of its lines, never more than the
// screen's available area. Without a text for the proceed button it only informs.
class TFaultListDlg : public QDialog {
    Q_OBJECT
public:
    TFaultListDlg(const QString &caption, const QString &heading, const QStringList &lines,
                  const QString &proceedText, QWidget *parent = nullptr);

    // Shows it modally; true when the user chose the proceed button.
    static bool Ask(QWidget *parent, const QString &caption, const QString &heading,
                    const QStringList &lines, const QString &proceedText);
    // Shows it modally with "Закрыть" only.
    static void Inform(QWidget *parent, const QString &caption, const QString &heading,
                       const QStringList &lines);

    QStringList Lines() const { return m_lines; }

private:
    void fitToScreen();

    QStringList m_lines;
    QLabel *lbHeading;
    QPlainTextEdit *Memo1;
    QPushButton *btCopy;
    QPushButton *btProceed = nullptr;
    QPushButton *btCancel;
};
