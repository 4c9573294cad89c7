/*
 * Walks a fixed table of schema steps and runs those numbered above the file's old version, so an
 * old file gains the tables, columns, indexes and starting rows that came after it. The steps
 * build their SQL from the current schema description, through small helpers that create a table,
 * add a column, or add only the columns a table lacks. All work goes through one database handle
 * inside the caller's transaction, so a failure that is caught leaves earlier statements in place,
 * while one that escapes run reaches the caller. List order matters: later steps lean on tables
 * and columns made by earlier ones, and some early steps fail harmlessly on a table that a later
 * step makes.
 */
#include "upgrade_chain.h"

#include "database/db_helper.h"
#include "schema.h"

#include <QDebug>
#include <initializer_list>

namespace {

// A DbError hands over its QString directly; any other exception only has what(), whose bytes are
// read in the local 8-bit encoding.
QString messageOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

// SQLite may roll the whole transaction back by itself on these (busy, out of
// memory, I/O error, disk full). Statements after that would commit one by
// one and leave the file half upgraded at its old version, so such an error
// is never swallowed by a guard: it ends the upgrade.
bool endsTransaction(const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    if (!db)
        return false;
    bool ok = false;
    // SQLite's extended result codes keep the primary code in the low byte, so the mask treats the
    // variants alike: 266 (a read error) & 0xff is 10, and 517 (a busy snapshot) & 0xff is 5. A
    // code that is not a number leaves ok false and counts as an ordinary failure.
    const int code = db->nativeCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 7 || code == 10 || code == 13);
}

// A statement guard: a failure skips only this piece of work. `what` names it
// in the console; null keeps the failure quiet.
template<typename F> bool attempt(const char *what, F &&work)
{
    // The work may hold several statements. The first that throws ends it, and what ran before
    // stays, because no savepoint is set here. The result tells a caller whether to go on with
    // work that depends on this piece, as step16 does before seeding.
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        if (endsTransaction(e))
            throw;
        if (what)
            qWarning().noquote()
                << QStringLiteral("Upgrade: %1 gagal: %2").arg(QString::fromLatin1(what), messageOf(e));
        return false;
    }
}

// Turns an unknown table name into a DbError instead of a null pointer. The reference leads into
// the shared schema description, so a caller that wants to alter the table must copy it first.
const schema::Table &declared(const char *name)
{
    const schema::Table *t = schema::table(QString::fromLatin1(name));
    if (!t)
        throw DbError(QStringLiteral("Tabel tidak dikenal: ") + QString::fromLatin1(name));
    return *t;
}

// The table as an older version made it: the description's declaration less
// the columns that version did not have yet, and with the columns it let be
// null.
schema::Table olderForm(
    const char *name, std::initializer_list<const char *> without, std::initializer_list<const char *> nullable = {})
{
    // A copy, so that the edits below never reach the shared description. For example, "biaya"
    // without "jenis_kas" gives today's table less that column, which step10 then adds. A name
    // that matches no column changes nothing.
    schema::Table t = declared(name);
    for (const char *column : without)
        t.columns.removeIf([&](const schema::Column &c) { return c.name == QLatin1String(column); });
    for (const char *column : nullable) {
        for (schema::Column &c : t.columns) {
            if (c.name == QLatin1String(column))
                c.notNull = false;
        }
    }
    return t;
}

// Takes a declaration rather than a name, so that a step can pass the result of olderForm; the
// overload below takes the current declaration.
void createTable(Database &db, const schema::Table &t)
{
    db.exec(db.dialect().createTable(t, true));
}

void createTable(Database &db, const char *name)
{
    createTable(db, declared(name));
}

// Plain addition: fails when the column is already there.
void addColumn(Database &db, const char *table, const char *column)
{
    // The definition comes from the current description, so an old file gets the column as it is
    // declared today. An undeclared column throws before any SQL is sent.
    const schema::Column *c = declared(table).column(QString::fromLatin1(column));
    if (!c)
        throw DbError(
            QStringLiteral("Kolom tidak dikenal: %1.%2").arg(QString::fromLatin1(table), QString::fromLatin1(column)));
    db.exec(db.dialect().addColumn(QString::fromLatin1(table), *c));
    qDebug().noquote() << QStringLiteral("Upgrade: kolom %1.%2 ditambahkan")
                              .arg(QString::fromLatin1(table), QString::fromLatin1(column));
}

