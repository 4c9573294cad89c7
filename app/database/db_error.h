#pragma once

#include <QString>
#include <stdexcept>

// The one exception type at the storage boundary: carries the message shown to
// the user and the engine's native error code (empty when there is none).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &nativeCode = {});

    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_nativeCode;
};
