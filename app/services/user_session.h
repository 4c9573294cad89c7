#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// One row of `user_sessions`: the open session of the signed-in user.
class UserSession {
public:
    qint64 id = 0;
    qint64 userId = 0;
    QDateTime loginTime;
    std::optional<QDateTime> logoutTime;
    std::optional<QString> deviceInfo;
    QString sessionToken;
    int isActive = 1;

    // From a stored row of either engine; throws DbError when a value does
    // not convert.
    static UserSession fromMap(const QVariantMap &row);
};
