/*
 * Owns the shop's local SQLite handle: it opens the file on first use, brings its schema up to
 * date and repairs what is missing. database() goes through initDB and openFile, which creates or
 * upgrades the schema in one transaction and then lets onOpen check tables, columns, indexes and
 * default rows. Statements under guard() only log a DbError, so a failed repair does not keep the
 * shop from opening, while errors in the opening steps themselves reach the caller. The handle and
 * the flags beside it are shared by the whole process, and holdClosed(true) keeps the file shut
 * until it is released.
 */
#include "db_helper.h"

#include "database/schema.h"
#include "formats/iso_date.h"
#include "pin_credential.h"
#include "shop_identity.h"
#include "work_folder.h"
#include "write_key.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The owner of the open connection; a null pointer means closed. The others borrow from it, so a
// reference taken from database() is dead after close().
std::unique_ptr<SqliteDatabase> &handle()
{
    static std::unique_ptr<SqliteDatabase> db;
    return db;
}

// State beside the handle: heldClosed makes database() refuse to open, and ffiInitialized
// remembers that the driver probe has passed.
bool initializing = false;
bool heldClosed = false;
bool ffiInitialized = false;

const QString kFileName = QStringLiteral("zorvo.db");

// Runs one group of repair statements; a failure is printed and the repair goes on.
template<typename F> void guard(const char *name, F &&work)
{
    // Only DbError is swallowed; another exception type leaves through here. The first failing
    // statement ends its group, so statements that must not block one another need guards of their
    // own.
    try {
        work();
    } catch (const DbError &e) {
        qWarning().noquote() << QString::fromUtf8(name) << e.message();
    }
}

// Table name -> its columns, read in one query.
QHash<QString, QSet<QString>> readColumns(Database &db)
{
    // The LEFT JOIN keeps a table in the result even if no column is reported for it, so it is not
    // mistaken for a missing one.
    QHash<QString, QSet<QString>> result;
    const Rows rows = db.query(QStringLiteral("SELECT m.name AS t, p.name AS c FROM sqlite_master m "
                                              "LEFT JOIN pragma_table_info(m.name) p WHERE m.type = 'table'"));
    for (const Row &r : rows)
        result[r.value(QStringLiteral("t")).toString()].insert(r.value(QStringLiteral("c")).toString());
    return result;
}

// Adds the named columns a table lacks, with their declarations from the
// schema description; returns the names it added.
QStringList addMissingColumns(Database &db, const QString &tableName, const QStringList &only = {})
{
    // A table the schema does not describe has no declarations to add from, so nothing is done and
    // the list comes back empty.
    const schema::Table *t = schema::table(tableName);
    QStringList added;
    if (!t)
        return added;
    // An empty column list is taken to mean that the table does not exist. Throwing makes the
    // surrounding guard drop the rest of its group, rather than altering a table that is not
    // there.
    const QStringList present = db.columnsOf(tableName);
    if (present.isEmpty())
        throw DbError(QStringLiteral("Tabel ") + tableName + QStringLiteral(" tidak ada"));
    // Columns that the dialect leaves out are passed over, as are those already present, so a
    // second run adds nothing. An empty `only` lifts the name filter and considers every column of
    // the table.
    for (const schema::Column &c : t->columns) {
        if (!db.dialect().includes(c) || present.contains(c.name))
            continue;
        if (!only.isEmpty() && !only.contains(c.name))
            continue;
        db.exec(db.dialect().addColumn(tableName, c));
        qDebug().noquote()
            << QStringLiteral("Critical Recovery (onOpen): kolom %1.%2 ditambahkan").arg(tableName, c.name);
        added.append(c.name);
    }
    return added;
}

// Indexes follow in the repair, once every column they cover exists.
void createAllTables(Database &db)
{
    // Tables only: the first open gets its indexes from onOpen, which runs after the creating
    // transaction has committed.
    for (const schema::Table &t : schema::tables())
        db.exec(db.dialect().createTable(t));
}

} // namespace

