#pragma once

#include "database/database.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Old database files made from the SQL scripts in tests/fixtures.
namespace ut {

// Splits a script at the semicolons that end statements (outside quotes);
// "--" comments are dropped.
QStringList splitSql(const QString &script);

// The fixture scripts form a chain: schema_vN.sql holds only what version N
// adds to the fixture before it. The scripts that make the file of `fixture`,
// oldest first: every schema_vK.sql with K up to N (a name outside the chain
// stands alone).
QStringList fixtureChain(const QString &fixture);

// Makes a new file at `path` from the chain of fixture scripts up to
// `fixture`, then runs `extraSql` on it. Returns an error text, empty on
// success.
QString loadFixture(const QString &fixture, const QString &path, const QStringList &extraSql = {});

// Every table of the file with its rows, by table name.
QMap<QString, Rows> rowsByTable(Database &db);

// The file's declarations and rows as text: equal dumps mean nothing changed.
QString dump(Database &db);

// user_version and dump of a file, read on a connection of its own.
int fileVersion(const QString &path);
QString fileDump(const QString &path);

bool hasIndex(Database &db, const QString &name);

} // namespace ut
