/*
 * Turns one journal line between a database row map and a record, field by field. A missing id or
 * note stays unset, while the other columns have a plain default.
 */
#include "jurnal_detail_model.h"

#include "database/row_values.h"

using namespace rowval::textform;

JurnalDetailModel JurnalDetailModel::fromMap(const QVariantMap &map)
{
    JurnalDetailModel m;
    m.id = optionalInt(map, QStringLiteral("id"));
    m.idJurnal = intOr(map, QStringLiteral("id_jurnal"), 0);
    m.idCoa = intOr(map, QStringLiteral("id_coa"), 0);
    m.kodeAkun = textOr(map, QStringLiteral("kode_akun"), QString());
    m.namaAkun = textOr(map, QStringLiteral("nama_akun"), QString());
    m.debit = realOr(map, QStringLiteral("debit"), 0.0);
    m.kredit = realOr(map, QStringLiteral("kredit"), 0.0);
    m.catatan = optionalText(map, QStringLiteral("catatan"));
    return m;
}

QVariantMap JurnalDetailModel::toMap() const
{
    // catatan is written even when unset, as a null, so its key is in the map either way; an unset
    // id is left out altogether.
    QVariantMap map {
        { QStringLiteral("id_jurnal"), idJurnal },
        { QStringLiteral("id_coa"), idCoa },
        { QStringLiteral("kode_akun"), kodeAkun },
        { QStringLiteral("nama_akun"), namaAkun },
        { QStringLiteral("debit"), debit },
        { QStringLiteral("kredit"), kredit },
        { QStringLiteral("catatan"), catatan ? QVariant(*catatan) : QVariant() },
    };
    if (id)
        map.insert(QStringLiteral("id"), *id);
    return map;
}
