#include "sqlite_database.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <sqlite3.h>

namespace {
QAtomicInt connectionCounter;

// How long the till is idle before its log is written into the file.
constexpr int kSettleAfterIdleMs = 2000;

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// SQLITE_BUSY and its extended codes: another connection holds the lock.
bool isBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY;
}

const QString &busyText()
{
    static const QString text = QStringLiteral("Database sedang dipakai proses lain, coba lagi");
    return text;
}

// SQLITE_FULL: the disk, or the file's page limit, has no room left.
bool isFull(int code)
{
    return (code & 0xff) == SQLITE_FULL;
}

[[noreturn]] void fail(sqlite3 *h)
{
    const int code = sqlite3_errcode(h);
    if (isBusy(code))
        throw DbError(busyText(), QString::number(code));
    if (isFull(code))
        throw DbError(storageFullText(), QString::number(code));
    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::number(code));
}

// As Qt's driver takes a value for NULL: a null QVariant, and text, bytes, a
// date or a time that is null (an invalid date-time has no text to write).
bool boundAsNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(v.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid *>(v.constData())->isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *st, int index, const QString &text)
{
    return sqlite3_bind_text16(st, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

// Binds a value as Qt's driver does, so a statement run past the driver
// stores exactly what it would have: integers and bools as integers, doubles
// as reals, bytes as a blob, a date-time as its ISO text with milliseconds,
// anything else as its text. The value outlives the step.
int bindValue(sqlite3_stmt *st, int index, const QVariant &v)
{
    if (boundAsNull(v))
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto *data = static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(st, index, data->constData(), int(data->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(st, index, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(st, index, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(st, index, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString: {
        const auto *text = static_cast<const QString *>(v.constData());
        // unicode(), not utf16(): the latter may write a copy into the
        // caller's value, which other lists (and threads) share.
        return sqlite3_bind_text16(st, index, text->unicode(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
    }
    default:
        return bindText(st, index, v.toString());
    }
}

void bind(sqlite3 *h, sqlite3_stmt *st, int index, const QVariant &v)
{
    if (bindValue(st, index, v) != SQLITE_OK)
        fail(h);
}

// A cell as Qt's driver reads it: INTEGER as qint64, REAL as double, TEXT as
// QString (through SQLite's UTF-16, so text that is not well-formed UTF-8
// reads the same), BLOB as QByteArray, NULL as a null QVariant.
QVariant cell(sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, column));
    case SQLITE_TEXT: {
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(st, column));
        return QVariant(QString(text, sqlite3_column_bytes16(st, column) / qsizetype(sizeof(QChar))));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(st, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(st, column)));
    }
    default:
        return QVariant();
    }
}

// The statements of a unit of work: their text is the same every time, so
// their prepared form is kept like that of a statement with values.
bool isUnitOfWork(const QString &sql)
{
    static const QLatin1String verbs[] { QLatin1String("BEGIN"), QLatin1String("COMMIT"), QLatin1String("SAVEPOINT"),
        QLatin1String("RELEASE") };
    for (const QLatin1String &verb : verbs) {
        if (sql.startsWith(verb))
            return true;
    }
    return false;
}

// Whether SQLite keeps a log, a journal or shared memory beside `path`.
bool hasCompanion(const QString &path)
{
    return QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo::exists(path + QStringLiteral("-shm"))
        || QFileInfo::exists(path + QStringLiteral("-journal"));
}

// The URI that reads `path` as immutable: no lock, no shared memory, nothing
// created beside it. Empty for a share's path (a host in the URI), which
// SQLite does not read so.
QString immutableUri(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!url.host().isEmpty())
        return {};
    url.setQuery(QStringLiteral("immutable=1"));
    return url.toString(QUrl::FullyEncoded);
}

// The files this process has open for writing (the shop's, a report's own
// connection to it), by their canonical path, with how many handles each.
struct WrittenHere {
    QMutex mutex;
    QHash<QString, int> paths;
};

WrittenHere &writtenHere()
{
    static WrittenHere files;
    return files;
}

QString canonicalOf(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

bool isWrittenHere(const QString &path)
{
    WrittenHere &files = writtenHere();
    const QMutexLocker lock(&files.mutex);
    return files.paths.value(canonicalOf(path)) > 0;
}

// The name a read-only connection opens `path` by, and whether it is a URI.
// A file with no log, journal or shared memory beside it that no handle of
// this process writes is closed and holds every commit itself: read as
// immutable it needs no lock and no shared memory, so nothing is created
// beside it and a folder that cannot be written (a write-protected stick)
// still reads. Any other file (the shop's own among them) is read through
// SQLite's locks and its log: an immutable handle's close would drop the
// locks the writing handle holds. The file's bytes are never read here for
// this, since any descriptor of it opened and closed outside SQLite drops
// those locks too.
std::pair<QString, bool> readOnlyName(const QString &path)
{
    if (hasCompanion(path) || isWrittenHere(path))
        return { path, false };
    const QString uri = immutableUri(path);
    if (uri.isEmpty())
        return { path, false };
    return { uri, true };
}

// Writes the whole file out of its log and back to the rollback journal:
// afterwards it needs no companion. Throws DbError.
void leaveWriteAheadLog(sqlite3 *h)
{
    // A read first: the connection learns the mode its file's header holds
    // (an online copy's header is the source's).
    if (sqlite3_exec(h, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(h);
    QByteArray mode;
    const auto keep = [](void *out, int, char **values, char **) {
        *static_cast<QByteArray *>(out) = values[0] ? QByteArray(values[0]) : QByteArray();
        return 0;
    };
    if (sqlite3_exec(h, "PRAGMA journal_mode = DELETE", keep, &mode, nullptr) != SQLITE_OK)
        fail(h);
    if (mode.toLower() != "delete")
        throw DbError(busyText(), QString::number(SQLITE_BUSY));
}

} // namespace

RowTable SqliteDatabase::queryTable(const QString &sql, const QVariantList &args)
{
    sqlite3 *h = m_raw;
    if (!h)
        return Database::queryTable(sql, args);
    countStatement(sql);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK)
        fail(h);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, sqlite3_finalize);
    if (sqlite3_bind_parameter_count(st.get()) != args.size())
        throw DbError(QStringLiteral("Jumlah nilai tidak cocok dengan perintah: ") + sql.left(60));
    for (int i = 0; i < args.size(); ++i)
        bind(h, st.get(), i + 1, args.at(i));

    RowTable table;
    QStringList fields;
    for (int i = 0, n = sqlite3_column_count(st.get()); i < n; ++i)
        fields.append(QString::fromUtf8(sqlite3_column_name(st.get(), i)));
    const std::vector<int> source = table.addFields(fields);
    const int columns = int(source.size());
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // The protected value needs no statement lock per read.
            sqlite3_value *v = sqlite3_column_value(st.get(), source[size_t(c)]);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                table.putInt(c, sqlite3_value_int64(v));
                break;
            case SQLITE_FLOAT:
                table.putReal(c, sqlite3_value_double(v));
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
                table.putText(c, text, sqlite3_value_bytes(v));
                break;
            }
            case SQLITE_BLOB: {
                const auto *data = static_cast<const char *>(sqlite3_value_blob(v));
                table.putValue(c, QVariant(QByteArray(data, sqlite3_value_bytes(v))));
                break;
            }
            default:
                table.putNull(c);
                break;
            }
        }
        table.endRow();
    }
    if (rc != SQLITE_DONE)
        fail(h);
    return table;
}

