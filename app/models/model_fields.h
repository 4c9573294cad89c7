#pragma once

#include <QVariant>
#include <QVariantMap>
#include <optional>

// Reading record fields from row maps of either engine: every value is read
// through its text form, so numbers from the local file and text from the
// server give the same record.
namespace ModelFields {

bool present(const QVariantMap &map, const QString &key);
// Integer text only ("1.0" does not parse).
std::optional<qint64> optionalInt(const QVariantMap &map, const QString &key);
qint64 intOr(const QVariantMap &map, const QString &key, qint64 fallback);
double realOr(const QVariantMap &map, const QString &key, double fallback);
QString textOr(const QVariantMap &map, const QString &key, const QString &fallback);
std::optional<QString> optionalText(const QVariantMap &map, const QString &key);

} // namespace ModelFields
