/*
 * Runs SQL on one named Qt connection and reports failures as DbError. Statements reach run or
 * runNamed, which execute them and, after a lost connection, try once more when that cannot store
 * a write twice. Transactions nest by m_depth: the outermost is real and inner ones are
 * savepoints. A connection lost inside a transaction is kept in m_lostError, to be settled by the
 * commit or by the next statement run outside. Statement cache, depth and error state are shared
 * by all calls on the object.
 */
#include "database.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>
#include <utility>

Database::Database(const QString &connectionName, const SqlDialect &dialect)
    : m_connectionName(connectionName)
    , m_dialect(dialect)
{
}

Database::~Database()
{
    // Qt wants no query or connection object left in use when a connection is removed. The stored
    // queries are released first, and the inner block ends the life of db before removeDatabase.
    m_cache.clear();
    m_adhoc = QSqlQuery();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::connection() const
{
    // The false keeps Qt from opening a closed connection on its own; that is left to reconnect.
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::translateError(const QSqlError &error, const QString &sql) const
{
    Q_UNUSED(sql)
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    throw DbError(text, error.nativeErrorCode());
}

void Database::countStatement(const QString &sql)
{
    // Counted before it runs, so a failing statement counts too. With m_failCountdown at 3, two
    // statements pass and the third throws before it reaches the database; the countdown then
    // rests at 0, which is off.
    ++m_statementCount;
    if (m_trace)
        m_trace->append(sql);
    if (m_failCountdown > 0 && --m_failCountdown == 0)
        throw DbError(QStringLiteral("Kegagalan uji pada perintah: ") + sql.left(60));
}

// The pointer leads into m_cache and lasts until the cache is cleared, which a later statement may
// do. Null means the prepare failed and error is filled.
QSqlQuery *Database::prepared(const QString &sql, QSqlError &error)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return &it->second;
    // The cache is emptied as a whole, on the first miss after it has grown past 200 entries.
    if (m_cache.size() > 200)
        m_cache.clear();
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        // The server prepares the statement: a dropped connection shows here
        // first, and deserves the same retry as a failed execution.
        error = q.lastError();
        return nullptr;
    }
    return &m_cache.emplace(sql, std::move(q)).first->second;
}

// The reference returned is to m_adhoc or to a cache entry, so the result must be read before the
// next statement runs. Text without arguments is executed directly; text with arguments is
// prepared and cached. The loop ends by return or throw, since retryAfter grants no second retry.
QSqlQuery &Database::run(const QString &sql, const QVariantList &args)
{
    reviveConnection();
    for (int attempt = 0;; ++attempt) {
        QSqlQuery *q;
        bool ok;
        // A statement on a closed connection never reaches the server.
        const bool open = connection().isOpen();
        if (args.isEmpty()) {
            m_adhoc = QSqlQuery(connection());
            m_adhoc.setForwardOnly(true);
            q = &m_adhoc;
            ok = q->exec(sql);
        } else {
            QSqlError prepareError;
            q = prepared(sql, prepareError);
            if (!q) {
                // A failed prepare has executed nothing, so even a write may be tried again.
                if (!retryAfter(prepareError, attempt, false))
                    throwFailure(prepareError, sql, false);
                continue;
            }
            for (int i = 0; i < args.size(); ++i)
                q->bindValue(i, args.at(i));
            ok = q->exec();
        }
        if (ok)
            return *q;
        // Copied now, because retryAfter may clear m_cache and destroy the query that q points to.
        const QSqlError error = q->lastError();
        q->finish();
        // Whether the statement writes is worked out only when it failed.
        const bool mayHaveWritten = open && !isRetrySafeStatement(sql);
        if (!retryAfter(error, attempt, mayHaveWritten))
            throwFailure(error, sql, mayHaveWritten);
    }
}

QSqlQuery &Database::runNamed(const QString &sql, const QVariantMap &named)
{
    // Counted here, while the callers of run count for themselves, because runLocal may answer a
    // statement before run is reached.
    countStatement(sql);
    reviveConnection();
    for (int attempt = 0;; ++attempt) {
        const bool open = connection().isOpen();
        QSqlError prepareError;
        QSqlQuery *p = prepared(sql, prepareError);
        if (!p) {
            if (!retryAfter(prepareError, attempt, false))
                throwFailure(prepareError, sql, false);
            continue;
        }
        QSqlQuery &q = *p;
        // The keys come without the colon that the placeholders in the SQL carry.
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        if (q.exec())
            return q;
        const QSqlError error = q.lastError();
        q.finish();
        // Whether the statement writes is worked out only when it failed.
        const bool mayHaveWritten = open && !isRetrySafeStatement(sql);
        if (!retryAfter(error, attempt, mayHaveWritten))
            throwFailure(error, sql, mayHaveWritten);
    }
}

