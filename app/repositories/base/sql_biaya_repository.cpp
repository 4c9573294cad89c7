/*
 * Reads, stores and deletes expense rows in the table biaya, on the handle that m_source() returns
 * in each call. Both writes open a Transaction and commit as their last step, so an expense is
 * stored together with its write-key record and deleted together with its journal reversal.
 */
#include "sql_biaya_repository.h"

#include "database/write_key.h"
#include "device_writes.h"
#include "repositories/base/journal_reversal.h"
#include "repositories/base/shift_stamp.h"

SqlBiayaRepository::SqlBiayaRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

RowTable SqlBiayaRepository::getBiaya(const QString &date)
{
    if (date.isEmpty())
        return m_source().queryTable(QStringLiteral("SELECT * FROM biaya ORDER BY id DESC"));
    // Equality, not a range: one call lists one date, while an empty date above lists the whole
    // table.
    return m_source().queryTable(QStringLiteral("SELECT * FROM biaya WHERE tanggal = ? ORDER BY id DESC"), { date });
}

qint64 SqlBiayaRepository::insertBiaya(const QVariantMap &row, const QString &writeKey)
{
    Database &d = m_source();
    Transaction t(d);
    DeviceWrites::refuseOnClient(d, QStringLiteral("Pengeluaran (biaya)"));
    // The key is checked before anything is written, and recorded only after the insert because
    // the record needs the new row's id.
    WriteKey::check(d, writeKey, QStringLiteral("Pengeluaran"));
    // An expense carries a date only: the shift that paid it is stamped on it.
    QVariantMap stamped = row;
    // The caller's session_id is only an input here: insert() on the map replaces it with what
    // forMoney returns.
    stamped.insert(QStringLiteral("session_id"), ShiftStamp::forMoney(d, row.value(QStringLiteral("session_id"))));
    stamped.insert(QStringLiteral("created_by"), ShiftStamp::userOr(row.value(QStringLiteral("created_by"))));
    const qint64 id = d.insert(QStringLiteral("biaya"), stamped);
    WriteKey::record(d, writeKey, QStringLiteral("biaya"), id);
    t.commit();
    return id;
}

void SqlBiayaRepository::deleteBiaya(qint64 id)
{
    Database &d = m_source();
    Transaction t(d);
    // The reversal goes first, while the expense row that the id names still exists.
    JournalReversal::reverseExpense(d, id);
    d.remove(QStringLiteral("biaya"), QStringLiteral("id = ?"), { id });
    t.commit();
}
