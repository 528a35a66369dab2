// The editor shows what the bank did with the document, read only, and follows the
// record: an executed order, a received payment, a document the bank has not seen.

#include "support/editorfixture.h"

#include "editor/orvexform.h"
#include "framework/data/sqldialect.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class TstDocumentState : public QObject {
    Q_OBJECT
private slots:
    void editorShowsTheState_data();
    void editorShowsTheState();
};

void TstDocumentState::editorShowsTheState_data() {
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("executed") << QVariant(u"Исполнен"_s) << QDate(2026, 12, 18)
                              << u"Состояние: Исполнен 18.12.2026"_s;
    QTest::newRow("received") << QVariant(u"Получен"_s) << QDate(2026, 12, 19)
                              << u"Состояние: Получен 19.12.2026"_s;
    QTest::newRow("uploaded without a date")
        << QVariant(u"Выгружен"_s) << QDate() << u"Состояние: Выгружен"_s;
    QTest::newRow("never seen by the bank") << QVariant() << QDate() << QString();
}

void TstDocumentState::editorShowsTheState() {
    QFETCH(QVariant, state);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    EditorFixture f;
    f.exec(u"UPDATE RKCDOF SET SOST=?, D_SOST=? WHERE ORVEX_ID=1"_s,
           {state, date.isValid()
                       ? SqlDialect::sqlite().toDatabase(FieldType::Date, QDateTime(date, QTime()))
                       : QVariant()});
    TOrvexForm *form = f.openDocument(1);
    auto *label = form->findChild<QLabel *>(u"lbSOST"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), shown);
    // A new document from the same editor has no state.
    form->NewRecord();
    QCOMPARE(label->text(), QString());
}

QTEST_MAIN(TstDocumentState)
#include "tst_documentstate.moc"
