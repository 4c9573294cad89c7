/*
 * Turns the fixture scripts into SQLite files and reads such files back for comparison.
 * loadFixture asks fixtureChain for the scripts up to a version, cuts them up with splitSql and
 * executes the statements one by one. On the reading side dump builds on rowsByTable, and the
 * functions that take a path open a connection of their own, which is closed again when they
 * return.
 */
#include "upgrade_fixture.h"

#include "database/sqlite_database.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ut {

// Collects characters in `current` and cuts at each semicolon outside single quotes. No other
// nesting is known, so a script must not contain a trigger body with semicolons.
QStringList splitSql(const QString &script)
{
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!inQuote && c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
            // Stops on the newline, which the loop's own ++i then skips; it is put back by hand so
            // that the words on both sides stay apart. "a -- x\nb" becomes "a \nb".
            while (i < script.size() && script.at(i) != u'\n')
                ++i;
            current += u'\n';
            continue;
        }
        if (c == u'\'')
            inQuote = !inQuote; // a doubled quote flips twice
        if (c == u';' && !inQuote) {
            // Empty pieces, as from ";;" or a comment before a semicolon, are not passed on.
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement may lack its semicolon.
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

namespace {

// N of "schema_vN.sql"; -1 for any other name.
int chainVersion(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^schema_v(\\d+)\\.sql$"));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

QStringList fixtureChain(const QString &fixture)
{
    const int version = chainVersion(fixture);
    if (version < 0)
        return { fixture };
    // Keyed by number so that the scripts run in numeric order; by name, schema_v12.sql would come
    // before schema_v9.sql.
    QMap<int, QString> byVersion;
    const QDir dir = QFileInfo(zt::fixturePath(fixture)).dir();
    for (const QString &name : dir.entryList({ QStringLiteral("schema_v*.sql") }, QDir::Files)) {
        const int v = chainVersion(name);
        // The wildcard also lets names through that have no number; chainVersion gives -1 for
        // those. With files 1, 12, 18 and 24, asking for v18 keeps 1, 12 and 18.
        if (v >= 0 && v <= version)
            byVersion.insert(v, name);
    }
    // A missing fixture is reported by the loader, not dropped from the chain.
    byVersion.insert(version, fixture);
    return byVersion.values();
}

QString loadFixture(const QString &fixture, const QString &path, const QStringList &extraSql)
{
    QStringList statements;
    // All scripts are read before the database is opened, so an unreadable one returns its error
    // without creating a file at `path`.
    for (const QString &name : fixtureChain(fixture)) {
        QFile f(zt::fixturePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("fixture not readable: ") + f.fileName();
        statements += splitSql(QString::fromUtf8(f.readAll()));
    }
    // There is no transaction around the statements: after an error, what ran before it may remain
    // in the file, so callers must stop on a non-empty text.
    try {
        auto db = SqliteDatabase::open(path);
        for (const QString &statement : statements + extraSql)
            db->exec(statement);
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

QMap<QString, Rows> rowsByTable(Database &db)
{
    QMap<QString, Rows> result;
    for (const Row &t : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = t.value(QStringLiteral("name")).toString();
        // A table name cannot be bound as a parameter, hence the joined text. ORDER BY id gives a
        // fixed row order and requires an id column in every table.
        result.insert(name, db.query(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" ORDER BY id")));
    }
    return result;
}

// Everything is written in a fixed order (declarations by type and name, tables by name, rows by
// id), so that two dumps can be compared as plain text.
QString dump(Database &db)
{
    QStringList out;
    out << QStringLiteral("user_version=") + db.scalar(QStringLiteral("PRAGMA user_version")).toString();
    for (const Row &r :
        db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")))
        out << r.value(QStringLiteral("sql")).toString();
    const QMap<QString, Rows> tables = rowsByTable(db);
    for (auto t = tables.cbegin(); t != tables.cend(); ++t) {
        for (const Row &r : t.value()) {
            QStringList cells;
            // NULL is spelled out, otherwise it would look the same as an empty text.
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                cells << it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
            out << t.key() + u':' + cells.join(u',');
        }
    }
    return out.join(u'\n');
}

int fileVersion(const QString &path)
{
    return SqliteDatabase::open(path)->userVersion();
}

QString fileDump(const QString &path)
{
    auto db = SqliteDatabase::open(path);
    return dump(*db);
}

bool hasIndex(Database &db, const QString &name)
{
    return db.queryOne(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?"), { name })
        .has_value();
}

} // namespace ut