// Runs the check until it has passed once. The flag is set on the last line, so a failed check
// throws and is tried again at the next open.
void DBHelper::ensureFfiInitialized()
{
    if (ffiInitialized)
        return;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DbError(QStringLiteral("Driver SQLite tidak tersedia"));
    {
        // A quick in-memory open proves the library works before any file is touched.
        const QString name = QStringLiteral("zorvo_sqlite_probe");
        {
            // The inner braces end the life of `probe` before removeDatabase: Qt warns that a
            // connection is still in use while a QSqlDatabase copy of it exists.
            QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            probe.setDatabaseName(QStringLiteral(":memory:"));
            const bool ok = probe.open();
            probe.close();
            if (!ok) {
                // On this path `probe` is still in scope, so it is emptied by hand to let go of
                // the connection before the name is removed.
                probe = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw DbError(QStringLiteral("Library SQLite tidak dapat dimuat"));
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    ffiInitialized = true;
}

// The file sits directly in the user's documents folder. The path is worked out again at each
// call, and a system without such a folder gives an error instead of a relative path.
QString DBHelper::databasePath()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw DbError(QStringLiteral("Folder Dokumen tidak ditemukan"));
    return QDir(docs).filePath(kFileName);
}

// Returns the open handle, or opens it first. After a failed open the handle is still null, so the
// next call starts the whole opening again.
SqliteDatabase &DBHelper::database()
{
    if (handle())
        return *handle();
    // Asked only when no handle is open, which holdClosed(true) makes sure of by closing first.
    // Without this check, any caller would reopen the file in the middle of a restore.
    if (heldClosed)
        throw DbError(QStringLiteral("Database sedang dipulihkan dari backup. Tunggu sampai program dibuka lagi."));
    if (initializing)
        qWarning().noquote() << QStringLiteral("⚠️ DBHelper: sedang inisialisasi, menunggu...");
    initializing = true;
    try {
        // The handle is filled only when initDB returns, so callers do not get a database whose
        // schema steps are still unfinished.
        handle() = initDB();
    } catch (const DbError &e) {
        initializing = false;
        qWarning().noquote() << QStringLiteral("DBHelper: Gagal inisialisasi database: ") + e.message();
        // The error is logged and passed on, because the caller needs its text to tell the user
        // why the shop did not open.
        throw;
    }
    initializing = false;
    qDebug().noquote() << QStringLiteral("✅ DBHelper: Database siap digunakan");
    return *handle();
}

// Looks without opening: null when the database is closed. The pointer is borrowed and must not be
// deleted or kept past close().
SqliteDatabase *DBHelper::openHandle()
{
    return handle().get();
}

// Destroying the handle also removes its connection from QSqlDatabase. Closing twice does no harm,
// and the next database() call opens the file anew unless it is held closed.
void DBHelper::close()
{
    handle().reset();
    initializing = false;
}

// Holding closes the file at once and blocks reopening. Releasing only clears the flag; the file
// is opened by the next database() call.
void DBHelper::holdClosed(bool hold)
{
    if (hold)
        close();
    heldClosed = hold;
}

// The order matters: driver, folder and write permission are checked before the file is touched,
// so each of these failures has a message of its own. The caller becomes the owner of the returned
// handle.
std::unique_ptr<SqliteDatabase> DBHelper::initDB()
{
    ensureFfiInitialized();
    qDebug().noquote() << QStringLiteral("DBHelper: Mulai _initDB...");
    const QString path = databasePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Folder Dokumen tidak dapat dibuat: ") + folder);
    qDebug().noquote() << QStringLiteral("DBHelper: Path database -> ") + path;
    // SQLite's own words ("unable to open database file") say nothing of the
    // folder, and in the log the shop's file needs its folder written even
    // to be read.
    const QFileInfo file(path);
    // A file that does not exist yet passes, since it is about to be created. The folder has to be
    // writable even when the file is, because SQLite puts its log files beside it.
    if (!QFileInfo(folder).isWritable() || (file.exists() && !file.isWritable()))
        throw DbError(readOnlyFolderText(folder));
    // This is the only program on the shop's file: what a killed job of an
    // earlier run left there (copies of the shop's data) goes now.
    WorkFolder::removeLeftovers();
    std::unique_ptr<SqliteDatabase> db = openFile(path);
    // Every copy of the shop's file (a backup, a branch upload) tells head
    // office which shop it is, whatever sales are deleted later.
    try {
        // A failure here is only logged: the shop can still sell without a stored identity, and
        // the step runs again at the next open.
        ShopIdentity::ensure(*db);
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("DBHelper: identitas toko tidak tersimpan: ") + e.message();
    }
    db->settleWhenIdle();
    return db;
}

// Builds the message for the user, with the folder written the way the platform shows paths.
QString DBHelper::readOnlyFolderText(const QString &folder)
{
    return QStringLiteral("Folder data toko tidak dapat ditulis: %1. Program perlu izin menulis di folder ini untuk "
                          "membuka dan menyimpan transaksi. Periksa izin folder (atau kunci tulis flashdisk), lalu "
                          "buka program lagi.")
        .arg(QDir::toNativeSeparators(folder));
}

// Opens any file at `path` and brings it to the current schema version; the shop's own file is one
// case. When a step throws, the local pointer closes the connection on the way out.
std::unique_ptr<SqliteDatabase> DBHelper::openFile(
    const QString &path, const std::function<void(SqliteDatabase &)> &beforeSteps)
{
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path);
    // Runs before the version is read, so whatever it changes in the file, the version included,
    // counts for the choice of steps below.
    if (beforeSteps)
        beforeSteps(*db);
    const int version = db->userVersion();
    if (version > schema::kVersion) {
        // Stamping it down would hide columns a newer program relies on.
        throw DbError(QStringLiteral("File database dibuat oleh versi aplikasi yang lebih baru (versi skema %1). "
                                     "Perbarui aplikasi untuk membukanya.")
                          .arg(version));
    }
    // Reports, exports and LAN pulls read on connections of their own: in the
    // log they read their snapshot while the till commits beside them.
    db->useWriteAheadLog();
    // Version 0 takes the create path, a lower version the upgrade path, and an equal one goes
    // straight to onOpen.
    if (version != schema::kVersion) {
        UpgradeChain::AfterCommit afterCommit;
        {
            // The version stamp commits together with the schema work. If a step throws, the scope
            // rolls back both, and the next open finds the old version and starts again from
            // there.
            Transaction t(*db, true);
            if (version == 0)
                createDB(*db, schema::kVersion);
            else
                upgradeDB(*db, version, schema::kVersion, afterCommit);
            db->setUserVersion(schema::kVersion);
            t.commit();
        }
        // Reached only when the commit has succeeded. Work that cannot be rolled back, such as
        // changing the preferences, belongs in this list and not in the upgrade steps.
        for (const auto &work : afterCommit)
            work();
    }
    // Runs at every open, whatever the version, and outside the transaction above: a repair that
    // fails does not undo the upgrade or the repairs before it.
    onOpen(*db);
    return db;
}

void DBHelper::createDB(Database &db, int version)
{
    Q_UNUSED(version)
    qDebug().noquote() << QStringLiteral("🧱 Membuat struktur database awal...");
    // IF NOT EXISTS and seeds only where missing: a file at version 0 that
    // already holds some tables still opens.
    createAllTables(db);
    // The seeds follow the tables they fill. An error in the first three undoes the whole
    // creation, while the point rules and the accounts carry guards of their own.
    seedDefaultCategory(db);
    seedDefaultUnits(db, false);
    seedDefaultCashType(db);
    seedDefaultPoinRules(db);
    qDebug().noquote() << QStringLiteral("Struktur database awal (Full Auth + Worker) berhasil dibuat.");
    seedDefaultCoa(db);
    qDebug().noquote() << QStringLiteral("Struktur database awal (Full Auth + Akuntansi) berhasil dibuat.");
}

// Runs inside the transaction of openFile. Steps put their later work into `afterCommit` and must
// not carry it out themselves.
void DBHelper::upgradeDB(Database &db, int oldVersion, int newVersion, UpgradeChain::AfterCommit &afterCommit)
{
    UpgradeChain(db, afterCommit).run(oldVersion, newVersion);
}

// Turns the single PIN of the preferences into an admin user. It acts only while `users` is empty
// and a PIN is stored, so running it again after a success changes nothing.
void DBHelper::migrateFromOldPinSystem(Database &db, UpgradeChain::AfterCommit &afterCommit)
{
    qDebug().noquote() << QStringLiteral("Checking for old PIN system migration...");
    try {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) as count FROM users")).toLongLong() > 0) {
            qDebug().noquote() << QStringLiteral("Users already exist, skipping migration");
            return;
        }
        const QString oldPin = QSettings().value(kLegacyPinKey).toString();
        if (oldPin.isEmpty()) {
            qDebug().noquote() << QStringLiteral("No old PIN found, skipping migration");
            return;
        }
        // Only a hash of the PIN reaches the table. The null phone and last_login are written as
        // NULL.
        db.insert(QStringLiteral("users"),
            { { QStringLiteral("username"), QStringLiteral("admin") },
                { QStringLiteral("full_name"), QStringLiteral("admin") },
                { QStringLiteral("pin"), PinCredential::hash(oldPin) },
                { QStringLiteral("role"), QStringLiteral("admin") }, { QStringLiteral("phone"), QVariant() },
                { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() },
                { QStringLiteral("last_login"), QVariant() } });
        // The old PIN is the shop's only way in until the new user is stored
        // for good: it leaves the preferences only once the open has committed.
        afterCommit.append([] {
            // The lambda captures nothing, so it stays valid after this function has returned.
            // sync() writes the preferences out at once instead of leaving it to Qt's own timing.
            QSettings settings;
            settings.remove(kLegacyPinKey);
            settings.setValue(kMigratedFromOldPinKey, true);
            settings.sync();
        });
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("Migration error: ") + e.message();
        // Passed on after logging, unlike in the repairs: a swallowed error would let the upgrade
        // commit without the user who can log in.
        throw;
    }
}

