#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The schema as data: the single description from which the local create step,
// the repair, the server tables and the check of row-map column names derive.
namespace schema {

inline constexpr int kVersion = 45;

enum class ColumnType { Integer, Real, Text, Varchar50 };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    QString defaultSql; // literal as written after DEFAULT; empty for none
    bool notNull = false;
    bool unique = false;
    QString references; // declared foreign key target table
    bool cascade = false;
    bool serverOnly = false; // exists only in the server database
    bool nullOnServer = false; // NOT NULL in the local file only
};

struct Index {
    QString name;
    QString column;
};

struct Table {
    QString name;
    QList<Column> columns; // without the `id` key, which every table has
    QList<QStringList> uniqueTogether;
    QList<Index> indexes;
    bool localOnly = false; // never created on the server

    const Column *column(const QString &name) const;
    bool hasColumn(const QString &name) const;
    QStringList columnNames() const; // `id` first
};

// Tables in the order a new local file creates them.
const QList<Table> &tables();
const Table *table(const QString &name);
// Indexes of earlier versions that a local file drops when it opens.
const QStringList &retiredIndexes();

// Indexes that the upgrade steps of earlier versions make beside the tables'
// own: a file begun at such a version holds them, and they are the schema's
// as much as the tables' own are.
struct OlderIndex {
    QString table;
    Index index;
};
const QList<OlderIndex> &olderIndexes();
// The index `name` of `table` that the create or upgrade steps make, or null.
const Index *ownIndex(const QString &table, const QString &name);

} // namespace schema
