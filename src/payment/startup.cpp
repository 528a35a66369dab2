#include "payment/startup.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/databaseurl.h"
#include "framework/data/paramstore.h"
#include "framework/data/workplace.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

void report(const StartupStatus &status, const QString &text) {
    if (status)
        status(text);
}

// The reference lists the document editor needs at once, in the order they open.
struct ReferenceStep {
    QStringView status;
    TADOExtQuery TOrvexMainData::*query;
};

constexpr ReferenceStep referenceSteps[] = {
    {u"Открытие таблицы констант", &TOrvexMainData::qrConst},
    {u"Открытие справочника ОКАТО", &TOrvexMainData::qrOKATO},
    {u"Открытие справочника бюджетной классификации", &TOrvexMainData::qrCBC},
    {u"Открытие справочника статусов налогового агента", &TOrvexMainData::qrTaxStatus},
    {u"Открытие справочника оснований налогового платежа", &TOrvexMainData::qrTaxBase},
    {u"Открытие справочника типов налогового платежа", &TOrvexMainData::qrTaxType},
    {u"Открытие справочника налоговых периодов", &TOrvexMainData::qrTaxPeriod},
    {u"Открытие справочника типов населенных пунктов", &TOrvexMainData::qrTNP},
    {u"Открытие справочника очередностей платежа", &TOrvexMainData::qrPayOrd},
    {u"Открытие справочника участников платежей", &TOrvexMainData::qrParticipiant},
    {u"Открытие справочника видов операций", &TOrvexMainData::qrVO},
    {u"Открытие справочника банков", &TOrvexMainData::qrBank},
};

} // namespace

QString DataPathParam() {
    return u"Connection.DBQ"_s;
}

QString DataDriverParam() {
    return u"Connection.Driver"_s;
}
QString DataHostParam() {
    return u"Connection.Host"_s;
}
QString DataPortParam() {
    return u"Connection.Port"_s;
}
QString DataDatabaseParam() {
    return u"Connection.Database"_s;
}
QString DataUserParam() {
    return u"Connection.User"_s;
}
QString DataServiceParam() {
    return u"Connection.Service"_s;
}

ConnectionSettings ReadDataConnection(const ParamStore &params, const Workplace &workplace) {
    ConnectionSettings settings;
    const QString driver = params.LoadStrParam(DataDriverParam(), QString()).trimmed().toUpper();
    if (driver.isEmpty() || driver == u"QSQLITE"_s) {
        settings.databasePath = ReadDataPath(params, workplace);
        return settings;
    }
    if (driver != u"QPSQL"_s)
        throw DatabaseError(u"Драйвер базы данных «%1» в параметре %2 не поддерживается: "
                            u"укажите QSQLITE (файл) или QPSQL (сервер PostgreSQL)."_s.arg(
                                driver, DataDriverParam()));
    settings.driver = driver;
    settings.hostName = params.LoadStrParam(DataHostParam(), QString()).trimmed();
    settings.port = params.LoadIntParam(DataPortParam(), 0);
    settings.databaseName = params.LoadStrParam(DataDatabaseParam(), QString()).trimmed();
    settings.userName = params.LoadStrParam(DataUserParam(), QString()).trimmed();
    settings.serviceName = params.LoadStrParam(DataServiceParam(), QString()).trimmed();
    if (settings.databaseName.isEmpty() && settings.serviceName.isEmpty())
        throw DatabaseError(
            u"Не указано имя базы данных на сервере PostgreSQL (параметр %1)."_s.arg(
                DataDatabaseParam()));
    return settings;
}

QString ReadDataPath(const ParamStore &params, const Workplace &workplace) {
    return params.LoadStrParam(DataPathParam(), workplace.filePath(DefaultDataFileName()));
}

void OpenOrvexDataDatabase(TOrvexMainData &data, const QString &path, const Workplace &workplace,
                           const StartupStatus &status) {
    report(status, u"Соединение с базой данных"_s);
    data.Connection().close();
    data.setDatabasePath(path);
    OpenDataDatabase(data.Connection(), path, workplace.filePath(DefaultDataFileName()),
                     &CreateOrvexDatabase);
    try {
        UpgradeOrvexDatabase(data.Connection());
    } catch (const OrvexError &) {
        data.Connection().close(); // a file the program cannot use stays closed
        throw;
    }
}

void OpenOrvexDataDatabase(TOrvexMainData &data, const ConnectionSettings &where,
                           const Workplace &workplace, const StartupStatus &status) {
    if (SqlDialect::forDriver(where.driver).engine() != SqlEngine::PostgreSQL) {
        OpenOrvexDataDatabase(data, where.databasePath, workplace, status);
        return;
    }
    report(status, u"Соединение с базой данных"_s);
    data.Connection().close();
    data.setDatabasePath(DatabaseUrlOf(where));
    OpenServerDatabase(data.Connection(), where, OrvexSchema(), &CreateOrvexDatabase);
    try {
        UpgradeOrvexDatabase(data.Connection());
    } catch (const OrvexError &) {
        data.Connection().close(); // a database the program cannot use stays closed
        throw;
    }
}

void OpenReferenceQueries(TOrvexMainData &data, const StartupStatus &status) {
    for (const ReferenceStep &step : referenceSteps) {
        report(status, step.status.toString());
        OpenIfClosed(data.*step.query);
    }
}

bool IsReadOnlyDataFile(TOrvexMainData &data) {
    if (!data.Connection().isOpen() || data.Connection().dialect().engine() != SqlEngine::SQLite)
        return false;
    const QFileInfo file(data.DatabasePath());
    return file.isFile() && !file.isWritable();
}

void FinishLoading(TOrvexMainData &data, const StartupStatus &status,
                   const std::function<void()> &beforeClear) {
    report(status, u"Завершение загрузки"_s);
    if (beforeClear)
        beforeClear();
    if (!IsReadOnlyDataFile(data))
        data.ClearBlankAccounts();
    report(status, u"Загрузка завершена"_s);
}

OrvexWorkplace::OrvexWorkplace() = default;
OrvexWorkplace::~OrvexWorkplace() = default;
OrvexWorkplace::OrvexWorkplace(OrvexWorkplace &&) noexcept = default;
OrvexWorkplace &OrvexWorkplace::operator=(OrvexWorkplace &&) noexcept = default;

OrvexWorkplace OpenOrvexWorkplace(const QString &folder, const StartupStatus &status,
                                  WorkplaceUse use,
                                  const std::optional<ConnectionSettings> &database) {
    OrvexWorkplace opened;
    opened.workplace = std::make_unique<Workplace>(folder);
    opened.settings = std::make_unique<TADOConnection>();
    OpenSettingsDatabase(*opened.settings, *opened.workplace);
    opened.params = std::make_unique<ParamStore>(*opened.settings);
    opened.data = std::make_unique<TOrvexMainData>();
    OpenOrvexDataDatabase(
        *opened.data, database ? *database : ReadDataConnection(*opened.params, *opened.workplace),
        *opened.workplace, status);
    if (use == WorkplaceUse::Start) {
        OpenReferenceQueries(*opened.data, status);
        FinishLoading(*opened.data, status);
    }
    return opened;
}
