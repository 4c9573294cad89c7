/*
 * Checks the SQL text that the SQLite and MySQL dialects build against literal strings, then runs
 * the same builders on a live database of each engine. Each `_data` slot fills a table whose rows
 * the slot of the same name fetches one at a time. For the text checks dialectOf() picks the
 * dialect by engine name; statementsRun() takes it from the database it opened. goodsTable() feeds
 * both kinds of check, so a change to it alters the expected CREATE TABLE texts and the columns
 * the live statements rely on.
 */
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/schema.h"
#include "database/sql_dialect.h"

#include <QTest>

namespace {

using schema::ColumnType;

// Any name but "mysql" gives the SQLite dialect, so a misspelt engine in a data row is compared
// with SQLite's text and not reported as unknown.
const SqlDialect &dialectOf(const QString &engine)
{
    return engine == QLatin1String("mysql") ? mysqlDialect() : sqliteDialect();
}

// `defaultSql` goes into the statement as SQL, so a text default brings its own quotes: "'pcs'"
// gives DEFAULT 'pcs' and "''" gives DEFAULT '', while an empty string gives no DEFAULT clause.
schema::Column column(
    const QString &name, ColumnType type, const QString &defaultSql = {}, bool notNull = false, bool unique = false)
{
    schema::Column c;
    c.name = name;
    c.type = type;
    c.defaultSql = defaultSql;
    c.notNull = notNull;
    c.unique = unique;
    return c;
}

// The table that goodsTable() refers to. Its `id` is not listed because the dialect adds the key
// column by itself, as the expected texts of createTable_data() show.
schema::Table categoryTable()
{
    schema::Table t;
    t.name = QStringLiteral("zt_kategori");
    t.columns = { column(QStringLiteral("nama"), ColumnType::Text, {}, true) };
    return t;
}

// One column of each kind the schema description has.
schema::Table goodsTable()
{
    schema::Table t;
    t.name = QStringLiteral("zt_barang");
    // `references` holds just the table name; the dialect points the key at that table's `id`, and
    // `cascade` adds ON DELETE CASCADE to the clause.
    schema::Column kategori = column(QStringLiteral("kategori_id"), ColumnType::Integer);
    kategori.references = QStringLiteral("zt_kategori");
    kategori.cascade = true;
    // NOT NULL in the SQLite text but nullable in the MySQL one, with the default 'pcs' kept in
    // both.
    schema::Column satuan = column(QStringLiteral("satuan"), ColumnType::Text, QStringLiteral("'pcs'"), true);
    satuan.nullOnServer = true;
    // Left out of the SQLite table altogether, which statementsRun() checks again on the live one.
    schema::Column cabang = column(QStringLiteral("cabang"), ColumnType::Text);
    cabang.serverOnly = true;
    // The order here is the order in the expected texts. `kode` has a bounded type of its own,
    // while `barcode` is a unique Text and so becomes VARCHAR(191) on MySQL and stays TEXT on
    // SQLite.
    t.columns = { column(QStringLiteral("kode"), ColumnType::Varchar50, {}, true, true),
        column(QStringLiteral("nama"), ColumnType::Text, QStringLiteral("''"), true),
        column(QStringLiteral("barcode"), ColumnType::Text, {}, false, true),
        column(QStringLiteral("harga"), ColumnType::Real, QStringLiteral("0")), kategori, satuan, cabang };
    // Each inner list becomes one UNIQUE(...) clause, placed after the columns and before the
    // foreign key.
    t.uniqueTogether = { { QStringLiteral("kategori_id"), QStringLiteral("kode") } };
    return t;
}

// Names of the goods rows whose name holds the text, as a search box finds them.
QStringList namesContaining(Database &db, const QString &text)
{
    // The two halves depend on each other: likeEscape() puts backslashes into the bound pattern,
    // and escapeClause() tells the engine to read them as escapes. SQLite's LIKE has no escape
    // character unless one is named. Searching "50%" binds `%50\%%`, where just the outer signs
    // are wildcards. The fixed order lets callers compare whole lists.
    const Rows rows = db.query(QStringLiteral("SELECT nama FROM zt_barang WHERE nama LIKE ? ")
            + db.dialect().escapeClause() + QStringLiteral(" ORDER BY nama"),
        { QString(u'%' + SqlDialect::likeEscape(text) + u'%') });
    QStringList names;
    for (const Row &r : rows)
        names << r.value(QStringLiteral("nama")).toString();
    return names;
}

} // namespace

