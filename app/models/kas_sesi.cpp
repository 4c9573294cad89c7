#include "kas_sesi.h"

#include "database/db_error.h"

namespace {

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

[[noreturn]] void wrongType(const char *key, const QVariant &v)
{
    throw DbError(QStringLiteral("Nilai %1 tidak valid: %2").arg(QLatin1String(key), v.toString()));
}

QVariant value(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key));
}

std::optional<qint64> optionalInt(const QVariantMap &map, const char *key)
{
    const QVariant v = value(map, key);
    if (v.isNull())
        return std::nullopt;
    if (!isInteger(v))
        wrongType(key, v);
    return v.toLongLong();
}

qint64 requiredInt(const QVariantMap &map, const char *key)
{
    const QVariant v = value(map, key);
    if (v.isNull() || !isInteger(v))
        wrongType(key, v);
    return v.toLongLong();
}

std::optional<QString> optionalText(const QVariantMap &map, const char *key)
{
    const QVariant v = value(map, key);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        wrongType(key, v);
    return v.toString();
}

QString requiredText(const QVariantMap &map, const char *key)
{
    const QVariant v = value(map, key);
    if (v.isNull() || v.typeId() != QMetaType::QString)
        wrongType(key, v);
    return v.toString();
}

double amount(const QVariantMap &map, const char *key)
{
    const QVariant v = value(map, key);
    if (v.isNull())
        return 0;
    if (!isNumber(v))
        wrongType(key, v);
    return v.toDouble();
}

QVariant orNull(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

KasSesiPembayaran KasSesiPembayaran::fromMap(const QVariantMap &map)
{
    KasSesiPembayaran p;
    p.id = optionalInt(map, "id");
    p.idKasSesi = optionalInt(map, "id_kas_sesi");
    p.jenisKas = optionalText(map, "jenis_kas").value_or(QString());
    p.saldoAwal = amount(map, "saldo_awal");
    p.saldoAkhirSistem = amount(map, "saldo_akhir_sistem");
    p.saldoAkhirAktual = amount(map, "saldo_akhir_aktual");
    p.selisih = amount(map, "selisih");
    return p;
}

QVariantMap KasSesiPembayaran::toMap() const
{
    return {
        { QStringLiteral("id"), orNull(id) },
        { QStringLiteral("id_kas_sesi"), orNull(idKasSesi) },
        { QStringLiteral("jenis_kas"), jenisKas },
        { QStringLiteral("saldo_awal"), saldoAwal },
        { QStringLiteral("saldo_akhir_sistem"), saldoAkhirSistem },
        { QStringLiteral("saldo_akhir_aktual"), saldoAkhirAktual },
        { QStringLiteral("selisih"), selisih },
    };
}

KasSesi KasSesi::fromMap(const QVariantMap &map)
{
    KasSesi s;
    s.id = optionalInt(map, "id");
    s.userId = requiredInt(map, "user_id");
    s.waktuBuka = requiredText(map, "waktu_buka");
    s.createdAt = requiredText(map, "created_at");
    s.waktuTutup = optionalText(map, "waktu_tutup");
    s.keterangan = optionalText(map, "keterangan");
    s.status = optionalText(map, "status").value_or(QStringLiteral("OPEN"));
    return s;
}

QVariantMap KasSesi::toMap() const
{
    return {
        { QStringLiteral("id"), orNull(id) },
        { QStringLiteral("user_id"), userId },
        { QStringLiteral("waktu_buka"), waktuBuka },
        { QStringLiteral("waktu_tutup"), orNull(waktuTutup) },
        { QStringLiteral("status"), status },
        { QStringLiteral("keterangan"), orNull(keterangan) },
        { QStringLiteral("created_at"), createdAt },
    };
}
