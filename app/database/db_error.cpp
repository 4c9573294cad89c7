/*
 * Turns a failure, held as an exception object or as a captured pointer, into text for the user.
 */
#include "db_error.h"

DbError::DbError(const QString &message, const QString &nativeCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_nativeCode(nativeCode)
{
}

QString errorText(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined behaviour, so it is answered before the try.
    if (!error)
        return unknownErrorText();
    try {
        // Rethrowing is how the type behind the pointer is recovered.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return unknownErrorText();
    }
}

QString unknownErrorText()
{
    return QStringLiteral("Terjadi kesalahan yang tidak diketahui");
}

QString storageFullText()
{
    return QStringLiteral("Penyimpanan penuh, data tidak disimpan. Kosongkan ruang penyimpanan, lalu coba lagi");
}
