#pragma once

#include "database/database.h"
#include "database/db_error.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>
#include <QThread>
#include <QVariant>
#include <optional>

// Search helpers shared by the repositories of both engines.
namespace repo {

// "%text%" with the LIKE wildcards of the text escaped, so a search finds the
// text literally; use with " LIKE ? " + db.dialect().escapeClause().
QString containsPattern(const QString &text);

// "column LIKE ? ESCAPE …" for the engine of db.
QString likeClause(const Database &db, const QString &column);

// Another row of the table (not `exceptId`; null for none) whose `nama` is the
// given name, letters compared case-blind: the server's unique key already
// compares so, and the local file then refuses the same names. Read under
// the row lock, inside the caller's transaction.
std::optional<Row> rowWithName(Database &db, const QString &table, const QString &nama, const QVariant &exceptId = {});

// Whether the server gave way to one of two writers waiting on each other's
// locks: it rolled the unit back at once (1213, a deadlock), so the unit may
// simply run again. A lock wait that ran out (1205) is no race: another PC
// holds the row, and running again would only freeze the till longer.
bool lockRaceLost(const DbError &error);

// Runs a whole unit of work (`unit` opens and commits its own transaction).
// When it is the outermost one and `retryable` says the engine lost a lock
// race, it runs again from the start after a short pause of a random length
// (two tills that deadlocked would otherwise run again in step and meet
// again), while the attempts stay under twenty and five seconds. `who` names the repository on the console. Inside a
// caller's transaction nothing runs again: the caller's unit is gone with it.
template<typename Retryable, typename F>
decltype(auto) storing(Database &d, const char *who, Retryable &&retryable, F &&unit)
{
    const bool outermost = d.transactionDepth() == 0;
    QElapsedTimer since;
    since.start();
    for (int attempt = 1;; ++attempt) {
        try {
            return unit();
        } catch (const DbError &e) {
            if (!outermost || attempt >= 20 || since.elapsed() > 5000 || !retryable(e))
                throw;
            qWarning().noquote() << QStringLiteral("⚠️ %1: transaksi diulang:").arg(QLatin1String(who))
                                 << e.message();
            QThread::msleep(QRandomGenerator::global()->bounded(2u, 10u * unsigned(attempt) + 3u));
        }
    }
}

} // namespace repo
