#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// The one exception type at the storage boundary: carries the message shown to
// the user and the engine's native error code (empty when there is none).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &nativeCode = {});

    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_nativeCode;
};

// The text of an error for the user and the console: a DbError's message,
// else what() read as UTF-8.
QString errorText(const std::exception &error);
// The same for a caught exception of any type; one that is no std::exception
// (or none at all) gives unknownErrorText().
QString errorText(const std::exception_ptr &error);
// "Terjadi kesalahan yang tidak diketahui"
QString unknownErrorText();
// What a write refused for want of space says, whatever the engine's words.
QString storageFullText();
