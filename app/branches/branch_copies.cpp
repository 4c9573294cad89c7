#include "branch_copies.h"

#include "database/db_error.h"
#include "database/sqlite_database.h"
#include "helpers/branch_db_helper.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace BranchCopies {

Period currentMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    return { QDateTime(first, QTime(0, 0, 0)), QDateTime(last, QTime(23, 59, 59)) };
}

QPair<QString, QString> bounds(const Period &period)
{
    QString end = period.end.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (end.size() == 10)
        end += QStringLiteral("T23:59:59");
    return { period.start.date().toString(QStringLiteral("yyyy-MM-dd")), end };
}

Sales completedSales(const Period &period)
{
    const auto [from, to] = bounds(period);
    SqliteDatabase &db = BranchDbHelper::database();
    const Rows rows = db.query(QStringLiteral("SELECT SUM(total) as total_omzet, COUNT(id) as total_trx FROM penjualan "
                                              "WHERE status = 'completed' AND tanggal BETWEEN ? AND ?"),
        { from, to });
    Sales s;
    if (!rows.isEmpty()) {
        s.omzet = rows.first().value(QStringLiteral("total_omzet")).toDouble();
        s.trx = rows.first().value(QStringLiteral("total_trx")).toLongLong();
    }
    return s;
}

QString rupiah2(double amount)
{
    return QStringLiteral("Rp ") + QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(amount, 'f', 2);
}

QString periodChip(const Period &period)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    return en.toString(period.start.date(), QStringLiteral("d MMM")) + QStringLiteral(" - ")
        + en.toString(period.end.date(), QStringLiteral("d MMM yyyy"));
}

bool hasCopy(const Row &cabang)
{
    const QVariant v = cabang.value(QStringLiteral("db_filepath"));
    return !v.isNull() && !v.toString().isEmpty();
}

bool isCloud(const Row &cabang)
{
    return cabang.value(QStringLiteral("sync_mode")).toString() == QLatin1String("cloud");
}

void checkDatabaseFile(const QString &path)
{
    const QString invalid = QStringLiteral("File yang dipilih bukan database SQLite yang valid.");
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("File tidak dapat dibaca: ") + f.errorString());
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            throw DbError(invalid);
    }
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        const Rows rows = db->query(QStringLiteral("PRAGMA quick_check"));
        if (rows.size() != 1 || rows.first().first().toString() != QLatin1String("ok"))
            throw DbError(QStringLiteral("File database rusak."));
    } catch (const DbError &e) {
        if (e.message() == QLatin1String("File database rusak."))
            throw;
        throw DbError(invalid);
    }
}

QString importLocalFile(qint64 id, const QString &source)
{
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QString name;
    QString target;
    do {
        name = QStringLiteral("cabang_%1_%2.db").arg(id).arg(ms++);
        target = BranchDbHelper::copyPath(name);
    } while (QFileInfo::exists(target));
    if (!QFile::copy(source, target))
        throw DbError(QStringLiteral("File tidak dapat disalin ke folder Dokumen."));
    try {
        checkDatabaseFile(target);
    } catch (...) {
        QFile::remove(target);
        throw;
    }
    return name;
}

} // namespace BranchCopies
