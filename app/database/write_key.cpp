/*
 * Keeps a retried write from being stored twice, by saving a unique key in the same transaction as
 * the row it belongs to. A write either calls check first and record last, or claim alone, which
 * does both in one INSERT. A key found again ends in AlreadyStored, carrying the id and reference
 * of the first write. HeldWriteKey sits on the page's side and decides when a press counts as the
 * same write.
 */
#include "write_key.h"

#include "formats/iso_date.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUuid>

AlreadyStored::AlreadyStored(const QString &message, qint64 id, const QString &referensi)
    : DbError(message)
    , m_id(id)
    , m_referensi(referensi)
{
}

namespace WriteKey {

QString make()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

namespace {

[[noreturn]] void refuseStored(const Row &stored, const QString &what)
{
    const QString ref = stored.value(QStringLiteral("referensi")).toString();
    throw AlreadyStored(what + QStringLiteral(" ini sudah tersimpan")
            + (ref.isEmpty() ? QString() : QStringLiteral(" (") + ref + u')')
            + QStringLiteral(" saat koneksi terputus tadi, jadi tidak disimpan dua kali."),
        stored.value(QStringLiteral("id_data")).toLongLong(), ref);
}

std::optional<Row> storedUnder(Database &d, const QString &key)
{
    return d.queryOne(
        QStringLiteral("SELECT id_data, referensi FROM kunci_tulis WHERE kunci = ?") + d.dialect().forUpdate(),
        { key });
}

} // namespace

void check(Database &d, const QString &key, const QString &what)
{
    if (key.isEmpty())
        return;
    if (const auto stored = storedUnder(d, key))
        refuseStored(*stored, what);
}

void record(Database &d, const QString &key, const QString &tabel, qint64 id, const QString &referensi)
{
    if (key.isEmpty())
        return;
    d.exec(
        QStringLiteral("INSERT INTO kunci_tulis (kunci, tabel, id_data, referensi, created_at) VALUES (?, ?, ?, ?, ?)"),
        { key, tabel, id, referensi, IsoDate::now() });
    d.setCommitKey(key);
}

void claim(
    Database &d, const QString &key, const QString &what, const QString &tabel, qint64 id, const QString &referensi)
{
    if (key.isEmpty())
        return;
    // The key's unique index is the check: a stored key leaves the row out.
    const Database::ExecResult r = d.exec(d.dialect().insertVerb(int(Database::Conflict::Ignore))
            + QStringLiteral("kunci_tulis (kunci, tabel, id_data, referensi, created_at) VALUES (?, ?, ?, ?, ?)"),
        { key, tabel, id, referensi, IsoDate::now() });
    // No row inserted normally means the key is taken, and the lookup fetches the twin's details
    // for the message. If no twin is found, the write is refused with a plain DbError, because
    // without its key a retry could store it again.
    if (r.rowsAffected == 0) {
        if (const auto stored = storedUnder(d, key))
            refuseStored(*stored, what);
        throw DbError(what + QStringLiteral(" tidak disimpan: kunci simpannya tidak dapat dicatat."));
    }
    d.setCommitKey(key);
}

void prune(Database &d)
{
    // A retry comes within minutes; a month of keys is plenty.
    d.exec(QStringLiteral("DELETE FROM kunci_tulis WHERE created_at < ?"),
        { IsoDate::toText(QDateTime::currentDateTime().addDays(-30)) });
}

} // namespace WriteKey

QString HeldWriteKey::keyFor(const QVariantList &choice)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The separator after each value keeps neighbours apart: without it, "ab","c" and "a","bc"
    // would give the same hash.
    for (const QVariant &v : choice)
        hash.addData(QString(v.toString() + u'\x1f').toUtf8());
    const QByteArray made = hash.result();
    // Only the latest choice is remembered: pressing A, then B, then A again gives three different
    // keys. After clear, even the same choice gets a new one.
    if (m_key.isEmpty() || made != m_for) {
        m_key = WriteKey::make();
        m_for = made;
    }
    return m_key;
}

void HeldWriteKey::clear()
{
    m_key.clear();
    m_for.clear();
}