// Lets a schema::Column travel in a test data column. It specialises a template of Qt's, so it
// stands outside the unnamed namespace and ahead of the first addColumn<schema::Column>().
Q_DECLARE_METATYPE(schema::Column)

class TstSqlDialect : public zt::TestCase {
    Q_OBJECT

private slots:
    // The whole statement is compared, so spacing, commas and the order of clauses count as much
    // as the types do.
    void createTable_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sqlite") << QStringLiteral("sqlite")
                                << QStringLiteral(
                                       "CREATE TABLE IF NOT EXISTS zt_barang (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "kode VARCHAR(50) NOT NULL UNIQUE, nama TEXT NOT NULL DEFAULT '', "
                                       "barcode TEXT UNIQUE, harga REAL DEFAULT 0, kategori_id INTEGER, "
                                       "satuan TEXT NOT NULL DEFAULT 'pcs', UNIQUE(kategori_id, kode), "
                                       "FOREIGN KEY (kategori_id) REFERENCES zt_kategori(id) ON DELETE CASCADE)");
        // A unique text is bounded on the server; the server-only column is
        // there; the local-only NOT NULL is not.
        QTest::newRow("mysql") << QStringLiteral("mysql")
                               << QStringLiteral(
                                      "CREATE TABLE IF NOT EXISTS zt_barang (id INT PRIMARY KEY AUTO_INCREMENT, "
                                      "kode VARCHAR(50) NOT NULL UNIQUE, nama TEXT NOT NULL DEFAULT '', "
                                      "barcode VARCHAR(191) UNIQUE, harga DOUBLE DEFAULT 0, kategori_id INT, "
                                      "satuan TEXT DEFAULT 'pcs', cabang TEXT, UNIQUE(kategori_id, kode), "
                                      "FOREIGN KEY (kategori_id) REFERENCES zt_kategori(id) ON DELETE CASCADE) "
                                      "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
    }
    void createTable()
    {
        QFETCH(QString, engine);
        QFETCH(QString, expected);
        QCOMPARE(dialectOf(engine).createTable(goodsTable()), expected);
        // With false as second argument the IF NOT EXISTS goes away. Looking at the start is
        // enough, since the rest was compared in full just above.
        QVERIFY(
            dialectOf(engine).createTable(goodsTable(), false).startsWith(QLatin1String("CREATE TABLE zt_barang (")));
    }

