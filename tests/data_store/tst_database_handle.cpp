/*
 * Runs the common Database interface against each engine that the shared test rows list, so that
 * all of them behave alike towards callers. The data functions only supply the engine name; each
 * test then opens its own handle from it. Covered are value types, refusal of unknown names,
 * nested transactions, rollback at any failing statement, and the handling of conflicts and LIKE
 * patterns.
 */
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

namespace {

qint64 categoryCount(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk")).toLongLong();
}

// Minimal values for one category. The name is what the conflict test relies on being unique.
QVariantMap category(const QString &name)
{
    return { { QStringLiteral("nama"), name }, { QStringLiteral("is_active"), 1 } };
}

} // namespace

class TstDatabaseHandle : public zt::TestCase {
    Q_OBJECT

private slots:
    void valuesKeepTheirTypes_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void valuesKeepTheirTypes()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // The cup sign is outside ASCII and the price has a fraction, so lossy text encoding or
        // integer storage would show up. The empty QVariant has to arrive as SQL NULL.
        const qint64 id = db->insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi ☕") }, { QStringLiteral("harga_jual"), 12500.5 },
                { QStringLiteral("barcode"), QVariant() } });
        QVERIFY(id > 0);
        // This query binds by name from a map, whereas others here bind by position with question
        // marks. Dereferencing the result directly is fine since the row was just inserted.
        const Row r = *db->queryOne(
            QStringLiteral("SELECT id, nama, harga_jual, barcode, use_stock FROM produk WHERE id = :id"),
            QVariantMap { { QStringLiteral("id"), id } });
        QCOMPARE(r.value(QStringLiteral("nama")).toString(), QStringLiteral("Kopi ☕"));
        QCOMPARE(r.value(QStringLiteral("harga_jual")).toDouble(), 12500.5);
        QVERIFY(r.value(QStringLiteral("barcode")).isNull());
        // Use_stock was not part of the insert, so the 0 is the column's default.
        QCOMPARE(r.value(QStringLiteral("use_stock")).toLongLong(), 0);
        QCOMPARE(r.value(QStringLiteral("id")).toLongLong(), id);
    }

    void unknownColumnsAndTablesAreRefused_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void unknownColumnsAndTablesAreRefused()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Column names cannot be bound as values and end up in the SQL text. A name that is really
        // a piece of SQL must therefore be refused, just like a plain unknown column or a table
        // outside the schema.
        QVERIFY_THROWS_EXCEPTION(
            DbError, db->insert(QStringLiteral("produk"), { { QStringLiteral("nama) VALUES ('x'); --"), 1 } }));
        QVERIFY_THROWS_EXCEPTION(DbError,
            db->update(QStringLiteral("produk"), { { QStringLiteral("bogus"), 1 } }, QStringLiteral("id = ?"), { 1 }));
        QVERIFY_THROWS_EXCEPTION(
            DbError, db->insert(QStringLiteral("sqlite_master"), { { QStringLiteral("name"), 1 } }));
        // None of the refused calls may have left a row.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toLongLong(), 0);
    }

    void nestedTransactions_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // An inner transaction can fail alone, but an inner commit becomes final only with the outer
    // one.
    void nestedTransactions()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 before = categoryCount(*db);
        {
            Transaction outer(*db);
            db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("Luar")));
            try {
                db->transaction([&] {
                    db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("Dalam")));
                    throw DbError(QStringLiteral("batal"));
                });
            } catch (const DbError &) {
            }
            // The failed inner scope has ended and undone "Dalam" only. Depth 1 shows that the
            // outer transaction is still open and can go on.
            QCOMPARE(db->transactionDepth(), 1);
            db->transaction(
                [&] { db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("Dalam 2"))); });
            outer.commit();
        }
        // "Luar" and "Dalam 2" remain, hence two more than before.
        QCOMPARE(categoryCount(*db), before + 2);
        QVERIFY(!db->queryOne(QStringLiteral("SELECT id FROM kategori_produk WHERE nama = 'Dalam'")));

        {
            Transaction outer(*db);
            db->transaction([&] { db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("Hilang"))); });
            // left without commit: everything inside goes, the committed inner scope too
        }
        QCOMPARE(categoryCount(*db), before + 2);
        QCOMPARE(db->transactionDepth(), 0);
    }

    void injectedFaultRollsBackWholeUnit_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Makes the n-th statement fail, for n from 1 to 4. The unit has just two inserts, so the
    // other positions fall on statements that the transaction itself runs. Wherever the fault
    // hits, no row may remain.
    void injectedFaultRollsBackWholeUnit()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 before = categoryCount(*db);
        for (int n = 1; n <= 4; ++n) {
            db->failStatementForTests(n);
            try {
                db->transaction([&] {
                    db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("A%1").arg(n)));
                    db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("B%1").arg(n)));
                });
                QFAIL("the injected fault did not fire");
            } catch (const DbError &) {
            }
            // Zero switches the fault off again; the counting query below must not run into it.
            db->failStatementForTests(0);
            QCOMPARE(categoryCount(*db), before);
            QCOMPARE(db->transactionDepth(), 0);
        }
    }

    void conflictIgnoreAndLikeEscape_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void conflictIgnoreAndLikeEscape()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("50%_off")));
        db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("500 off")));
        // The name already exists, so the ignored insert stores nothing and reports 0 in place of
        // a new id.
        QCOMPARE(db->insert(QStringLiteral("kategori_produk"), category(QStringLiteral("50%_off")),
                     Database::Conflict::Ignore),
            0);
        // Unescaped, the pattern %0%_% would match "500 off" as well, because % and _ act as
        // wildcards. The escape clause has to accompany likeEscape(), otherwise the escape
        // character is not understood in every dialect.
        const Rows found = db->query(QString(QStringLiteral("SELECT nama FROM kategori_produk WHERE nama LIKE ? ")
                                         + db->dialect().escapeClause()),
            QVariantList { QString(u'%' + SqlDialect::likeEscape(QStringLiteral("0%_")) + u'%') });
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().value(QStringLiteral("nama")).toString(), QStringLiteral("50%_off"));
    }
};

ZORVO_TEST(TstDatabaseHandle)
#include "tst_database_handle.moc"