// Column check: the column list is read once, before the first addition, and
// each named column it lacks is added. A missing table has no columns, so its
// first addition fails.
QStringList addMissing(Database &db, const char *table, std::initializer_list<const char *> columns)
{
    // The list is not refreshed as columns are added, so one call must not name a column twice:
    // the second addition would fail. If an addition throws, the earlier ones remain but the
    // caller gets no list of them.
    const QStringList present = db.columnsOf(QString::fromLatin1(table));
    QStringList added;
    for (const char *column : columns) {
        if (present.contains(QLatin1String(column)))
            continue;
        addColumn(db, table, column);
        added.append(QString::fromLatin1(column));
    }
    return added;
}

// An index as the description declares it.
void createIndex(Database &db, const char *table, const char *index)
{
    // Finds only indexes the current description still declares; the ones it keeps apart go
    // through createOlderIndex. An unknown name throws, so a misspelling shows up as a failed
    // step.
    for (const schema::Index &i : declared(table).indexes) {
        if (i.name == QLatin1String(index)) {
            db.exec(db.dialect().createIndex(QString::fromLatin1(table), i));
            return;
        }
    }
    throw DbError(QStringLiteral("Indeks tidak dikenal: ") + QString::fromLatin1(index));
}

// The point indexes that only files of the loyalty release got; a new file
// does not have them.
// One of the schema's older indexes (schema::olderIndexes), as those versions made it.
void createOlderIndex(Database &db, const char *table, const char *index)
{
    // An unknown name stops a debug build. Where Q_ASSERT is compiled out, no index is made and
    // the step goes on, unlike createIndex, which throws.
    const schema::Index *own = schema::ownIndex(QString::fromLatin1(table), QString::fromLatin1(index));
    Q_ASSERT(own);
    if (own)
        db.exec(db.dialect().createIndex(QString::fromLatin1(table), *own));
}

} // namespace

// Keeps references only, so the database handle and the list must outlive this object. The chain
// does not run the functions gathered in the list; that is left to its owner, after the commit.
UpgradeChain::UpgradeChain(Database &db, AfterCommit &afterCommit)
    : m_db(db)
    , m_afterCommit(afterCommit)
{
}

const QList<UpgradeChain::Step> &UpgradeChain::steps()
{
    using C = UpgradeChain;
    // The order here is the order of execution, so moving an entry changes what its step finds.
    // Steps 12 and 16 stand before 13 because that one reads the users and role tables they
    // create. Versions 24 and 40 have two entries each, and a file below that version runs both.
    static const QList<Step> list = {
        { 41, "41", Guard::WholeStep, &C::step41 },
        { 40, "40 (pertama)", Guard::WholeStep, &C::step40First },
        { 39, "39", Guard::WholeStep, &C::step39 },
        { 38, "38", Guard::WholeStep, &C::step38 },
        { 36, "36", Guard::WholeStep, &C::step36 },
        { 34, "34", Guard::WholeStep, &C::step34 },
        { 35, "35", Guard::WholeStep, &C::step35 },
        { 2, "2", Guard::None, &C::step2 },
        { 3, "3", Guard::None, &C::step3 },
        { 4, "4", Guard::None, &C::step4 },
        { 5, "5", Guard::None, &C::step5 },
        { 6, "6", Guard::None, &C::step6 },
        { 24, "24 (pertama)", Guard::WholeStep, &C::step24First },
        { 7, "7", Guard::OwnStatements, &C::step7 },
        { 8, "8", Guard::OwnStatements, &C::step8 },
        { 9, "9", Guard::OwnStatements, &C::step9 },
        { 10, "10", Guard::OwnStatements, &C::step10 },
        { 12, "12", Guard::OwnStatements, &C::step12 },
        { 16, "16", Guard::OwnStatements, &C::step16 },
        { 13, "13", Guard::WholeStep, &C::step13 },
        { 14, "14", Guard::WholeStep, &C::step14 },
        { 15, "15", Guard::OwnStatements, &C::step15 },
        { 17, "17", Guard::WholeStep, &C::step17 },
        { 18, "18", Guard::OwnStatements, &C::step18 },
        { 19, "19", Guard::OwnStatements, &C::step19 },
        { 20, "20", Guard::None, &C::step20 },
        { 21, "21", Guard::WholeStep, &C::step21 },
        { 22, "22", Guard::WholeStep, &C::step22 },
        { 23, "23", Guard::OwnStatements, &C::step23 },
        { 24, "24 (kedua)", Guard::WholeStep, &C::step24Second },
        { 25, "25", Guard::OwnStatements, &C::step25 },
        { 26, "26", Guard::WholeStep, &C::step26 },
        { 28, "28", Guard::OwnStatements, &C::step28 },
        { 29, "29", Guard::WholeStep, &C::step29 },
        { 30, "30", Guard::OwnStatements, &C::step30 },
        { 31, "31", Guard::WholeStep, &C::step31 },
        { 32, "32", Guard::WholeStep, &C::step32 },
        { 40, "40 (kedua)", Guard::WholeStep, &C::step40Second },
        // The rental and savings routines guard themselves.
        { 42, "42", Guard::OwnStatements, &C::step42 },
        { 43, "43", Guard::OwnStatements, &C::step43 },
        { 44, "44", Guard::OwnStatements, &C::step44 },
        { 45, "45", Guard::WholeStep, &C::step45 },
    };
    return list;
}

