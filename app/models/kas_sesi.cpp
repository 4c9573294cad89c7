/*
 * Turns cash shift rows and their figures per cash type into records and back. Reading goes
 * through small local helpers that look a column up by its key and hand the value to a strict
 * reader, so a value of the wrong type stops the read instead of turning into a default. The key
 * goes along as the reader's last argument. Writing keeps the full set of columns in the map, with
 * a null for an optional field that is unset.
 */
#include "kas_sesi.h"

#include "database/row_values.h"

namespace {

QString label(const char *key)
{
    return QLatin1String(key);
}

std::optional<qint64> optionalInt(const QVariantMap &map, const char *key)
{
    return rowval::strictOptionalInt(map.value(label(key)), label(key));
}

qint64 requiredInt(const QVariantMap &map, const char *key)
{
    return rowval::strictInt(map.value(label(key)), label(key));
}

std::optional<QString> optionalText(const QVariantMap &map, const char *key)
{
    return rowval::strictOptionalText(map.value(label(key)), label(key));
}

QString requiredText(const QVariantMap &map, const char *key)
{
    return rowval::strictText(map.value(label(key)), label(key));
}

// The 0.0 stands in for an amount the row does not have; a value of the wrong type still throws.
double amount(const QVariantMap &map, const char *key)
{
    return rowval::strictNumberOr(map.value(label(key)), 0.0, label(key));
}

QVariant orNull(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// A text that is set but empty stays an empty text; only an unset one becomes null.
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
    // The difference is read as stored, not worked out from the two closing balances.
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
    // pembayaran stays unset here, which differs from an empty list: the figures have not been
    // loaded.
    KasSesi s;
    s.id = optionalInt(map, "id");
    s.userId = requiredInt(map, "user_id");
    s.waktuBuka = requiredText(map, "waktu_buka");
    s.createdAt = requiredText(map, "created_at");
    s.waktuTutup = optionalText(map, "waktu_tutup");
    s.keterangan = optionalText(map, "keterangan");
    s.status = optionalText(map, "status").value_or(QStringLiteral("OPEN"));
    s.kup = optionalText(map, "kup");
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
        { QStringLiteral("kup"), orNull(kup) },
    };
}