// Compares the file with the schema description and adds what is lacking. The order is tables and
// columns, then values for new columns, then indexes, then default rows, since each stage needs
// the one before.
void DBHelper::onOpen(Database &db)
{
    QHash<QString, QSet<QString>> existing;
    guard("Error in onOpen check", [&] { existing = readColumns(db); });

    QSet<QString> createdTables;
    QSet<QString> addedColumns;
    for (const schema::Table &t : schema::tables()) {
        // The bytes need a named variable, because guard() receives only a pointer into them. With
        // one guard for each table, trouble in one does not stop the check of the next.
        const QByteArray guardName = "Error in onOpen " + t.name.toUtf8() + " check";
        guard(guardName.constData(), [&] {
            auto it = existing.constFind(t.name);
            if (it == existing.constEnd()) {
                qWarning().noquote() << QStringLiteral(
                    "⚠️ Critical Recovery (onOpen): tabel %1 tidak ada, dibuat sekarang...")
                                            .arg(t.name);
                db.exec(db.dialect().createTable(t));
                createdTables.insert(t.name);
                // A table just created already has its columns. It is left out of addedColumns, so
                // the backfills below do not run for it; it has no old rows to fill.
                return;
            }
            for (const schema::Column &c : t.columns) {
                if (!db.dialect().includes(c) || it->contains(c.name))
                    continue;
                db.exec(db.dialect().addColumn(t.name, c));
                qDebug().noquote()
                    << QStringLiteral("Critical Recovery (onOpen): kolom %1.%2 ditambahkan").arg(t.name, c.name);
                // The key is table and column joined by a dot, such as "penjualan.subtotal",
                // because the same column name occurs in several tables.
                addedColumns.insert(t.name + u'.' + c.name);
            }
        });
    }

    // Runs only in the open that added the column: old sale lines take the flag from their
    // product. On later opens the flags stored with each sale are left alone.
    if (addedColumns.contains(QStringLiteral("penjualan_detail.is_konsinyasi"))) {
        guard("Error in onOpen konsinyasi flag", [&] {
            db.exec(QStringLiteral("UPDATE penjualan_detail SET is_konsinyasi = 1 WHERE id_produk IN "
                                   "(SELECT id FROM produk WHERE is_konsinyasi = 1)"));
        });
    }
    // Sales from before the column existed have no subtotal, so they take their total: a sale with
    // total 50000 and subtotal 0 gets subtotal 50000.
    if (addedColumns.contains(QStringLiteral("penjualan.subtotal"))) {
        guard("Error in onOpen Penjualan check",
            [&] { db.exec(QStringLiteral("UPDATE penjualan SET subtotal = total WHERE subtotal = 0")); });
    }

    guard("Error in onOpen index check", [&] {
        for (const QString &name : schema::retiredIndexes())
            db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + name);
        for (const schema::Table &t : schema::tables()) {
            for (const schema::Index &i : t.indexes)
                db.exec(db.dialect().createIndex(t.name, i));
        }
    });

    // Default rows that other rows point at come back when they have gone.
    guard("Error in onOpen Kategori check", [&] { seedDefaultCategory(db); });
    // A table just made needs no lookup. Otherwise the missing row 1 is the sign to seed, and
    // units 2 and 3 that still exist are kept by the Ignore rule.
    guard("Error in onOpen Satuan check", [&] {
        if (createdTables.contains(QStringLiteral("satuan_produk")))
            seedDefaultUnits(db, true);
        else if (!db.queryOne(QStringLiteral("SELECT id FROM satuan_produk WHERE id = 1")))
            seedDefaultUnits(db, true);
    });
    // The seed row carries no fixed id to clash on, so the count is what prevents a second "Kas"
    // when the shop has cash types already.
    guard("Error in onOpen Jenis Kas check", [&] {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM jenis_kas")).toLongLong() == 0)
            seedDefaultCashType(db);
    });
    // Only for a table created in this open: rules the shop has deleted do not come back. The
    // function has its own guard.
    if (createdTables.contains(QStringLiteral("poin_rules")))
        seedDefaultPoinRules(db);
    guard("Error in onOpen Akuntansi check", [&] { seedDefaultCoa(db); });
    // These two come after seedDefaultCoa on purpose: it fills only an empty `coa`, and a single
    // account added earlier would make it skip all the others.
    ensureSewaSchema(db);
    ensureTabunganSchema(db);
    guard("Error in onOpen kunci tulis", [&] { WriteKey::prune(db); });
}