SqliteDatabase::SqliteDatabase(const QString &connectionName, const QString &path)
    : Database(connectionName, sqliteDialect())
    , m_path(path)
    , m_raw(rawHandle(connection()))
{
}

sqlite3 *SqliteDatabase::handleOf(Database &db)
{
    return rawHandle(db.connection());
}

SqliteDatabase::~SqliteDatabase()
{
    // Before the connection closes: a statement left open keeps it open.
    for (auto &[sql, st] : m_direct)
        sqlite3_finalize(st);
    m_direct.clear();
    // Another connection of this program (a report's) may still be open, so
    // this close need not be the last one, which settles the log by itself.
    // A report's or the books' own connection that wrote settles its
    // commits too, when it goes.
    if ((m_settle || m_wroteToLog) && !m_leaveLog)
        settleNow();
    m_settle.reset();
    if (!m_writtenPath.isEmpty()) {
        WrittenHere &files = writtenHere();
        const QMutexLocker lock(&files.mutex);
        if (--files.paths[m_writtenPath] <= 0)
            files.paths.remove(m_writtenPath);
    }
}

void SqliteDatabase::settleWhenIdle()
{
    if (!m_raw || m_settle || !QThread::currentThread()->eventDispatcher())
        return;
    m_settle = std::make_unique<QTimer>();
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleAfterIdleMs);
    QObject::connect(m_settle.get(), &QTimer::timeout, [this] {
        // A reader's older snapshot holds part of the log back: later.
        if (!settleNow())
            m_settle->start();
    });
}

