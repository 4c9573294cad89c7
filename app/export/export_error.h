#pragma once

#include <QString>
#include <stdexcept>

// An export, import or document step that failed; the message is the text the
// user sees after the screen's prefix (errorText reads it back as UTF-8).
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &message)
        : std::runtime_error(message.toUtf8().toStdString())
    {
    }
};
