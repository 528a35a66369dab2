#pragma once

#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The database path dialog: where the data database is, used from the next launch on.
// Either a file, kept as the parameter "Connection.DBQ", or a database on a PostgreSQL
// server, kept as "Connection.Driver" (QPSQL), "Connection.Host", "Connection.Port",
// "Connection.Database", "Connection.User" and "Connection.Service". The password is
// never asked for nor stored: the client library finds it itself.
class TBDPathDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBDPathDlg(QWidget *owner);

    QString ShownPath() const { return m_shownPath; }
    // Asks for a file in the file-open dialog and puts its full name into the edit.
    void BitBtn1Click();
    // Saves the parameters of the chosen form and, when they changed, says that they
    // apply after a restart; then closes with the OK result. A server without a
    // database name or service, or a service name libpq would not read, is refused
    // with a message and the dialog stays open with what was typed.
    void OKBtnClick();
    void FormHelp();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct ServerFields {
        QString host;
        int port = 0;
        QString database;
        QString user;
        QString service;
        bool operator==(const ServerFields &) const = default;
    };

    void FormShow();
    void updateForms();
    ServerFields typedServer() const;

    QRadioButton *rbFile;
    QRadioButton *rbServer;
    QFrame *Bevel1;
    QFrame *Bevel2;
    QLineEdit *edBD;
    QPushButton *BitBtn1;
    QLineEdit *edHost;
    QSpinBox *edPort;
    QLineEdit *edDatabase;
    QLineEdit *edUser;
    QLineEdit *edService;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QString m_shownPath;
    bool m_shownServer = false;
    ServerFields m_shownFields;
    bool m_shown = false;
};
