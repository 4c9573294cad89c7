/*
 * Converts between a QVariantMap keyed by column name and a CoaModel; both directions spell the
 * same seven keys, so a key renamed in one must be renamed in the other.
 */
#include "coa_model.h"

#include "database/row_values.h"

using namespace rowval::textform;

CoaModel CoaModel::fromMap(const QVariantMap &map)
{
    CoaModel m;
    m.id = optionalInt(map, QStringLiteral("id"));
    m.kodeAkun = textOr(map, QStringLiteral("kode_akun"), QString());
    m.namaAkun = textOr(map, QStringLiteral("nama_akun"), QString());
    // The fallbacks for these two go together: ASET with DEBIT.
    m.tipe = textOr(map, QStringLiteral("tipe"), QStringLiteral("ASET"));
    m.saldoNormal = textOr(map, QStringLiteral("saldo_normal"), QStringLiteral("DEBIT"));
    m.isSystem = intOr(map, QStringLiteral("is_system"), 0);
    m.createdAt = optionalText(map, QStringLiteral("created_at"));
    return m;
}

QVariantMap CoaModel::toMap() const
{
    QVariantMap map {
        { QStringLiteral("kode_akun"), kodeAkun },
        { QStringLiteral("nama_akun"), namaAkun },
        { QStringLiteral("tipe"), tipe },
        { QStringLiteral("saldo_normal"), saldoNormal },
        { QStringLiteral("is_system"), isSystem },
    };
    // An unset id or createdAt leaves its key out instead of adding a null, so the map holds five
    // to seven entries.
    if (id)
        map.insert(QStringLiteral("id"), *id);
    if (createdAt)
        map.insert(QStringLiteral("created_at"), *createdAt);
    return map;
}
