#include "mysql_database.h"

#include <QAtomicInt>
#include <QDebug>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>

namespace {

QAtomicInt connectionCounter;

// The local indexes the server has too (see createServerSchema).
const struct {
    const char *table;
    const char *index;
} kServerIndexes[] = {
    { "penjualan", "idx_penjualan_no_faktur" },
};

// Tables in an order that keeps every declared reference pointing backwards.
const char *const kServerOrder[] = {
    "produk",
    "konsumen",
    "penjualan",
    "penjualan_detail",
    "pembayaran_hutang",
    "penjualan_pembayaran",
    "penjualan_edit_kas",
    "biaya",
    "kategori_produk",
    "satuan_produk",
    "jenis_kas",
    "users",
    "user_sessions",
    "user_activities",
    "permissions",
    "role_permissions",
    "user_permissions",
    "pekerja",
    "salesman",
    "pembelian",
    "pembelian_detail",
    "inventory",
    "pemasok",
    "poin_in",
    "poin_out",
    "poin_rules",
    "poin_reset_history",
    "retur",
    "retur_detail",
    "retur_pembayaran",
    "produk_imei",
    "kas_sesi",
    "kas_sesi_pembayaran",
    "konsinyasi_setoran",
    "konsinyasi_setoran_detail",
    "coa",
    "jurnal",
    "jurnal_detail",
    "tabungan_mutasi",
    "cabang",
    "ppob_order",
    "kunci_tulis",
    "promo_beli_tebus",
    "pengaturan_toko",
};

// Codes of the client library for a connection that is gone or cannot be made.
bool isConnectionLost(const QString &code)
{
    static const QStringList codes { QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2006"),
        QStringLiteral("2013"), QStringLiteral("2055") };
    return codes.contains(code);
}

QString sqlErrorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString connectOptions(const MysqlConnectionSettings &s)
{
    // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, as SQLite
    // does, not only those whose values changed, so "no row yet" checks
    // behave the same on both engines.
    return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2;"
                          "CLIENT_FOUND_ROWS")
        .arg(s.connectTimeoutSeconds)
        .arg(s.readWriteTimeoutSeconds);
}

// What every connection sets for its session once it is open (again).
QStringList sessionStatements(const MysqlConnectionSettings &s)
{
    QStringList statements { QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci") };
    if (s.lockWaitSeconds > 0)
        statements << QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(s.lockWaitSeconds);
    return statements;
}

} // namespace

MysqlDatabase::MysqlDatabase(const QString &connectionName, const MysqlConnectionSettings &settings)
    : Database(connectionName, mysqlDialect())
    , m_settings(settings)
    , m_writes(std::make_unique<MysqlStatements>())
{
}

MysqlDatabase::~MysqlDatabase()
{
    // Before the connection closes with the base.
    m_writes.reset();
}

bool MysqlDatabase::runLocal(const QString &sql, const QVariantList &args, const LocalRun &out)
{
    // Writes with values inside a unit of work: outside one the driver's
    // path opens a lost connection again and runs a read once more.
    if (!out.result || args.isEmpty() || transactionDepth() == 0)
        return false;
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    const MysqlStatements::Outcome run = m_writes->write(db.driver()->handle(), sql, args);
    if (!run.ran)
        return false;
    if (run.error)
        failLocalRun(*run.error, sql, !isRetrySafeStatement(sql));
    *out.result = { run.written.rowsAffected, run.written.lastInsertId };
    return true;
}

std::unique_ptr<MysqlDatabase> MysqlDatabase::open(const MysqlConnectionSettings &settings)
{
    return connect(settings, true);
}

std::unique_ptr<MysqlDatabase> MysqlDatabase::openServer(const MysqlConnectionSettings &settings)
{
    return connect(settings, false);
}

std::unique_ptr<MysqlDatabase> MysqlDatabase::connect(const MysqlConnectionSettings &settings, bool selectDatabase)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        throw DbError(QStringLiteral("Driver MySQL tidak tersedia"));
    const QString name = QStringLiteral("zorvo_mysql_") + QString::number(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        if (selectDatabase)
            db.setDatabaseName(settings.database);
        db.setConnectOptions(connectOptions(settings));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            // The code stays in the text: callers tell a refused login (1045)
            // from an unreachable server by it.
            const QString code = error.nativeErrorCode();
            QString text = QStringLiteral("Gagal terhubung ke server MySQL");
            if (!code.isEmpty())
                text += QStringLiteral(" (") + code + u')';
            throw DbError(text + QStringLiteral(": ") + sqlErrorText(error), code);
        }
    }
    std::unique_ptr<MysqlDatabase> db(new MysqlDatabase(name, settings));
    for (const QString &statement : sessionStatements(settings))
        db->exec(statement);
    return db;
}

bool MysqlDatabase::reconnect(const QSqlError &error)
{
    // A connection the server dropped, or one that an earlier attempt could
    // not open again (the server was still down), is worth a new attempt.
    QSqlDatabase db = connection();
    if (!isConnectionLost(error.nativeErrorCode()) && db.isOpen())
        return false;
    db.close();
    m_writes->forget();
    if (!db.open()) {
        m_reconnectError = sqlErrorText(db.lastError());
        return false;
    }
    m_reconnectError.clear();
    QSqlQuery session(db);
    for (const QString &statement : sessionStatements(m_settings))
        session.exec(statement);
    return true;
}

