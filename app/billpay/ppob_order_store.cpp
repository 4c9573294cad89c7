/*
 * Keeps the ppob_order table, one row per cart line key, and carries an outcome learnt late over
 * to the sale line in penjualan_detail. Reads of whole orders select one shared column list and go
 * through one row mapper, so a new column has to be added to both as well as to the save. An order
 * is saved as its state changes, linkSale ties it to a sale, and settle closes it while its stored
 * status is still an open one. Methods fetch the database from the source on each call and hold no
 * reference between calls.
 */
#include "ppob_order_store.h"

#include "formats/iso_date.h"
#include "models/digital_line_marks.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace billpay {
namespace {

const QString kColumns = QStringLiteral(
    "line_key, vo_id, nomor_tujuan, harga, tr_id, status, sn_token, pesan, baris, id_penjualan, created_at");

// settle also passes a row holding just status and tr_id, so columns that were not selected have
// to read as empty here, and only those two fields of its result mean anything.
PpobOrderRow rowOf(const Row &row)
{
    PpobOrderRow r;
    r.lineKey = row.value(QStringLiteral("line_key")).toString();
    r.voId = row.value(QStringLiteral("vo_id")).toLongLong();
    r.nomorTujuan = row.value(QStringLiteral("nomor_tujuan")).toString();
    r.harga = row.value(QStringLiteral("harga")).toDouble();
    // A NULL tr_id becomes 0, which save turns back into NULL.
    r.trId = row.value(QStringLiteral("tr_id")).toLongLong();
    r.status = row.value(QStringLiteral("status")).toString();
    r.snToken = row.value(QStringLiteral("sn_token")).toString();
    r.pesan = row.value(QStringLiteral("pesan")).toString();
    // Text that is not a JSON object leaves baris empty, and a save of such a row then leaves the
    // stored column alone.
    const QJsonDocument baris = QJsonDocument::fromJson(row.value(QStringLiteral("baris")).toString().toUtf8());
    if (baris.isObject())
        r.baris = baris.object().toVariantMap();
    r.idPenjualan = row.value(QStringLiteral("id_penjualan")).toLongLong();
    r.createdAt = row.value(QStringLiteral("created_at")).toString();
    return r;
}

} // namespace

const QString PpobOrderStore::kFailedPrefix = DigitalLineMarks::failedPrefix();

bool PpobOrderRow::unknown() const
{
    // unknownOrders has the same two words in its SQL, so a change to the open statuses has to be
    // made in both places.
    return status == QLatin1String("terkirim") || status == QLatin1String("pending");
}

PpobOrderStore::PpobOrderStore(DatabaseSource source)
    : m_source(std::move(source))
{
}

std::optional<PpobOrderRow> PpobOrderStore::find(const QString &lineKey)
{
    Database &db = m_source();
    const auto row = db.queryOne(
        QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM ppob_order WHERE line_key = ?"), { lineKey });
    if (!row)
        return std::nullopt;
    return rowOf(*row);
}

// Updates by line key first and inserts when no row matched, inside one transaction. A row without
// baris or id_penjualan leaves the stored values of those columns as they are, so an update from a
// partly filled row does not erase the cart line or the link to the sale.
void PpobOrderStore::save(const PpobOrderRow &row)
{
    Database &db = m_source();
    const QString now = IsoDate::now();
    // An order id of 0 is written as NULL, which keeps it out of knownTrIds and out of the
    // duplicate check in settle.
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
    if (!row.baris.isEmpty()) {
        values.insert(QStringLiteral("baris"),
            QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row.baris)).toJson(QJsonDocument::Compact)));
    }
    if (row.idPenjualan > 0)
        values.insert(QStringLiteral("id_penjualan"), row.idPenjualan);
    db.transaction([&] {
        const int changed
            = db.update(QStringLiteral("ppob_order"), values, QStringLiteral("line_key = ?"), { row.lineKey });
        if (changed == 0) {
            values.insert(QStringLiteral("line_key"), row.lineKey);
            // Set on insert alone and taken from the clock, not from row.createdAt, so later
            // updates keep the time that nextSameOrderAfter compares.
            values.insert(QStringLiteral("created_at"), now);
            db.insert(QStringLiteral("ppob_order"), values);
        }
    });
}