// Makes sure of the columns and the income account that rentals use. Everything shares one guard,
// so a failure in an earlier table also skips the later ones and the account until the next open.
void DBHelper::ensureSewaSchema(Database &db)
{
    guard("Error in _ensureSewaSchema", [&] {
        addMissingColumns(db, QStringLiteral("produk"),
            { QStringLiteral("is_sewa"), QStringLiteral("satuan_durasi_sewa"), QStringLiteral("denda_per_satuan") });
        addMissingColumns(db, QStringLiteral("penjualan"),
            { QStringLiteral("is_transaksi_sewa"), QStringLiteral("waktu_ambil_sewa"),
                QStringLiteral("waktu_kembali_rencana"), QStringLiteral("waktu_kembali_aktual"),
                QStringLiteral("jenis_jaminan"), QStringLiteral("detail_jaminan"), QStringLiteral("foto_jaminan_path"),
                QStringLiteral("status_sewa"), QStringLiteral("denda_sewa") });
        addMissingColumns(db, QStringLiteral("penjualan_detail"),
            { QStringLiteral("is_sewa"), QStringLiteral("durasi_sewa"), QStringLiteral("satuan_durasi") });
        // A shop whose chart of accounts already has rows gets nothing from seedDefaultCoa, so the
        // rental account has to be added here by itself.
        ensureAccount(db, QStringLiteral("4-1004"), QStringLiteral("Pendapatan Sewa & Rental"),
            QStringLiteral("PENDAPATAN"), QStringLiteral("KREDIT"));
    });
}

