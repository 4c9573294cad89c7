/*
 * Takes in copies of branch databases and reads sales figures from them. An import checks the
 * chosen path, copies the file under a fresh name and then examines the copy; checkImport compares
 * such a copy with those already held, by shop and by age. Reads open a copy read-only and run
 * under a shared time limit, which SQLite's progress callback enforces. Figures for several copies
 * are gathered on a worker thread, each copy with its own connection, and handed back on the
 * receiver's thread. Failures travel as DbError until readFigures turns them into text.
 */
#include "branch_copies.h"

#include "database/db_error.h"
#include "database/schema.h"
#include "database/shop_identity.h"
#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "formats/shown_date.h"
#include "helpers/branch_db_helper.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QThread>
#include <memory>
#include <sqlite3.h>

namespace BranchCopies {

// The last day is found by going one month on and one day back, so month lengths and leap years
// need no table: 2024-02-01 becomes 2024-03-01, then 2024-02-29.
Period currentMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    return { QDateTime(first, QTime(0, 0, 0)), QDateTime(last, QTime(23, 59, 59)) };
}

// Gives a half-open range of day texts: the start day, and the day after the end day. For March
// the upper bound is 1 April, so with "tanggal < ?" a sale late on 31 March still counts. Only the
// dates of the period matter here, not its times.
QPair<QString, QString> bounds(const Period &period)
{
    return { IsoDate::dateText(period.start.date()), IsoDate::dateText(period.end.date().addDays(1)) };
}

namespace {

Sales salesOf(Database &db, const Period &period)
{
    const auto [from, to] = bounds(period);
    const Rows rows = db.query(QStringLiteral("SELECT SUM(total) as total_omzet, COUNT(id) as total_trx FROM penjualan "
                                              "WHERE status = 'completed' AND tanggal >= ? AND tanggal < ?"),
        { from, to });
    Sales s;
    if (!rows.isEmpty()) {
        s.omzet = rows.first().value(QStringLiteral("total_omzet")).toDouble();
        s.trx = rows.first().value(QStringLiteral("total_trx")).toLongLong();
    }
    return s;
}

} // namespace

Sales completedSales(const Period &period)
{
    return salesOf(BranchDbHelper::database(), period);
}

// Two decimals in Indonesian grouping: 1250000 becomes "Rp 1.250.000,00".
QString rupiah2(double amount)
{
    return QStringLiteral("Rp ") + QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(amount, 'f', 2);
}

QString periodChip(const Period &period)
{
    const QLocale en = ShownDate::locale();
    return en.toString(period.start.date(), QStringLiteral("d MMM")) + QStringLiteral(" - ")
        + en.toString(period.end.date(), QStringLiteral("d MMM yyyy"));
}

// A null path and an empty one both mean that nothing has been imported for the branch.
bool hasCopy(const Row &cabang)
{
    const QVariant v = cabang.value(QStringLiteral("db_filepath"));
    return !v.isNull() && !v.toString().isEmpty();
}

bool isCloud(const Row &cabang)
{
    return cabang.value(QStringLiteral("sync_mode")).toString() == QLatin1String("cloud");
}

// Goes from cheap to costly: the 16-byte header, then SQLite's own page check, then the kinds of
// objects inside. Throws DbError at the first failure and returns quietly when the file passes.
void checkDatabaseFile(const QString &path)
{
    const QString invalid = QStringLiteral("File yang dipilih bukan database SQLite yang valid.");
    {
        // The inner block closes this handle before SQLite opens the same file.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("File tidak dapat dibaca: ") + f.errorString());
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            throw DbError(invalid);
    }
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        const Rows rows = db->query(QStringLiteral("PRAGMA quick_check"));
        // quick_check answers with a single row "ok" for a sound file, and with rows describing
        // the problems otherwise.
        if (rows.size() != 1 || rows.first().first().toString() != QLatin1String("ok"))
            throw DbError(QStringLiteral("File database rusak."));
    } catch (const DbError &e) {
        // The throw above lands in this catch too. It is recognised by its text, so both literals
        // must stay identical, or a damaged file would be reported as not being SQLite at all.
        if (e.message() == QLatin1String("File database rusak."))
            throw;
        throw DbError(invalid);
    }
    checkPlainTables(path);
}

