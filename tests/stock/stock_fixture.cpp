/*
 * Builds the repositories a stock test works on, chosen by engine name, and inserts supplier rows.
 */
#include "stock_fixture.h"

#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"

namespace stock_test {

Repos reposFor(const QString &engine, Database &db)
{
    Repos r;
    DatabaseSource source = ct::sourceOf(db);
    if (engine == QLatin1String("mysql")) {
        r.pembelian = std::make_shared<MysqlPembelianRepository>(source);
        r.transaksi = std::make_unique<MysqlTransaksiRepository>(source);
    } else {
        r.pembelian = std::make_shared<SqlitePembelianRepository>(source);
        r.transaksi = std::make_unique<SqliteTransaksiRepository>(source, [] { return QStringLiteral("C-0001"); });
    }
    // FakturHelper gets a raw pointer into r.transaksi. Returning r moves the unique_ptr but not
    // the object it owns, so the pointer holds for as long as the caller keeps its Repos.
    FakturHelper::setRepo(r.transaksi.get());
    return r;
}

qint64 addPemasok(Database &db, const QString &nama, const QString &noHp)
{
    return db.insert(QStringLiteral("pemasok"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), noHp },
            { QStringLiteral("created_at"), IsoDate::now() } });
}

} // namespace stock_test
