#include "payment/startup.h"

#include "common/errors.h"
#include "framework/data/connection.h"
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
                                  WorkplaceUse use) {
    OrvexWorkplace opened;
    opened.workplace = std::make_unique<Workplace>(folder);
    opened.settings = std::make_unique<TADOConnection>();
    OpenSettingsDatabase(*opened.settings, *opened.workplace);
    opened.params = std::make_unique<ParamStore>(*opened.settings);
    opened.data = std::make_unique<TOrvexMainData>();
    OpenOrvexDataDatabase(*opened.data, ReadDataPath(*opened.params, *opened.workplace),
                          *opened.workplace, status);
    if (use == WorkplaceUse::Start) {
        OpenReferenceQueries(*opened.data, status);
        FinishLoading(*opened.data, status);
    }
    return opened;
}
