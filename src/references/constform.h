#pragma once

#include "framework/ui/adoeditor.h"

class QSpinBox;
class TDBCheckBox;
class TDBEditBS;

// The program constants: the row CONST_ID=1 of the shared qrConst, edited in place, and
// the line width of the printed forms, a parameter of the workplace.
class TConstForm : public TADOEditor {
    Q_OBJECT
public:
    explicit TConstForm(QWidget *parent = nullptr);

    // The parameter that holds the line width of the printed forms.
    static QString PenWidthParam(); // the payment layer's PenWidthParam()

    // Re-reads the record, except while the user is changing it: then the window only
    // comes to the front, so that nothing typed is lost.
    void OpenRecord(const QString &where) override;
    // Saves the row, then stores the width: OK, Сохранить (F11) and Сохранить и закрыть
    // (F12) all save through here.
    void SaveRecord() override;

protected:
    void CreateDataModule() override;
    // Closing without saving drops the unsaved change: the row belongs to the shared
    // qrConst, which every document reads.
    void FormClose() override;
    void showEvent(QShowEvent *event) override;
    // Shows the stored pen width (1 when none is stored).
    void FormShow();

private:
    QSpinBox *m_edPenWidth;
    QList<TDBCheckBox *> m_checkBoxes;
    QList<TDBEditBS *> m_edits;
    bool m_shown = false;
};
