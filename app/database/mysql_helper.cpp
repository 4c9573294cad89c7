/*
 * Keeps one MySQL connection for its callers and, before handing it out, brings the server
 * database up to what the schema description asks for. pool() returns the kept handle or runs
 * initPool, which follows a fixed order: read the settings, create the database, open a connection
 * with long waits, create tables, add columns, seed rows, then open again with the short waits.
 * The handle in poolHandle and the isInitializing flag are the shared state. probe touches neither
 * and works on connections of its own. query, execute, insert and transactional go through pool(),
 * so the first of them may set off the whole start.
 */
#include "mysql_helper.h"

#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/schema.h"
#include "database/secret_store.h"
#include "database/write_key.h"

#include <QDebug>

#include <QHash>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace {

// Handed out by reference so that initPool can replace the handle and dropPool can reset it. A
// null handle means no connection is kept, which is what hasPool and pool test.
std::unique_ptr<MysqlDatabase> &poolHandle()
{
    static std::unique_ptr<MysqlDatabase> db;
    return db;
}

// True from the moment initPool starts until it returns or throws. It has to be cleared on both
// ways out: left set, pool() would refuse each later call that finds no handle.
bool isInitializing = false;

// ER_DUP_FIELDNAME: the column an ALTER adds is there already.
const QString kDuplicateColumn = QStringLiteral("1060");

// Columns that later versions added to tables a server database may already
// hold; a database made by an earlier version gains the ones it lacks.
struct AddedColumn {
    const char *table;
    const char *column;
};

// Table creation skips a table that exists, so a new column in the schema description reaches an
// older database only through an entry here. Names are written in lower case because
// addMissingColumns compares them with the server's names after lowering those.
constexpr AddedColumn kAddedColumns[] = {
    { "penjualan", "id_salesman" },
    { "penjualan", "komisi_salesman_nominal" },
    { "produk", "is_sewa" },
    { "produk", "satuan_durasi_sewa" },
    { "produk", "denda_per_satuan" },
    { "penjualan", "is_transaksi_sewa" },
    { "penjualan", "waktu_ambil_sewa" },
    { "penjualan", "waktu_kembali_rencana" },
    { "penjualan", "waktu_kembali_aktual" },
    { "penjualan", "jenis_jaminan" },
    { "penjualan", "detail_jaminan" },
    { "penjualan", "foto_jaminan_path" },
    { "penjualan", "status_sewa" },
    { "penjualan", "denda_sewa" },
    { "penjualan_detail", "is_sewa" },
    { "penjualan_detail", "durasi_sewa" },
    { "penjualan_detail", "satuan_durasi" },
    { "konsumen", "saldo_tabungan" },
    { "penjualan", "bayar_tabungan" },
    { "penjualan", "kembalian_ke_tabungan" },
    { "retur", "jenis_kas" },
    { "users", "master_pin" },
    { "biaya", "session_id" },
    { "pembayaran_hutang", "session_id" },
    { "retur", "session_id" },
    { "biaya", "created_by" },
    { "pembayaran_hutang", "created_by" },
    { "retur", "created_by" },
    { "kas_sesi", "kup" },
    { "ppob_order", "baris" },
    { "ppob_order", "id_penjualan" },
    { "pembelian", "session_id" },
};

// Drops the handle; refused while a unit of work still runs on it, since the
// caller holds the handle until it ends.
void dropPool()
{
    // The depth is tested before the reset because a running transaction still uses the object
    // through a reference; resetting it there would leave that reference dangling. With no handle
    // the test is skipped and the reset does nothing.
    std::unique_ptr<MysqlDatabase> &db = poolHandle();
    if (db && db->transactionDepth() > 0)
        throw DbError(
            QStringLiteral("Koneksi ke server MySQL sedang dipakai sebuah transaksi dan belum dapat ditutup."));
    db.reset();
}

// The table name is joined into the text because SQL takes no parameter in that place, so callers
// pass fixed names. A missing table raises DbError instead of counting as empty.
bool tableIsEmpty(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong() == 0;
}

} // namespace