void UpgradeChain::run(int oldVersion, int newVersion)
{
    qDebug().noquote() << QStringLiteral("⬆️ Upgrade database dari versi %1 ke %2").arg(oldVersion).arg(newVersion);
    for (const Step &s : steps()) {
        // A step runs only when its number is above the old version: a file at 39 runs 41, both
        // entries of 40, and 42 to 45, while a file at 40 runs just 41 to 45. newVersion serves
        // the log line and limits nothing.
        if (oldVersion >= s.version)
            continue;
        const QString label = QString::fromLatin1(s.label);
        qDebug().noquote() << QStringLiteral("Upgrade: langkah versi %1...").arg(label);
        // None and OwnStatements are treated alike here: whatever leaves the step leaves run too.
        // They differ inside the step, where an OwnStatements step catches its own failures and a
        // None step lets the first one through.
        if (s.guard != Guard::WholeStep) {
            (this->*s.work)();
            continue;
        }
        try {
            (this->*s.work)();
        } catch (const std::exception &e) {
            // Even a whole-step guard must let these errors out, since the transaction may be gone
            // already. For other failures the statements that succeeded before the error stay, and
            // the next step starts from there.
            if (endsTransaction(e))
                throw;
            qWarning().noquote() << QStringLiteral("Upgrade: langkah versi %1 dilewati: %2").arg(label, messageOf(e));
        }
    }
    qDebug().noquote() << QStringLiteral("Upgrade DB selesai tanpa error.");
}

// The table itself is made by step28, further down the list. In a file that lacks it, the first
// addition fails and this step is skipped; step28 then creates the table from the current
// declaration, these columns included.
void UpgradeChain::step41()
{
    addMissing(m_db, "cabang", { "sync_mode", "cloud_branch_id", "pairing_code", "last_cloud_sync" });
}

void UpgradeChain::step40First()
{
    createTable(m_db, "satuan_produk");
    // Starting units go only into an empty table, so a list the shop already has is left alone.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM satuan_produk")).toLongLong() == 0)
        DBHelper::seedDefaultUnits(m_db, false);
    addMissing(m_db, "produk", { "satuan_id" });
    addMissing(m_db, "penjualan_detail", { "satuan" });
    // Step19, later in the list, makes this table. In a file without it the addition fails and the
    // step ends here: the units and the two columns above stay, and the index below is left to the
    // repair.
    addMissing(m_db, "pembelian_detail", { "satuan" });
    createIndex(m_db, "produk", "idx_produk_satuan");
}

void UpgradeChain::step39()
{
    createTable(m_db, "coa");
    createTable(m_db, "jurnal");
    createTable(m_db, "jurnal_detail");
    DBHelper::seedDefaultCoa(m_db);
}

void UpgradeChain::step38()
{
    // An empty result means the column was there before, so its marks may come from real sales and
    // are left as they are. Only a column added just now is filled from the products.
    if (addMissing(m_db, "penjualan_detail", { "is_konsinyasi" }).isEmpty())
        return;
    // Before the consignment release `produk` has no such column; the name
    // then resolves to the line's own new column and nothing is marked.
    m_db.exec(QStringLiteral("UPDATE penjualan_detail SET is_konsinyasi = 1 WHERE id_produk IN "
                             "(SELECT id FROM produk WHERE is_konsinyasi = 1)"));
}