// True means the same statement may be run again. A false can still have had effects: inside a
// transaction the loss is noted, and outside one the connection may have been reopened.
bool Database::retryAfter(const QSqlError &error, int attempt, bool mayHaveWritten)
{
    // Inside a transaction the work done so far is gone with the connection,
    // and the caller must hear of it; the connection is opened again once
    // the unit of work has ended.
    if (m_depth > 0) {
        if (connectionLost(error))
            m_lostError = error;
        return false;
    }
    if (attempt > 0 || !reconnect(error))
        return false;
    // The cached statements were prepared on the connection that was lost.
    m_cache.clear();
    // A write that may have reached the server is not run again: it may be
    // stored already. The connection is back for the next statement.
    return !mayHaveWritten;
}

// Attempt 1 rules out both reopening and a retry, but inside a transaction a lost connection is
// still noted. The function always throws.
void Database::failLocalRun(const QSqlError &error, const QString &sql, bool mayHaveWritten)
{
    retryAfter(error, 1, mayHaveWritten);
    throwFailure(error, sql, mayHaveWritten);
}

// Does the reopening that retryAfter put off during a transaction. The stored error is cleared
// first, so a failed attempt is not repeated from here; the next statement then meets the failure
// itself and goes through retryAfter.
void Database::reviveConnection()
{
    if (m_depth > 0 || !m_lostError)
        return;
    const QSqlError error = *m_lostError;
    m_lostError.reset();
    if (reconnect(error))
        m_cache.clear();
}

void Database::throwFailure(const QSqlError &error, const QString &sql, bool mayHaveWritten)
{
    // Inside a unit of work the server drops everything of it with the
    // connection; outside one a write that reached it may have been stored.
    m_lostWrite = LostWrite::None;
    // With a lost connection, an open transaction gives NotStored. Outside one, an UPDATE that was
    // sent gives Unknown and a SELECT gives None.
    if (connectionLost(error))
        m_lostWrite = m_depth > 0 ? LostWrite::NotStored : (mayHaveWritten ? LostWrite::Unknown : LostWrite::None);
    // m_lostWrite holds its value only while translateError runs and is reset on both ways out.
    // The final throw covers a translateError that returns.
    try {
        translateError(error, sql);
    } catch (...) {
        m_lostWrite = LostWrite::None;
        throw;
    }
    m_lostWrite = LostWrite::None;
    throw DbError(error.text(), error.nativeErrorCode());
}

// Finds out what became of a COMMIT whose answer was lost, by looking for the unit's key on a new
// connection. A key that is found means success and a normal return; one that is absent gives
// NotStored; no key or no answer gives Unknown. The caller has already set m_depth to 0, so the
// lookup runs as an ordinary statement outside any transaction.
void Database::settleLostCommit(const QString &key, const QSqlError &lost)
{
    m_lostError.reset();
    m_cache.clear();
    bool stored = false;
    bool known = false;
    if (reconnect(lost) && !key.isEmpty()) {
        try {
            stored
                = scalar(QStringLiteral("SELECT COUNT(*) FROM kunci_tulis WHERE kunci = ?"), { key }).toLongLong() > 0;
            known = true;
        } catch (const DbError &e) {
            qWarning().noquote() << QStringLiteral("⚠️ Kunci simpan tidak dapat dicek:") << e.message();
        }
    }
    if (stored) {
        qWarning().noquote() << QStringLiteral("⚠️ Jawaban COMMIT hilang, data sudah tersimpan:") << key;
        return;
    }
    // Without the key (or the server) the outcome stays unknown.
    m_lostWrite = known ? LostWrite::NotStored : LostWrite::Unknown;
    try {
        translateError(lost, QStringLiteral("COMMIT"));
    } catch (...) {
        m_lostWrite = LostWrite::None;
        throw;
    }
    m_lostWrite = LostWrite::None;
    throw DbError(lost.text(), lost.nativeErrorCode());
}

