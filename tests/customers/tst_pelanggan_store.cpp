/*
 * Checks the customer store, the savings repository and the point actions by writing rows, calling
 * the code under test and reading the result back. The database tests open their own database in
 * each run, and most of their steps depend on the state left by the step before. Where an engine
 * column exists, Qt Test calls the matching _data slot first and then runs the body once for each
 * of its rows. The helpers at the top insert customers and points directly, so a test can start
 * from a chosen balance without going through the code it checks. The parsing, rounding and search
 * tests need no database and work on literals or on a RowTable built in memory.
 */
#include "../catalog/catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "customers/pelanggan_store.h"
#include "customers/poin_actions.h"
#include "database/db_error.h"
#include "formats/iso_date.h"
#include "helpers/points_helper.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_poin_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_poin_repository.h"

#include <QTest>

namespace {

// Returns the new row's id, which the tests pass on as id_konsumen or to the store. The balance is
// written straight into saldo_tabungan, so a customer made here with savings has no savings
// movement behind them.
qint64 addKonsumen(Database &db, const QString &nama, const QString &hp, double saldo = 0)
{
    return db.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), hp },
            { QStringLiteral("saldo_tabungan"), saldo }, { QStringLiteral("created_at"), IsoDate::now() } });
}

// Inserts one point row without the checks of PoinActions, so a row of 0 points can be stored too,
// as the list test does for Budi.
void addPoin(Database &db, const char *table, qint64 id, qint64 jumlah)
{
    Row row { { QStringLiteral("id_konsumen"), id }, { QStringLiteral("tanggal"), IsoDate::now() },
        { QStringLiteral("jumlah_poin"), jumlah }, { QStringLiteral("created_at"), IsoDate::now() } };
    // Only poin_out is given nilai_rupiah, so the column must not be part of the shared row:
    // poin_in is written without it.
    if (QByteArray(table) == "poin_out")
        row.insert(QStringLiteral("nilai_rupiah"), 0.0);
    db.insert(QString::fromLatin1(table), row);
}

// Builds the repository class that matches the engine name of the current data row. It works on
// the caller's database, so that database has to outlive it.
std::unique_ptr<BaseKonsumenRepository> konsumenRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseKonsumenRepository, SqliteKonsumenRepository, MysqlKonsumenRepository>(engine, db);
}

// Each inner list is matched to the header by position, so its values must come in the order id,
// nama, no_hp, saldo_tabungan. A bare QVariant() stands for a NULL cell.
RowTable table(const QList<QVariantList> &rows)
{
    RowTable t(
        { QStringLiteral("id"), QStringLiteral("nama"), QStringLiteral("no_hp"), QStringLiteral("saldo_tabungan") });
    for (const QVariantList &r : rows)
        t.appendRow(r);
    return t;
}

// The names of the rows, joined by ",".
QString names(const RowTable &t, const QList<int> &rows)
{
    // The searches return row indexes, not rows. Turning them into one string lets a single
    // comparison check both which rows were found and their order; a row with a NULL name adds an
    // empty part.
    QStringList out;
    for (int r : rows)
        out << t.value(r, QStringLiteral("nama")).toString();
    return out.join(u',');
}

} // namespace