// The same for customer savings: the balance and payment columns, the table of movements and the
// liability account.
void DBHelper::ensureTabunganSchema(Database &db)
{
    guard("Error in _ensureTabunganSchema", [&] {
        addMissingColumns(db, QStringLiteral("konsumen"), { QStringLiteral("saldo_tabungan") });
        addMissingColumns(db, QStringLiteral("penjualan"),
            { QStringLiteral("bayar_tabungan"), QStringLiteral("kembalian_ke_tabungan") });
        // The lookup result is dereferenced unchecked, so `tabungan_mutasi` has to stay in the
        // schema description.
        db.exec(db.dialect().createTable(*schema::table(QStringLiteral("tabungan_mutasi"))));
        ensureAccount(db, QStringLiteral("2-1004"), QStringLiteral("Tabungan / Deposit Konsumen"),
            QStringLiteral("KEWAJIBAN"), QStringLiteral("KREDIT"));
    });
}

void DBHelper::ensureAccount(
    Database &db, const QString &code, const QString &name, const QString &type, const QString &normal)
{
    // The code decides: an account that has it keeps its own name, type and normal balance, even
    // where they differ from the arguments.
    if (db.queryOne(QStringLiteral("SELECT id FROM coa WHERE kode_akun = ?"), { code }))
        return;
    db.insert(QStringLiteral("coa"),
        { { QStringLiteral("kode_akun"), code }, { QStringLiteral("nama_akun"), name },
            { QStringLiteral("tipe"), type }, { QStringLiteral("saldo_normal"), normal },
            { QStringLiteral("is_system"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } },
        Database::Conflict::Ignore);
}

// The id is fixed at 1, and the lookup goes by that id and not by name. A renamed category 1 is
// therefore left as the shop named it.
void DBHelper::seedDefaultCategory(Database &db)
{
    if (db.queryOne(QStringLiteral("SELECT id FROM kategori_produk WHERE id = 1")))
        return;
    db.insert(QStringLiteral("kategori_produk"),
        { { QStringLiteral("id"), 1 }, { QStringLiteral("nama"), QStringLiteral("Non Kategori") },
            { QStringLiteral("deskripsi"), QStringLiteral("Produk tanpa kategori") },
            { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } },
        Database::Conflict::Ignore);
}

// `kemasanKecil` only chooses the description of unit 3: creation passes false, the repair passes
// true. Since existing ids are ignored, the flag does not rewrite a description already stored.
void DBHelper::seedDefaultUnits(Database &db, bool kemasanKecil)
{
    const QString now = IsoDate::now();
    struct Unit {
        int id;
        const char *name;
        QString description;
        int isDefault;
    };
    const Unit units[] = {
        { 1, "PCS", QStringLiteral("Satuan Pieces / Biji"), 1 },
        { 2, "KG", QStringLiteral("Kilogram (Timbangan)"), 0 },
        { 3, "BUNGKUS", kemasanKecil ? QStringLiteral("Bungkus / Kemasan Kecil") : QStringLiteral("Bungkus / Pack"),
            0 },
    };
    // Each unit has its own fixed id, so a call on a table holding 1 and 3 adds just 2.
    for (const Unit &u : units) {
        db.insert(QStringLiteral("satuan_produk"),
            { { QStringLiteral("id"), u.id }, { QStringLiteral("nama"), QString::fromLatin1(u.name) },
                { QStringLiteral("deskripsi"), u.description }, { QStringLiteral("is_default"), u.isDefault },
                { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), now } },
            Database::Conflict::Ignore);
    }
}