int SqliteDatabase::afterLogCommit(void *self, sqlite3 *h, const char *name, int pages)
{
    // What sqlite3_wal_autocheckpoint's own hook did, which this one replaces.
    constexpr int kAutoCheckpointPages = 1000;
    if (pages >= kAutoCheckpointPages)
        sqlite3_wal_checkpoint_v2(h, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    auto *db = static_cast<SqliteDatabase *>(self);
    db->m_wroteToLog = true;
    if (db->m_settle)
        db->m_settle->start();
    return SQLITE_OK;
}

bool SqliteDatabase::settleNow()
{
    // Inside a unit of work the log is not the place to be settled from.
    if (!m_raw || !sqlite3_get_autocommit(m_raw))
        return false;
    int logFrames = 0;
    int settledFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(m_raw, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &settledFrames);
    return rc == SQLITE_OK && settledFrames >= logFrames;
}

namespace {
// Leaves a kept statement ready for its next run whatever happens.
struct ResetOnExit {
    sqlite3_stmt *st;
    ~ResetOnExit()
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};
} // namespace

sqlite3_stmt *SqliteDatabase::prepareOne(const QString &sql, unsigned flags) const
{
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_raw, utf8.constData(), int(utf8.size()), flags, &st, &tail);
    if (rc != SQLITE_OK)
        failAsDriver(rc, sql, "Unable to execute statement");
    // More than one statement (or none): the driver's own answer holds.
    if (!st || QByteArrayView(tail, utf8.constData() + utf8.size() - tail).trimmed().size() > 0) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

sqlite3_stmt *SqliteDatabase::kept(const QString &sql)
{
    const auto it = m_direct.find(sql);
    if (it != m_direct.end())
        return it->second;
    // Statements with values written in would pile up; the few of a sale
    // are prepared again at once.
    if (m_direct.size() >= 300) {
        for (auto &[text, st] : m_direct)
            sqlite3_finalize(st);
        m_direct.clear();
    }
    sqlite3_stmt *st = prepareOne(sql, SQLITE_PREPARE_PERSISTENT);
    if (st)
        m_direct.emplace(sql, st);
    return st;
}

void SqliteDatabase::failAsDriver(int rc, const QString &sql, const char *what) const
{
    const QSqlError error(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(m_raw)),
        QSqlError::StatementError, QString::number(rc));
    translateError(error, sql);
    throw DbError(error.text(), error.nativeErrorCode());
}

bool SqliteDatabase::runLocal(const QString &sql, const QVariantList &args, const LocalRun &out)
{
    if (!m_raw)
        return false;
    // A read without values often has its values written into its text: it
    // is prepared for this run only, as the driver would, and not kept.
    const bool once = args.isEmpty() && sql.startsWith(QLatin1String("SELECT"));
    if (args.isEmpty() && !once && !isUnitOfWork(sql))
        return false;
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(
        once ? prepareOne(sql, 0) : nullptr, sqlite3_finalize);
    sqlite3_stmt *st = once ? owned.get() : kept(sql);
    // A count that does not fit gets the driver's own message.
    if (!st || sqlite3_bind_parameter_count(st) != args.size())
        return false;
    const ResetOnExit done { st };
    for (int i = 0; i < args.size(); ++i) {
        if (const int rc = bindValue(st, i + 1, args.at(i)); rc != SQLITE_OK)
            failAsDriver(rc, sql, "Unable to bind parameters");
    }
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failAsDriver(rc, sql, "Unable to fetch row");
    if (out.result) {
        const qint64 id = sqlite3_last_insert_rowid(m_raw);
        *out.result = { sqlite3_changes(m_raw), id ? QVariant(id) : QVariant() };
    }
    const int columns = sqlite3_column_count(st);
    if (out.first && rc == SQLITE_ROW && columns > 0)
        *out.first = cell(st, 0);
    if (out.rows && columns > 0) {
        // As Database::readRows: one template map copied per row, each key's
        // value from the last column of that name.
        Row shape;
        for (int c = 0; c < columns; ++c)
            shape.insert(QString::fromUtf8(sqlite3_column_name(st, c)).remove(u'"'), QVariant());
        std::vector<int> source;
        source.reserve(size_t(shape.size()));
        for (auto it = shape.cbegin(); it != shape.cend(); ++it) {
            int column = -1;
            for (int c = columns - 1; c >= 0 && column < 0; --c) {
                if (QString::fromUtf8(sqlite3_column_name(st, c)).remove(u'"') == it.key())
                    column = c;
            }
            source.push_back(column);
        }
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            Row row = shape;
            size_t k = 0;
            for (auto it = row.begin(); it != row.end(); ++it, ++k) {
                if (sqlite3_column_type(st, source[k]) != SQLITE_NULL)
                    it.value() = cell(st, source[k]);
            }
            out.rows->append(std::move(row));
        }
        if (rc != SQLITE_DONE)
            failAsDriver(rc, sql, "Unable to fetch row");
    }
    return true;
}