bool isRetrySafeStatement(const QString &sql)
{
    // Only the first word decides, after spaces and opening brackets, so "(SELECT ..." passes.
    // Text that begins with WITH or with a comment counts as a write. That costs at most a retry,
    // whereas a write wrongly listed here could be stored twice.
    int i = 0;
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == u'('))
        ++i;
    int end = i;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    const QString verb = sql.mid(i, end - i).toUpper();
    static const QStringList safe { QStringLiteral("SELECT"), QStringLiteral("SHOW"), QStringLiteral("DESCRIBE"),
        QStringLiteral("DESC"), QStringLiteral("EXPLAIN"), QStringLiteral("START"), QStringLiteral("BEGIN") };
    // START needs its second word: START TRANSACTION passes, while START REPLICA does not.
    if (verb == QLatin1String("START"))
        return sql.mid(end).trimmed().startsWith(QLatin1String("TRANSACTION"), Qt::CaseInsensitive);
    return safe.contains(verb);
}

Rows Database::readRows(QSqlQuery &q)
{
    Rows rows;
    if (!q.isSelect()) {
        q.finish();
        return rows;
    }
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    // Every row is a copy of one template map whose values are then set in
    // key order: copying the tree needs no key comparisons, which is most of
    // the cost of building a map key by key on large results.
    Row shape;
    for (int i = 0; i < n; ++i)
        shape.insert(rec.fieldName(i), QVariant());
    // For each key in map order, the column that gives its value; as with
    // inserting key by key, the last column of a repeated name wins.
    std::vector<int> source;
    // Columns id, nama, id give the keys id, nama and the sources 2, 1.
    source.reserve(size_t(shape.size()));
    for (auto it = shape.cbegin(); it != shape.cend(); ++it) {
        int column = -1;
        for (int i = n - 1; i >= 0; --i) {
            if (rec.fieldName(i) == it.key()) {
                column = i;
                break;
            }
        }
        source.push_back(column);
    }
    while (q.next()) {
        Row row = shape;
        size_t k = 0;
        for (auto it = row.begin(); it != row.end(); ++it, ++k) {
            // A null cell leaves the template's empty QVariant in place, so readers never meet a
            // null that still carries a column type.
            QVariant v = q.value(source[k]);
            if (!v.isNull())
                it.value() = std::move(v);
        }
        rows.append(std::move(row));
    }
    finishRead(q);
    return rows;
}

void Database::finishRead(QSqlQuery &q)
{
    // A row that failed to come (a read interrupted or a damaged page) ends
    // next() as the last row does: it must not pass as the end of the rows.
    const QSqlError error = q.lastError();
    const QString sql = q.lastQuery();
    q.finish();
    if (error.isValid())
        throwFailure(error, sql, false);
}

Database::ExecResult Database::exec(const QString &sql, const QVariantList &args)
{
    countStatement(sql);
    // When runLocal returns true it has filled local and the statement is done; otherwise the
    // general path runs it.
    if (ExecResult local; runLocal(sql, args, { .result = &local }))
        return local;
    QSqlQuery &q = run(sql, args);
    // Both figures are taken before finish ends the result they belong to.
    ExecResult r { q.numRowsAffected(), q.lastInsertId() };
    q.finish();
    return r;
}

Database::ExecResult Database::exec(const QString &sql, const QVariantMap &named)
{
    QSqlQuery &q = runNamed(sql, named);
    ExecResult r { q.numRowsAffected(), q.lastInsertId() };
    q.finish();
    return r;
}

Rows Database::query(const QString &sql, const QVariantList &args)
{
    countStatement(sql);
    if (Rows local; runLocal(sql, args, { .rows = &local }))
        return local;
    QSqlQuery &q = run(sql, args);
    return readRows(q);
}

Rows Database::query(const QString &sql, const QVariantMap &named)
{
    QSqlQuery &q = runNamed(sql, named);
    return readRows(q);
}

RowTable Database::queryTable(const QString &sql, const QVariantList &args)
{
    countStatement(sql);
    QSqlQuery &q = run(sql, args);
    RowTable table;
    if (!q.isSelect()) {
        q.finish();
        return table;
    }
    const QSqlRecord rec = q.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields.append(rec.fieldName(i));
    // For each table column, source names the result column to read. The values of a row are put
    // first and endRow then closes it.
    const std::vector<int> source = table.addFields(fields);
    while (q.next()) {
        for (int c = 0; c < int(source.size()); ++c)
            table.putValue(c, q.value(source[size_t(c)]));
        table.endRow();
    }
    finishRead(q);
    return table;
}

