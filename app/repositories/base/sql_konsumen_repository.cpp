/*
 * Reads and edits customers and moves their savings over the handle the source gives. Plain
 * look-ups are one statement each, while a change of customer data and a savings movement run in a
 * transaction because they touch more than one row. The three public savings writes only fill a
 * Movement; moveSavings then checks it, books it in SavingsLedger and records its write key.
 * Balances are read from the customer's own row, the history from tabungan_mutasi, and old debt
 * from the sales that carry his phone.
 */
#include "sql_konsumen_repository.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "device_writes.h"
#include "formats/iso_date.h"
#include "ledgers.h"
#include "money.h"
#include "repository_support.h"

#include <algorithm>
#include <cmath>

namespace {

// An absent id becomes an empty QVariant rather than 0, so it can't be mistaken for a row numbered
// 0.
QVariant optionalId(const std::optional<qint64> &id)
{
    return id ? QVariant(*id) : QVariant();
}

} // namespace

SqlKonsumenRepository::SqlKonsumenRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

Rows SqlKonsumenRepository::getAllKonsumen()
{
    return db().query(QStringLiteral("SELECT * FROM konsumen ORDER BY id DESC"));
}

// The number is compared as given, untrimmed, and each customer who has it comes back.
Rows SqlKonsumenRepository::getKonsumenByNoHp(const QString &noHp)
{
    return db().query(QStringLiteral("SELECT * FROM konsumen WHERE no_hp = ?"), { noHp });
}

Rows SqlKonsumenRepository::cariKonsumenByNama(const QString &text)
{
    // LIKE ignores letter case on both engines, so the name needs no LOWER()
    // of its own, which keeps the scan of a large customer list short.
    Database &d = db();
    // At most ten matches; without an ORDER BY, which ten is up to the engine.
    return d.query(QStringLiteral("SELECT * FROM konsumen WHERE ") + repo::likeClause(d, QStringLiteral("nama"))
            + QStringLiteral(" LIMIT 10"),
        { repo::containsPattern(text.toLower()) });
}

qint64 SqlKonsumenRepository::insertKonsumen(const Row &row)
{
    return db().insert(QStringLiteral("konsumen"), row);
}

// Returns the count from the customer update alone; sales moved to a new phone are not in it.
int SqlKonsumenRepository::updateKonsumen(qint64 id, const Row &row)
{
    Database &d = db();
    return d.transaction([&] {
        const QString hp = QStringLiteral("no_hp");
        // Read before the update, which overwrites the old phone, and with the dialect's lock
        // clause so the number can't change in between. An unknown id leaves the old phone empty,
        // and no sale is touched.
        const auto was
            = d.queryOne(QStringLiteral("SELECT no_hp FROM konsumen WHERE id = ?") + d.dialect().forUpdate(), { id });
        const int changed = d.update(QStringLiteral("konsumen"), row, QStringLiteral("id = ?"), { id });
        // His sales name him by the phone he had: they follow him to the new
        // one, so his debt, its billing and the till's look-up stay his.
        const QString oldPhone = was ? rowval::textOr(was->value(hp), QString()).trimmed() : QString();
        // Sales follow only when the row brings a different, non-empty phone: 0811 to 0812 moves
        // them, while 0811 with stray blanks around it counts as unchanged. Leaving no_hp out or
        // clearing it keeps the sales under the old phone.
        if (row.contains(hp) && !oldPhone.isEmpty()) {
            const QString newPhone = rowval::textOr(row.value(hp), QString()).trimmed();
            if (!newPhone.isEmpty() && newPhone != oldPhone)
                d.exec(QStringLiteral("UPDATE penjualan SET no_hp = ? WHERE no_hp = ?"), { newPhone, oldPhone });
        }
        return changed;
    });
}

int SqlKonsumenRepository::deleteKonsumen(qint64 id)
{
    return db().remove(QStringLiteral("konsumen"), QStringLiteral("id = ?"), { id });
}

double SqlKonsumenRepository::getHutangLama(const QString &noHp)
{
    // Each sale's remainder in whole rupiah, as a payment of old debt settles
    // it: a debt of 1.500,5 is paid in full with 1.501.
    const Rows open = db().query(
        QStringLiteral("SELECT total, bayar FROM penjualan WHERE no_hp = ? AND is_hutang = 1 AND ") + Money::owedSql(),
        { noHp });
    // Each remainder is rounded before it is added: two debts of 1.500,5 make 3.002, where
    // rounding their sum would give 3.001. No open sale gives 0.
    double owed = 0;
    for (const Row &s : open)
        owed += Money::owed(rowval::numberOr(s.value(QStringLiteral("total")), 0),
            rowval::numberOr(s.value(QStringLiteral("bayar")), 0));
    return owed;
}

// The ledger takes the sale first and the customer second, the reverse of this method. Both are
// qint64, so a swap would compile unnoticed.
double SqlKonsumenRepository::getTabunganKembaliEdit(qint64 idKonsumen, qint64 idPenjualan)
{
    return SavingsLedger::givenBackBy(db(), idPenjualan, idKonsumen);
}

double SqlKonsumenRepository::getSaldoTabungan(qint64 idKonsumen)
{
    return rowval::numberOr(
        db().scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { idKonsumen }));
}

