#include "ppob_order_store.h"

#include "formats/iso_date.h"

namespace billpay {

PpobOrderStore::PpobOrderStore(DatabaseSource source)
    : m_source(std::move(source))
{
}

std::optional<PpobOrderRow> PpobOrderStore::find(const QString &lineKey)
{
    Database &db = m_source();
    const auto row
        = db.queryOne(QStringLiteral("SELECT line_key, vo_id, nomor_tujuan, harga, tr_id, status, sn_token, pesan "
                                     "FROM ppob_order WHERE line_key = ?"),
            { lineKey });
    if (!row)
        return std::nullopt;
    PpobOrderRow r;
    r.lineKey = row->value(QStringLiteral("line_key")).toString();
    r.voId = row->value(QStringLiteral("vo_id")).toLongLong();
    r.nomorTujuan = row->value(QStringLiteral("nomor_tujuan")).toString();
    r.harga = row->value(QStringLiteral("harga")).toDouble();
    r.trId = row->value(QStringLiteral("tr_id")).toLongLong();
    r.status = row->value(QStringLiteral("status")).toString();
    r.snToken = row->value(QStringLiteral("sn_token")).toString();
    r.pesan = row->value(QStringLiteral("pesan")).toString();
    return r;
}

void PpobOrderStore::save(const PpobOrderRow &row)
{
    Database &db = m_source();
    const QString now = IsoDate::now();
    QVariantMap values {
        { QStringLiteral("vo_id"), row.voId },
        { QStringLiteral("nomor_tujuan"), row.nomorTujuan },
        { QStringLiteral("harga"), row.harga },
        { QStringLiteral("tr_id"), row.trId > 0 ? QVariant(row.trId) : QVariant() },
        { QStringLiteral("status"), row.status },
        { QStringLiteral("sn_token"), row.snToken },
        { QStringLiteral("pesan"), row.pesan },
        { QStringLiteral("updated_at"), now },
    };
    db.transaction([&] {
        const int changed
            = db.update(QStringLiteral("ppob_order"), values, QStringLiteral("line_key = ?"), { row.lineKey });
        if (changed == 0) {
            values.insert(QStringLiteral("line_key"), row.lineKey);
            values.insert(QStringLiteral("created_at"), now);
            db.insert(QStringLiteral("ppob_order"), values);
        }
    });
}

} // namespace billpay