// An identifier cannot travel as a bound parameter, so the name has to stand in the SQL text
// itself. Without the doubling, a backtick in the name would end the quoted part early and the
// rest would be read as SQL.
QString MySQLHelper::quoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QStringLiteral("`"), QStringLiteral("``"));
    return u'`' + inner + u'`';
}

MysqlConnectionSettings MySQLHelper::readSettings()
{
    // Starts from the struct's own defaults and passes each as the fallback, so a preference that
    // was never saved yields for example localhost and 3306.
    MysqlConnectionSettings s;
    QSettings prefs;
    s.host = prefs.value(kHostKey, s.host).toString();
    bool ok = false;
    const int port = prefs.value(kPortKey, s.port).toInt(&ok);
    // A port that is no number or lies outside 1 to 65535 leaves the default: a stored 70000
    // converts well but fails the range test, so 3306 stays.
    if (ok && port > 0 && port <= 65535)
        s.port = port;
    s.user = prefs.value(kUserKey, s.user).toString();
    s.database = prefs.value(kDatabaseKey, s.database).toString();
    try {
        s.password = SecretStore::instance().read(kPasswordKey).value_or(QString());
    } catch (const DbError &e) {
        // Never falls back to the preferences: the password is not kept there.
        throw DbError(QStringLiteral("Koneksi MySQL tidak dapat disiapkan. ") + e.message(), e.nativeCode());
    }
    return s;
}

void MySQLHelper::saveSettings(const MysqlConnectionSettings &settings)
{
    // The password goes first: if the secret store throws, the preferences have not been touched
    // and still describe the earlier server.
    SecretStore::instance().write(kPasswordKey, settings.password);
    QSettings prefs;
    prefs.setValue(kHostKey, settings.host);
    prefs.setValue(kPortKey, settings.port);
    prefs.setValue(kUserKey, settings.user);
    prefs.setValue(kDatabaseKey, settings.database);
    prefs.sync();
}

// Only looks and never connects, unlike pool(), so it can be asked without setting off an
// initialisation.
bool MySQLHelper::hasPool()
{
    return poolHandle() != nullptr;
}

Database &MySQLHelper::pool()
{
    // The reference stays valid only until closePool or another initPool replaces the object
    // behind it, so callers should fetch it anew and not store it.
    if (poolHandle())
        return *poolHandle();
    // Only reachable from an event handled while an initialisation waits
    // (for the secret store): that one cannot end before this call returns.
    if (isInitializing)
        throw DbError(QStringLiteral("Koneksi ke server MySQL sedang disiapkan. Coba lagi sebentar."));
    initPool();
    if (!poolHandle())
        throw DbError(QStringLiteral("Koneksi ke server MySQL belum siap."));
    return *poolHandle();
}

void MySQLHelper::initPool()
{
    // A nested call returns without a connection and without an error, so returning from here does
    // not prove that a handle exists; pool() tests for it afterwards.
    if (isInitializing)
        return;
    isInitializing = true;
    try {
        const MysqlConnectionSettings settings = readSettings();
        qDebug().noquote() << QStringLiteral("🔌 Initializing MySQL Connection: ") + settings.host + u':'
                + QString::number(settings.port);
        // Must come before the opens below, which select the database and fail when it does not
        // exist.
        ensureDatabaseExists(settings);
        // An earlier connection is closed only now, and a running transaction on it makes this
        // throw, which ends the initialisation.
        dropPool();
        // The tables are brought up to date without the till's short waits
        // (adding a column to a year of sales takes a while), then the till
        // gets its own connection with them.
        poolHandle() = MysqlDatabase::open(settings.forLongWork());
        // Works on the handle set just above, so the long waits apply to the table changes and the
        // seeds: with default settings one statement may take 600 seconds instead of 10, and the
        // lock wait is the server's own.
        ensureSchemaExists();
        // The new connection is opened before the assignment releases the long-wait one, so both
        // exist for a moment. If this open throws, the long-wait handle is still in place and the
        // catch block removes it.
        poolHandle() = MysqlDatabase::open(settings);
        qDebug().noquote() << QStringLiteral("✅ MySQL Initialized & Schema Verified");
    } catch (...) {
        // No half-made pool stays behind: the next call starts again.
        if (poolHandle() && poolHandle()->transactionDepth() == 0)
            poolHandle().reset();
        isInitializing = false;
        throw;
    }
    isInitializing = false;
}