// One guard covers the whole step, so the order decides what survives a failure. In a file with no
// pembelian table, the product columns are added, the second check fails, and the sale-line column
// and the three tables are left to the repair.
void UpgradeChain::step36()
{
    addMissing(m_db, "produk", { "is_konsinyasi", "id_pemasok" });
    addMissing(m_db, "pembelian", { "jenis_transaksi" });
    addMissing(m_db, "penjualan_detail", { "status_setor_konsinyasi" });
    createTable(m_db, "pemasok");
    createTable(m_db, "konsinyasi_setoran");
    createTable(m_db, "konsinyasi_setoran_detail");
}

void UpgradeChain::step34()
{
    addMissing(m_db, "produk", { "batas_stok" });
}

// The harga_modal here belongs to the sale line; step19 adds a column of the same name to produk.
void UpgradeChain::step35()
{
    addMissing(
        m_db, "penjualan_detail", { "is_digital", "nomor_tujuan", "sn_token", "harga_modal", "nama_pelanggan_pln" });
}

// Unguarded and without a column check: if the column exists already, the exception leaves run and
// ends the upgrade.
void UpgradeChain::step2()
{
    addColumn(m_db, "penjualan", "is_hutang");
}

void UpgradeChain::step3()
{
    // Left without jenis_kas because step10 adds it, to this table and to the one step4 makes.
    createTable(m_db, olderForm("pembayaran_hutang", { "jenis_kas" }));
}

void UpgradeChain::step4()
{
    createTable(m_db, olderForm("biaya", { "jenis_kas" }));
}

void UpgradeChain::step5()
{
    createIndex(m_db, "konsumen", "idx_konsumen_hp");
}

void UpgradeChain::step6()
{
    addColumn(m_db, "produk", "foto_path");
}

void UpgradeChain::step24First()
{
    addMissing(m_db, "penjualan", { "biaya_layanan" });
}

// Each column has a guard of its own, so one that exists already does not keep the others from
// being added. The null label keeps such expected failures out of the console.
void UpgradeChain::step7()
{
    for (const char *column :
        { "harga_jual2", "harga_jual3", "minimal_qty1", "harga_qty1", "minimal_qty2", "harga_qty2" })
        attempt(nullptr, [&] { addColumn(m_db, "produk", column); });
    attempt(nullptr, [&] { addColumn(m_db, "konsumen", "level_harga"); });
}

void UpgradeChain::step8()
{
    attempt("penjualan_detail.catatan", [&] { addColumn(m_db, "penjualan_detail", "catatan"); });
}

void UpgradeChain::step9()
{
    attempt("penjualan.catatan_nota", [&] { addColumn(m_db, "penjualan", "catatan_nota"); });
}

void UpgradeChain::step10()
{
    attempt("tabel jenis_kas", [&] { createTable(m_db, "jenis_kas"); });
    attempt("jenis kas default", [&] { DBHelper::seedDefaultCashType(m_db); });
    // The name serves twice: above it is a table, here it is a column of three other tables. Two
    // of them come from step3 and step4, which made them without it.
    for (const char *table : { "penjualan", "pembayaran_hutang", "biaya" })
        attempt(nullptr, [&] { addColumn(m_db, table, "jenis_kas"); });
}

void UpgradeChain::step12()
{
    // The two columns left out arrive later: step15 adds email and step30 adds master_pin.
    attempt("tabel users", [&] { createTable(m_db, olderForm("users", { "email", "master_pin" })); });
    for (const char *table :
        { "user_sessions", "user_activities", "permissions", "role_permissions", "user_permissions" })
        attempt(table, [&] { createTable(m_db, table); });
    attempt("penjualan.created_by", [&] { addColumn(m_db, "penjualan", "created_by"); });
    attempt("penjualan.session_id", [&] { addColumn(m_db, "penjualan", "session_id"); });
    // The three columns share one guard: if the first is there already, the other two are not
    // tried.
    attempt("kolom audit produk", [&] {
        addColumn(m_db, "produk", "created_by");
        addColumn(m_db, "produk", "updated_by");
        addColumn(m_db, "produk", "updated_at");
    });
}

void UpgradeChain::step16()
{
    // Unlike step12, this form has email: a file at version 15 no longer runs step15, so a users
    // table made here must bring the column itself. master_pin still comes from step30.
    attempt(nullptr, [&] { createTable(m_db, olderForm("users", { "master_pin" })); });
    for (const char *table :
        { "user_sessions", "user_activities", "permissions", "role_permissions", "user_permissions" })
        attempt(nullptr, [&] { createTable(m_db, table); });
    // The default cash types are seeded only when creating the table raised no error.
    if (attempt(nullptr, [&] { createTable(m_db, "jenis_kas"); }))
        attempt(nullptr, [&] { DBHelper::seedDefaultCashType(m_db); });
}

