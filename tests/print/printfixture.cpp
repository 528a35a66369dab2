#include "printfixture.h"

#include "print/printoutput.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

QVariantMap SamplePaymentOrder() {
    return {
        {u"ORVEX_ID"_s, 7},
        {u"ND"_s, 15},
        {u"DD"_s, QDate(2026, 12, 18)},
        {u"SU"_s, 1234.5},
        {u"VP"_s, u"электронно"_s},
        {u"VO"_s, 1},
        {u"MFKB"_s, u"044525225"_s},
        {u"KRKB"_s, u"30101810400000000225"_s},
        {u"NAMMFKB"_s, u"ПАО СБЕРБАНК, г. Москва"_s},
        {u"LSKL"_s, u"40702810938000012345"_s},
        {u"NAMKL"_s, u"ООО \"Ромашка\""_s},
        {u"INNMFKB"_s, u"7701234567"_s},
        {u"KPPA"_s, u"770101001"_s},
        {u"MF"_s, u"044525593"_s},
        {u"KR"_s, u"30101810200000000593"_s},
        {u"NAMMF"_s, u"АО \"АЛЬФА-БАНК\", г. Москва"_s},
        {u"LSKOR"_s, u"40702810701300054321"_s},
        {u"NAMKOR"_s, u"АО \"Василёк\""_s},
        {u"INNMF"_s, u"7709876543"_s},
        {u"KPPB"_s, u"770901001"_s},
        {u"NKOR"_s, u"Оплата по счёту № 118 от 10.12.2026 за канцелярские товары\r\n"
                    u"В т.ч. НДС 20% - 205-75"_s},
        {u"PRIOR"_s, 5},
        {u"SSTATUS"_s, u"1"_s},
        {u"CODBCLAS"_s, u"18210102010011000110"_s},
        {u"CODOKATO"_s, u"45382000"_s},
        {u"NALPLAT"_s, u"ТП"_s},
        {u"NPCODE"_s, u"МС"_s},
        {u"NALPER"_s, u"МС.11.2026"_s},
        {u"NDNAL"_s, u"0"_s},
        {u"DDNAL"_s, u"0"_s},
        {u"TYPNAL"_s, u"0"_s},
        {u"SU_OST"_s, 0.0},
        {u"N_CH_PL"_s, QVariant()},
        {u"D_PL"_s, QVariant()},
        {u"SHIFR"_s, QVariant()},
        {u"N_PLDOK"_s, QVariant()},
        {u"OPERATION"_s, QString()},
        {u"PAYCOND"_s, QString()},
        {u"ACCEPT"_s, QString()},
    };
}

QVariantMap SampleConstants(bool divideBankPlace, const QString &divider) {
    return {{u"CONST_ID"_s, 1},
            {u"BANKPLACEDEVIDER"_s, divider},
            {u"DEVIDEBANKPLACE"_s, divideBankPlace}};
}

QList<PdfWord> ReadPdfWords(const QString &pdfFile, QString *error, int page) {
    QProcess process;
    QStringList arguments{u"-bbox"_s};
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    process.start(u"pdftotext"_s, arguments << pdfFile << u"-"_s);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = u"pdftotext failed: "_s + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    constexpr double mmPerPoint = 25.4 / 72.0;
    QList<PdfWord> words;
    for (const QRegularExpressionMatch &m : word.globalMatch(html)) {
        QString text = m.captured(5);
        text.replace(u"&quot;"_s, u"\""_s)
            .replace(u"&lt;"_s, u"<"_s)
            .replace(u"&gt;"_s, u">"_s)
            .replace(u"&apos;"_s, u"'"_s)
            .replace(u"&amp;"_s, u"&"_s);
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({text, QRectF(topLeft * mmPerPoint, bottomRight * mmPerPoint)});
    }
    return words;
}

QList<PdfWord> PrintedWords(const FilledPrintForm &form, const QString &dir) {
    const QString file = dir + u"/form"_s + form.layout->code + u".pdf"_s;
    WritePrintFormPdf(form, file);
    QString error;
    const QList<PdfWord> words = ReadPdfWords(file, &error);
    if (!error.isEmpty())
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return words;
}

QList<PdfWord> WordsInBandBox(const QList<PdfWord> &words, const MmRect &box) {
    // Half a millimetre of slack round the box: the glyph box starts a little above the
    // line's top for accented capitals.
    const QRectF area(kMarginLeftMm + box.left - 0.5, kMarginTopMm + box.top - 0.5, box.width + 1.0,
                      box.height + 1.0);
    QList<PdfWord> inside;
    for (const PdfWord &word : words) {
        if (area.contains(word.mm.topLeft()) && word.mm.bottom() <= area.bottom())
            inside.append(word);
    }
    std::stable_sort(inside.begin(), inside.end(), [](const PdfWord &a, const PdfWord &b) {
        if (std::abs(a.mm.top() - b.mm.top()) > 1.0)
            return a.mm.top() < b.mm.top();
        return a.mm.left() < b.mm.left();
    });
    return inside;
}

QString TextInBandBox(const QList<PdfWord> &words, const MmRect &box) {
    QString text;
    double lineTop = -1000;
    for (const PdfWord &word : WordsInBandBox(words, box)) {
        if (!text.isEmpty())
            text += std::abs(word.mm.top() - lineTop) > 1.0 ? u"\n"_s : u" "_s;
        if (std::abs(word.mm.top() - lineTop) > 1.0)
            lineTop = word.mm.top();
        text += word.text;
    }
    return text;
}
