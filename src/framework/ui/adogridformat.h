#pragma once

#include "framework/data/gridcolumns.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class TExtDBGrid;

// The column format dialog: cell font and colour, alignment, width, title text,
// alignment, font and colour of one grid column, edited on a sample grid of that one
// column over the grid's own records, which repaints as the user types. One instance
// serves the application (created at launch, reached through GridFormat()).
class TADOGridFormat : public QDialog {
    Q_OBJECT
public:
    explicit TADOGridFormat(QWidget *parent = nullptr);
    ~TADOGridFormat() override;

    // Shows the dialog modally for the grid's column at index; on OK the column takes
    // the sample's properties. The result of the dialog.
    int Execute(const QString &captionPrefix, TExtDBGrid *grid, int index);
    void FillControls();

    TExtDBGrid *Example() const { return m_example; }
    GridColumn SampleColumn() const;

    // The captions of the alignments, in the order of the boxes.
    static const QStringList &AlignmentCaptions();

private:
    void btFontClick();
    void btColorClick();
    void btTitleFontClick();
    void btTitleColorClick();
    void edWidthChange(const QString &text);
    void cbAlignmentChange(const QString &text);
    void edTitleChange(const QString &text);
    void cbTitleAlignmentChange(const QString &text);
    void BitBtn1Click();
    void FormHelp();
    void setSample(const GridColumn &column);
    QFont cellFont() const;
    QFont titleFont() const;

    QPointer<TExtDBGrid> m_grid;
    int m_index = -1;
    GridColumn m_sample;
    bool m_filling = false;
    TExtDBGrid *m_example;
    QComboBox *cbAlignment;
    QLineEdit *edWidth;
    QPushButton *btFont;
    QPushButton *btColor;
    QLineEdit *edTitle;
    QComboBox *cbTitleAlignment;
    QPushButton *btTitleFont;
    QPushButton *btTitleColor;
    QPushButton *BitBtn1;
    QPushButton *btOK;
    QPushButton *btCancel;
};

// The application's column format dialog, created on first use when launch did not.
TADOGridFormat *GridFormat();
