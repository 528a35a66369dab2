#pragma once

#include <QDialog>

class QLabel;

// The start-up status window (TForm1): the program icon and the text of the step that
// runs. Start-up processes no events, so every new text is painted at once, once the
// window is on the screen.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget *owner);
    void SetStatus(const QString &text);
    QString Status() const;

private:
    QLabel *Label2;
    bool m_waited = false; // for the window system to show the window
};