    void addColumn_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<schema::Column>("column");
        QTest::addColumn<QString>("expected");
        // Built like `satuan` in goodsTable(), to see that the exception for the server holds for
        // an added column too.
        schema::Column serverNull = column(QStringLiteral("satuan"), ColumnType::Text, QStringLiteral("'pcs'"), true);
        serverNull.nullOnServer = true;
        // The expected texts hold just what follows ADD COLUMN; the loop below puts the common
        // start before them.
        const struct {
            const char *name;
            schema::Column column;
            const char *sqlite;
            const char *mysql;
        } cases[] = {
            { "plain", column(QStringLiteral("catatan"), ColumnType::Text), "catatan TEXT", "catatan TEXT" },
            { "not null with default", column(QStringLiteral("stok"), ColumnType::Integer, QStringLiteral("0"), true),
                "stok INTEGER NOT NULL DEFAULT 0", "stok INT NOT NULL DEFAULT 0" },
            // Rows already in the table would break NOT NULL without a default, or UNIQUE.
            { "not null without default", column(QStringLiteral("merek"), ColumnType::Text, {}, true), "merek TEXT",
                "merek TEXT" },
            { "unique", column(QStringLiteral("sku"), ColumnType::Text, {}, false, true), "sku TEXT", "sku TEXT" },
            { "real default", column(QStringLiteral("diskon"), ColumnType::Real, QStringLiteral("0")),
                "diskon REAL DEFAULT 0", "diskon DOUBLE DEFAULT 0" },
            { "not null on the local file only", serverNull, "satuan TEXT NOT NULL DEFAULT 'pcs'",
                "satuan TEXT DEFAULT 'pcs'" },
        };
        // Each case becomes one row per engine, so six cases give twelve rows, tagged "sqlite
        // plain", "mysql plain" and so on.
        for (const auto &c : cases) {
            const QString prefix = QStringLiteral("ALTER TABLE zt_barang ADD COLUMN ");
            QTest::addRow("sqlite %s", c.name)
                << QStringLiteral("sqlite") << c.column << QString(prefix + QLatin1String(c.sqlite));
            QTest::addRow("mysql %s", c.name)
                << QStringLiteral("mysql") << c.column << QString(prefix + QLatin1String(c.mysql));
        }
    }
    void addColumn()
    {
        QFETCH(QString, engine);
        QFETCH(schema::Column, column);
        QFETCH(QString, expected);
        QCOMPARE(dialectOf(engine).addColumn(QStringLiteral("zt_barang"), column), expected);
    }

    void insertVerb_data()
    {
        QTest::addColumn<QString>("engine");
        // Carried as int because insertVerb() takes an int, not the enum. The expected verbs end
        // in a space, so a caller can append the table name directly.
        QTest::addColumn<int>("conflict");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sqlite plain") << QStringLiteral("sqlite") << int(Database::Conflict::None)
                                      << QStringLiteral("INSERT INTO ");
        QTest::newRow("sqlite ignore") << QStringLiteral("sqlite") << int(Database::Conflict::Ignore)
                                       << QStringLiteral("INSERT OR IGNORE INTO ");
        // Replacing, in either engine, deletes the row in the way and inserts a new one: columns
        // the statement does not name go back to their defaults.
        QTest::newRow("sqlite replace") << QStringLiteral("sqlite") << int(Database::Conflict::Replace)
                                        << QStringLiteral("INSERT OR REPLACE INTO ");
        QTest::newRow("mysql plain") << QStringLiteral("mysql") << int(Database::Conflict::None)
                                     << QStringLiteral("INSERT INTO ");
        QTest::newRow("mysql ignore") << QStringLiteral("mysql") << int(Database::Conflict::Ignore)
                                      << QStringLiteral("INSERT IGNORE INTO ");
        QTest::newRow("mysql replace") << QStringLiteral("mysql") << int(Database::Conflict::Replace)
                                       << QStringLiteral("REPLACE INTO ");
    }
    void insertVerb()
    {
        QFETCH(QString, engine);
        QFETCH(int, conflict);
        QFETCH(QString, expected);
        QCOMPARE(dialectOf(engine).insertVerb(conflict), expected);
    }

    void likeEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("kopi susu") << QStringLiteral("kopi susu");
        // QString's comparison takes null and empty as equal, so this row does not settle which of
        // the two comes back.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("percent") << QStringLiteral("diskon 50%") << QStringLiteral("diskon 50\\%");
        QTest::newRow("underscore") << QStringLiteral("a_b") << QStringLiteral("a\\_b");
        // In the text itself `c:\x` becomes `c:\\x`. Left single, the backslash would escape the x
        // and the pattern would look for `c:x`.
        QTest::newRow("escape char") << QStringLiteral("c:\\x") << QStringLiteral("c:\\\\x");
        // Three characters become six. Replacing the backslash last would fail here, as it would
        // double the backslashes just put before % and _.
        QTest::newRow("all three in a row") << QStringLiteral("%_\\") << QStringLiteral("\\%\\_\\\\");
    }
    void likeEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SqlDialect::likeEscape(text), expected);
    }

    void perEngineClauses_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("escapeClause");
        // Starts with a space where there is one, so it can follow a WHERE clause directly. SQLite
        // has no such clause and gets an empty text.
        QTest::addColumn<QString>("forUpdate");
        // The server reads a backslash in a literal as an escape itself, so it doubles it.
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << QStringLiteral("ESCAPE '\\'") << QString();
        QTest::newRow("mysql") << QStringLiteral("mysql") << QStringLiteral("ESCAPE '\\\\'")
                               << QStringLiteral(" FOR UPDATE");
    }
    void perEngineClauses()
    {
        QFETCH(QString, engine);
        QFETCH(QString, escapeClause);
        QFETCH(QString, forUpdate);
        QCOMPARE(dialectOf(engine).escapeClause(), escapeClause);
        QCOMPARE(dialectOf(engine).forUpdate(), forUpdate);
    }

    // The same statements on a real database of each engine.
    void statementsRun_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The steps build on each other: tables, added columns, five rows, searches over those rows,
    // then an update of one of them.
    void statementsRun()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const SqlDialect &d = db->dialect();
        QCOMPARE(d.name(), engine);
        // The referenced table comes first: InnoDB normally refuses a foreign key to a table that
        // does not exist yet.
        db->exec(d.createTable(categoryTable()));
        db->exec(d.createTable(goodsTable()));
        db->exec(d.createTable(goodsTable())); // again: IF NOT EXISTS
        // The default 0 fills `stok` in the rows inserted below, which the update at the end
        // counts up from.
        db->exec(d.addColumn(QStringLiteral("zt_barang"),
            column(QStringLiteral("stok"), ColumnType::Integer, QStringLiteral("0"), true)));
        // Asked for as NOT NULL without a default, but added as nullable, so the inserts below can
        // leave `merek` out.
        db->exec(d.addColumn(QStringLiteral("zt_barang"), column(QStringLiteral("merek"), ColumnType::Text, {}, true)));
        const QStringList columns = db->columnsOf(QStringLiteral("zt_barang"));
        QVERIFY2(columns.contains(QStringLiteral("stok")) && columns.contains(QStringLiteral("merek")),
            qPrintable(columns.join(u',')));
        QCOMPARE(columns.contains(QStringLiteral("cabang")), engine == QLatin1String("mysql"));

        // Names just `kode` and `nama`. `kategori_id` stays NULL, and NULLs do not collide in a
        // unique key, so a clash below comes from the UNIQUE on `kode` and not from the pair.
        const auto insert = [&](Database::Conflict conflict, const QString &kode, const QString &nama) {
            return db->exec(
                d.insertVerb(int(conflict)) + QStringLiteral("zt_barang (kode, nama) VALUES (?, ?)"), { kode, nama });
        };
        // The rows come in near misses: B1 and B2 differ where a % would match too much, B3 and B4
        // where a _ would, and B5 holds the escape character.
        insert(Database::Conflict::None, QStringLiteral("B1"), QStringLiteral("diskon 50%"));
        insert(Database::Conflict::None, QStringLiteral("B2"), QStringLiteral("diskon 50 ribu"));
        insert(Database::Conflict::None, QStringLiteral("B3"), QStringLiteral("a_b"));
        insert(Database::Conflict::None, QStringLiteral("B4"), QStringLiteral("axb"));
        insert(Database::Conflict::None, QStringLiteral("B5"), QStringLiteral("c:\\x"));
        QVERIFY_THROWS_EXCEPTION(DbError, insert(Database::Conflict::None, QStringLiteral("B1"), QStringLiteral("?")));
        // Nothing is written and nothing thrown: B1 keeps its first name, as the query further
        // down confirms.
        QCOMPARE(insert(Database::Conflict::Ignore, QStringLiteral("B1"), QStringLiteral("lain")).rowsAffected, 0);
        // The number of changed rows is not compared here, because MySQL counts the deletion of
        // the old row as well as the insert.
        insert(Database::Conflict::Replace, QStringLiteral("B2"), QStringLiteral("diskon 50 ribu baru"));
        // B1 to B5: the refused and the ignored insert added nothing, and the replaced row took
        // the place of the old B2.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM zt_barang")).toLongLong(), 5);
        QCOMPARE(db->scalar(QStringLiteral("SELECT nama FROM zt_barang WHERE kode = 'B1'")).toString(),
            QStringLiteral("diskon 50%"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT nama FROM zt_barang WHERE kode = 'B2'")).toString(),
            QStringLiteral("diskon 50 ribu baru"));
        // The default applies on both engines, though the column is nullable on MySQL.
        QCOMPARE(db->scalar(QStringLiteral("SELECT satuan FROM zt_barang WHERE kode = 'B3'")).toString(),
            QStringLiteral("pcs"));

        // Wildcards typed by the user match only themselves.
        QCOMPARE(namesContaining(*db, QStringLiteral("50%")), QStringList { QStringLiteral("diskon 50%") });
        // Without the escape the _ would stand for any character and "axb" would be found too.
        QCOMPARE(namesContaining(*db, QStringLiteral("a_b")), QStringList { QStringLiteral("a_b") });
        QCOMPARE(namesContaining(*db, QStringLiteral(":\\")), QStringList { QStringLiteral("c:\\x") });
        // B1 and the new name of B2; a text without special characters still matches anywhere in
        // the name.
        QCOMPARE(namesContaining(*db, QStringLiteral("diskon")).size(), 2);

        // Opened before the read, so that on MySQL the row lock taken by FOR UPDATE lasts until
        // the commit and covers the update.
        Transaction t(*db);
        const QVariant id = db->scalar(
            QStringLiteral("SELECT id FROM zt_barang WHERE kode = ?") + d.forUpdate(), { QStringLiteral("B3") });
        // Without a valid id the update would match no row and the fault would show up later, as a
        // wrong `stok`.
        QVERIFY(id.isValid());
        db->exec(QStringLiteral("UPDATE zt_barang SET stok = stok + 1 WHERE id = ?"), { id });
        t.commit();
        QCOMPARE(db->scalar(QStringLiteral("SELECT stok FROM zt_barang WHERE kode = 'B3'")).toLongLong(), 1);
    }
};

ZORVO_TEST(TstSqlDialect)
#include "tst_sql_dialect.moc"
