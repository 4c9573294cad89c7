/*
 * Sets the stage for tests of the branch sync service. One group of helpers writes what the
 * service is configured with, ids and names to QSettings and tokens to SecretStore, so these run
 * before the operation under test. Another makes the data that travels, a throwaway SQLite file
 * turned into bytes and packed or unpacked with gzip. The rest wait for an operation to complete
 * and show which files it left behind.
 */
#include "branch_fixture.h"

#include "branches/gzip_codec.h"
#include "database/secret_store.h"
#include "database/sqlite_database.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

namespace bt {

// Spins the event loop in 5 ms steps until the callback has stored a result or the time is up.
// Timeouts and repeated completions come back as failed results with a "(test: ...)" text, so a
// caller's check on the result catches them too.
SyncResult await(const std::function<void(CloudBranchSyncService::Done)> &start, int timeoutMs)
{
    std::optional<SyncResult> result;
    int calls = 0;
    start([&](const SyncResult &r) {
        result = r;
        ++calls;
    });
    QElapsedTimer t;
    t.start();
    while (!result && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    // Keeps the loop running a little longer after the first completion, so that a second one is
    // counted instead of going unnoticed.
    QTest::qWait(20);
    if (!result)
        return SyncResult::failed(QStringLiteral("(test: no completion)"));
    if (calls != 1)
        return SyncResult::failed(QStringLiteral("(test: completed %1 times)").arg(calls));
    return *result;
}

QByteArray branchDatabase(const QString &dir, int sales, double amount, const QString &day, int produk, int konsumen)
{
    const QString path = QDir(dir).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
    {
        // The inner scope destroys the database object before its file is read back and removed
        // below.
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path);
        db->exec(QStringLiteral("CREATE TABLE penjualan (id INTEGER PRIMARY KEY, no_faktur TEXT, tanggal TEXT, "
                                "total REAL, status TEXT)"));
        db->exec(QStringLiteral("CREATE TABLE produk (id INTEGER PRIMARY KEY, nama TEXT, is_active INTEGER)"));
        db->exec(QStringLiteral("CREATE TABLE konsumen (id INTEGER PRIMARY KEY, nama TEXT, no_hp TEXT)"));
        for (int i = 0; i < sales; ++i)
            db->exec(QStringLiteral("INSERT INTO penjualan (no_faktur, tanggal, total, status) VALUES (?, ?, ?, "
                                    "'completed')"),
                QVariantList { QStringLiteral("F%1").arg(i), QString(day + QStringLiteral("T10:00:00.000")), amount });
        // The huge total exposes a sum that ignores status: 3 sales of 1000 give 3000, but 1002999
        // with this row. It is also an hour later than the completed sales.
        db->exec(QStringLiteral("INSERT INTO penjualan (no_faktur, tanggal, total, status) VALUES ('P', ?, 999999, "
                                "'pending')"),
            QVariantList { QString(day + QStringLiteral("T11:00:00.000")) });
        // Product 0 is inactive, so the default of 2 products holds one active and one inactive.
        for (int i = 0; i < produk; ++i)
            db->exec(QStringLiteral("INSERT INTO produk (nama, is_active) VALUES (?, ?)"),
                QVariantList { QStringLiteral("Produk %1").arg(i), i == 0 ? 0 : 1 });
        for (int i = 0; i < konsumen; ++i)
            db->exec(QStringLiteral("INSERT INTO konsumen (nama, no_hp) VALUES (?, ?)"),
                QVariantList { QStringLiteral("Pelanggan %1").arg(i), QStringLiteral("08%1").arg(i) });
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(path);
    return bytes;
}

QByteArray gzip(const QByteArray &bytes)
{
    return GzipCodec::compress(bytes, 6);
}

// Failure gives an empty array, which looks the same as inflated empty content.
QByteArray gunzip(const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The cast makes the shift 64-bit, since 2147483648 does not fit in a 32-bit int.
    if (GzipCodec::inflate(in, out, qint64(1) << 31) != GzipCodec::InflateResult::Ok)
        return {};
    return out.data();
}

void useStub(const SyncStub &stub)
{
    QSettings settings;
    settings.setValue(CloudBranchSyncService::kBaseUrl, stub.origin().toString());
    settings.sync();
}

void registerHeadOffice()
{
    QSettings settings;
    settings.setValue(CloudBranchSyncService::kHqId, QStringLiteral("HQ-1"));
    settings.setValue(CloudBranchSyncService::kHqStoreName, QStringLiteral("Toko Induk"));
    settings.sync();
    SecretStore::instance().write(CloudBranchSyncService::kHqToken, QStringLiteral("hq-secret"));
}

void pairBranch(const QString &id, const QString &token)
{
    QSettings settings;
    settings.setValue(CloudBranchSyncService::kBranchId, id);
    settings.setValue(CloudBranchSyncService::kBranchName, QStringLiteral("Cabang Babakan"));
    settings.setValue(CloudBranchSyncService::kBranchHqName, QStringLiteral("Toko Induk"));
    settings.sync();
    SecretStore::instance().write(CloudBranchSyncService::kBranchToken, token);
}

// Creates the folder before TMPDIR names it. Nested instances must end in reverse order, as each
// one puts back the value it found.
OwnTempFolder::OwnTempFolder(const QString &home)
    : m_old(qgetenv("TMPDIR"))
{
    const QString tmp = QDir(home).filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toLocal8Bit());
}

OwnTempFolder::~OwnTempFolder()
{
    qputenv("TMPDIR", m_old);
}

QStringList documents()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Hidden files count as leftovers too, while subfolders are not listed. Sorting by name lets
    // callers compare the list directly.
    QStringList names = QDir(docs).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // The shop's own database is not a branch's business.
    names.removeIf([](const QString &n) { return n.startsWith(QLatin1String("zorvo.db")); });
    return names;
}

} // namespace bt
