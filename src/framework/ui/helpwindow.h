#pragma once

#include <QWidget>

class QTextBrowser;

// The help system: one window that shows the help topics, HTML pages addressed by
// context number ("<help file>/<number>.html", compiled into the program as resources).
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);

    // The folder of the topics, e.g. ":/help".
    void SetHelpFile(const QString &folder) { m_folder = folder; }
    QString HelpFile() const { return m_folder; }
    // Shows the topic with that context number and brings the window to the front.
    void ShowTopic(int context);
    int CurrentTopic() const { return m_topic; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_folder;
    int m_topic = 0;
    QTextBrowser *m_browser;
};