std::optional<Row> Database::queryOne(const QString &sql, const QVariantList &args)
{
    // The whole result is read and all but the first row dropped, so a limit belongs in the SQL.
    Rows rows = query(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<Row> Database::queryOne(const QString &sql, const QVariantMap &named)
{
    Rows rows = query(sql, named);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariant Database::scalar(const QString &sql, const QVariantList &args)
{
    countStatement(sql);
    if (QVariant local; runLocal(sql, args, { .first = &local }))
        return local;
    QSqlQuery &q = run(sql, args);
    QVariant v;
    if (q.isSelect() && q.next())
        v = q.value(0);
    // Called even when no row came, so that a failed read throws instead of passing as an empty
    // answer.
    finishRead(q);
    // No row, a null value and a statement without a result all give the same invalid QVariant.
    return v.isNull() ? QVariant() : v;
}

// Placeholders can stand only for values, so table and column names are written into the SQL text.
// Checking them against the schema makes an unknown name fail here, before any SQL is built from
// it.
void Database::checkColumns(const QString &table, const QVariantMap &row)
{
    const schema::Table *t = schema::table(table);
    if (!t)
        throw DbError(QStringLiteral("Tabel tidak dikenal: ") + table);
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!t->hasColumn(it.key()))
            throw DbError(
                QStringLiteral("Kolom tidak dikenal: ") + it.key() + QStringLiteral(" (tabel ") + table + u')');
    }
}

Rows Database::select(const QString &table, const SelectOptions &o)
{
    if (!schema::table(table))
        throw DbError(QStringLiteral("Tabel tidak dikenal: ") + table);
    QString sql = QStringLiteral("SELECT ")
        + (o.columns.isEmpty() ? QStringLiteral("*") : o.columns.join(QStringLiteral(", "))) + QStringLiteral(" FROM ")
        + table;
    // The clauses are written in as given; only whereArgs are bound.
    if (!o.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + o.where;
    if (!o.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + o.groupBy;
    if (!o.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + o.orderBy;
    // A negative number means no limit, so 0 is a real limit and returns no rows. Both engines
    // accept OFFSET only after a LIMIT, so an offset needs one as well.
    if (o.limit >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(o.limit);
    if (o.offset >= 0)
        sql += QStringLiteral(" OFFSET ") + QString::number(o.offset);
    return query(sql, o.whereArgs);
}

qint64 Database::insert(const QString &table, const QVariantMap &row, Conflict conflict)
{
    // The key is made of table, conflict number and column names, such as "konsumen|0|nama|no_hp".
    // The map iterates in key order, so equal columns give an equal key and the arguments below
    // match the placeholders. Names are checked only on a miss, because a hit means they passed
    // before.
    QString shape = table + u'|' + QString::number(int(conflict));
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        shape += u'|' + it.key();
    auto cached = m_insertSql.find(shape);
    if (cached == m_insertSql.end()) {
        checkColumns(table, row);
        QStringList cols;
        QStringList marks;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            cols.append(it.key());
            marks.append(QStringLiteral("?"));
        }
        QString sql = m_dialect.insertVerb(int(conflict)) + table;
        if (cols.isEmpty())
            sql += QStringLiteral(" DEFAULT VALUES");
        else
            sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                + marks.join(QStringLiteral(", ")) + u')';
        if (m_insertSql.size() > 200)
            m_insertSql.clear();
        cached = m_insertSql.emplace(std::move(shape), std::move(sql)).first;
    }
    QVariantList args;
    args.reserve(row.size());
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        args.append(it.value());
    const ExecResult r = exec(cached->second, args);
    // An ignored insert stored nothing, and the driver may still report the id of an earlier
    // insert, so 0 is returned instead.
    if (conflict == Conflict::Ignore && r.rowsAffected == 0)
        return 0;
    return r.lastInsertId.toLongLong();
}

int Database::update(
    const QString &table, const QVariantMap &values, const QString &where, const QVariantList &whereArgs)
{
    checkColumns(table, values);
    // Without values the SET clause would be empty, which is not valid SQL.
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList args;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets.append(it.key() + QStringLiteral(" = ?"));
        args.append(it.value());
    }
    // The placeholders of SET stand before those of WHERE, so the arguments must follow in that
    // order.
    args.append(whereArgs);
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    // An empty where leaves the clause out and updates every row of the table.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return exec(sql, args).rowsAffected;
}

int Database::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    if (!schema::table(table))
        throw DbError(QStringLiteral("Tabel tidak dikenal: ") + table);
    QString sql = QStringLiteral("DELETE FROM ") + table;
    // As in update, an empty where means the whole table, here deleted.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return exec(sql, whereArgs).rowsAffected;
}

void Database::batch(const QStringList &statements)
{
    transaction([&] {
        for (const QString &s : statements)
            exec(s);
    });
}

bool Database::tableExists(const QString &table)
{
    if (engine() == QLatin1String("sqlite"))
        return queryOne(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), { table })
            .has_value();
    // DATABASE() limits the search to the schema in use, since the server may hold a table of the
    // same name in another.
    return queryOne(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                   "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
        { table })
        .has_value();
}

QStringList Database::columnsOf(const QString &table)
{
    QStringList names;
    if (engine() == QLatin1String("sqlite")) {
        for (const Row &r : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table }))
            names.append(r.value(QStringLiteral("name")).toString());
    } else {
        for (const Row &r : query(QStringLiteral("SELECT COLUMN_NAME AS name FROM information_schema.COLUMNS "
                                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                                                 "ORDER BY ORDINAL_POSITION"),
                 { table }))
            names.append(r.value(QStringLiteral("name")).toString());
    }
    return names;
}