bool MysqlDatabase::connectionLost(const QSqlError &error) const
{
    return isConnectionLost(error.nativeErrorCode());
}

void MysqlDatabase::translateError(const QSqlError &error, const QString &sql) const
{
    const QString code = error.nativeErrorCode();
    const bool open = connection().isOpen();
    // Waits on another PC's locks are told in the shop's words; the code
    // stays for the callers that run a deadlocked unit again.
    if (code == QLatin1String("1205")) {
        qWarning().noquote() << QStringLiteral("[MySQL] Menunggu kunci terlalu lama:") << sqlErrorText(error);
        const QString waited = m_settings.lockWaitSeconds > 0
            ? QStringLiteral("dalam %1 detik").arg(m_settings.lockWaitSeconds)
            : QStringLiteral("cukup lama");
        throw DbError(QStringLiteral("Data ini sedang dipakai kasir atau PC lain dan tidak dilepas ") + waited
                + QStringLiteral(", jadi TIDAK tersimpan. Coba lagi sebentar lagi."),
            code);
    }
    if (code == QLatin1String("1213")) {
        qWarning().noquote() << QStringLiteral("[MySQL] Deadlock:") << sqlErrorText(error);
        throw DbError(QStringLiteral("Penyimpanan bertabrakan dengan kasir atau PC lain yang menyimpan data yang sama "
                                     "(deadlock), jadi TIDAK tersimpan. Coba lagi."),
            code);
    }
    if (!isConnectionLost(code) && open)
        Database::translateError(error, sql);
    // The driver's own words go to the console; the user reads what became
    // of the write.
    qWarning().noquote() << QStringLiteral("[MySQL] Koneksi terputus:") << sqlErrorText(error)
                         << (m_reconnectError.isEmpty() ? QString() : QStringLiteral("/ ") + m_reconnectError);
    QString text = QStringLiteral("Koneksi ke server MySQL terputus");
    if (!code.isEmpty())
        text += QStringLiteral(" (") + code + u')';
    switch (lostWrite()) {
    case LostWrite::NotStored:
        text += QStringLiteral(", jadi data ini TIDAK tersimpan. Periksa jaringan dan server MySQL, lalu coba lagi.");
        break;
    case LostWrite::Unknown:
        text += QStringLiteral(" saat data disimpan, jadi belum pasti tersimpan: periksa apakah data sudah tersimpan "
                               "sebelum menyimpan lagi.");
        break;
    case LostWrite::None:
        text += QStringLiteral(". Periksa jaringan dan server MySQL, lalu coba lagi.");
        break;
    }
    if (!m_reconnectError.isEmpty())
        text += QStringLiteral(" Gagal menyambung kembali ke server.");
    throw DbError(text, code);
}

bool isServerOutage(const std::exception &error)
{
    const auto *db = dynamic_cast<const DbError *>(&error);
    return db && db->message().startsWith(QStringLiteral("Koneksi ke server MySQL terputus"));
}

bool outageMayHaveStored(const std::exception &error)
{
    return isServerOutage(error)
        && static_cast<const DbError &>(error).message().contains(QStringLiteral("belum pasti tersimpan"));
}

QStringList createServerSchema(Database &db)
{
    QSet<QString> existing;
    for (const Row &r : db.query(QStringLiteral("SELECT TABLE_NAME AS name FROM information_schema.TABLES "
                                                "WHERE TABLE_SCHEMA = DATABASE()")))
        existing.insert(r.value(QStringLiteral("name")).toString().toLower());
    QStringList created;
    for (const char *name : kServerOrder) {
        const schema::Table *t = schema::table(QString::fromLatin1(name));
        if (!t || !db.dialect().includes(*t))
            continue;
        db.exec(db.dialect().createTable(*t));
        if (!existing.contains(t->name))
            created.append(t->name);
    }
    // The server keeps the local file's indexes out, all but the few the
    // till's own save reads by: without them each sale reads, and under
    // FOR UPDATE locks, every sale ever stored to ask whether its number is
    // free, and again to find the next one.
    for (const auto &[table, name] : kServerIndexes) {
        const schema::Table *t = schema::table(QString::fromLatin1(table));
        const auto index = std::find_if(t->indexes.cbegin(), t->indexes.cend(),
            [&](const schema::Index &i) { return i.name == QLatin1String(name); });
        if (db.queryOne(QStringLiteral("SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                       "AND TABLE_NAME = ? AND INDEX_NAME = ? LIMIT 1"),
                  { t->name, index->name })
                .has_value())
            continue;
        try {
            db.exec(db.dialect().createIndex(t->name, *index));
        } catch (const DbError &e) {
            // 1061: another till made it since it was asked for. One that
            // cannot be made costs only speed: said in the log, and the start
            // goes on.
            if (e.nativeCode() != QLatin1String("1061"))
                qWarning().noquote() << QStringLiteral("Indeks ") + index->name
                        + QStringLiteral(" tidak dapat dibuat di server MySQL: ") + e.message();
        }
    }
    return created;
}