// Codes in the 2000s come from the client library, which got no usable answer; those in the 1000s
// are the server's own refusals. The order of the tests does not matter, as no code appears twice.
QString MySQLHelper::failureText(const QString &code, const QString &serverText, const MysqlConnectionSettings &s)
{
    const QString where = s.host + u':' + QString::number(s.port);
    if (code == QLatin1String("1045"))
        return QStringLiteral("Nama pengguna atau kata sandi MySQL salah (pengguna \"%1\" ditolak server).")
            .arg(s.user);
    if (code == QLatin1String("2002") || code == QLatin1String("2003") || code == QLatin1String("2005")
        || code == QLatin1String("2006") || code == QLatin1String("2013"))
        return QStringLiteral("Server MySQL di %1 tidak dapat dihubungi. Periksa alamat host, port, jaringan, dan "
                              "pastikan server MySQL/MariaDB menyala.")
            .arg(where);
    // Both values go in through one arg call, so a database name that itself contains a text like
    // %2 is not filled in a second time.
    if (code == QLatin1String("1049"))
        return QStringLiteral("Database \"%1\" tidak ada di server %2.").arg(s.database, where);
    if (code == QLatin1String("1044"))
        return QStringLiteral("Pengguna \"%1\" tidak punya hak atas database \"%2\".").arg(s.user, s.database);
    // For a code not handled above, the sentence shows just the number, for example 1040; the
    // server's own text appears only when there is no code.
    return QStringLiteral("Tidak dapat terhubung ke server MySQL (%1).").arg(code.isEmpty() ? serverText : code);
}

MySQLHelper::Probe MySQLHelper::probe(const MysqlConnectionSettings &settings)
{
    Probe result;
    // The log gets the original error text while the caller gets the sentence made from its code.
    // The result is returned by value, with isEmpty still false unless it was set before the
    // failure.
    auto fail = [&](const DbError &e) {
        result.failure = failureText(e.nativeCode(), e.message(), settings);
        qWarning().noquote() << QStringLiteral("MySQL probe: ") + e.message();
        return result;
    };
    MysqlConnectionSettings quick = settings;
    // Only the connecting is capped: a setting of 30 seconds becomes 5, the default 4 stays, and
    // the read and write time-out is left alone.
    quick.connectTimeoutSeconds = std::min(quick.connectTimeoutSeconds, 5);
    try {
        std::unique_ptr<MysqlDatabase> server = MysqlDatabase::openServer(quick);
        // The server lists here only databases on which the user has some right. One that exists
        // but is closed to this user therefore counts as missing and goes on to the CREATE below.
        const bool exists = !server
                                 ->query(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                        "WHERE SCHEMA_NAME = ?"),
                                     { settings.database })
                                 .isEmpty();
        if (!exists) {
            try {
                // Made here as the pool would make it; a user without the
                // right hears that the database is missing.
                server->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdentifier(settings.database)
                    + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
            } catch (const DbError &) {
                result.failure = failureText(QStringLiteral("1049"), {}, settings)
                    + QStringLiteral(" Pengguna ini juga tidak boleh membuatnya; buat database itu di server dulu.");
                return result;
            }
        }
        // A second connection is needed because the first has no database selected, and both
        // DATABASE() and the unqualified users table below depend on one.
        std::unique_ptr<MysqlDatabase> db = MysqlDatabase::open(quick);
        // The table is looked up first because counting rows in a missing one would throw and turn
        // a new database into a failed probe. With no users table the count is never run, and
        // isEmpty becomes true.
        const bool hasUsers = !db->query(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'users'"))
                                   .isEmpty()
            && db->scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong() > 0;
        result.isEmpty = !hasUsers;
    } catch (const DbError &e) {
        return fail(e);
    }
    return result;
}

