#pragma once

#include "database.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

// A write refused because what it may not exceed changed since the page read
// it (another till, another PC, a second press): the message names what
// changed, and nothing of the write was stored.
class LimitRefused : public DbError {
public:
    using DbError::DbError;
};

// A write whose key is stored already: an earlier press stored it (its
// answer was lost on the way back), so this one stored nothing.
class AlreadyStored : public DbError {
public:
    AlreadyStored(const QString &message, qint64 id, const QString &referensi);
    qint64 id() const { return m_id; }
    QString referensi() const { return m_referensi; }

private:
    qint64 m_id = 0;
    QString m_referensi;
};

// A key of its own for each write that a retry must not store twice. The
// page makes one for what it is about to store and keeps it until the write
// is known to be stored; each press sends the same key.
namespace WriteKey {

QString make();
// First step of the write's unit of work: throws AlreadyStored when a write
// under this key is stored already. `what` names the write for the message
// ("Transaksi", "Pembelian"). An empty key checks nothing.
void check(Database &d, const QString &key, const QString &what);
// Last step of the write's unit of work: stores the key with the row it
// became, and has the handle look it up should the COMMIT's answer be lost.
void record(Database &d, const QString &key, const QString &tabel, qint64 id, const QString &referensi = {});
// check and record in one statement, for a write that knows its row by
// now and has nothing before it that a stored twin would refuse: stores the
// key with the row, or throws AlreadyStored (as check) when it is stored
// already. A second device with the same key waits for the first to end.
void claim(Database &d, const QString &key, const QString &what, const QString &tabel, qint64 id,
    const QString &referensi = {});
// Forgets keys of a month ago; when a database is opened, outside the writes
// (so two tills' writes never wait on each other's clean-up).
void prune(Database &d);

} // namespace WriteKey

// The key a page or dialog holds for the write it is about to store: the same
// choice pressed again (after an answer that never came) gets the same key, a
// changed choice a new one. `clear` once the write is known to be stored.
class HeldWriteKey {
public:
    QString keyFor(const QVariantList &choice);
    void clear();

private:
    QString m_key;
    QByteArray m_for;
};
