/*
 * Holds one SQLite connection and the file name it was opened under in two function-local statics.
 * initDb fills both and closeDb clears both, so they change together. The table reads go through
 * guardedQuery, which needs a successful initDb beforehand.
 */
#include "branch_db_helper.h"

#include "database/db_error.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>

namespace {
std::unique_ptr<SqliteDatabase> &handle()
{
    static std::unique_ptr<SqliteDatabase> db;
    return db;
}

QString &name()
{
    static QString n;
    return n;
}

// database() is called outside the try, so a missing connection reaches the caller as an
// exception. A failing query is logged and gives an empty list, which the caller cannot tell from
// an empty table.
Rows guardedQuery(const char *what, const QString &sql, const QVariantList &args)
{
    SqliteDatabase &db = BranchDbHelper::database();
    try {
        return db.query(sql, args);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ BranchDbHelper Error (%1): ").arg(QLatin1String(what))
                + QString::fromUtf8(e.what());
        return {};
    }
}
} // namespace

// No slash and no ".." fits this pattern, so a name that passes cannot lead copyPath out of the
// documents folder.
bool BranchDbHelper::isCopyFileName(const QString &fileName)
{
    static const QRegularExpression form(QStringLiteral("^cabang_[0-9]{1,18}_[0-9]{1,18}\\.db$"));
    return form.match(fileName).hasMatch();
}

QString BranchDbHelper::copyPath(const QString &fileName)
{
    if (!isCopyFileName(fileName))
        throw DbError(QStringLiteral("Nama file database cabang tidak valid."));
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw DbError(QStringLiteral("Folder Dokumen tidak ditemukan"));
    return QDir(docs).filePath(fileName);
}

SqliteDatabase &BranchDbHelper::initDb(const QString &fileName)
{
    // The same name gives the open handle back without touching the file; closeDb must come first
    // to have a replaced file opened anew.
    if (handle() && name() == fileName)
        return *handle();
    closeDb();
    try {
        const QString path = copyPath(fileName);
        qDebug().noquote() << QStringLiteral("📦 BranchDbHelper: Membuka database cabang di -> ") + path;
        handle() = SqliteDatabase::openReadOnly(path);
        name() = fileName;
        return *handle();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ BranchDbHelper: Gagal membuka database cabang: ")
                + QString::fromUtf8(e.what());
        // The former copy was closed above, so after a failure nothing is open.
        handle().reset();
        name().clear();
        throw;
    }
}

SqliteDatabase &BranchDbHelper::database()
{
    if (!handle())
        throw DbError(kNotOpenText);
    return *handle();
}

bool BranchDbHelper::isOpen()
{
    return handle() != nullptr;
}

QString BranchDbHelper::openName()
{
    return name();
}

// References handed out earlier by initDb or database() dangle after this.
void BranchDbHelper::closeDb()
{
    if (!handle())
        return;
    handle().reset();
    name().clear();
    qDebug().noquote() << QStringLiteral("🔒 BranchDbHelper: Database cabang ditutup.");
}

Rows BranchDbHelper::getProduk()
{
    return guardedQuery("getProduk", QStringLiteral("SELECT * FROM produk"), {});
}

Rows BranchDbHelper::getKonsumen()
{
    return guardedQuery("getKonsumen", QStringLiteral("SELECT * FROM konsumen"), {});
}

Rows BranchDbHelper::rawQuery(const QString &sql, const QVariantList &args)
{
    return guardedQuery("rawQuery", sql, args);
}