void Database::beginTransaction(bool exclusive)
{
    // The depth rises only after the statement has succeeded, so a failed begin leaves nothing to
    // commit or roll back. The first nested call, at depth 1, creates sp_1.
    if (m_depth == 0) {
        exec(m_dialect.beginTransaction(exclusive));
    } else {
        exec(QStringLiteral("SAVEPOINT sp_") + QString::number(m_depth));
    }
    ++m_depth;
}

void Database::commitTransaction()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("Tidak ada transaksi yang berjalan"));
    if (m_depth == 1) {
        // Taken out before the COMMIT, so the key cannot carry over into the next unit of work.
        const QString key = std::exchange(m_commitKey, QString());
        try {
            // m_depth is still 1 here, so retryAfter does not send the COMMIT again but notes a
            // lost connection in m_lostError, which the handler reads.
            exec(QStringLiteral("COMMIT"));
        } catch (const DbError &) {
            if (!m_lostError)
                throw;
            // The unit is over whatever the server made of it; its key says
            // whether the server took the COMMIT whose answer never came.
            const QSqlError lost = *m_lostError;
            m_depth = 0;
            settleLostCommit(key, lost);
            return;
        }
    } else {
        // At depth 2 the innermost savepoint is sp_1, hence the minus one.
        exec(QStringLiteral("RELEASE SAVEPOINT sp_") + QString::number(m_depth - 1));
    }
    --m_depth;
}

void Database::rollbackTransaction()
{
    // Also the way out after a lost COMMIT: the depth is already 0 when Transaction's destructor
    // calls this.
    if (m_depth <= 0)
        return;
    // Lowered first, so that the new depth is the number in the savepoint's name: from 2 to 1
    // means sp_1.
    --m_depth;
    if (m_depth == 0)
        m_commitKey.clear();
    // A rollback must not be stopped by the test hook or by a dead connection.
    const int armed = m_failCountdown;
    m_failCountdown = 0;
    // The statements go through a query of their own and their results are ignored. This runs from
    // a destructor, where a throw would end the program.
    QSqlQuery q(connection());
    if (m_depth == 0) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("sp_") + QString::number(m_depth);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
        // Rolling back to a savepoint undoes its work but leaves it standing, so it is released as
        // well.
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + sp);
    }
    m_failCountdown = armed;
}

Transaction::Transaction(Database &db, bool exclusive)
    : m_db(db)
{
    // If this throws, the object never came to be and its destructor does not run, so no rollback
    // follows a failed begin.
    m_db.beginTransaction(exclusive);
}

Transaction::~Transaction()
{
    // Leaving the scope without a commit, by an exception or an early return, undoes the work.
    if (!m_done)
        m_db.rollbackTransaction();
}

void Transaction::commit()
{
    m_db.commitTransaction();
    // Set only once the commit has returned, so a commit that throws still leads to the rollback
    // in the destructor.
    m_done = true;
}