QList<PpobOrderRow> PpobOrderStore::unknownOrders()
{
    QList<PpobOrderRow> out;
    for (const Row &row : m_source().query(QStringLiteral("SELECT ") + kColumns
             + QStringLiteral(" FROM ppob_order WHERE status IN ('terkirim', 'pending') ORDER BY id")))
        out.append(rowOf(row));
    return out;
}

QSet<qint64> PpobOrderStore::knownTrIds()
{
    QSet<qint64> ids;
    for (const Row &row : m_source().query(QStringLiteral("SELECT tr_id FROM ppob_order WHERE tr_id IS NOT NULL")))
        ids.insert(row.value(QStringLiteral("tr_id")).toLongLong());
    return ids;
}

// A key without an order row matches nothing and is passed over silently.
void PpobOrderStore::linkSale(const QStringList &lineKeys, qint64 idPenjualan)
{
    Database &db = m_source();
    for (const QString &k : lineKeys) {
        db.exec(QStringLiteral("UPDATE ppob_order SET id_penjualan = ?, updated_at = ? WHERE line_key = ?"),
            { idPenjualan, IsoDate::now(), k });
    }
}

// created_at is compared as text, which follows time order for ISO timestamps. MIN over no rows
// gives NULL, hence the empty string. The comparison is strict, so an order recorded at the very
// same timestamp is not found.
QString PpobOrderStore::nextSameOrderAfter(const PpobOrderRow &row)
{
    return m_source()
        .scalar(QStringLiteral("SELECT MIN(created_at) FROM ppob_order WHERE nomor_tujuan = ? AND harga = ? "
                               "AND created_at > ? AND line_key <> ?"),
            { row.nomorTujuan, row.harga, row.createdAt, row.lineKey })
        .toString();
}

bool PpobOrderStore::settle(const PpobOrderRow &row)
{
    Database &db = m_source();
    return db.transaction([&] {
        // Read under the record's lock: a second till that learnt the same
        // outcome finds it settled and offers nothing.
        const auto stored = db.queryOne(
            QStringLiteral("SELECT status, tr_id FROM ppob_order WHERE line_key = ?") + db.dialect().forUpdate(),
            { row.lineKey });
        if (!stored)
            return false;
        const PpobOrderRow was = rowOf(*stored);
        if (!was.unknown())
            return false;
        // An id the record already carries needs no lookup; a newly matched one is refused when
        // another line key holds it.
        if (row.trId > 0 && was.trId != row.trId
            && db.queryOne(QStringLiteral("SELECT id FROM ppob_order WHERE tr_id = ? AND line_key <> ?"),
                { row.trId, row.lineKey }))
            return false;
        // save opens a transaction inside this one and has to join it, so that the order row and
        // the sale line are committed together.
        save(row);
        // With no sale linked, or with a status that is still open, the order row is all there is
        // to write.
        if (row.idPenjualan <= 0 || row.unknown())
            return true;
        // The sale stored the line as pending: it now says what came of it.
        const QString text = row.status == QLatin1String("sukses")
            ? (row.snToken.trimmed().isEmpty() ? QStringLiteral("-") : row.snToken)
            : kFailedPrefix + row.pesan;
        // The line is looked for by target first, then among the sale's other pending digital
        // lines. Writing the text removes the pending mark, so with two pending lines for one
        // number the first settle takes the lower id and the second finds the other.
        const auto line = db.queryOne(QStringLiteral("SELECT id FROM penjualan_detail WHERE id_penjualan = ? AND "
                                                     "is_digital = 1 AND sn_token = ? AND nomor_tujuan = ? "
                                                     "ORDER BY id"),
            { row.idPenjualan, DigitalLineMarks::pending(),
                row.baris.value(QStringLiteral("nomor_tujuan"), row.nomorTujuan) });
        const auto any = line ? line
                              : db.queryOne(QStringLiteral("SELECT id FROM penjualan_detail WHERE id_penjualan = ? "
                                                           "AND is_digital = 1 AND sn_token = ? ORDER BY id"),
                                  { row.idPenjualan, DigitalLineMarks::pending() });
        if (any)
            db.exec(QStringLiteral("UPDATE penjualan_detail SET sn_token = ? WHERE id = ?"),
                { text, any->value(QStringLiteral("id")) });
        return true;
    });
}

QString PpobOrderStore::noFakturOf(qint64 idPenjualan)
{
    if (idPenjualan <= 0)
        return {};
    return m_source()
        .scalar(QStringLiteral("SELECT no_faktur FROM penjualan WHERE id = ?"), { idPenjualan })
        .toString();
}

} // namespace billpay