void MySQLHelper::closePool()
{
    if (!poolHandle())
        return;
    // May throw while a transaction runs; the connection then stays open and usable. After a
    // successful close, references obtained from pool() are dead.
    dropPool();
}

void MySQLHelper::ensureDatabaseExists(const MysqlConnectionSettings &settings)
{
    const QString quoted = quoteIdentifier(settings.database);
    try {
        // Connects without naming a database, since selecting one that is still to be created
        // would be refused.
        std::unique_ptr<MysqlDatabase> server = MysqlDatabase::openServer(settings);
        try {
            server->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoted
                + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
        } catch (const DbError &e) {
            QString text = QStringLiteral("Database ") + quoted + QStringLiteral(" tidak dapat dibuat di server MySQL");
            if (!e.nativeCode().isEmpty())
                text += QStringLiteral(" (") + e.nativeCode() + u')';
            // The native code is carried into the new error so that callers can still tell causes
            // apart. The outer handler then logs and passes on both this error and a failed
            // connection, which arrives there without the added text.
            throw DbError(text + QStringLiteral(": ") + e.message(), e.nativeCode());
        }
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Database check failed: ") + e.message();
        throw;
    }
    qDebug().noquote() << QStringLiteral("📦 Database ") + quoted + QStringLiteral(" verified/created");
}

// The order matters: columns are added to tables that must exist, and the seeds write to tables
// that must have their columns. The list of tables made now is kept because seedDefaultRows treats
// one group differently for a new table.
void MySQLHelper::ensureSchemaExists()
{
    if (!poolHandle())
        return;
    Database &db = *poolHandle();
    QStringList created;
    try {
        created = createServerSchema(db);
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("❌ Schema verification failed: ") + e.message();
        throw;
    }
    addMissingColumns(db);
    seedDefaultRows(db, created);
    seedChartOfAccounts(db);
    try {
        // Clearing out old write keys is housekeeping, so its failure is only logged and the start
        // goes on, unlike the steps above, which stop it.
        WriteKey::prune(db);
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Kunci tulis lama tidak dihapus: ") + e.message();
    }
    qDebug().noquote() << QStringLiteral("📊 Schema tables verified/created");
}

void MySQLHelper::addMissingColumns(Database &db)
{
    // One query reads the columns of the whole database, so an up-to-date server costs a single
    // round trip here instead of one per entry. Names are lowered since a server may report them
    // in another case than the list uses.
    QHash<QString, QSet<QString>> present;
    for (const Row &r :
        db.query(QStringLiteral("SELECT TABLE_NAME AS t, COLUMN_NAME AS c FROM information_schema.COLUMNS "
                                "WHERE TABLE_SCHEMA = DATABASE()")))
        present[r.value(QStringLiteral("t")).toString().toLower()].insert(
            r.value(QStringLiteral("c")).toString().toLower());
    for (const AddedColumn &a : kAddedColumns) {
        const QString table = QString::fromLatin1(a.table);
        const QString column = QString::fromLatin1(a.column);
        auto it = present.constFind(table);
        if (it != present.constEnd() && it->contains(column))
            continue;
        // Each entry of the list must also stand in the schema description under the same names,
        // because the table and column found here are used directly. The column's definition comes
        // from there, so the list needs names only.
        const schema::Column *c = schema::table(table)->column(column);
        try {
            db.exec(db.dialect().addColumn(table, *c));
        } catch (const DbError &e) {
            // Another till added it since the list was read: done already.
            if (e.nativeCode() == kDuplicateColumn)
                continue;
            // Any other refusal stops the start at this column. Columns added before it stay, and
            // the next start finds them present and continues from the one that failed.
            QString text = QStringLiteral("Kolom ") + table + u'.' + column
                + QStringLiteral(" tidak dapat ditambahkan di server MySQL");
            if (!e.nativeCode().isEmpty())
                text += QStringLiteral(" (") + e.nativeCode() + u')';
            qWarning().noquote() << QStringLiteral("❌ ") + text + QStringLiteral(": ") + e.message();
            throw DbError(text + QStringLiteral(": ") + e.message(), e.nativeCode());
        }
    }
}

