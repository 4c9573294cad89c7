#include "db_error.h"

DbError::DbError(const QString &message, const QString &nativeCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_nativeCode(nativeCode)
{
}
