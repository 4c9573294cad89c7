#include "mysql_database.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {

QAtomicInt connectionCounter;

// Tables in an order that keeps every declared reference pointing backwards.
const char *const kServerOrder[] = {
    "produk", "konsumen", "penjualan", "penjualan_detail", "pembayaran_hutang", "penjualan_pembayaran", "biaya",
    "kategori_produk", "satuan_produk", "jenis_kas", "users", "user_sessions", "user_activities", "permissions",
    "role_permissions", "user_permissions", "pekerja", "salesman", "pembelian", "pembelian_detail", "inventory",
    "pemasok", "poin_in", "poin_out", "poin_rules", "poin_reset_history", "retur", "retur_detail", "produk_imei",
    "kas_sesi", "kas_sesi_pembayaran", "konsinyasi_setoran", "konsinyasi_setoran_detail", "coa", "jurnal",
    "jurnal_detail", "tabungan_mutasi", "cabang",
};

QString connectOptions(const MysqlConnectionSettings &s)
{
    return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
        .arg(s.connectTimeoutSeconds)
        .arg(s.readWriteTimeoutSeconds);
}

} // namespace

MysqlDatabase::MysqlDatabase(const QString &connectionName, const MysqlConnectionSettings &settings)
    : Database(connectionName, mysqlDialect())
    , m_settings(settings)
{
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
            QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
            throw DbError(text, error.nativeErrorCode());
        }
    }
    std::unique_ptr<MysqlDatabase> db(new MysqlDatabase(name, settings));
    db->exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"));
    return db;
}

bool MysqlDatabase::reconnect(const QSqlError &error)
{
    // 2006: server has gone away; 2013: lost connection during query.
    const QString code = error.nativeErrorCode();
    if (code != QLatin1String("2006") && code != QLatin1String("2013"))
        return false;
    QSqlDatabase db = connection();
    db.close();
    if (!db.open())
        return false;
    QSqlQuery names(db);
    names.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"));
    return true;
}

void createServerSchema(Database &db)
{
    for (const char *name : kServerOrder) {
        const schema::Table *t = schema::table(QString::fromLatin1(name));
        if (t && db.dialect().includes(*t))
            db.exec(db.dialect().createTable(*t));
    }
}
