/*
 * Stores cash shifts and their figure rows, one per cash type, in kas_sesi and
 * kas_sesi_pembayaran, and reads them back as records. A shift goes in first, because its figure
 * rows carry the shift's id in id_kas_sesi; later figures pass through updateSessionPayment, and
 * closeSession ends the shift. Each call asks the source for its database, and no shift is held in
 * memory between calls.
 */
#include "kas_sesi_dao.h"

#include "database/database_provider.h"
#include "database/database_source.h"

#include <QDate>

namespace {

// Leaves the key out of the insert when the record has none, so that the database assigns it. A
// map without any "id" passes through unchanged, since a missing value also reads as null.
QVariantMap withoutNullId(QVariantMap row)
{
    if (row.value(QStringLiteral("id")).isNull())
        row.remove(QStringLiteral("id"));
    return row;
}

// The day after a "yyyy-MM-dd" text, for half-open day ranges.
QString dayAfter(const QString &date)
{
    // Only the first ten characters count, so a time of day is dropped: "2024-02-29 18:30" gives
    // "2024-03-01". Text that is no date comes back whole.
    const QDate d = QDate::fromString(date.left(10), Qt::ISODate);
    return d.isValid() ? d.addDays(1).toString(Qt::ISODate) : date;
}

} // namespace

KasSesiDao::KasSesiDao(DatabaseSource source)
    : m_source(source ? std::move(source) : localDatabaseSource())
{
}

qint64 KasSesiDao::insertSession(const KasSesi &session)
{
    return database().insert(QStringLiteral("kas_sesi"), withoutNullId(session.toMap()));
}

void KasSesiDao::insertSessionPayment(const KasSesiPembayaran &payment)
{
    database().insert(QStringLiteral("kas_sesi_pembayaran"), withoutNullId(payment.toMap()));
}

std::optional<KasSesi> KasSesiDao::getActiveSession(qint64 userId, const std::optional<QString> &kup)
{
    const auto row = kup
        ? database().queryOne(QStringLiteral("SELECT * FROM kas_sesi WHERE user_id = ? AND status = 'OPEN' AND "
                                             "(kup IS NULL OR kup = ?) ORDER BY waktu_buka DESC LIMIT 1"),
            { userId, *kup })
        : database().queryOne(QStringLiteral("SELECT * FROM kas_sesi WHERE user_id = ? AND status = 'OPEN' "
                                             "ORDER BY waktu_buka DESC LIMIT 1"),
            { userId });
    if (!row)
        return std::nullopt;
    return KasSesi::fromMap(*row);
}

std::optional<KasSesi> KasSesiDao::openSessionOfDevice(const QString &kup)
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT * FROM kas_sesi WHERE kup = ? AND status = 'OPEN' ORDER BY waktu_buka DESC LIMIT 1"),
        { kup });
    if (!row)
        return std::nullopt;
    return KasSesi::fromMap(*row);
}

std::optional<KasSesi> KasSesiDao::getSessionById(qint64 id)
{
    const auto row = database().queryOne(QStringLiteral("SELECT * FROM kas_sesi WHERE id = ?"), { id });
    if (!row)
        return std::nullopt;
    return KasSesi::fromMap(*row);
}

QList<KasSesi> KasSesiDao::getAllSessions(const QString &startDate, const QString &endDate)
{
    QList<KasSesi> list;
    // Dates are compared as text, so the end must be the next day: "2024-05-31 23:59" sorts after
    // "2024-05-31" but before "2024-06-01".
    const Rows rows = database().query(QStringLiteral("SELECT * FROM kas_sesi WHERE waktu_buka >= ? AND waktu_buka < ? "
                                                      "ORDER BY waktu_buka DESC"),
        { startDate.left(10), dayAfter(endDate) });
    for (const Row &r : rows)
        list.append(KasSesi::fromMap(r));
    return list;
}

QHash<qint64, QList<KasSesiPembayaran>> KasSesiDao::getSessionPaymentsOf(
    const QString &startDate, const QString &endDate)
{
    QHash<qint64, QList<KasSesiPembayaran>> bySession;
    const Rows rows = database().query(QStringLiteral("SELECT p.* FROM kas_sesi_pembayaran p JOIN kas_sesi s ON s.id = "
                                                      "p.id_kas_sesi WHERE s.waktu_buka >= ? AND s.waktu_buka < ? "
                                                      "ORDER BY p.id"),
        { startDate.left(10), dayAfter(endDate) });
    for (const Row &r : rows) {
        const KasSesiPembayaran p = KasSesiPembayaran::fromMap(r);
        // Rows arrive in id order, so each shift's list keeps the order getSessionPayments gives.
        // A shift without figure rows gets no entry in the hash.
        bySession[p.idKasSesi.value_or(0)].append(p);
    }
    return bySession;
}

QList<KasSesiPembayaran> KasSesiDao::getSessionPayments(qint64 idKasSesi)
{
    QList<KasSesiPembayaran> list;
    const Rows rows = database().query(
        QStringLiteral("SELECT * FROM kas_sesi_pembayaran WHERE id_kas_sesi = ? ORDER BY id"), { idKasSesi });
    for (const Row &r : rows)
        list.append(KasSesiPembayaran::fromMap(r));
    return list;
}

void KasSesiDao::closeSession(qint64 id, const QString &waktuTutup, const QString &keterangan)
{
    // The row is found by id alone, whatever its status, so closing a shift again replaces its
    // closing time and note.
    database().exec(
        QStringLiteral("UPDATE kas_sesi SET waktu_tutup = ?, status = 'CLOSED', keterangan = ? WHERE id = ?"),
        { waktuTutup, keterangan, id });
}

void KasSesiDao::updateSessionPayment(const KasSesiPembayaran &payment)
{
    Database &db = database();
    // Without a shift id the query binds NULL, and "id_kas_sesi = NULL" matches no row in SQL, so
    // such a record always takes the insert path below.
    const QVariant idKasSesi = payment.idKasSesi ? QVariant(*payment.idKasSesi) : QVariant();
    const auto existing
        = db.queryOne(QStringLiteral("SELECT id FROM kas_sesi_pembayaran WHERE id_kas_sesi = ? AND jenis_kas = ?"),
            { idKasSesi, payment.jenisKas });
    if (!existing) {
        KasSesiPembayaran fresh = payment;
        // A new row takes a key of its own; a stale id could hit another row.
        fresh.id.reset();
        insertSessionPayment(fresh);
        return;
    }
    QVariantMap values = payment.toMap();
    // The row keeps its own key: the record's id is never written.
    values.remove(QStringLiteral("id"));
    // The filter is the same pair the lookup used, so the record's own id plays no part in which
    // row is written.
    db.update(QStringLiteral("kas_sesi_pembayaran"), values, QStringLiteral("id_kas_sesi = ? AND jenis_kas = ?"),
        { idKasSesi, payment.jenisKas });
}
