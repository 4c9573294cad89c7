/*
 * Records the read statements a callback issues on a SQLite connection, then replays their text
 * through the C interface to time them without the repository layer. The trace hook and the
 * callback share a list local to statementsOf, so the hook is attached just before the call and
 * detached before the list is returned. That list is the input of floorMs, which keeps the fastest
 * run.
 */
#include "sqlite_floor.h"

#include "database/sqlite_database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace SqliteFloor {

namespace {

int recordStatement(unsigned type, void *context, void *statement, void *)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql) {
        const QString text = QString::fromUtf8(sql);
        if (text.startsWith(QLatin1String("SELECT")) || text.startsWith(QLatin1String("WITH")))
            static_cast<QStringList *>(context)->append(text);
        // sqlite3_expanded_sql hands ownership to the caller; the QString already holds its own
        // copy.
        sqlite3_free(sql);
    }
    return 0;
}

} // namespace

QStringList statementsOf(Database &db, const std::function<void()> &call)
{
    QStringList statements;
    sqlite3 *h = SqliteDatabase::handleOf(db);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, recordStatement, &statements);
    call();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return statements;
}

double floorMs(Database &db, const QStringList &statements, int runs)
{
    sqlite3 *h = SqliteDatabase::handleOf(db);
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        // Sums something from each non-null number or text cell, so the compiler cannot drop the
        // reads.
        qint64 sink = 0;
        for (const QString &text : statements) {
            // Conversion and preparation sit inside the timed part, so each run pays for compiling
            // the SQL as well as stepping it.
            const QByteArray sql = text.toUtf8();
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
                return -1;
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sink += sqlite3_column_int64(st, c);
                        break;
                    case SQLITE_FLOAT:
                        sink += qint64(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_TEXT:
                        sink += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c);
                        break;
                    default:
                        break;
                    }
                }
            }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(sink);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        // A negative best means no run has finished yet, so the first time is taken whatever it
        // is.
        if (best < 0 || us < best)
            best = us;
    }
    return best / 1000.0;
}

} // namespace SqliteFloor
