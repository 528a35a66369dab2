#include "apptestsupport.h"

#include "app/orvexmainform.h"
#include "framework/data/connection.h"
#include "framework/data/paramstore.h"
#include "framework/data/workplace.h"
#include "framework/ui/adoapplication.h"

#include <QApplication>
#include <QFile>

using namespace Qt::StringLiterals;

CollectedMessages::CollectedMessages() {
    SetMessageSink([this](MessageKind kind, const QString &text) {
        (kind == MessageKind::Error ? errors : texts).append(text);
    });
}

CollectedMessages::~CollectedMessages() {
    SetMessageSink({});
}

TestWorkplace::TestWorkplace() {
    SetApplicationTitle(u"Orvex"_s);
}

QString TestWorkplace::settingsPath() const {
    return Workplace(folder()).settingsPath();
}

QString TestWorkplace::defaultDataPath() const {
    return Workplace(folder()).filePath(u"Orvex.dat"_s);
}

void TestWorkplace::setParams(const QList<std::pair<QString, QString>> &params) const {
    TADOConnection connection;
    OpenSettingsDatabase(connection, Workplace(folder()));
    ParamStore store(connection);
    for (const auto &[key, value] : params)
        store.SaveParam(key, value);
}

QString TestWorkplace::param(const QString &key) const {
    TADOConnection connection;
    OpenSettingsDatabase(connection, Workplace(folder()));
    return ParamStore(connection).find(key).value;
}

bool TestWorkplace::hasParam(const QString &key) const {
    TADOConnection connection;
    OpenSettingsDatabase(connection, Workplace(folder()));
    return ParamStore(connection).find(key).found;
}

void TestWorkplace::writeGarbage(const QString &path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray("This is a letter, not a database.\n").repeated(200));
}

std::unique_ptr<TOrvexMainForm> StartMainForm(const TestWorkplace &workplace) {
    auto form = std::make_unique<TOrvexMainForm>();
    form->SetWorkplace(Workplace(workplace.folder()));
    form->Create();
    return form;
}