// Balances below zero are left out rather than set off: 50.000 and -10.000 give 50.000.
double SqlKonsumenRepository::getTotalSemuaTabungan()
{
    return rowval::numberOr(
        db().scalar(QStringLiteral("SELECT SUM(saldo_tabungan) FROM konsumen WHERE saldo_tabungan > 0")));
}

// Newest first by id. The limit goes into the text as a number, and a negative one becomes 0,
// which returns no rows, because some engines read a negative LIMIT as no limit at all.
Rows SqlKonsumenRepository::getMutasiTabungan(qint64 idKonsumen, int limit)
{
    return db().query(QStringLiteral("SELECT * FROM tabungan_mutasi WHERE id_konsumen = ? ORDER BY id DESC LIMIT ")
            + QString::number(std::max(0, limit)),
        { idKonsumen });
}

// A request may bring its own kind, such as KEMBALIAN, which moveSavings words as part of a sale;
// an empty kind is booked as SETOR.
void SqlKonsumenRepository::setorTabungan(const SetorTabunganRequest &r)
{
    Movement m;
    m.idKonsumen = r.idKonsumen;
    m.nominal = r.nominal;
    m.direction = Direction::In;
    m.jenis = r.jenis.isEmpty() ? QStringLiteral("SETOR") : r.jenis;
    m.jenisKas = r.jenisKas;
    m.idPenjualan = optionalId(r.idPenjualan);
    m.sessionId = optionalId(r.sessionId);
    m.catatan = r.catatan;
    m.createdBy = optionalId(r.createdBy);
    m.writeKey = r.writeKey;
    moveSavings(m);
}

// A withdrawal belongs to no sale or session, so both ids stay empty. The message is what the
// debit gets for a balance that is too small.
void SqlKonsumenRepository::tarikTabungan(const TarikTabunganRequest &r)
{
    Movement m;
    m.idKonsumen = r.idKonsumen;
    m.nominal = r.nominal;
    m.direction = Direction::Out;
    m.jenis = QStringLiteral("TARIK");
    m.jenisKas = r.jenisKas;
    m.catatan = r.catatan;
    m.createdBy = optionalId(r.createdBy);
    m.insufficientMessage = QStringLiteral("Saldo tabungan tidak mencukupi untuk penarikan ini.");
    m.writeKey = r.writeKey;
    moveSavings(m);
}

// The cash type is fixed to Tabungan, since the money comes from the balance and not from a
// drawer. No write key is set, so moveSavings passes on an empty one.
void SqlKonsumenRepository::pakaiTabunganBelanja(const PakaiTabunganRequest &r)
{
    Movement m;
    m.idKonsumen = r.idKonsumen;
    m.nominal = r.nominal;
    m.direction = Direction::Out;
    m.jenis = QStringLiteral("PAKAI_BELANJA");
    m.jenisKas = QStringLiteral("Tabungan");
    m.idPenjualan = r.idPenjualan;
    m.sessionId = optionalId(r.sessionId);
    m.catatan = r.catatan;
    m.createdBy = optionalId(r.createdBy);
    m.insufficientMessage = QStringLiteral("Saldo tabungan tidak mencukupi untuk pembayaran.");
    moveSavings(m);
}

void SqlKonsumenRepository::moveSavings(const Movement &m)
{
    // Zero or less moves nothing; a value that is no number or beyond any
    // shop's reach is refused.
    if (std::isfinite(m.nominal) && m.nominal <= 0)
        return;
    // The finite test above matters for minus infinity, which is below zero and would otherwise
    // return silently instead of being refused here.
    const double nominal = Money::amount(m.nominal, QStringLiteral("Nominal tabungan"));
    // Tested again because the value Money::amount returned is the one booked.
    if (nominal <= 0)
        return;
    SavingsLedger::Move move;
    move.idKonsumen = m.idKonsumen;
    move.nominal = nominal;
    move.jenis = m.jenis;
    move.jenisKas = m.jenisKas;
    move.idPenjualan = m.idPenjualan;
    move.sessionId = m.sessionId;
    move.catatan = m.catatan;
    move.createdBy = m.createdBy;
    Database &d = db();
    d.transaction([&] {
        // A push carries sales and debt payments, never savings movements.
        const bool ofASale = m.jenis == QLatin1String("PAKAI_BELANJA") || m.jenis == QLatin1String("KEMBALIAN");
        // Asked before anything is written. The sale kinds are tested first, as PAKAI_BELANJA also
        // goes out and would otherwise be called a withdrawal.
        DeviceWrites::refuseOnClient(d,
            ofASale                             ? QStringLiteral("Pembayaran dengan tabungan pelanggan")
                : m.direction == Direction::Out ? QStringLiteral("Penarikan tabungan")
                                                : QStringLiteral("Setoran tabungan"));
        // The key is checked before the money moves and recorded after it, inside the same
        // transaction, so that key and movement stand or fall together.
        WriteKey::check(d, m.writeKey,
            m.direction == Direction::Out ? QStringLiteral("Penarikan tabungan") : QStringLiteral("Setoran tabungan"));
        if (m.direction == Direction::Out)
            SavingsLedger::debit(d, move, m.insufficientMessage);
        else
            SavingsLedger::credit(d, move);
        // The id kept with the key is the customer's, not that of the new movement.
        WriteKey::record(d, m.writeKey, QStringLiteral("tabungan_mutasi"), m.idKonsumen);
    });
}