class TstPelangganStore : public zt::TestCase {
    Q_OBJECT

private slots:
    void listCarriesPointsInOneQuery_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void listCarriesPointsInOneQuery()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 ani = addKonsumen(*db, QStringLiteral("Ani"), QStringLiteral("0811"));
        const qint64 budi = addKonsumen(*db, QStringLiteral("Budi"), QStringLiteral("0812"));
        addKonsumen(*db, QStringLiteral("Cici"), QStringLiteral("0813"));
        // Ani gets two incoming rows and one outgoing on purpose. Joining both tables to the
        // customer directly would count the outgoing 30 twice and give 75 - 60 = 15, while the
        // right balance is 50 + 25 - 30 = 45.
        addPoin(*db, "poin_in", ani, 50);
        addPoin(*db, "poin_in", ani, 25);
        addPoin(*db, "poin_out", ani, 30);
        addPoin(*db, "poin_out", budi, 0);
        // The counter is read after the setup inserts, so the difference covers the list call
        // alone. One statement for three customers shows that points are not fetched customer by
        // customer.
        const qint64 before = db->statementCount();
        const RowTable rows = PelangganStore::daftar(*db);
        QCOMPARE(db->statementCount() - before, 1);
        QCOMPARE(rows.rowCount(), 3);
        // Newest first; every customer once, however many point rows he has.
        QCOMPARE(rows.value(0, QStringLiteral("nama")).toString(), QStringLiteral("Cici"));
        // Cici has no point rows at all and Budi has only an outgoing row of 0; both must still be
        // listed, with 0 points.
        QCOMPARE(rows.value(0, QStringLiteral("poin")).toLongLong(), 0);
        QCOMPARE(rows.value(1, QStringLiteral("poin")).toLongLong(), 0);
        QCOMPARE(rows.value(2, QStringLiteral("poin")).toLongLong(), 45);
        QCOMPARE(PelangganStore::jumlah(*db), 3);
    }

    // An empty message marks a case where the deletion must succeed; otherwise it is the exact
    // refusal text. The amounts in it are grouped with dots, so 25000.0 has to appear as "Rp
    // 25.000".
    void deleteRefusedWhileAnythingIsHeld_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<double>("hutang");
        QTest::addColumn<int>("poin");
        QTest::addColumn<QString>("message");
        for (const QString &engine : { QStringLiteral("sqlite"), QStringLiteral("mysql") }) {
            const QByteArray e = engine.toLatin1();
            QTest::newRow(QByteArray(e + " nothing held")) << engine << 0.0 << 0.0 << 0 << QString();
            QTest::newRow(QByteArray(e + " savings"))
                << engine << 10000.0 << 0.0 << 0
                << QStringLiteral("Pelanggan tidak dapat dihapus karena masih memiliki "
                                  "saldo tabungan Rp 10.000.");
            QTest::newRow(QByteArray(e + " open debt"))
                << engine << 0.0 << 25000.0 << 0
                << QStringLiteral("Pelanggan tidak dapat dihapus karena masih memiliki "
                                  "hutang Rp 25.000.");
            QTest::newRow(QByteArray(e + " points"))
                << engine << 0.0 << 0.0 << 12
                << QStringLiteral("Pelanggan tidak dapat dihapus karena masih memiliki "
                                  "12 poin.");
            // Fixes the order of the reasons when several apply: savings, then debt, then points,
            // joined by commas in one sentence. The store must therefore collect every reason
            // before it refuses, not stop at the first.
            QTest::newRow(QByteArray(e + " all three"))
                << engine << 500.0 << 1000.0 << 3
                << QStringLiteral("Pelanggan tidak dapat dihapus karena masih memiliki saldo tabungan Rp 500, "
                                  "hutang Rp 1.000, 3 poin.");
            // Points spent down to nothing and a debt paid off hold nothing.
            QTest::newRow(QByteArray(e + " settled")) << engine << 0.0 << 0.4 << 0 << QString();
        }
    }
    void deleteRefusedWhileAnythingIsHeld()
    {
        QFETCH(QString, engine);
        QFETCH(double, saldo);
        QFETCH(double, hutang);
        QFETCH(int, poin);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 id = addKonsumen(*db, QStringLiteral("Ani"), QStringLiteral("0811"), saldo);
        const qint64 other = addKonsumen(*db, QStringLiteral("Budi"), QStringLiteral("0812"));
        // The sale carries only the phone number, which is what ties it to Ani here. What she owes
        // is total minus bayar: for the 25000 case, 50000 - 25000 = 25000.
        if (hutang > 0)
            ct::addSale(*db,
                { { QStringLiteral("no_hp"), QStringLiteral("0811") }, { QStringLiteral("is_hutang"), 1 },
                    { QStringLiteral("total"), 50000.0 }, { QStringLiteral("bayar"), 50000.0 - hutang } },
                {});
        // Five extra points go in and five go out, so the balance equals the poin column while
        // both tables hold rows. With poin 0 that is 5 - 5 = 0, which shows that point history
        // alone does not prevent deletion.
        addPoin(*db, "poin_in", id, poin + 5);
        addPoin(*db, "poin_out", id, 5);
        // Both outcomes are checked here. A deletion that goes through is right only when no
        // message was expected, and a DbError must carry exactly the expected text, so an
        // unexpected error fails the comparison as well.
        try {
            PelangganStore::hapus(*db, id);
            QVERIFY2(message.isEmpty(), "deleted although something is held");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        // The row count is checked apart from the exception, since an error raised after the row
        // was already removed would still carry the right message.
        const int left = db->scalar(QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE id = ?"), { id }).toInt();
        QCOMPARE(left, message.isEmpty() ? 0 : 1);
        // Budi holds nothing, so a deletion that reached beyond the given id would show up here.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE id = ?"), { other }).toInt(), 1);
        // Holds after a refusal as well as after a success: the store may not leave a transaction
        // open when it throws.
        QCOMPARE(db->transactionDepth(), 0);
    }

    // A customer is known by his record: after his phone is edited his debt
    // is still his (the till finds it under the new number) and still keeps
    // him from being deleted.
    void debtFollowsAnEditedPhone_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void debtFollowsAnEditedPhone()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 id = addKonsumen(*db, QStringLiteral("Ani"), QStringLiteral("0811"));
        // Leaves 50000 - 20000 = 30000 unpaid, the figure expected from the repository and in the
        // refusal text further down.
        const qint64 sale = ct::addSale(*db,
            { { QStringLiteral("no_hp"), QStringLiteral("0811") }, { QStringLiteral("nama"), QStringLiteral("Ani") },
                { QStringLiteral("is_hutang"), 1 }, { QStringLiteral("total"), 50000.0 },
                { QStringLiteral("bayar"), 20000.0 } },
            {});
        // Another customer's sale keeps its own phone.
        addKonsumen(*db, QStringLiteral("Budi"), QStringLiteral("0812"));
        const qint64 budiSale = ct::addSale(*db,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-2") },
                { QStringLiteral("no_hp"), QStringLiteral("0812") }, { QStringLiteral("is_hutang"), 1 },
                { QStringLiteral("total"), 10000.0 }, { QStringLiteral("bayar"), 0.0 } },
            {});
        auto repo = konsumenRepo(engine, *db);
        // The update has to rewrite the phone on Ani's sales together with her record, because the
        // debt is looked up by phone. Changing only the customer row would leave the 30000 under
        // 0811.
        repo->updateKonsumen(id,
            { { QStringLiteral("nama"), QStringLiteral("Ani") }, { QStringLiteral("no_hp"), QStringLiteral("0899") } });
        QCOMPARE(repo->getHutangLama(QStringLiteral("0899")), 30000.0);
        // The old number must give 0, otherwise a customer who later receives 0811 would inherit
        // the debt.
        QCOMPARE(repo->getHutangLama(QStringLiteral("0811")), 0.0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT no_hp FROM penjualan WHERE id = ?"), { sale }).toString(),
            QStringLiteral("0899"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT no_hp FROM penjualan WHERE id = ?"), { budiSale }).toString(),
            QStringLiteral("0812"));
        try {
            PelangganStore::hapus(*db, id);
            QFAIL("deleted although he still owes");
        } catch (const DbError &e) {
            QCOMPARE(
                e.message(), QStringLiteral("Pelanggan tidak dapat dihapus karena masih memiliki hutang Rp 30.000."));
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE id = ?"), { id }).toInt(), 1);
        QCOMPARE(db->transactionDepth(), 0);
    }

    void deletingAMissingCustomerSaysSo()
    {
        auto db = zt::openEngine(QStringLiteral("sqlite"));
        // The fresh database has no customers, so a plain DELETE would affect no rows and raise no
        // error by itself. The store has to notice this and throw.
        QVERIFY_THROWS_EXCEPTION(DbError, PelangganStore::hapus(*db, 999));
    }

    void savingsMovementsRecordBeforeAndAfter_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void savingsMovementsRecordBeforeAndAfter()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        const qint64 id = addKonsumen(*db, QStringLiteral("Ani"), QStringLiteral("0811"));
        SetorTabunganRequest setor;
        setor.idKonsumen = id;
        setor.nominal = 10000;
        setor.jenisKas = QStringLiteral("Kas");
        setor.catatan = QStringLiteral("titip");
        repo->setorTabungan(setor);
        QCOMPARE(repo->getSaldoTabungan(id), 10000.0);
        // One deposit must leave exactly one movement, with the balance on both sides of it: 0
        // before and 10000 after.
        Rows m = repo->getMutasiTabungan(id);
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].value(QStringLiteral("jenis")).toString(), QStringLiteral("SETOR"));
        QCOMPARE(m[0].value(QStringLiteral("saldo_sebelum")).toDouble(), 0.0);
        QCOMPARE(m[0].value(QStringLiteral("saldo_sesudah")).toDouble(), 10000.0);

        // Above the stored balance: refused inside the transaction, nothing written.
        TarikTabunganRequest tarik;
        tarik.idKonsumen = id;
        // One rupiah more than the 10000 held, the smallest whole amount that must be refused.
        tarik.nominal = 10001;
        tarik.jenisKas = QStringLiteral("Kas");
        QVERIFY_THROWS_EXCEPTION(DbError, repo->tarikTabungan(tarik));
        QCOMPARE(repo->getSaldoTabungan(id), 10000.0);
        QCOMPARE(repo->getMutasiTabungan(id).size(), 1);

        // The same request is reused with only the amount changed. Taking out the entire balance
        // is allowed, so the limit is inclusive and the account ends at 0.
        tarik.nominal = 10000;
        repo->tarikTabungan(tarik);
        QCOMPARE(repo->getSaldoTabungan(id), 0.0);
        m = repo->getMutasiTabungan(id);
        // The withdrawal is expected at index 0 although the deposit came first, so movements are
        // listed with the newest at the front.
        QCOMPARE(m[0].value(QStringLiteral("jenis")).toString(), QStringLiteral("TARIK"));
        QCOMPARE(m[0].value(QStringLiteral("saldo_sesudah")).toDouble(), 0.0);
    }

    void pointsRedeemUpToTheBalanceAndMoveInPairs_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void pointsRedeemUpToTheBalanceAndMoveInPairs()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = ct::repository<BasePoinRepository, SqlitePoinRepository, MysqlPoinRepository>(engine, *db);
        // PoinActions works through this shared pointer, while the test keeps ownership of the
        // repository. It has to be set before the first point call.
        PointsHelper::setRepo(repo.get());
        const qint64 ani = addKonsumen(*db, QStringLiteral("Ani"), QStringLiteral("0811"));
        const qint64 budi = addKonsumen(*db, QStringLiteral("Budi"), QStringLiteral("0812"));
        // Adding 0 points is refused with false, not with an exception, and the exact balance of
        // 30 below shows that it added nothing.
        QVERIFY(!PoinActions::addPoints(ani, QStringLiteral("MANUAL"), 0, QStringLiteral("nol")));
        QVERIFY(PoinActions::addPoints(ani, QStringLiteral("MANUAL"), 30, QStringLiteral("hadiah")));
        QCOMPARE(PoinActions::getCustomerPoints(ani), 30);

        // Both ends of the range are tried against a balance of 30: 31 is one too many and 0 is
        // too few. The balance is read again to show that neither attempt wrote anything.
        QVERIFY(!PoinActions::redeemPoints(ani, 31, QStringLiteral("lebih")));
        QVERIFY(!PoinActions::redeemPoints(ani, 0, QStringLiteral("nol")));
        QCOMPARE(PoinActions::getCustomerPoints(ani), 30);
        QVERIFY(PoinActions::redeemPoints(ani, 10, QStringLiteral("tukar")));
        QCOMPARE(PoinActions::getCustomerPoints(ani), 20);

        // A transfer to oneself is refused even though 5 is within the balance of 20; the next
        // call, to another customer, fails only because 21 is above it.
        QVERIFY(!PoinActions::transferPoints(ani, 5, ani));
        QVERIFY(!PoinActions::transferPoints(ani, 21, budi));
        // A failure between the two rows leaves neither.
        db->failStatementForTests(4);
        // The amount is valid this time, so the false comes from the failing statement. The
        // transfer has to catch the error, roll back and report it through its return value,
        // leaving 20 and 0 points.
        QVERIFY(!PoinActions::transferPoints(ani, 20, budi));
        // The injected failure is switched off before the checks, which run statements on the same
        // database.
        db->failStatementForTests(0);
        QCOMPARE(PoinActions::getCustomerPoints(ani), 20);
        QCOMPARE(PoinActions::getCustomerPoints(budi), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM poin_out WHERE jenis = 'TRANSFER_OUT'")).toInt(), 0);
        QCOMPARE(db->transactionDepth(), 0);

        QVERIFY(PoinActions::transferPoints(ani, 20, budi));
        QCOMPARE(PoinActions::getCustomerPoints(ani), 0);
        QCOMPARE(PoinActions::getCustomerPoints(budi), 20);
        // The pointer is cleared while the repository still exists. The unique_ptr frees it when
        // the test ends, and a pointer left behind would then dangle for later tests.
        PointsHelper::setRepo(nullptr);
        // Without a repository nothing is read or written, and nothing escapes.
        QCOMPARE(PoinActions::getCustomerPoints(budi), 0);
        QVERIFY(!PoinActions::addPoints(budi, QStringLiteral("MANUAL"), 5, QStringLiteral("x")));
    }

    void amountsReadAndOffered_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("nominal");
        QTest::newRow("grouped") << QStringLiteral("10.000") << 10000.0;
        // The rupiah rule: the fraction after "," is dropped, never joined.
        QTest::newRow("fraction dropped") << QStringLiteral("1.500,75") << 1500.0;
        QTest::newRow("with Rp") << QStringLiteral("Rp 25.000") << 25000.0;
        // A negative amount reads as 0 and not as 3, so the minus sign is not simply skipped like
        // the "Rp" in the case above.
        QTest::newRow("negative") << QStringLiteral("-3") << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("no digits") << QStringLiteral("Rp ,.") << 0.0;
    }
    void amountsReadAndOffered()
    {
        QFETCH(QString, text);
        QFETCH(double, nominal);
        QCOMPARE(PelangganStore::parseNominal(text), nominal);
    }

    void wholeBalanceNeverExceedsWhatIsHeld_data()
    {
        QTest::addColumn<double>("saldo");
        QTest::addColumn<qint64>("offered");
        QTest::newRow("whole") << 25000.0 << qint64(25000);
        // Ordinary rounding could turn 1500.5 into 1501, more than the customer has, and the
        // withdrawal would then be refused. The fraction is cut instead, even at 1500.99.
        QTest::newRow("half rupiah rounds down") << 1500.5 << qint64(1500);
        QTest::newRow("just below") << 1500.99 << qint64(1500);
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("negative") << -5.0 << qint64(0);
    }
    void wholeBalanceNeverExceedsWhatIsHeld()
    {
        QFETCH(double, saldo);
        QFETCH(qint64, offered);
        QCOMPARE(PelangganStore::semuaSaldo(saldo), offered);
        // States the rule itself beside the expected figures. The max with 0 is needed for the
        // negative case, where 0 is offered although the balance is -5.
        QVERIFY(double(PelangganStore::semuaSaldo(saldo)) <= std::max(saldo, 0.0));
    }

    void customerSearchMatchesNameOrPhoneAsTyped()
    {
        // The last row has neither name nor phone. An empty search must still return it, which
        // makes 3 rows, while a typed text must pass over it.
        const RowTable t = table({ { 3, QStringLiteral("budi santoso"), QStringLiteral("0812345"), 0 },
            { 2, QStringLiteral("Ani"), QStringLiteral("0899"), 0 }, { 1, QVariant(), QVariant(), 0 } });
        QCOMPARE(names(t, PelangganStore::cari(t, QStringLiteral("BUDI"))), QStringLiteral("budi santoso"));
        QCOMPARE(names(t, PelangganStore::cari(t, QStringLiteral("345"))), QStringLiteral("budi santoso"));
        // Not trimmed: the trailing space is part of the match.
        QCOMPARE(names(t, PelangganStore::cari(t, QStringLiteral("budi "))), QStringLiteral("budi santoso"));
        QVERIFY(PelangganStore::cari(t, QStringLiteral("ani ")).isEmpty());
        QCOMPARE(PelangganStore::cari(t, QString()).size(), 3);
        // A LIKE wildcard is an ordinary character here.
        QVERIFY(PelangganStore::cari(t, QStringLiteral("%")).isEmpty());
    }

    void savingsListSortsByBalanceThenName()
    {
        // The two rows of 5000 tie on balance and differ only in the case of the name. "beta"
        // stands first in the table but "Beta" first in the result, so ties are not left in table
        // order. The NULL balance sorts with the zeros, after Alfa by name.
        const RowTable t = table({ { 3, QStringLiteral("beta"), QStringLiteral("0812"), 5000.0 },
            { 2, QStringLiteral("Alfa"), QStringLiteral("0813"), 0.0 },
            { 1, QStringLiteral("Beta"), QStringLiteral("0899"), 5000.0 },
            { 4, QStringLiteral("Nol"), QStringLiteral("0700"), QVariant() } });
        QCOMPARE(names(t, PelangganStore::cariTabungan(t, QString(), false)), QStringLiteral("Beta,beta,Alfa,Nol"));
        // The last argument keeps only customers with savings, which drops both the stored 0 and
        // the NULL.
        QCOMPARE(names(t, PelangganStore::cariTabungan(t, QString(), true)), QStringLiteral("Beta,beta"));
        // Here the typed text is trimmed, unlike in the plain customer search, where a trailing
        // space counts.
        QCOMPARE(names(t, PelangganStore::cariTabungan(t, QStringLiteral(" 0812 "), false)), QStringLiteral("beta"));
        QCOMPARE(names(t, PelangganStore::cariTabungan(t, QStringLiteral("BETA"), false)), QStringLiteral("Beta,beta"));
        // The balance filter applies together with the text: Alfa matches by name but has 0, so
        // nothing is left.
        QVERIFY(PelangganStore::cariTabungan(t, QStringLiteral("Alfa"), true).isEmpty());
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// at the end, after the class definition.
ZORVO_TEST(TstPelangganStore)
#include "tst_pelanggan_store.moc"
