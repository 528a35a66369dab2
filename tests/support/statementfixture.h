#pragma once

// Bank statements (kl_to_1c.txt) written from the exchange format's description: a
// header, the balance sections, the document sections, each key on its line.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

namespace statement {

using namespace Qt::StringLiterals;

inline const QString FirmAccount = u"40702810500000000001"_s; // the firm's, at BankA
inline const QString OtherAccount = u"40702810900000000077"_s;

struct Balance {
    QString account = FirmAccount;
    QString from = u"18.12.2026"_s;
    QString to = u"18.12.2026"_s;
    QString opening = u"100000.00"_s;
    QString credit = u"5000.00"_s;
    QString debit = u"20000.50"_s;
    QString closing = u"84999.50"_s;
};

struct Document {
    QString kind = u"Платежное поручение"_s;
    QString number = u"15"_s;
    QString date = u"18.12.2026"_s;
    QString amount = u"20000.50"_s;
    QString payerAccount = FirmAccount;
    QString payerInn = u"7701234567"_s;
    QString payerName = u"ООО Ромашка"_s;
    QString payerBic = u"041234567"_s;
    QString receiverAccount = OtherAccount;
    QString receiverInn = u"7702999999"_s;
    QString receiverName = u"АО Василек"_s;
    QString receiverBic = u"044525593"_s;
    QString debited = u"18.12.2026"_s;
    QString credited;
    QString purpose = u"Оплата по счету 15, НДС не облагается"_s;
    QStringList extra; // further lines, as they stand
};

// The document credited to the firm: a payment that came in.
inline Document Incoming() {
    Document d;
    d.number = u"301"_s;
    d.date = u"17.12.2026"_s;
    d.amount = u"5000"_s;
    d.payerAccount = u"40702810700000000333"_s;
    d.payerInn = u"7730000333"_s;
    d.payerName = u"ООО Покупатель"_s;
    d.payerBic = u"044525225"_s;
    d.receiverAccount = FirmAccount;
    d.receiverInn = u"7701234567"_s;
    d.receiverName = u"ООО Ромашка"_s;
    d.receiverBic = u"041234567"_s;
    d.debited.clear();
    d.credited = u"18.12.2026"_s;
    d.purpose = u"Оплата по договору 7"_s;
    return d;
}

inline QStringList DocumentLines(const Document &d) {
    QStringList lines = {
        u"СекцияДокумент="_s + d.kind,
        u"Номер="_s + d.number,
        u"Дата="_s + d.date,
        u"Сумма="_s + d.amount,
        u"ПлательщикСчет="_s + d.payerAccount,
        u"ДатаСписано="_s + d.debited,
        u"Плательщик=ИНН "_s + d.payerInn + u' ' + d.payerName,
        u"ПлательщикИНН="_s + d.payerInn,
        u"Плательщик1="_s + d.payerName,
        u"ПлательщикРасчСчет="_s + d.payerAccount,
        u"ПлательщикБанк1=АКБ ПРИМЕР"_s,
        u"ПлательщикБанк2=г. МОСКВА"_s,
        u"ПлательщикБИК="_s + d.payerBic,
        u"ПлательщикКорсчет=30101810500000000567"_s,
        u"ПолучательСчет="_s + d.receiverAccount,
        u"ДатаПоступило="_s + d.credited,
        u"Получатель=ИНН "_s + d.receiverInn + u' ' + d.receiverName,
        u"ПолучательИНН="_s + d.receiverInn,
        u"Получатель1="_s + d.receiverName,
        u"ПолучательРасчСчет="_s + d.receiverAccount,
        u"ПолучательБИК="_s + d.receiverBic,
        u"ВидПлатежа=электронно"_s,
        u"ВидОплаты=01"_s,
        u"Очередность=5"_s,
        u"Код=0"_s,
        u"НазначениеПлатежа="_s + d.purpose,
    };
    lines += d.extra;
    lines.append(u"КонецДокумента"_s);
    return lines;
}

inline QStringList BalanceLines(const Balance &b) {
    return {u"СекцияРасчСчет"_s,
            u"ДатаНачала="_s + b.from,
            u"ДатаКонца="_s + b.to,
            u"РасчСчет="_s + b.account,
            u"НачальныйОстаток="_s + b.opening,
            u"ВсегоПоступило="_s + b.credit,
            u"ВсегоСписано="_s + b.debit,
            u"КонечныйОстаток="_s + b.closing,
            u"КонецРасчСчет"_s};
}

// The whole file; `encoding` is the header's "Кодировка" (empty leaves the key out).
inline QStringList Lines(const QList<Balance> &balances, const QList<Document> &documents,
                         const QString &encoding = u"Windows"_s) {
    QStringList lines = {u"1CClientBankExchange"_s, u"ВерсияФормата=1.03"_s};
    if (!encoding.isEmpty())
        lines.append(u"Кодировка="_s + encoding);
    lines +=
        {u"Отправитель=Банк-Клиент"_s, u"Получатель=Бухгалтерия"_s, u"ДатаСоздания=19.12.2026"_s,
         u"ДатаНачала=18.12.2026"_s,   u"ДатаКонца=18.12.2026"_s,   u"РасчСчет="_s + FirmAccount};
    for (const Balance &balance : balances)
        lines += BalanceLines(balance);
    for (const Document &document : documents)
        lines += DocumentLines(document);
    lines.append(u"КонецФайла"_s);
    return lines;
}

// "windows-1251", "IBM866" or "UTF-8".
inline QByteArray Encode(const QStringList &lines, const char *encoding,
                         const QString &lineEnd = u"\r\n"_s, bool bom = false) {
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(lines.join(lineEnd) + lineEnd);
    return bom ? QByteArray("\xEF\xBB\xBF") + bytes : bytes;
}

} // namespace statement
