#include "data_clearing.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "services/auth_service.h"

#include <QDebug>
#include <QScopeGuard>

namespace {

struct Step {
    const char *table;
    bool required;
};

const Step kTransactionTables[] = {
    { "penjualan_detail", true },
    { "penjualan_pembayaran", true },
    { "penjualan_edit_kas", true },
    { "pembayaran_hutang", true },
    { "penjualan", true },
    { "pembelian_detail", true },
    { "pembelian", true },
    { "retur_detail", true },
    { "retur_pembayaran", true },
    { "retur", true },
    { "inventory", true },
    { "biaya", true },
    { "poin_in", false },
    { "poin_out", false },
    { "konsinyasi_setoran_detail", false },
    { "konsinyasi_setoran", false },
    { "kas_sesi_pembayaran", false },
    { "kas_sesi", false },
};

// A step whose table may be missing in an older file: skipped then, and its
// failure undone alone (a savepoint) while the others go on.
void tolerated(Database &db, const QString &table, const QString &sql)
{
    try {
        if (!db.tableExists(table))
            return;
        db.transaction([&] { db.exec(sql); });
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Langkah pengosongan dilewati (") + table + QStringLiteral("): ")
                + QString::fromUtf8(e.what());
    }
}

} // namespace

bool DataClearing::permitted()
{
    return AuthService::isAdmin();
}

void DataClearing::clear(Database &db, bool withProducts)
{
    // Checked here too, so no way around the settings page reaches it.
    if (!permitted())
        throw DbError(kRefusal);
    // The server checks references, the local file does not: rows that stay
    // (savings movements, journals) may still name a sale that goes, as they
    // do in the local file. Checks come back on when the clearing ends.
    const bool server = db.engine() == QLatin1String("mysql");
    if (server)
        db.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    const auto restoreChecks = qScopeGuard([&] {
        if (server) {
            try {
                db.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
            } catch (const std::exception &e) {
                qWarning().noquote() << QStringLiteral("FOREIGN_KEY_CHECKS tidak dapat dipulihkan: ")
                        + QString::fromUtf8(e.what());
            }
        }
    });
    db.transaction([&] {
        for (const Step &step : kTransactionTables) {
            const QString table = QString::fromLatin1(step.table);
            const QString sql = QStringLiteral("DELETE FROM ") + table;
            if (step.required)
                db.exec(sql);
            else
                tolerated(db, table, sql);
        }
        if (!withProducts) {
            db.exec(QStringLiteral("UPDATE produk SET current_stock = 0"));
            tolerated(db, QStringLiteral("produk_imei"),
                QStringLiteral("UPDATE produk_imei SET status = 'available', sold_at = NULL, id_penjualan = NULL"));
            return;
        }
        tolerated(db, QStringLiteral("produk_imei"), QStringLiteral("DELETE FROM produk_imei"));
        db.exec(QStringLiteral("DELETE FROM produk"));
        db.exec(QStringLiteral("DELETE FROM kategori_produk"));
        // Category 1 is the one every product falls back to: the same row a
        // new database is seeded with.
        DBHelper::seedDefaultCategory(db);
    });
}
