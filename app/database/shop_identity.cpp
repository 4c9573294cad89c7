/*
 * Gives a shop's file a random name, kept as a row of lan_sinkron: looked up by key prefix, and
 * written only when the lookup comes back empty.
 */
#include "shop_identity.h"

#include "database/db_error.h"
#include "formats/iso_date.h"

#include <QRandomGenerator>

namespace ShopIdentity {

namespace {

const QString kPrefix = QStringLiteral("toko/identitas/");

} // namespace

// Should several such rows exist, the lowest id wins, so repeated calls agree.
QString of(Database &db)
{
    // '/' is followed by '0': the keys under the prefix, in text order.
    const QVariant key
        = db.scalar(QStringLiteral("SELECT kunci FROM lan_sinkron WHERE kunci >= ? AND kunci < ? ORDER BY id LIMIT 1"),
            { kPrefix, QString(kPrefix.chopped(1) + u'0') });
    return key.isNull() ? QString() : key.toString().mid(kPrefix.size());
}

QString ensure(Database &db)
{
    if (QString held = of(db); !held.isEmpty())
        return held;
    // Each byte becomes two hex digits, so 16 bytes give 32.
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QString identity = QString::fromLatin1(random.toHex());
    db.insert(QStringLiteral("lan_sinkron"),
        { { QStringLiteral("kunci"), QString(kPrefix + identity) }, { QStringLiteral("created_at"), IsoDate::now() } });
    return identity;
}

} // namespace ShopIdentity
