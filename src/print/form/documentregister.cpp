#include "print/form/documentregister.h"

#include "common/amountwords.h"
#include "print/form/printfill.h"

#include <QDateTime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Field = RegisterColumn::Field;
using Align = PrintDataLabel::Align;

std::optional<QVariant> Column(const QVariantMap &row, const QString &name) {
    return PrintColumn(row, name);
}

QString Text(const QVariantMap &row, const QString &name) {
    const std::optional<QVariant> value = Column(row, name);
    return value ? PrintColumnText(*value).trimmed() : QString();
}

QDate DateOf(const QVariantMap &row) {
    const std::optional<QVariant> value = Column(row, u"DD"_s);
    if (!value || value->isNull())
        return {};
    if (value->typeId() == QMetaType::QDate)
        return value->toDate();
    return value->toDateTime().date();
}

// Kopecks, so that the total of many amounts is exact.
qint64 Kopecks(const QVariantMap &row) {
    const std::optional<QVariant> value = Column(row, u"SU"_s);
    if (!value || value->isNull())
        return 0;
    bool ok = false;
    const double amount = value->toDouble(&ok);
    return ok ? qRound64(amount * 100.0) : 0;
}

// The purpose on one line: its lines joined by spaces, runs of blanks made one.
QString OneLine(const QString &text) {
    return text.simplified();
}

QString DateText(const QDate &date) {
    return date.toString(u"dd.MM.yyyy"_s);
}

} // namespace

double RegisterLayout::tableWidth() const {
    double width = 0;
    for (const RegisterColumn &column : columns)
        width += column.width;
    return width;
}

const RegisterLayout &DocumentRegisterLayout() {
    static const RegisterLayout layout = [] {
        RegisterLayout l;
        // 272 mm between the margins of the landscape sheet.
        l.columns = {
            {u"№"_s, 12.0, Field::Number, Align::Centre},
            {u"Дата"_s, 18.0, Field::Date, Align::Centre},
            {u"Вид документа"_s, 24.0, Field::Kind, Align::Left},
            {u"Плательщик"_s, 34.0, Field::Payer, Align::Left},
            {u"Счет плательщика"_s, 35.0, Field::PayerAccount, Align::Left},
            {u"Получатель"_s, 34.0, Field::Receiver, Align::Left},
            {u"Счет получателя"_s, 35.0, Field::ReceiverAccount, Align::Left},
            {u"БИК"_s, 17.0, Field::ReceiverBic, Align::Left},
            {u"Сумма"_s, 24.0, Field::Amount, Align::Left, true},
            {u"Назначение платежа"_s, 39.0, Field::Purpose, Align::Left},
        };
        return l;
    }();
    return layout;
}

QString RegisterRow::text(RegisterColumn::Field field) const {
    switch (field) {
    case Field::Number:
        return number;
    case Field::Date:
        return date;
    case Field::Kind:
        return kind;
    case Field::Payer:
        return payer;
    case Field::PayerAccount:
        return payerAccount;
    case Field::Receiver:
        return receiver;
    case Field::ReceiverAccount:
        return receiverAccount;
    case Field::ReceiverBic:
        return receiverBic;
    case Field::Amount:
        return FormatSum(amount);
    case Field::Purpose:
        return purpose;
    }
    return {};
}

QString DocumentRegister::countLine() const {
    return u"Всего документов: %1 (%2)"_s.arg(
        QString::number(count()),
        NumberInWords(u"документ"_s, u"документа"_s, u"документов"_s, count(), 1).trimmed());
}

QString DocumentRegister::totalLine() const {
    return u"На сумму: %1 (%2)"_s.arg(FormatSum(total), SumInWords(total));
}

DocumentRegister ComposeDocumentRegister(const QList<QVariantMap> &documents, const QDate &from,
                                         const QDate &to) {
    DocumentRegister reg;
    reg.rows.reserve(documents.size());
    qint64 kopecks = 0;
    QDate first;
    QDate last;
    std::optional<std::pair<QString, QString>> payer; // name and INN shared by all
    bool onePayer = !documents.isEmpty();
    for (const QVariantMap &document : documents) {
        RegisterRow row;
        row.number = Text(document, u"ND"_s);
        const QDate date = DateOf(document);
        row.date = DateText(date);
        if (date.isValid()) {
            first = first.isValid() ? std::min(first, date) : date;
            last = last.isValid() ? std::max(last, date) : date;
        }
        const std::optional<QVariant> vo = Column(document, u"VO"_s);
        row.kind = PrintLayoutOf(PrintLayoutForOperation(vo ? *vo : QVariant())).reportTitle;
        row.payer = OneLine(Text(document, u"NAMKL"_s));
        row.payerAccount = Text(document, u"LSKL"_s);
        row.receiver = OneLine(Text(document, u"NAMKOR"_s));
        row.receiverAccount = Text(document, u"LSKOR"_s);
        row.receiverBic = Text(document, u"MF"_s);
        const qint64 amount = Kopecks(document);
        row.amount = double(amount) / 100.0;
        kopecks += amount;
        row.purpose = OneLine(Text(document, u"NKOR"_s));
        reg.rows.append(row);

        const std::pair<QString, QString> party{row.payer, Text(document, u"INNMFKB"_s)};
        if (!payer)
            payer = party;
        else if (*payer != party)
            onePayer = false;
    }
    reg.total = double(kopecks) / 100.0;
    if (onePayer && payer && !payer->first.isEmpty()) {
        reg.firm = u"Плательщик: "_s + payer->first;
        if (!payer->second.isEmpty())
            reg.firm += u", ИНН "_s + payer->second;
    }
    const QDate start = from.isValid() ? from : first;
    const QDate end = to.isValid() ? to : last;
    if (start.isValid() && end.isValid())
        reg.period = start == end ? u"за "_s + DateText(start)
                                  : u"за период с %1 по %2"_s.arg(DateText(start), DateText(end));
    return reg;
}

QString RegisterPageCaption(int page, int pages) {
    return u"Страница %1 из %2"_s.arg(page).arg(pages);
}
