/*
 * Turns a journal voucher between its row map and a record; the lines are handed in beside the
 * map, since they are rows of their own.
 */
#include "jurnal_model.h"

#include "database/row_values.h"

using namespace rowval::textform;

JurnalModel JurnalModel::fromMap(const QVariantMap &map, const QList<JurnalDetailModel> &details)
{
    JurnalModel m;
    m.id = optionalInt(map, QStringLiteral("id"));
    m.noJurnal = textOr(map, QStringLiteral("no_jurnal"), QString());
    m.tanggal = textOr(map, QStringLiteral("tanggal"), QString());
    // A row without a reference type counts as a manual entry, the same default the struct has.
    m.tipeReferensi = textOr(map, QStringLiteral("tipe_referensi"), QStringLiteral("MANUAL"));
    m.idReferensi = intOr(map, QStringLiteral("id_referensi"), 0);
    m.keterangan = optionalText(map, QStringLiteral("keterangan"));
    // Both totals are taken as stored and not summed from details, so code that changes the lines
    // must set the totals too before toMap writes them.
    m.totalDebit = realOr(map, QStringLiteral("total_debit"), 0.0);
    m.totalKredit = realOr(map, QStringLiteral("total_kredit"), 0.0);
    m.createdAt = textOr(map, QStringLiteral("created_at"), QString());
    m.details = details;
    return m;
}

QVariantMap JurnalModel::toMap() const
{
    QVariantMap map {
        { QStringLiteral("no_jurnal"), noJurnal },
        { QStringLiteral("tanggal"), tanggal },
        { QStringLiteral("tipe_referensi"), tipeReferensi },
        { QStringLiteral("id_referensi"), idReferensi },
        { QStringLiteral("keterangan"), keterangan ? QVariant(*keterangan) : QVariant() },
        { QStringLiteral("total_debit"), totalDebit },
        { QStringLiteral("total_kredit"), totalKredit },
        { QStringLiteral("created_at"), createdAt },
    };
    if (id)
        map.insert(QStringLiteral("id"), *id);
    return map;
}
