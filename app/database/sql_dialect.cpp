/*
 * Turns the schema description into SQL text for SQLite and MySQL; nothing here runs a statement.
 * The shared builders assemble tables and columns and ask virtual methods for what differs, such
 * as types, the key and which columns exist. Names and defaults go into the text as given, without
 * quoting, so they must come from the schema and not from user input.
 */
#include "sql_dialect.h"

#include <QStringList>

QString SqlDialect::likeEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped as well, or one typed by the user would act on the character
        // after it: 5%_a becomes 5\%\_a.
        if (c == u'\\' || c == u'%' || c == u'_')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

QString SqlDialect::columnDefinition(const schema::Column &column) const
{
    QString def = column.name + u' ' + columnType(column.type, column.unique);
    if (notNull(column))
        def += QStringLiteral(" NOT NULL");
    if (column.unique)
        def += QStringLiteral(" UNIQUE");
    if (!column.defaultSql.isEmpty())
        def += QStringLiteral(" DEFAULT ") + column.defaultSql;
    return def;
}

QString SqlDialect::createTable(const schema::Table &table, bool ifNotExists) const
{
    QStringList parts { QStringLiteral("id ") + primaryKey() };
    QStringList foreignKeys;
    for (const schema::Column &c : table.columns) {
        // A skipped column takes its foreign key with it. The uniqueTogether lists below are not
        // filtered, so they must name only columns this dialect includes.
        if (!includes(c))
            continue;
        parts.append(columnDefinition(c));
        if (!c.references.isEmpty()) {
            QString fk = QStringLiteral("FOREIGN KEY (") + c.name + QStringLiteral(") REFERENCES ") + c.references
                + QStringLiteral("(id)");
            if (c.cascade)
                fk += QStringLiteral(" ON DELETE CASCADE");
            foreignKeys.append(fk);
        }
    }
    for (const QStringList &u : table.uniqueTogether)
        parts.append(QStringLiteral("UNIQUE(") + u.join(QStringLiteral(", ")) + u')');
    // SQLite accepts table constraints only after the last column, so the foreign keys gathered
    // along the way are appended here.
    parts.append(foreignKeys);
    return QStringLiteral("CREATE TABLE ") + (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString()) + table.name
        + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')' + tableOptions();
}

QString SqlDialect::addColumn(const QString &table, const schema::Column &column) const
{
    // An added column cannot carry NOT NULL without a default, nor UNIQUE: rows
    // already there would break either.
    schema::Column c = column;
    // This also changes the type on MySQL: an added text column becomes TEXT, not VARCHAR(191).
    c.unique = false;
    if (c.defaultSql.isEmpty())
        c.notNull = false;
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + columnDefinition(c);
}

QString SqlDialect::createIndex(const QString &table, const schema::Index &index) const
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + index.name + QStringLiteral(" ON ") + table + u'('
        + index.column + u')';
}

QString SqliteDialect::columnType(schema::ColumnType type, bool) const
{
    switch (type) {
    case schema::ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case schema::ColumnType::Real:
        return QStringLiteral("REAL");
    case schema::ColumnType::Varchar50:
        return QStringLiteral("VARCHAR(50)");
    case schema::ColumnType::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

QString SqliteDialect::primaryKey() const
{
    // The type has to be spelt INTEGER for SQLite to make id the rowid itself; AUTOINCREMENT keeps
    // the ids of deleted rows from being given out again.
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteDialect::beginTransaction(bool exclusive) const
{
    // IMMEDIATE takes the write lock at the start, so a unit that reads first and writes later
    // cannot lose to another writer in between.
    return exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDialect::insertVerb(int conflict) const
{
    switch (conflict) {
    case 1:
        return QStringLiteral("INSERT OR IGNORE INTO ");
    // The row in conflict is deleted and a new one inserted, so columns left out of the statement
    // take their defaults instead of keeping the old values.
    case 2:
        return QStringLiteral("INSERT OR REPLACE INTO ");
    default:
        return QStringLiteral("INSERT INTO ");
    }
}

QString MysqlDialect::columnType(schema::ColumnType type, bool unique) const
{
    switch (type) {
    case schema::ColumnType::Integer:
        return QStringLiteral("INT");
    case schema::ColumnType::Real:
        return QStringLiteral("DOUBLE");
    case schema::ColumnType::Varchar50:
        return QStringLiteral("VARCHAR(50)");
    case schema::ColumnType::Text:
        break;
    }
    // The server cannot put a unique key on an unbounded TEXT column.
    return unique ? QStringLiteral("VARCHAR(191)") : QStringLiteral("TEXT");
}

QString MysqlDialect::createIndex(const QString &table, const schema::Index &index) const
{
    const schema::Table *t = schema::table(table);
    QStringList parts;
    for (const QString &piece : index.column.split(u',')) {
        const QString name = piece.trimmed();
        const schema::Column *c = t ? t->column(name) : nullptr;
        // For "a, b" with a as Text and b as Integer this gives "a(191), b"; a table or column the
        // schema does not know is left without a length.
        parts.append(c && c->type == schema::ColumnType::Text ? name + QStringLiteral("(191)") : name);
    }
    // MySQL knows no IF NOT EXISTS here: the caller asks first.
    return QStringLiteral("CREATE INDEX ") + index.name + QStringLiteral(" ON ") + table + u'('
        + parts.join(QStringLiteral(", ")) + u')';
}

QString MysqlDialect::primaryKey() const
{
    return QStringLiteral("INT PRIMARY KEY AUTO_INCREMENT");
}

QString MysqlDialect::tableOptions() const
{
    return QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
}

QString MysqlDialect::beginTransaction(bool) const
{
    // The exclusive flag changes nothing here; rows are locked by the statements themselves, such
    // as a SELECT ending in forUpdate().
    return QStringLiteral("START TRANSACTION");
}

QString MysqlDialect::insertVerb(int conflict) const
{
    switch (conflict) {
    case 1:
        return QStringLiteral("INSERT IGNORE INTO ");
    case 2:
        return QStringLiteral("REPLACE INTO ");
    default:
        return QStringLiteral("INSERT INTO ");
    }
}

const SqlDialect &sqliteDialect()
{
    // Stateless and built once, so callers may keep the reference while the program runs.
    static const SqliteDialect d;
    return d;
}

const SqlDialect &mysqlDialect()
{
    static const MysqlDialect d;
    return d;
}