qint64 SqliteDatabase::execDirect(const QString &sql, const QVariantList &args)
{
    if (!m_raw) {
        const ExecResult r = exec(sql, args);
        return r.lastInsertId.toLongLong();
    }
    countStatement(sql);
    sqlite3_stmt *st = kept(sql);
    if (!st)
        throw DbError(
            QStringLiteral("Unable to execute multiple statements at a time"), QString::number(SQLITE_MISUSE));
    const ResetOnExit done { st };
    if (sqlite3_bind_parameter_count(st) != args.size())
        throw DbError(QStringLiteral("Jumlah nilai tidak cocok dengan perintah: ") + sql.left(60));
    for (int i = 0; i < args.size(); ++i)
        bind(m_raw, st, i + 1, args.at(i));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(m_raw);
    return sqlite3_last_insert_rowid(m_raw);
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openReadOnly(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("File database tidak ditemukan: ") + QFileInfo(path).fileName());
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DbError(QStringLiteral("Driver SQLite tidak tersedia"));
    const QString name = QStringLiteral("zorvo_sqlite_ro_") + QString::number(connectionCounter.fetchAndAddRelaxed(1));
    {
        const auto [file, uri] = readOnlyName(path);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(uri ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000")
                                 : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("Gagal membuka file database: ") + error.text(), error.nativeErrorCode());
        }
    }
    std::unique_ptr<SqliteDatabase> handle(new SqliteDatabase(name, path));
    handle->exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    return handle;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DbError(QStringLiteral("Driver SQLite tidak tersedia"));
    const QString name = QStringLiteral("zorvo_sqlite_") + QString::number(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("Gagal membuka file database: ") + error.text(), error.nativeErrorCode());
        }
    }
    std::unique_ptr<SqliteDatabase> handle(new SqliteDatabase(name, path));
    {
        WrittenHere &files = writtenHere();
        const QMutexLocker lock(&files.mutex);
        handle->m_writtenPath = canonicalOf(path);
        ++files.paths[handle->m_writtenPath];
    }
    if (handle->m_raw)
        sqlite3_wal_hook(handle->m_raw, &SqliteDatabase::afterLogCommit, handle.get());
    // FULL syncs the log at every commit: NORMAL would leave the last sales
    // to a power cut. A log that grew for one long write is cut back to this
    // once it starts again, so it does not keep the disk taken.
    handle->exec(QStringLiteral("PRAGMA synchronous = FULL"));
    handle->exec(QStringLiteral("PRAGMA journal_size_limit = 67108864"));
    return handle;
}

void SqliteDatabase::useWriteAheadLog()
{
    try {
        const QString mode = scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            qWarning().noquote() << QStringLiteral("SQLite: file tetap memakai journal \"%1\" (%2)").arg(mode, m_path);
    } catch (const DbError &e) {
        // The till works in either mode; the next open tries again.
        qWarning().noquote()
            << QStringLiteral("SQLite: write-ahead log tidak dapat dipakai (%1): %2").arg(m_path, e.message());
    }
}

