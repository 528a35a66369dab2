// datasource.h comes first on purpose: it must compile without the query's header.
#include "framework/data/datasource.h"

#include "framework/data/extquery.h"

#include <QTest>
#include <memory>

class TstDataSource : public QObject {
    Q_OBJECT
private slots:
    void extDataSourceHoldsItsQueryWhileItLives();
};

void TstDataSource::extDataSourceHoldsItsQueryWhileItLives() {
    TExtDataSource source;
    QCOMPARE(source.Query(), nullptr);
    auto query = std::make_unique<TADOExtQuery>();
    source.setQuery(query.get());
    QCOMPARE(source.Query(), query.get());
    query.reset(); // a query freed before its data source leaves no dangling pointer
    QCOMPARE(source.Query(), nullptr);
}

QTEST_GUILESS_MAIN(TstDataSource)
#include "tst_datasource.moc"