// Lists views, triggers and virtual tables from the schema table and refuses the file if there is
// one. At most six are read and each name is cut to 40 characters, which keeps the message short
// whatever the file holds.
void checkPlainTables(const QString &path)
{
    QStringList found;
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        const Rows rows
            = db->query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('view', 'trigger') "
                                       "OR (type = 'table' AND sql LIKE 'CREATE VIRTUAL%') ORDER BY name LIMIT 6"));
        for (const Row &r : rows)
            found.append(r.value(QStringLiteral("type")).toString() + u' '
                + r.value(QStringLiteral("name")).toString().left(40));
    } catch (const DbError &) {
        throw DbError(QStringLiteral("File yang dipilih bukan database SQLite yang valid."));
    }
    // Thrown outside the try, so the catch above can't replace this message with the general one.
    if (!found.isEmpty())
        throw DbError(QStringLiteral("File database cabang ditolak: berisi view, trigger atau tabel virtual (%1). "
                                     "Hanya salinan database Zorvo dengan tabel biasa yang diterima.")
                          .arg(found.join(QStringLiteral(", "))));
}

// Works out a database's full size from its first bytes. Returns -1 when they can't begin a valid
// SQLite file, and `unknown` when they are too few or the stored page count can't be relied on.
// `unknown` is also the ceiling of the result: 4096-byte pages times 250 pages gives 1024000, or
// `unknown` if that is smaller.
qint64 declaredSize(const QByteArray &head, qint64 unknown)
{
    if (head.size() < 16 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return -1;
    if (head.size() < 100)
        return unknown;
    // SQLite header numbers are big-endian, so each byte shifts the earlier ones up: 0x10 0x00
    // gives 4096.
    auto be = [&head](int at, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(head.at(at + i));
        return v;
    };
    quint64 pageSize = be(16, 2);
    // 65536 doesn't fit the two-byte field, so the format writes it as 1.
    if (pageSize == 1)
        pageSize = 65536;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999
    // is not.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return -1;
    const quint64 pages = be(28, 4);
    // The count holds only when the file was last written by a version
    // that keeps it (its change counter matches "version valid for").
    if (pages == 0 || be(24, 4) != be(92, 4))
        return unknown;
    return qint64(std::min<quint64>(pageSize * pages, quint64(unknown)));
}

// Returns the bare file name, not the path; copyPath turns it into a path again when the copy is
// read. A failed copy or check removes the target before the error leaves, so no half-made file
// stays behind.
QString importLocalFile(qint64 id, const QString &source)
{
    const QString shown = QDir::toNativeSeparators(source);
    if (source.trimmed().isEmpty())
        throw DbError(QStringLiteral("Tidak ada file yang dipilih."));
    // Only a full path as the dialog gives it; "..", a relative name and the
    // like would reach files the user never chose.
    const QStringList parts = QDir::fromNativeSeparators(source).split(u'/');
    // Whole path segments are compared, so a folder named "data..old" passes while "data/../old"
    // is refused.
    if (QDir::isRelativePath(source) || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
        throw DbError(
            QStringLiteral("File \"%1\" tidak dapat diimpor: alamat file harus lengkap, tanpa \".\" atau \"..\".")
                .arg(shown));
    const QFileInfo info(source);
    if (!info.exists())
        throw DbError(QStringLiteral("File \"%1\" tidak ditemukan.").arg(shown));
    if (info.isDir())
        throw DbError(QStringLiteral("\"%1\" adalah folder, bukan file database cabang (.db).").arg(shown));
    if (!info.isFile())
        throw DbError(QStringLiteral("\"%1\" bukan file biasa.").arg(shown));
    if (!info.isReadable())
        throw DbError(QStringLiteral("File \"%1\" tidak dapat dibaca.").arg(shown));
    // The time only seeds the name. While a file of that name exists the number goes up by one:
    // after cabang_7_1000.db comes cabang_7_1001.db.
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QString name;
    QString target;
    do {
        name = QStringLiteral("cabang_%1_%2.db").arg(id).arg(ms++);
        target = BranchDbHelper::copyPath(name);
    } while (QFileInfo::exists(target));
    QDir().mkpath(QFileInfo(target).path());
    {
        // The header is looked at before copying, so a file of another kind is turned down without
        // writing a target.
        QFile chosen(source);
        if (!chosen.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("File tidak dapat dibaca: ") + chosen.errorString());
        if (chosen.read(16) != QByteArray("SQLite format 3\0", 16))
            throw DbError(QStringLiteral("File yang dipilih bukan database SQLite yang valid."));
    }
    // Copied online: a file still open elsewhere, or with its log beside it,
    // gives every commit it holds, and the copy is one whole file.
    try {
        SqliteDatabase::copyOnline(source, target, {});
    } catch (const DbError &e) {
        SqliteDatabase::removeFile(target);
        if (SqliteDatabase::isDamage(e))
            throw DbError(QStringLiteral("File yang dipilih bukan database SQLite yang valid."));
        throw DbError(QStringLiteral("File \"%1\" tidak dapat disalin ke folder Dokumen: %2").arg(shown, e.message()));
    }
    // The copy is checked rather than the source, since the copy is what later reads open. The
    // error is passed on unchanged once the file is removed.
    try {
        checkDatabaseFile(target);
    } catch (...) {
        SqliteDatabase::removeFile(target);
        throw;
    }
    return name;
}

namespace {

// A sale time as the pages show it: "15/12/2026 10:00".
QString shownTime(const QString &iso)
{
    const QDateTime t = IsoDate::parse(iso);
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : iso.left(40);
}

// Atomic because reads on worker threads load the limit while another thread may set it.
QAtomicInt &timeoutMs()
{
    static QAtomicInt ms(15000);
    return ms;
}

struct Deadline {
    QElapsedTimer clock;
    qint64 limitMs = 0;
};

// A read stopped at its time limit, told apart from a read that failed.
class TooSlow : public DbError {
public:
    using DbError::DbError;
};

// SQLite calls this while a statement runs; a result other than 0 interrupts the statement, which
// then fails.
int pastDeadline(void *data)
{
    const auto *d = static_cast<const Deadline *>(data);
    return d->clock.elapsed() > d->limitMs ? 1 : 0;
}

} // namespace

int readTimeoutMs()
{
    return timeoutMs().loadRelaxed();
}

// Touches only reads started afterwards, since each read takes its limit once at the beginning.
void setReadTimeoutMsForTests(int ms)
{
    timeoutMs().storeRelaxed(ms);
}

// Runs `read` with one limit for all its statements together. Without a valid driver handle it
// still runs, but nothing interrupts it. A read that ends without an error is accepted even if it
// passed the limit.
void readWithTimeLimit(SqliteDatabase &db, const std::function<void()> &read)
{
    Deadline deadline;
    deadline.limitMs = readTimeoutMs();
    const QVariant handle = db.connection().driver()->handle();
    // The driver's QVariant holds a sqlite3 pointer, so constData points to that pointer and is
    // dereferenced once.
    sqlite3 *raw = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
    if (raw)
        sqlite3_progress_handler(raw, 1000, &pastDeadline, &deadline);
    deadline.clock.start();
    // The handler holds the address of the local `deadline`, so it must be taken off before this
    // function ends, by return or by exception. Otherwise a later statement on the connection
    // would read a dead object.
    auto stop = qScopeGuard([raw] {
        if (raw)
            sqlite3_progress_handler(raw, 0, nullptr, nullptr);
    });
    try {
        read();
    } catch (const DbError &) {
        // The interruption arrives as an ordinary DbError, so the clock decides which kind it was.
        // Dividing by 1000.0 keeps fractions: 1500 ms is shown as 1.5.
        if (deadline.clock.elapsed() > deadline.limitMs)
            throw TooSlow(QStringLiteral("Database cabang terlalu lama dibaca (lebih dari %1 detik); "
                                         "salinan ini mungkin rusak. Import ulang data cabang.")
                              .arg(QString::number(deadline.limitMs / 1000.0)));
        throw;
    }
}

// `work` runs on the new thread and returns a function, which then runs on the receiver's thread;
// an empty one is skipped. If the receiver is destroyed first, the connection goes with it and the
// result is never delivered. `work` must not throw, as an exception leaving the thread ends the
// program.
void runOffThread(QObject *receiver, std::function<std::function<void()>()> work)
{
    auto result = std::make_shared<std::function<void()>>();
    QThread *worker = QThread::create([result, work = std::move(work)] { *result = work(); });
    QObject::connect(worker, &QThread::finished, receiver, [result] {
        if (*result)
            (*result)();
    });
    // The thread object has no parent, so it deletes itself once finished.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Collects what checkImport compares. Fields stay empty where the copy has no matching table or no
// sales; a copy that can't be opened or read throws.
CopyFacts copyFacts(const QString &name)
{
    CopyFacts facts;
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(BranchDbHelper::copyPath(name));
    readWithTimeLimit(*db, [&] {
        facts.schemaVersion = db->userVersion();
        if (db->tableExists(QStringLiteral("lan_sinkron")))
            facts.shop = ShopIdentity::of(*db);
        if (!db->tableExists(QStringLiteral("penjualan")))
            return;
        facts.newestSale = db->scalar(QStringLiteral("SELECT MAX(tanggal) FROM penjualan")).toString();
        if (const auto first = db->queryOne(QStringLiteral("SELECT no_faktur, tanggal FROM penjualan ORDER BY id "
                                                           "LIMIT 1")))
            facts.firstSale = first->value(QStringLiteral("no_faktur")).toString() + u'|'
                + first->value(QStringLiteral("tanggal")).toString();
    });
    return facts;
}

// Tells a refusal, which ends the check at once, from warnings, which add up. `others` must not
// include `cabang` itself: its earlier copy would match as the same shop and a renewed import
// would be refused. An unreadable incoming copy throws.
ImportCheck checkImport(const Row &cabang, const Rows &others, const QString &name)
{
    ImportCheck out;
    const CopyFacts incoming = copyFacts(name);
    // The shop's own identity where both copies hold one; a copy of an
    // earlier version is known by its first sale.
    const auto sameShop = [&](const CopyFacts &held) {
        // Two known identities settle the matter, even if the first sales agree. The first sale is
        // used only when at least one side has no identity, and an empty one matches nothing.
        if (!incoming.shop.isEmpty() && !held.shop.isEmpty())
            return incoming.shop == held.shop;
        return !incoming.firstSale.isEmpty() && held.firstSale == incoming.firstSale;
    };
    // With neither an identity nor a first sale nothing could match, so the other copies aren't
    // opened.
    if (!incoming.shop.isEmpty() || !incoming.firstSale.isEmpty()) {
        for (const Row &other : others) {
            if (!hasCopy(other))
                continue;
            CopyFacts held;
            try {
                held = copyFacts(other.value(QStringLiteral("db_filepath")).toString());
            } catch (const DbError &) {
                continue; // an unreadable copy counts nothing
            }
            if (sameShop(held)) {
                out.refusal = QStringLiteral("Salinan ini dari toko yang sama dengan cabang \"%1\": penjualannya akan "
                                             "terhitung dua kali. Import salinan itu di cabang \"%1\", atau hapus "
                                             "cabang itu dulu.")
                                  .arg(other.value(QStringLiteral("nama_cabang")).toString().left(80));
                return out;
            }
        }
    }
    out.newerSchema = incoming.schemaVersion > schema::kVersion;
    if (out.newerSchema)
        out.warnings << QStringLiteral("Salinan ini dibuat oleh versi aplikasi yang lebih baru (skema %1, aplikasi ini "
                                       "skema %2): sebagian data mungkin tidak terbaca. Perbarui aplikasi di kantor "
                                       "pusat.")
                            .arg(incoming.schemaVersion)
                            .arg(schema::kVersion);
    if (hasCopy(cabang)) {
        CopyFacts held;
        try {
            // If the present copy can't be read, `held` stays empty and the age comparison below
            // is skipped, so a broken copy doesn't block its replacement.
            held = copyFacts(cabang.value(QStringLiteral("db_filepath")).toString());
        } catch (const DbError &) {
        }
        if (!held.newestSale.isEmpty() && incoming.newestSale < held.newestSale)
            out.warnings << QStringLiteral("Salinan ini lebih lama dari data cabang sekarang: penjualan terakhirnya "
                                           "%1, sedangkan data sekarang sampai %2. Penjualan sesudah %1 akan hilang "
                                           "dari laporan cabang.")
                                .arg(shownTime(incoming.newestSale), shownTime(held.newestSale));
    }
    return out;
}

// Rewords SQLite's missing table or column message and passes other texts through. The qualifier
// is dropped: "no such column: p.harga_modal" names the column "harga_modal".
QString readFailureText(const QString &engineMessage)
{
    static const QRegularExpression missing(QStringLiteral("no such (column|table): ([A-Za-z0-9_.]+)"));
    const QRegularExpressionMatch m = missing.match(engineMessage);
    if (!m.hasMatch())
        return engineMessage;
    QString what = m.captured(2);
    if (const qsizetype dot = what.lastIndexOf(u'.'); dot >= 0)
        what = what.mid(dot + 1);
    return QStringLiteral("Salinan database cabang ini tidak memiliki %1 \"%2\": salinan dari versi aplikasi yang "
                          "lain. Perbarui aplikasi di cabang, lalu kirim atau import ulang datanya.")
        .arg(m.captured(1) == QLatin1String("column") ? QStringLiteral("kolom") : QStringLiteral("tabel"), what);
}

// Doesn't let a standard exception out: `ok` stays false and `error` holds the text. Callers must
// look at `ok` first, because the sales may already be filled in when a later count fails.
Figures readFigures(const QString &name, const Period &period, bool counts)
{
    Figures f;
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(BranchDbHelper::copyPath(name));
        // Each statement gets the whole time limit.
        readWithTimeLimit(*db, [&] { f.sales = salesOf(*db, period); });
        if (counts) {
            // A copy of an older version without the table counts none.
            auto count = [&](const QString &table) -> qint64 {
                qint64 n = 0;
                try {
                    readWithTimeLimit(
                        *db, [&] { n = db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); });
                } catch (const TooSlow &) {
                    throw;
                } catch (const DbError &) {
                    n = 0;
                }
                return n;
            };
            f.produk = count(QStringLiteral("produk"));
            f.konsumen = count(QStringLiteral("konsumen"));
        }
        f.ok = true;
    } catch (const std::exception &e) {
        f.error = readFailureText(errorText(e));
    }
    return f;
}

// Reads the copies one after another on a single worker. `results` has one entry per name in the
// same order, failed copies included, so `done` can pair them by index. Everything is captured by
// value, as the caller's arguments may be gone by then.
void readFiguresAsync(QObject *receiver, const QStringList &names, const Period &period, bool counts,
    std::function<void(const QList<Figures> &)> done)
{
    runOffThread(receiver, [names, period, counts, done = std::move(done)]() -> std::function<void()> {
        QList<Figures> results;
        for (const QString &name : names)
            results.append(readFigures(name, period, counts));
        return [results, done] { done(results); };
    });
}

} // namespace BranchCopies
