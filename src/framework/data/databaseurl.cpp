#include "framework/data/databaseurl.h"

#include "common/errors.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString passwordRefused =
    u"Адрес базы данных содержит пароль. Пароль не указывают в командной строке: "
    u"его берут из файла ~/.pgpass, файла служб PostgreSQL (PGSERVICEFILE) или "
    u"переменной окружения PGPASSWORD."_s;

QString decoded(const QString &part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

int portOf(const QString &text, const QString &url) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535 || text.startsWith(u'+'))
        throw DatabaseError(
            u"Неверный порт «%1» в адресе базы данных «%2»: нужно число от 1 до 65535."_s.arg(text,
                                                                                              url));
    return port;
}

// host, host:port, [v6]:port or :port; the host percent-decoded (a socket folder).
void readHostPort(const QString &hostPort, const QString &url, ConnectionSettings &settings) {
    QString host = hostPort;
    QString port;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            throw DatabaseError(u"Неверный адрес сервера в адресе базы данных «%1»."_s.arg(url));
        const QString rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            throw DatabaseError(u"Неверный адрес сервера в адресе базы данных «%1»."_s.arg(url));
        port = rest.mid(1);
        host = host.mid(1, close - 1);
    } else if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (host.contains(u','))
        throw DatabaseError(
            u"В адресе базы данных «%1» указано несколько серверов: укажите один."_s.arg(url));
    settings.hostName = decoded(host);
    if (!port.isEmpty())
        settings.port = portOf(port, url);
}

void readQuery(const QString &query, const QString &url, ConnectionSettings &settings) {
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString key = decoded(equals < 0 ? pair : pair.left(equals));
        const QString value = equals < 0 ? QString() : decoded(pair.mid(equals + 1));
        if (key == u"host"_s)
            settings.hostName = value;
        else if (key == u"port"_s)
            settings.port = portOf(value, url);
        else if (key == u"user"_s)
            settings.userName = value;
        else if (key == u"dbname"_s)
            settings.databaseName = value;
        else if (key == u"service"_s)
            settings.serviceName = value;
        else
            throw DatabaseError(u"Неизвестный параметр «%1» в адресе базы данных «%2»: "
                                u"допустимы host, port, user, dbname и service."_s.arg(key, url));
    }
}

} // namespace

bool IsValidServiceName(const QString &name) {
    static const QRegularExpression pattern(u"^[A-Za-z0-9_.\\-]+$"_s);
    return pattern.match(name).hasMatch();
}

ConnectionSettings ParseDatabaseUrl(const QString &url) {
    ConnectionSettings settings;
    const QString text = url.trimmed();
    if (text.isEmpty())
        throw DatabaseError(u"Адрес базы данных не задан."_s);

    const qsizetype schemeEnd = text.indexOf(u"://"_s);
    if (schemeEnd < 0) {
        settings.databasePath = text;
        return settings;
    }
    const QString scheme = text.left(schemeEnd).toLower();
    if (scheme != u"postgresql"_s && scheme != u"postgres"_s)
        throw DatabaseError(
            u"Адрес базы данных «%1» не поддерживается: укажите "
            u"postgresql://пользователь@сервер:порт/база или путь к файлу."_s.arg(text));

    QString rest = text.mid(schemeEnd + 3);
    // "user:password@" refused however the rest is written (a password with "/" in it
    // would otherwise end the user part early and show up in a message about the host).
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        const QString before = rest.left(at);
        if (!before.contains(u'?') && before.contains(u':'))
            throw DatabaseError(passwordRefused);
    }
    // The user part goes before anything is quoted back: it may hold a password.
    const qsizetype slash = rest.indexOf(u'/');
    const qsizetype question = rest.indexOf(u'?');
    qsizetype authorityEnd = rest.size();
    if (slash >= 0)
        authorityEnd = slash;
    if (question >= 0 && question < authorityEnd)
        authorityEnd = question;
    QString authority = rest.left(authorityEnd);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const QString userInfo = authority.left(at);
        if (userInfo.contains(u':'))
            throw DatabaseError(passwordRefused);
        settings.userName = decoded(userInfo);
        authority = authority.mid(at + 1);
    }
    rest = rest.mid(authorityEnd);
    QString query;
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    // Refused before any other message can quote the address back.
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        if (decoded(pair.section(u'=', 0, 0)).compare(u"password"_s, Qt::CaseInsensitive) == 0)
            throw DatabaseError(passwordRefused);
    }

    settings.driver = u"QPSQL"_s;
    readHostPort(authority, text, settings);
    if (rest.startsWith(u'/'))
        settings.databaseName = decoded(rest.mid(1));
    readQuery(query, text, settings);

    if (!settings.serviceName.isEmpty() && !IsValidServiceName(settings.serviceName))
        throw DatabaseError(u"Неверное имя службы «%1» в адресе базы данных: допустимы латинские "
                            u"буквы, цифры, «_», «-» и «.»."_s.arg(settings.serviceName));
    if (settings.databaseName.isEmpty() && settings.serviceName.isEmpty())
        throw DatabaseError(u"В адресе базы данных «%1» не указано имя базы: "
                            u"postgresql://пользователь@сервер:порт/база."_s.arg(text));
    return settings;
}

QString DatabaseUrlOf(const ConnectionSettings &settings) {
    if (SqlDialect::forDriver(settings.driver).engine() != SqlEngine::PostgreSQL)
        return settings.databasePath;
    const auto encoded = [](const QString &part) {
        return QString::fromLatin1(QUrl::toPercentEncoding(part));
    };
    QString url = u"postgresql://"_s;
    if (!settings.userName.isEmpty())
        url += encoded(settings.userName) + u'@';
    // A socket folder reads better as a query parameter than percent-encoded.
    const bool socketFolder = settings.hostName.startsWith(u'/');
    QStringList query;
    if (socketFolder)
        query << u"host="_s + settings.hostName;
    else if (settings.hostName.contains(u':'))
        url += u'[' + settings.hostName + u']';
    else
        url += encoded(settings.hostName);
    if (settings.port > 0)
        url += u':' + QString::number(settings.port);
    url += u'/' + encoded(settings.databaseName);
    if (!settings.serviceName.isEmpty())
        query << u"service="_s + encoded(settings.serviceName);
    if (!query.isEmpty())
        url += u'?' + query.join(u'&');
    return url;
}