// Does not check for existing cash types itself; onOpen counts the rows before calling it.
void DBHelper::seedDefaultCashType(Database &db)
{
    db.insert(QStringLiteral("jenis_kas"),
        { { QStringLiteral("nama"), QStringLiteral("Kas") }, { QStringLiteral("is_default"), 1 },
            { QStringLiteral("is_active"), 1 } },
        Database::Conflict::Ignore);
}

// Stores five sample rules of which only the first is active; the shop has to switch on the
// others. Existing ids are kept, so a rule the shop has edited is not overwritten.
void DBHelper::seedDefaultPoinRules(Database &db)
{
    qDebug().noquote() << QStringLiteral("🌱 Seeding default poin rules...");
    const QString now = IsoDate::now();
    struct Rule {
        int id;
        QString name, description;
        int active, priority;
        const char *trigger, *config, *reward;
        double value;
        int cumulative;
        QVariant base, minAmount;
    };
    // A threshold stands twice, in the JSON and in the last column, and both must change together:
    // rule 2 has 100000 in each. Where the JSON says 0, as in rules 3 and 5, the column is NULL.
    const Rule rules[] = {
        { 1, QStringLiteral("Program Loyalitas Dasar"), QStringLiteral("Setiap belanja Rp 10,000 mendapat 1 poin"), 1,
            1, "AMOUNT", R"({"min_amount":10000})", "FIXED_POINTS", 1, 1, 10000.0, 10000.0 },
        { 2, QStringLiteral("Bonus Weekend"),
            QStringLiteral("Belanja minimal Rp 100,000 di hari Sabtu/Minggu dapat bonus 20 poin"), 0, 2, "DAY",
            R"({"days":["saturday","sunday"],"min_amount":100000})", "FIXED_POINTS", 20, 0, QVariant(), 100000.0 },
        { 3, QStringLiteral("Happy Hour 2x Poin"),
            QStringLiteral("Belanja antara jam 17:00-19:00 mendapat poin 2x lipat"), 0, 10, "TIME",
            R"({"hour_start":17,"hour_end":19,"min_amount":0})", "MULTIPLIER", 2.0, 0, QVariant(), QVariant() },
        { 4, QStringLiteral("Bonus Belanja Besar"),
            QStringLiteral("Belanja minimal Rp 500,000 dalam satu transaksi dapat bonus 100 poin"), 0, 3, "AMOUNT",
            R"({"min_amount":500000})", "FIXED_POINTS", 100, 0, QVariant(), 500000.0 },
        { 5, QStringLiteral("Privilege VIP 1.5x"),
            QStringLiteral("Customer level 3 (Gold) mendapat poin 1.5x lebih banyak"), 0, 11, "CUSTOMER_LEVEL",
            R"({"levels":[3],"min_amount":0})", "MULTIPLIER", 1.5, 0, QVariant(), QVariant() },
    };
    guard("Error seeding poin rules: ", [&] {
        for (const Rule &r : rules) {
            db.insert(QStringLiteral("poin_rules"),
                { { QStringLiteral("id"), r.id }, { QStringLiteral("nama_rule"), r.name },
                    { QStringLiteral("deskripsi"), r.description }, { QStringLiteral("is_active"), r.active },
                    { QStringLiteral("priority"), r.priority },
                    { QStringLiteral("trigger_type"), QString::fromLatin1(r.trigger) },
                    { QStringLiteral("trigger_config"), QString::fromLatin1(r.config) },
                    { QStringLiteral("reward_type"), QString::fromLatin1(r.reward) },
                    { QStringLiteral("reward_value"), r.value }, { QStringLiteral("is_cumulative"), r.cumulative },
                    { QStringLiteral("cumulative_base"), r.base },
                    { QStringLiteral("min_transaction_amount"), r.minAmount }, { QStringLiteral("created_at"), now } },
                Database::Conflict::Ignore);
        }
    });
}

