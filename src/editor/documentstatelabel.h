#pragma once

#include <QLabel>
#include <QPointer>

class TDataSource;

// What the bank did with the document, read only: "Состояние: Исполнен 19.12.2026"
// from its SOST and D_SOST, empty for a document the bank has not seen. It follows
// the record of its data source.
class TDocumentStateLabel : public QLabel {
    Q_OBJECT
public:
    explicit TDocumentStateLabel(TDataSource *source, QWidget *parent = nullptr);

private:
    void refresh();

    QPointer<TDataSource> m_source;
};