void UpgradeChain::step13()
{
    // The supervisor role was folded into the cashier role.
    const QVariantList supervisor { QStringLiteral("supervisor") };
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE role = ?"), supervisor).toLongLong() > 0)
        m_db.exec(QStringLiteral("UPDATE users SET role = ? WHERE role = ?"),
            { QStringLiteral("zorvo"), supervisor.first() });
    // Runs whether or not a user held the role, so its permission rows go in either case.
    m_db.exec(QStringLiteral("DELETE FROM role_permissions WHERE role = ?"), supervisor);
}

void UpgradeChain::step14()
{
    // The only step handed the after-commit list, for changes that must wait until the file's own
    // are final.
    DBHelper::migrateFromOldPinSystem(m_db, m_afterCommit);
}

void UpgradeChain::step15()
{
    attempt("users.email", [&] { addColumn(m_db, "users", "email"); });
}

// Each table comes before its indexes, and the rules are seeded once everything exists. Indexes
// still declared go through createIndex, the rest through createOlderIndex. A single failure skips
// everything after it, the seed included.
void UpgradeChain::step17()
{
    createTable(m_db, "poin_in");
    createIndex(m_db, "poin_in", "idx_poin_in_konsumen");
    createOlderIndex(m_db, "poin_in", "idx_poin_in_tanggal");
    createOlderIndex(m_db, "poin_in", "idx_poin_in_jenis");
    createTable(m_db, "poin_out");
    createIndex(m_db, "poin_out", "idx_poin_out_konsumen");
    createOlderIndex(m_db, "poin_out", "idx_poin_out_tanggal");
    createOlderIndex(m_db, "poin_out", "idx_poin_out_jenis");
    createTable(m_db, "poin_rules");
    createOlderIndex(m_db, "poin_rules", "idx_poin_rules_active");
    createOlderIndex(m_db, "poin_rules", "idx_poin_rules_priority");
    createTable(m_db, "poin_reset_history");
    DBHelper::seedDefaultPoinRules(m_db);
}

void UpgradeChain::step18()
{
    attempt("tabel pekerja", [&] { createTable(m_db, "pekerja"); });
    attempt("penjualan_detail.id_pekerja", [&] { addColumn(m_db, "penjualan_detail", "id_pekerja"); });
    attempt("penjualan_detail.komisi_nominal", [&] { addColumn(m_db, "penjualan_detail", "komisi_nominal"); });
}

void UpgradeChain::step19()
{
    for (const char *column : { "harga_modal", "use_stock", "current_stock" })
        attempt(column, [&] { addColumn(m_db, "produk", column); });
    // The steps that add jenis_transaksi (36) and satuan (40) stand earlier in the list and have
    // already failed on a file that gets these tables only now, so there both columns are left to
    // the repair.
    attempt("tabel pembelian", [&] { createTable(m_db, olderForm("pembelian", { "jenis_transaksi" })); });
    attempt("tabel pembelian_detail", [&] { createTable(m_db, olderForm("pembelian_detail", { "satuan" })); });
    attempt("tabel inventory", [&] { createTable(m_db, "inventory"); });
    attempt("tabel pemasok", [&] { createTable(m_db, olderForm("pemasok", {}, { "created_at" })); });
    // The indexes share a guard, so a failure on one skips those after it.
    attempt("indeks inventory", [&] {
        createIndex(m_db, "inventory", "idx_inventory_produk");
        createIndex(m_db, "inventory", "idx_inventory_jenis");
        createIndex(m_db, "inventory", "idx_inventory_timestamp");
    });
}

// Unguarded: a failure ends the upgrade. No step method here adds the two columns left out, so
// they are left to the repair.
void UpgradeChain::step20()
{
    createTable(m_db, olderForm("retur", { "jenis_kas" }));
    createTable(m_db, olderForm("retur_detail", { "imei_list" }));
}

void UpgradeChain::step21()
{
    addColumn(m_db, "produk", "is_active");
    m_db.exec(QStringLiteral("UPDATE produk SET is_active = 1 WHERE is_active IS NULL;"));
}

