#pragma once

#include "schema.h"

#include <QString>

// What differs between the local file and the server in the SQL the program
// derives from the schema description. Everything else is shared.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual QString name() const = 0;
    virtual QString columnType(schema::ColumnType type, bool unique) const = 0;
    virtual QString primaryKey() const = 0;
    virtual QString tableOptions() const { return {}; }
    virtual QString beginTransaction(bool exclusive) const = 0;
    virtual QString insertVerb(int conflict) const = 0; // see Database::Conflict
    virtual bool includes(const schema::Column &column) const = 0;
    virtual bool includes(const schema::Table &table) const = 0;
    virtual bool notNull(const schema::Column &column) const { return column.notNull; }
    // Escapes LIKE wildcards in a user's search text; the pattern is then
    // followed by escapeClause(): "nama LIKE ? " + dialect.escapeClause().
    static QString likeEscape(const QString &text);
    virtual QString escapeClause() const = 0;
    // Appended to a SELECT inside a transaction that will write the rows it
    // reads: the server locks them; the local file's write lock is already held.
    virtual QString forUpdate() const { return {}; }
    // Whether rows go in as one INSERT of many: on the server each statement
    // is a round trip. The local file has none, and there an INSERT of many
    // rows copies every page it touches into a statement journal first
    // (spilled to a temporary file past 64 KB) so it can be undone alone.
    virtual bool insertsManyRowsAtOnce() const = 0;

    QString columnDefinition(const schema::Column &column) const;
    QString createTable(const schema::Table &table, bool ifNotExists = true) const;
    QString addColumn(const QString &table, const schema::Column &column) const;
    virtual QString createIndex(const QString &table, const schema::Index &index) const;
};

class SqliteDialect final : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QString columnType(schema::ColumnType type, bool unique) const override;
    QString primaryKey() const override;
    QString beginTransaction(bool exclusive) const override;
    QString insertVerb(int conflict) const override;
    QString escapeClause() const override { return QStringLiteral("ESCAPE '\\'"); }
    bool includes(const schema::Column &column) const override { return !column.serverOnly; }
    bool includes(const schema::Table &) const override { return true; }
    bool insertsManyRowsAtOnce() const override { return false; }
};

class MysqlDialect final : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("mysql"); }
    QString columnType(schema::ColumnType type, bool unique) const override;
    QString primaryKey() const override;
    QString tableOptions() const override;
    QString beginTransaction(bool exclusive) const override;
    QString insertVerb(int conflict) const override;
    // The server reads a backslash in a string literal as an escape itself.
    QString escapeClause() const override { return QStringLiteral("ESCAPE '\\\\'"); }
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    bool insertsManyRowsAtOnce() const override { return true; }
    bool includes(const schema::Column &) const override { return true; }
    bool includes(const schema::Table &table) const override { return !table.localOnly; }
    bool notNull(const schema::Column &column) const override { return column.notNull && !column.nullOnServer; }
    // A text column is indexed by its first 191 characters (the server keys
    // no whole TEXT), far more than any value the index serves.
    QString createIndex(const QString &table, const schema::Index &index) const override;
};

const SqlDialect &sqliteDialect();
const SqlDialect &mysqlDialect();
