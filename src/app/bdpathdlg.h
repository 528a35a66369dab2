#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The database path dialog: the path of the data database, kept as the parameter
// "Connection.DBQ" and used from the next launch on.
class TBDPathDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBDPathDlg(QWidget *owner);

    QString ShownPath() const { return m_shownPath; }
    // Asks for a file in the file-open dialog and puts its full name into the edit.
    void BitBtn1Click();
    // Saves the parameter and, when the path changed, says that it applies after a
    // restart; then closes with the OK result.
    void OKBtnClick();
    void FormHelp();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();

    QLineEdit *edBD;
    QPushButton *BitBtn1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QString m_shownPath;
    bool m_shown = false;
};
