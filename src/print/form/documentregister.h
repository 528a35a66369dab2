#pragma once

#include "print/form/printlayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

// The register of documents: a table of documents with their count and total, printed
// on A4 landscape. Composing it is a pure function of the documents; the renderer
// draws its pages.

// A column of the register's table: caption, width in millimetres, the row's field.
struct RegisterColumn {
    enum class Field {
        Number,
        Date,
        Kind,
        Payer,
        PayerAccount,
        Receiver,
        ReceiverAccount,
        ReceiverBic,
        Amount,
        Purpose
    };
    QString caption;
    double width = 0;
    Field field = Field::Number;
    PrintDataLabel::Align align = PrintDataLabel::Align::Left;
    bool right = false; // amounts stand at the right edge
};

// The page set-up and the table of the register: data, like the forms' layouts.
struct RegisterLayout {
    double pageWidth = 297.0;
    double pageHeight = 210.0;
    double marginLeft = 15.0;
    double marginTop = 10.0;
    double marginRight = 10.0;
    double marginBottom = 12.0;
    double headerRowHeight = 8.0; // the table's caption row
    double rowPadding = 0.6;      // above and below a row's text
    QList<RegisterColumn> columns;

    double tableWidth() const;
};
const RegisterLayout &DocumentRegisterLayout();

struct RegisterRow {
    QString number; // the document's number ND
    QString date;   // dd.MM.yyyy
    QString kind;   // "Платежное поручение"
    QString payer;
    QString payerAccount;
    QString receiver;
    QString receiverAccount;
    QString receiverBic;
    double amount = 0;
    QString purpose; // one line

    QString text(RegisterColumn::Field field) const;
};

struct DocumentRegister {
    QString title = QStringLiteral("Реестр документов");
    QString firm; // the payer of every document ("ООО «Ромашка», ИНН 7701234567"), or empty
    QString period; // "за период с 01.12.2026 по 18.12.2026", or empty
    QList<RegisterRow> rows;
    double total = 0;

    int count() const { return int(rows.size()); }
    // "Всего документов: 3 (Три документа)"
    QString countLine() const;
    // "На сумму: 1234-50 (Одна тысяча двести тридцать четыре рубля 50 копеек)"
    QString totalLine() const;
};

// documents: the rows of RKCDOF by column name (letter case ignored), in the order they
// are listed. from/to: the period of the heading, when the register is asked for by
// dates (invalid dates: the period of the documents' own dates).
DocumentRegister ComposeDocumentRegister(const QList<QVariantMap> &documents, const QDate &from,
                                         const QDate &to);

// "Страница 2 из 5"
QString RegisterPageCaption(int page, int pages);