namespace {

// A failed seed stops the start: sales and products point at these rows.
[[noreturn]] void seedFailed(const QString &what, const DbError &e)
{
    // Keeps the native code in the new error. Since this function never returns, emptyTable below
    // can call it in its catch block without giving a value of its own.
    const QString text = QStringLiteral("Data awal ") + what + QStringLiteral(" tidak dapat dibuat di server MySQL");
    qWarning().noquote() << QStringLiteral("❌ [MySQL] ") + text + QStringLiteral(": ") + e.message();
    throw DbError(text + QStringLiteral(": ") + e.message(), e.nativeCode());
}

} // namespace

void MySQLHelper::seedDefaultRows(Database &db, const QStringList &createdTables)
{
    // The same default rows as a new local file: the rows that products,
    // sales and the point programme point at. Each group is all or nothing.
    auto seed = [&db](const QString &table, const std::function<void()> &work) {
        try {
            db.transaction(work);
        } catch (const DbError &e) {
            seedFailed(table, e);
        }
    };
    auto emptyTable = [&db](const QString &table) {
        try {
            return tableIsEmpty(db, table);
        } catch (const DbError &e) {
            seedFailed(table, e);
        }
    };
    // These three tables are tested for being empty at each start, not for being new, so one that
    // was emptied later gets its default rows back.
    if (emptyTable(QStringLiteral("kategori_produk")))
        seed(QStringLiteral("kategori_produk"), [&] { DBHelper::seedDefaultCategory(db); });
    if (emptyTable(QStringLiteral("satuan_produk")))
        seed(QStringLiteral("satuan_produk"), [&] { DBHelper::seedDefaultUnits(db, false); });
    if (emptyTable(QStringLiteral("jenis_kas")))
        seed(QStringLiteral("jenis_kas"), [&] { DBHelper::seedDefaultCashType(db); });
    // Only for a table made now: a shop that removed the programmes keeps them removed.
    if (createdTables.contains(QStringLiteral("poin_rules")))
        seed(QStringLiteral("poin_rules"), [&] { DBHelper::seedDefaultPoinRules(db); });
}

void MySQLHelper::seedChartOfAccounts(Database &db)
{
    try {
        // Runs at each start whether or not the chart exists; the count it returns decides only
        // whether the log line is written.
        const int inserted = db.transaction([&] { return DBHelper::insertDefaultCoa(db); });
        if (inserted > 0)
            qDebug().noquote() << QStringLiteral("🌱 [MySQL] Berhasil seeding 24 akun default COA.");
        // Charts made before these two accounts existed.
        DBHelper::ensureAccount(db, QStringLiteral("4-1004"), QStringLiteral("Pendapatan Sewa & Rental"),
            QStringLiteral("PENDAPATAN"), QStringLiteral("KREDIT"));
        DBHelper::ensureAccount(db, QStringLiteral("2-1004"), QStringLiteral("Tabungan / Deposit Konsumen"),
            QStringLiteral("KEWAJIBAN"), QStringLiteral("KREDIT"));
    } catch (const DbError &e) {
        seedFailed(QStringLiteral("coa"), e);
    }
}

Rows MySQLHelper::query(const QString &sql, const QVariantMap &params)
{
    // May connect and update the schema first, so even a plain read can throw errors that have
    // nothing to do with its SQL.
    return pool().query(sql, params);
}

Database::ExecResult MySQLHelper::execute(const QString &sql, const QVariantMap &params)
{
    return pool().exec(sql, params);
}

qint64 MySQLHelper::insert(const QString &sql, const QVariantMap &params)
{
    // A statement that yields no id gives 0, because an unset value converts to 0.
    return execute(sql, params).lastInsertId.toLongLong();
}

void MySQLHelper::transactional(const std::function<void(Database &)> &action)
{
    Database &db = pool();
    // The commit is reached only when the action returns normally. If it throws, the guard leaves
    // scope uncommitted and the error goes on to the caller.
    Transaction t(db);
    action(db);
    t.commit();
}
