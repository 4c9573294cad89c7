/*
 * Keeps settings as key and text value pairs in pengaturan_toko. Reading takes a list of keys in
 * one query; both ways of writing go through put, which differs only in what happens to a key that
 * is already there.
 */
#include "sql_pengaturan_toko_repository.h"

#include "formats/iso_date.h"

namespace {
const QString kTable = QStringLiteral("pengaturan_toko");
}

SqlPengaturanTokoRepository::SqlPengaturanTokoRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

QMap<QString, QString> SqlPengaturanTokoRepository::values(const QStringList &keys)
{
    QMap<QString, QString> out;
    // An empty list would make IN (), which MySQL rejects.
    if (keys.isEmpty())
        return out;
    QStringList marks;
    QVariantList args;
    for (const QString &k : keys) {
        marks << QStringLiteral("?");
        args << k;
    }
    const Rows rows = m_source().query(
        QStringLiteral("SELECT kunci, nilai FROM pengaturan_toko WHERE kunci IN (%1)").arg(marks.join(u',')), args);
    // A key with no row is absent from the result, not present with an empty value.
    for (const Row &r : rows)
        out.insert(r.value(QStringLiteral("kunci")).toString(), r.value(QStringLiteral("nilai")).toString());
    return out;
}

void SqlPengaturanTokoRepository::store(const QMap<QString, QString> &values)
{
    put(values, Database::Conflict::Replace);
}

int SqlPengaturanTokoRepository::storeMissing(const QMap<QString, QString> &values)
{
    return put(values, Database::Conflict::Ignore);
}

int SqlPengaturanTokoRepository::put(const QMap<QString, QString> &values, Database::Conflict conflict)
{
    Database &db = m_source();
    const QString now = IsoDate::now();
    int stored = 0;
    Transaction t(db);
    for (auto v = values.cbegin(); v != values.cend(); ++v) {
        const QString sql = db.dialect().insertVerb(int(conflict))
            + QStringLiteral("pengaturan_toko (kunci, nilai, updated_at) VALUES (?, ?, ?)");
        // Counts keys, not rows: a replace may report more than one affected row for a single key.
        // With three keys of which one is ignored, the result is 2.
        stored += db.exec(sql, { v.key(), v.value(), now }).rowsAffected > 0 ? 1 : 0;
    }
    t.commit();
    return stored;
}