// Logs only when rows were really inserted. The number in the message is fixed text and must
// follow the length of the list in insertDefaultCoa, now 24.
void DBHelper::seedDefaultCoa(Database &db)
{
    guard("Error saat seeding default COA: ", [&] {
        if (insertDefaultCoa(db) > 0)
            qDebug().noquote() << QStringLiteral("🌱 Berhasil seeding 24 akun default COA.");
    });
}

// Returns how many accounts it inserted: 24 for an empty table, 0 when `coa` holds even one row.
// That keeps a chart the shop has changed from being refilled.
int DBHelper::insertDefaultCoa(Database &db)
{
    struct Account {
        const char *code;
        QString name;
        const char *type, *normal;
    };
    // Codes 2-1004 and 4-1004 are also written by ensureAccount, with the same names and types;
    // change them in both places. 3-1002 is equity with a debit balance, because the owner's
    // withdrawals reduce equity.
    const Account accounts[] = {
        { "1-1001", QStringLiteral("Kas Toko"), "ASET", "DEBIT" },
        { "1-1002", QStringLiteral("Bank / Non-Tunai"), "ASET", "DEBIT" },
        { "1-1003", QStringLiteral("Piutang Usaha"), "ASET", "DEBIT" },
        { "1-1004", QStringLiteral("Persediaan Barang Dagang"), "ASET", "DEBIT" },
        { "1-1005", QStringLiteral("Saldo Deposit PPOB"), "ASET", "DEBIT" },
        { "2-1001", QStringLiteral("Hutang Usaha (Dagang)"), "KEWAJIBAN", "KREDIT" },
        { "2-1002", QStringLiteral("Hutang Konsinyasi"), "KEWAJIBAN", "KREDIT" },
        { "2-1003", QStringLiteral("Hutang Pajak / PPN"), "KEWAJIBAN", "KREDIT" },
        { "2-1004", QStringLiteral("Tabungan / Deposit Konsumen"), "KEWAJIBAN", "KREDIT" },
        { "3-1001", QStringLiteral("Modal Pemilik"), "EKUITAS", "KREDIT" },
        { "3-1002", QStringLiteral("Prive Pemilik"), "EKUITAS", "DEBIT" },
        { "3-1003", QStringLiteral("Laba Ditahan / Berjalan"), "EKUITAS", "KREDIT" },
        { "4-1001", QStringLiteral("Pendapatan Penjualan Toko"), "PENDAPATAN", "KREDIT" },
        { "4-1002", QStringLiteral("Pendapatan PPOB & Jasa"), "PENDAPATAN", "KREDIT" },
        { "4-1003", QStringLiteral("Pendapatan Lain-lain"), "PENDAPATAN", "KREDIT" },
        { "4-1004", QStringLiteral("Pendapatan Sewa & Rental"), "PENDAPATAN", "KREDIT" },
        { "5-1001", QStringLiteral("Beban Pokok Penjualan (HPP)"), "HPP", "DEBIT" },
        { "6-1001", QStringLiteral("Beban Gaji & Upah"), "BEBAN", "DEBIT" },
        { "6-1002", QStringLiteral("Beban Listrik, Air & Internet"), "BEBAN", "DEBIT" },
        { "6-1003", QStringLiteral("Beban Sewa Tempat"), "BEBAN", "DEBIT" },
        { "6-1004", QStringLiteral("Beban Transportasi & Logistik"), "BEBAN", "DEBIT" },
        { "6-1005", QStringLiteral("Beban Perlengkapan & ATK"), "BEBAN", "DEBIT" },
        { "6-1006", QStringLiteral("Beban Kerusakan / Selisih Stok"), "BEBAN", "DEBIT" },
        { "6-1009", QStringLiteral("Beban Operasional Lain-lain"), "BEBAN", "DEBIT" },
    };
    if (db.scalar(QStringLiteral("SELECT COUNT(*) as count FROM coa")).toLongLong() > 0)
        return 0;
    const QString now = IsoDate::now();
    for (const Account &a : accounts) {
        // No conflict rule is given, since the table was just found empty: an insert that fails
        // throws to the guard in seedDefaultCoa instead of being passed over.
        db.insert(QStringLiteral("coa"),
            { { QStringLiteral("kode_akun"), QString::fromLatin1(a.code) }, { QStringLiteral("nama_akun"), a.name },
                { QStringLiteral("tipe"), QString::fromLatin1(a.type) },
                { QStringLiteral("saldo_normal"), QString::fromLatin1(a.normal) }, { QStringLiteral("is_system"), 1 },
                { QStringLiteral("created_at"), now } });
    }
    return int(std::size(accounts));
}