void UpgradeChain::step22()
{
    createTable(m_db, "kategori_produk");
    // The seed comes before existing products are pointed at category 1, and the index comes last
    // because it needs the new column.
    DBHelper::seedDefaultCategory(m_db);
    addColumn(m_db, "produk", "kategori_id");
    m_db.exec(QStringLiteral("UPDATE produk SET kategori_id = 1 WHERE kategori_id IS NULL;"));
    createIndex(m_db, "produk", "idx_produk_kategori");
}

void UpgradeChain::step23()
{
    attempt("penjualan.status", [&] { addColumn(m_db, "penjualan", "status"); });
}

// biaya_layanan has to stay last. step24First, much earlier in the list, has normally added it, so
// this plain addition fails and the step is reported as skipped, by which time the three other
// columns are in. Placed first, it would keep them from being added.
void UpgradeChain::step24Second()
{
    // Existing sales keep subtotal 0: no copy of the total here.
    for (const char *column : { "subtotal", "diskon_nominal", "pajak_nominal", "biaya_layanan" })
        addColumn(m_db, "penjualan", column);
}

void UpgradeChain::step25()
{
    attempt("tabel penjualan_pembayaran", [&] { createTable(m_db, "penjualan_pembayaran"); });
}

void UpgradeChain::step26()
{
    // Not guarded on its own: if the table cannot be made, the whole step is skipped and the two
    // columns below are not tried.
    createTable(m_db, olderForm("produk_imei", {}, { "created_at" }));
    attempt("produk.use_serial_number", [&] { addColumn(m_db, "produk", "use_serial_number"); });
    attempt("penjualan_detail.serial_number", [&] { addColumn(m_db, "penjualan_detail", "serial_number"); });
}

void UpgradeChain::step28()
{
    attempt("tabel cabang", [&] { createTable(m_db, "cabang"); });
}

void UpgradeChain::step29()
{
    createTable(m_db, "kas_sesi");
    createTable(m_db, "kas_sesi_pembayaran");
    // A file that went through step12 has this column already; the addition then fails, is
    // printed, and does no harm to the two tables above.
    attempt("penjualan.session_id", [&] { addColumn(m_db, "penjualan", "session_id"); });
}

void UpgradeChain::step30()
{
    attempt("users.master_pin", [&] { addColumn(m_db, "users", "master_pin"); });
}

void UpgradeChain::step31()
{
    createTable(m_db, "promo_beli_tebus");
    addMissing(m_db, "penjualan_detail", { "is_promo_reward", "promo_rule_id", "promo_harga_normal" });
}

void UpgradeChain::step32()
{
    createTable(m_db, "salesman");
    addMissing(m_db, "penjualan", { "id_salesman", "komisi_salesman_nominal" });
}

// Unlike step40First, this seeds without looking whether the table is empty, and passes true
// instead of false. The column check is repeated for a file in which the first step ended before
// reaching it.
void UpgradeChain::step40Second()
{
    createTable(m_db, "satuan_produk");
    DBHelper::seedDefaultUnits(m_db, true);
    addMissing(m_db, "produk", { "satuan_id" });
}

void UpgradeChain::step42()
{
    DBHelper::ensureSewaSchema(m_db);
}

void UpgradeChain::step43()
{
    DBHelper::ensureTabunganSchema(m_db);
}

void UpgradeChain::step44()
{
    // The cash shift that took each movement of money, with the index its
    // figures read by; a table an older file lacks is left to the repair.
    const struct {
        const char *table, *index, *what;
    } stamped[] = {
        { "penjualan", "idx_penjualan_sesi", "indeks penjualan.session_id" },
        { "biaya", "idx_biaya_sesi", "biaya.session_id" },
        { "pembayaran_hutang", "idx_pembayaran_hutang_sesi", "pembayaran_hutang.session_id" },
        { "retur", "idx_retur_sesi", "retur.session_id" },
        { "tabungan_mutasi", "idx_tabungan_mutasi_sesi", "indeks tabungan_mutasi.session_id" },
    };
    // The column must come before the index that reads it, so both share one guard, and a missing
    // table costs only its own entry. For penjualan, which step12 or step29 gave the column, the
    // check usually adds nothing and just the index is made; an older retur gets both.
    for (const auto &s : stamped) {
        attempt(s.what, [&] {
            addMissing(m_db, s.table, { "session_id" });
            createIndex(m_db, s.table, s.index);
        });
    }
}

void UpgradeChain::step45()
{
    createTable(m_db, "pengaturan_toko");
}
