#pragma once

#include "framework/ui/dbcontrols.h"

#include <QComboBox>
#include <QPointer>

class QTableView;
class TDataSetModel;

// An edit whose field takes the literal characters of an edit mask given at run time
// (the tax period, whose mask follows its period code). A text with no place filled
// stands for null.
class TOrvexMaskEdit : public TDBEditBS {
    Q_OBJECT
public:
    using TDBEditBS::TDBEditBS;
    // In the notation of the field definitions ("МС.00.0000;1;_"); empty: no mask.
    void setEditMask(const QString &mask);
    QString editMask() const { return m_mask; }

protected:
    QVariant valueOf(const QString &text) const override;

private:
    QString m_mask;
    QString m_emptyText; // what text() gives with no place filled
};

// A look-up list of a document field: the rows of a reference query in a drop-down
// table (code and name), the box showing the last of the shown columns. Choosing a row
// writes its key into the field through the data source. The rows are read from the
// query's buffer on demand, so a list of 200,000 codes opens at once; the drop-down
// itself is made when the list is first shown, not with the window.
class TOrvexLookupList : public QComboBox {
    Q_OBJECT
public:
    explicit TOrvexLookupList(QWidget *parent = nullptr);
    ~TOrvexLookupList() override;

    void setDataSource(TDataSource *source);
    void setDataField(const QString &name);
    QString dataField() const { return m_fieldName; }
    TField *field() const;
    // The list query, its key field and the columns of the drop-down, in order.
    void setList(TDataSet *list, const QString &keyField, const QStringList &shownFields);
    TDataSet *list() const;
    void setDropDownWidth(int width) { m_dropDownWidth = width; }
    int dropDownWidth() const { return m_dropDownWidth; }
    QTableView *tableView();

    // Puts the box on the row whose key is the field's value (none when absent).
    void showCurrent();
    bool isDroppedDown() const { return m_droppedDown; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void droppedDown();
    // The list closed; chosen: a row was taken (its key is in the field by now).
    void closedUp(bool chosen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int row);
    void makeView();

    QPointer<TDataSource> m_source;
    QString m_fieldName;
    TDataSource *m_listSource;
    TDataSetModel *m_model;
    QTableView *m_view = nullptr;
    int m_shownColumn = 0;
    QString m_keyField;
    int m_dropDownWidth = 300;
    int m_pendingRow = -1;
    bool m_droppedDown = false;
    bool m_choiceWritten = false;
    QPointer<QWidget> m_filteredFrame; // the drop-down's frame, whose events are seen here
    bool m_swallowRelease = false;
};