void SqliteDatabase::leaveLogOnClose()
{
    m_leaveLog = true;
    if (sqlite3 *h = m_raw)
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

QString SqliteDatabase::journalMode()
{
    return scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
}

const QStringList &SqliteDatabase::companionSuffixes()
{
    static const QStringList suffixes { QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") };
    return suffixes;
}

bool SqliteDatabase::settleIntoOneFile(const QString &path)
{
    const auto closer = [](sqlite3 *h) { sqlite3_close_v2(h); };
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, decltype(closer)> h(raw, closer);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(h.get(), 2000);
    try {
        leaveWriteAheadLog(h.get());
    } catch (const DbError &e) {
        bool ok = false;
        const int code = e.nativeCode().toInt(&ok);
        if (ok && (isBusy(code) || (code & 0xff) == SQLITE_LOCKED))
            throw;
        return false;
    }
    return true;
}

bool SqliteDatabase::isDamage(const DbError &error)
{
    bool ok = false;
    const int code = error.nativeCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT);
}

bool SqliteDatabase::removeFile(const QString &path)
{
    // The companions first: a log left without its file is harmless, a file
    // left with another's log is not.
    for (const QString &suffix : companionSuffixes())
        QFile::remove(path + suffix);
    return QFile::remove(path) || !QFileInfo::exists(path);
}

void SqliteDatabase::translateError(const QSqlError &error, const QString &sql) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok && isBusy(code))
        throw DbError(busyText(), error.nativeErrorCode());
    if (ok && isFull(code))
        throw DbError(storageFullText(), error.nativeErrorCode());
    Database::translateError(error, sql);
}

void SqliteDatabase::copyOnline(const QString &source, const QString &target, const CopyStep &step)
{
    const auto closer = [](sqlite3 *h) { sqlite3_close_v2(h); };
    sqlite3 *raw = nullptr;
    const auto [sourceName, sourceUri] = readOnlyName(source);
    const int rcSource = sqlite3_open_v2(
        sourceName.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | (sourceUri ? SQLITE_OPEN_URI : 0), nullptr);
    const std::unique_ptr<sqlite3, decltype(closer)> from(raw, closer);
    if (rcSource != SQLITE_OK)
        fail(from.get());
    sqlite3_busy_timeout(from.get(), 5000);
    raw = nullptr;
    const int rcTarget
        = sqlite3_open_v2(target.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, decltype(closer)> to(raw, closer);
    const auto dropTarget = [&] {
        to.reset();
        removeFile(target);
    };
    if (rcTarget != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(to.get()));
        dropTarget();
        throw DbError(QStringLiteral("File salinan tidak dapat dibuat: ") + reason);
    }
    sqlite3_backup *copy = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!copy) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(to.get()));
        dropTarget();
        throw DbError(QStringLiteral("Salinan database gagal: ") + reason);
    }
    // About 8 MB a step: a writer of the till waits for one step at most.
    constexpr int kPagesPerStep = 2048;
    constexpr int kRestartsBeforeOneGo = 3;
    int restarts = 0;
    qint64 lastRemaining = -1;
    int rc = SQLITE_OK;
    try {
        while (true) {
            rc = sqlite3_backup_step(copy, restarts >= kRestartsBeforeOneGo ? -1 : kPagesPerStep);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                sqlite3_sleep(20);
                continue;
            }
            if (rc != SQLITE_OK)
                break;
            const qint64 remaining = sqlite3_backup_remaining(copy);
            const qint64 total = sqlite3_backup_pagecount(copy);
            // No fewer left than after the last step: a write started it again.
            if (lastRemaining >= 0 && remaining >= lastRemaining)
                ++restarts;
            lastRemaining = remaining;
            if (step)
                step(total - remaining, total);
        }
    } catch (...) {
        sqlite3_backup_finish(copy);
        dropTarget();
        throw;
    }
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_errcode(to.get());
        const QString reason = isFull(code) ? storageFullText() : QString::fromUtf8(sqlite3_errstr(rc));
        dropTarget();
        throw DbError(QStringLiteral("Salinan database gagal: ") + reason, QString::number(rc));
    }
    try {
        leaveWriteAheadLog(to.get());
    } catch (...) {
        dropTarget();
        throw;
    }
}

int SqliteDatabase::userVersion()
{
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void SqliteDatabase::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version));
}
