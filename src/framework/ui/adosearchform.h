#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TExtDBGrid;

// The search dialog of a list grid: finds, in the records already read, the next cell
// of one field or of any field that satisfies a relation with the typed text, and puts
// the grid on it. It stays open between presses of "Найти далее"; the grid follows.
class TADOSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TADOSearchForm(QWidget *parent = nullptr);

    // Binds the dialog to the grid and fills the field box; once, at creation.
    void ReadData(TExtDBGrid *grid);
    // The search itself, from the field box's choice.
    void FindNext(bool allFields);

    TExtDBGrid *ExtGrid() const { return m_grid; }
    int FieldIndex() const { return m_fieldIndex; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormActivate();
    void FormShow();
    void Button1Click();
    void FormHelp();

    QPointer<TExtDBGrid> m_grid;
    int m_fieldIndex = 0;
    QComboBox *Field1;
    QComboBox *Action1;
    QComboBox *Value1;
    QCheckBox *cbRegister;
    QLabel *lbField;
    QLabel *lbResult;
    QPushButton *Button1;
    QPushButton *CancelButton;
    QPushButton *HelpButton;
};
