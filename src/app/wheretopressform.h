#pragma once

#include "framework/ui/adoform.h"

class QCheckBox;
class QLabel;

// The quick-start window: links to the help topics a new user needs first, and the
// choice not to show the window at start-up (the parameter CurrentUser.Info3).
class TWhereToPressForm : public TADOForm {
    Q_OBJECT
public:
    explicit TWhereToPressForm(QWidget *parent = nullptr);

    static QString InfoParam(); // "CurrentUser.Info3"
    QCheckBox *DontShowBox() const { return cbDontShow; }
    // Shows what to do first (the reference books still to load); none hides the line.
    void ShowNotice(const QString &notice);

protected:
    void FormCreate() override;
    void FormDestroy() override;

private:
    QCheckBox *cbDontShow;
    QLabel *lbFirstSteps;
};
