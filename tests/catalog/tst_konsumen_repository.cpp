/*
 * Checks the customer repository on SQLite and MySQL: savings deposits, withdrawals and spending,
 * along with debts, customer records and name search. Most tests store customers directly through
 * addKonsumen, call the repository, then compare the balance in konsumen with the movements in
 * tabungan_mutasi. Those two must agree: a movement records the balance before and after it, and
 * the next one starts where it ended. The last test puts that rule under load with two threads
 * that move one customer's savings over separate MySQL connections.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"

#include <QTest>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

std::unique_ptr<BaseKonsumenRepository> konsumenRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseKonsumenRepository, SqliteKonsumenRepository, MysqlKonsumenRepository>(engine, db);
}

// Writes the balance straight into the table, so a starting balance has no movement behind it and
// the movement count still begins at 0. Customers in one test need different phone numbers, since
// a second customer with the same number is refused.
qint64 addKonsumen(Database &db, const QString &nama, const QString &hp, double saldo)
{
    return db.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), hp },
            { QStringLiteral("saldo_tabungan"), saldo } });
}

// Counts the movements of all customers together, which is enough because a test moves the savings
// of one customer only.
qint64 mutasiCount(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM tabungan_mutasi")).toLongLong();
}

// A movement changes the balance in one table and adds a row in the other. Both are watched so
// that one written without the other is noticed.
const QStringList kSavingsTables { QStringLiteral("konsumen"), QStringLiteral("tabungan_mutasi") };

} // namespace

class TstKonsumenRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    // `after` is the expected balance and `written` says whether a movement row must exist. An
    // empty `error` means the call must return normally.
    void savingsMovement_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("written");
        struct Case {
            const char *name;
            const char *op;
            double start, amount;
            const char *error;
            double after;
            bool written;
        };
        // Amounts are rounded to whole rupiah before they are held against the balance. With 50000
        // saved, 50000.4 becomes 50000 and empties the account, while 50000.5 becomes 50001 and is
        // refused. Amounts of zero or less are no error: the call returns, the balance stays and
        // no movement is written.
        const Case cases[] = {
            { "deposit", "setor", 50000, 25000, "", 75000, true },
            { "change to savings", "kembalian", 1000, 500, "", 1500, true },
            { "deposit of zero", "setor", 50000, 0, "", 50000, false },
            { "negative deposit", "setor", 50000, -100, "", 50000, false },
            { "withdrawal within half a rupiah", "tarik", 50000, 50000.4, "", 0, true },
            { "withdrawal of the balance", "tarik", 50000, 50000, "", 0, true },
            { "withdrawal too large", "tarik", 50000, 50000.5, "Saldo tabungan tidak mencukupi untuk penarikan ini.",
                50000, false },
            { "negative withdrawal", "tarik", 50000, -5, "", 50000, false },
            { "spending part", "pakai", 50000, 20000, "", 30000, true },
            { "spending too much", "pakai", 10000, 10000.5, "Saldo tabungan tidak mencukupi untuk pembayaran.", 10000,
                false },
            { "withdrawal from empty", "tarik", 0, 1, "Saldo tabungan tidak mencukupi untuk penarikan ini.", 0, false },
        };
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const Case &c : cases)
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + c.name).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.op) << c.start << c.amount
                    << QString::fromUtf8(c.error) << c.after << c.written;
        }
    }
    void savingsMovement()
    {
        QFETCH(QString, engine);
        QFETCH(QString, op);
        QFETCH(double, start);
        QFETCH(double, amount);
        QFETCH(QString, error);
        QFETCH(double, after);
        QFETCH(bool, written);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        const qint64 id = addKonsumen(*db, QStringLiteral("Budi"), QStringLiteral("0811"), start);

        // Stays empty when nothing is thrown, so a single comparison covers both an expected
        // refusal and an unexpected error, whose message then shows up in the test output.
        QString thrown;
        try {
            if (op == QLatin1String("setor"))
                repo->setorTabungan({ .idKonsumen = id,
                    .nominal = amount,
                    .jenisKas = QStringLiteral("Kas"),
                    .catatan = QStringLiteral("setor"),
                    .createdBy = 7 });
            else if (op == QLatin1String("kembalian"))
                repo->setorTabungan({ .idKonsumen = id,
                    .nominal = amount,
                    .jenis = QStringLiteral("KEMBALIAN"),
                    .jenisKas = QStringLiteral("Kas"),
                    .catatan = QStringLiteral("Kembalian Faktur F1"),
                    .idPenjualan = 55,
                    .sessionId = 3 });
            else if (op == QLatin1String("tarik"))
                repo->tarikTabungan({ .idKonsumen = id, .nominal = amount, .jenisKas = QStringLiteral("Bank") });
            else
                repo->pakaiTabunganBelanja({ .idKonsumen = id,
                    .idPenjualan = 77,
                    .nominal = amount,
                    .sessionId = 4,
                    .catatan = QStringLiteral("Bayar Faktur F2") });
        } catch (const DbError &e) {
            thrown = e.message();
        }
        QCOMPARE(thrown, error);
        QCOMPARE(repo->getSaldoTabungan(id), after);
        // Refused movements and those with nothing to move must leave no trace in the ledger.
        QCOMPARE(mutasiCount(*db), written ? 1 : 0);
        if (!written)
            return;
        // The count above has just been checked to be 1, so there is a first row to read.
        const Row m = repo->getMutasiTabungan(id).first();
        QCOMPARE(m.value(QStringLiteral("nominal")).toDouble(), std::round(amount)); // whole rupiah
        QCOMPARE(m.value(QStringLiteral("saldo_sebelum")).toDouble(), start);
        QCOMPARE(m.value(QStringLiteral("saldo_sesudah")).toDouble(), after);
        // Movements keep ISO text with a "T" between date and time on both engines, unlike
        // consignment payouts, where MySQL writes a space.
        QVERIFY(m.value(QStringLiteral("tanggal")).toString().contains(u'T'));
        if (op == QLatin1String("setor")) {
            // The call for "setor" names no kind, so SETOR is the one a deposit gets by default.
            // "kembalian" passes its own kind through the same method.
            QCOMPARE(m.value(QStringLiteral("jenis")).toString(), QStringLiteral("SETOR"));
            QCOMPARE(m.value(QStringLiteral("created_by")).toLongLong(), 7);
            QVERIFY(m.value(QStringLiteral("id_penjualan")).isNull());
        } else if (op == QLatin1String("kembalian")) {
            QCOMPARE(m.value(QStringLiteral("jenis")).toString(), QStringLiteral("KEMBALIAN"));
            QCOMPARE(m.value(QStringLiteral("id_penjualan")).toLongLong(), 55);
            QCOMPARE(m.value(QStringLiteral("session_id")).toLongLong(), 3);
        } else if (op == QLatin1String("tarik")) {
            QCOMPARE(m.value(QStringLiteral("jenis")).toString(), QStringLiteral("TARIK"));
            QCOMPARE(m.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Bank"));
            // The withdrawal was given no sale, session or user. These must be stored as null and
            // not as 0, which would read as a real id.
            QVERIFY(m.value(QStringLiteral("id_penjualan")).isNull());
            QVERIFY(m.value(QStringLiteral("session_id")).isNull());
            QVERIFY(m.value(QStringLiteral("created_by")).isNull());
        } else {
            QCOMPARE(m.value(QStringLiteral("jenis")).toString(), QStringLiteral("PAKAI_BELANJA"));
            // The caller gave no cash account here: spending savings is booked under "Tabungan" by
            // the repository itself.
            QCOMPARE(m.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Tabungan"));
            QCOMPARE(m.value(QStringLiteral("id_penjualan")).toLongLong(), 77);
            QCOMPARE(m.value(QStringLiteral("catatan")).toString(), QStringLiteral("Bayar Faktur F2"));
        }
    }

    void missingCustomerAndChain_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // First the calls for a customer that does not exist, then three movements in a row whose
    // balances must link up.
    void missingCustomerAndChain()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        QVERIFY_THROWS_EXCEPTION(DbError, repo->setorTabungan({ .idKonsumen = 999, .nominal = 100 }));
        try {
            repo->tarikTabungan({ .idKonsumen = 999, .nominal = 100 });
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Data pelanggan tidak ditemukan."));
        }
        // Neither failed call may leave a movement behind.
        QCOMPARE(mutasiCount(*db), 0);
        // Asking for the balance of an unknown customer gives 0, whereas moving money for one is
        // an error.
        QCOMPARE(repo->getSaldoTabungan(999), 0.0);

        // A null balance counts as 0; movements chain one after the other.
        const qint64 id = db->insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Sri") }, { QStringLiteral("saldo_tabungan"), QVariant() } });
        // The balance runs 0, 30000, 17999, 10999: the withdrawal of 12000.5 takes 12001 and the
        // purchase takes 7000.
        repo->setorTabungan({ .idKonsumen = id, .nominal = 30000 });
        repo->tarikTabungan({ .idKonsumen = id, .nominal = 12000.5 });
        repo->pakaiTabunganBelanja({ .idKonsumen = id, .idPenjualan = 1, .nominal = 7000 });
        // Movements come newest first, so index 2 is the deposit and index 0 the purchase. The
        // comparisons below therefore walk the chain from the end of the list to its start.
        const Rows m = repo->getMutasiTabungan(id);
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.at(0).value(QStringLiteral("jenis")).toString(), QStringLiteral("PAKAI_BELANJA"));
        QCOMPARE(m.at(2).value(QStringLiteral("saldo_sebelum")).toDouble(), 0.0);
        QCOMPARE(m.at(1).value(QStringLiteral("saldo_sebelum")).toDouble(),
            m.at(2).value(QStringLiteral("saldo_sesudah")).toDouble());
        QCOMPARE(m.at(0).value(QStringLiteral("saldo_sebelum")).toDouble(),
            m.at(1).value(QStringLiteral("saldo_sesudah")).toDouble());
        QCOMPARE(repo->getSaldoTabungan(id), 10999.0); // 12000.5 taken out as 12001
        // The second argument caps how many movements are returned.
        QCOMPARE(repo->getMutasiTabungan(id, 2).size(), 2);
    }

    void savingsWritesAreAtomic_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("op");
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const char *op : { "setor", "tarik", "pakai" })
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + op).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(op);
        }
    }
    // Each kind of movement is run with a fault at its statements. A balance changed without its
    // ledger row, or the reverse, must not survive.
    void savingsWritesAreAtomic()
    {
        QFETCH(QString, engine);
        QFETCH(QString, op);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        const qint64 id = addKonsumen(*db, QStringLiteral("Ani"), QStringLiteral("0812"), 100000);
        int statements = 0;
        const QString error = ct::faultAtEveryStatement(
            *db, kSavingsTables,
            [&] {
                if (op == QLatin1String("setor"))
                    repo->setorTabungan({ .idKonsumen = id, .nominal = 5000 });
                else if (op == QLatin1String("tarik"))
                    repo->tarikTabungan({ .idKonsumen = id, .nominal = 5000 });
                else
                    repo->pakaiTabunganBelanja({ .idKonsumen = id, .idPenjualan = 9, .nominal = 5000 });
            },
            &statements);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Guards the test itself: a run that reached only a statement or two would have proved
        // little about the steps between reading the balance and finishing the write.
        QVERIFY(statements >= 4);
        // However many attempts were broken off, only the one that went through may have left a
        // movement.
        QCOMPARE(mutasiCount(*db), 1);
    }

    void readsAndTotals_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void readsAndTotals()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        // With no customers at all the total must be 0, not null or an error.
        QCOMPARE(repo->getTotalSemuaTabungan(), 0.0);
        addKonsumen(*db, QStringLiteral("A"), QStringLiteral("01"), 0);
        QCOMPARE(repo->getTotalSemuaTabungan(), 0.0);
        addKonsumen(*db, QStringLiteral("B"), QStringLiteral("02"), 2500.5);
        // A negative balance is left out of the total instead of lowering it: 2500.5 + 1000 gives
        // 3500.5, where counting it would give 2600.5. The fraction is kept here, unlike in
        // movements.
        addKonsumen(*db, QStringLiteral("C"), QStringLiteral("03"), -900);
        addKonsumen(*db, QStringLiteral("D"), QStringLiteral("04"), 1000);
        QCOMPARE(repo->getTotalSemuaTabungan(), 3500.5);

        const QString hp = QStringLiteral("0899");
        // Stores a sale without lines, since a debt is worked out from the sale's own total and
        // payment. Debts hang on the phone number alone: none of the customers above has the
        // numbers used here.
        auto sale = [&](const QString &phone, int hutang, double total, double bayar) {
            ct::addSale(*db,
                { { QStringLiteral("no_hp"), phone }, { QStringLiteral("is_hutang"), hutang },
                    { QStringLiteral("total"), total }, { QStringLiteral("bayar"), bayar } },
                {});
        };
        QCOMPARE(repo->getHutangLama(hp), 0.0);
        sale(hp, 1, 50000, 20000); // owes 30,000
        sale(hp, 1, 10000, 2500); // owes 7,500
        sale(hp, 1, 40000, 40000); // paid up
        sale(hp, 0, 90000, 10000); // not a credit sale
        sale(QStringLiteral("0898"), 1, 70000, 0); // someone else
        // Two sales are still open, 30000 and 7500. The sale paid in full adds nothing, and the
        // one not on credit is ignored although less was paid than its total.
        QCOMPARE(repo->getHutangLama(hp), 37500.0);
        // A remainder with a fraction counts in whole rupiah, as its payment
        // settles it: 1.500,5 is paid in full with 1.501.
        sale(QStringLiteral("0897"), 1, 1500.5, 0);
        QCOMPARE(repo->getHutangLama(QStringLiteral("0897")), 1501.0);
    }

    void crud_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Follows two customers through insert, lookup, update and delete, with the return values of
    // the last two being the number of rows affected.
    void crud()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        const qint64 a = repo->insertKonsumen({ { QStringLiteral("nama"), QStringLiteral("Adi") },
            { QStringLiteral("no_hp"), QStringLiteral("0811") }, { QStringLiteral("level_harga"), 2 } });
        const qint64 b = repo->insertKonsumen({ { QStringLiteral("nama"), QStringLiteral("Bayu") },
            { QStringLiteral("no_hp"), QStringLiteral("0822") } });
        QVERIFY(b > a);
        // Phone numbers are unique. The list read next must still hold two customers, so the
        // refused one left no row.
        QVERIFY_THROWS_EXCEPTION(DbError,
            repo->insertKonsumen({ { QStringLiteral("nama"), QStringLiteral("Dua") },
                { QStringLiteral("no_hp"), QStringLiteral("0811") } }));
        const Rows all = repo->getAllKonsumen();
        QCOMPARE(all.size(), 2);
        // Customers are listed newest first, so the second one inserted leads.
        QCOMPARE(all.first().value(QStringLiteral("id")).toLongLong(), b);
        QCOMPARE(repo->getKonsumenByNoHp(QStringLiteral("0811")).size(), 1);
        // The lookup wants the whole number: "081" is the start of "0811" and still finds nothing.
        QCOMPARE(repo->getKonsumenByNoHp(QStringLiteral("081")).size(), 0);
        QCOMPARE(repo->updateKonsumen(a, { { QStringLiteral("nama"), QStringLiteral("Adi S") } }), 1);
        QCOMPARE(repo->getKonsumenByNoHp(QStringLiteral("0811")).first().value(QStringLiteral("nama")).toString(),
            QStringLiteral("Adi S"));
        // Saving an unchanged form still reports success on both engines.
        QCOMPARE(repo->updateKonsumen(a, { { QStringLiteral("nama"), QStringLiteral("Adi S") } }), 1);
        QCOMPARE(repo->deleteKonsumen(a), 1);
        // Deleting a customer who is already gone is not an error, it just reports 0 rows.
        QCOMPARE(repo->deleteKonsumen(a), 0);
        QCOMPARE(repo->getAllKonsumen().size(), 1);
    }

    void searchFindsOnlyLiteralText_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        struct Case {
            const char *name;
            QString text;
            QStringList expected;
        };
        // In a LIKE pattern "%" and "_" are wildcards. Taken as such, either would match all six
        // names stored by the test, so finding a single name shows they are searched as plain
        // characters. The quote and the SQL fragments must likewise be treated as text to look
        // for.
        const QList<Case> cases = {
            { "plain, lower-cased", QStringLiteral("BUDI"), { QStringLiteral("Budi Santoso") } },
            { "percent", QStringLiteral("%"), { QStringLiteral("Diskon 50% Bu") } },
            { "underscore", QStringLiteral("_"), { QStringLiteral("toko_maju") } },
            { "quote", QStringLiteral("'"), { QStringLiteral("Ma'ruf") } },
            { "sql fragment", QStringLiteral("' OR '1'='1"), {} },
            { "backslash", QStringLiteral("\\"), {} },
            { "drop", QStringLiteral("x'; DROP TABLE konsumen; --"), {} },
        };
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const Case &c : cases)
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + c.name).constData())
                    << QString::fromLatin1(engine) << c.text << c.expected;
        }
    }
    void searchFindsOnlyLiteralText()
    {
        QFETCH(QString, engine);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        int n = 0;
        // "tokoxmaju" and "Maruf" are near misses of "toko_maju" and "Ma'ruf", without the special
        // character. The counter gives each customer a phone number of its own.
        for (const char *name : { "Budi Santoso", "Diskon 50% Bu", "toko_maju", "tokoxmaju", "Ma'ruf", "Maruf" })
            addKonsumen(*db, QString::fromUtf8(name), QString::number(++n), 0);
        QStringList found;
        for (const Row &r : repo->cariKonsumenByNama(text))
            found.append(r.value(QStringLiteral("nama")).toString());
        QCOMPARE(found, expected);
        // All six customers must still be there, above all after the search text that contains a
        // DROP TABLE.
        QCOMPARE(repo->getAllKonsumen().size(), 6);
    }

    void searchStopsAtTen_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void searchStopsAtTen()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsumenRepo(engine, *db);
        // Fourteen names match, more than the search may return. They are stored as "Siti" and
        // searched as "siti", so case must not matter either.
        for (int i = 0; i < 14; ++i)
            addKonsumen(*db, QStringLiteral("Siti %1").arg(i), QStringLiteral("08%1").arg(i), 0);
        QCOMPARE(repo->cariKonsumenByNama(QStringLiteral("siti")).size(), 10);
    }

    // Two devices move one customer's savings at the same moment: every
    // movement must start from the one before it.
    void concurrentMovementsOnTheServer_data()
    {
        // The first row starts with 1000000, far above the 80000 the two devices withdraw
        // together, so nothing is refused. The second starts with 30000, which covers 30 of the 80
        // withdrawals, and the other 50 must be refused.
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("withDeposits");
        QTest::newRow("withdrawals and deposits") << 1000000.0 << true;
        QTest::newRow("withdrawals beyond the balance") << 30000.0 << false;
    }
    void concurrentMovementsOnTheServer()
    {
        QFETCH(double, start);
        QFETCH(bool, withDeposits);
        const QString engine = QStringLiteral("mysql");
        auto db = ZT_OPEN_ENGINE(engine);
        // The cast is valid because the engine is fixed to MySQL. The settings let each thread
        // open a connection to the same database.
        const MysqlConnectionSettings settings = static_cast<MysqlDatabase &>(*db).settings();
        const qint64 id = addKonsumen(*db, QStringLiteral("Rina"), QStringLiteral("0855"), start);
        constexpr int kRounds = 40;
        // Both threads add to these counters, hence the atomics. Results are only compared after
        // the joins, on the test's own thread.
        std::atomic<int> refused { 0 };
        std::atomic<int> otherErrors { 0 };
        // Connection and repository are created inside the thread, because two threads cannot use
        // one MySQL connection at the same time. The lambda refers to locals of this test, so both
        // threads must be joined before it returns.
        auto device = [&] {
            try {
                auto own = MysqlDatabase::open(settings);
                MysqlKonsumenRepository repo(ct::sourceOf(*own));
                for (int i = 0; i < kRounds; ++i) {
                    // A refused withdrawal is an expected outcome, so it is caught within the loop
                    // and the device carries on with the next round.
                    try {
                        repo.tarikTabungan({ .idKonsumen = id, .nominal = 1000 });
                    } catch (const DbError &e) {
                        // Other database errors, such as a deadlock or a lock timeout, are counted
                        // apart and make the test fail.
                        if (e.message() == QLatin1String("Saldo tabungan tidak mencukupi untuk penarikan ini."))
                            ++refused;
                        else
                            ++otherErrors;
                    }
                    if (withDeposits)
                        repo.setorTabungan({ .idKonsumen = id, .nominal = 250 });
                }
            } catch (const DbError &) {
                // Reached when the connection cannot be opened or a deposit fails, which ends this
                // device's rounds. An exception leaving the thread function would terminate the
                // whole program.
                ++otherErrors;
            }
        };
        std::thread a(device);
        std::thread b(device);
        a.join();
        b.join();
        QCOMPARE(otherErrors.load(), 0);

        auto repo = konsumenRepo(engine, *db);
        const int withdrawals = 2 * kRounds - refused.load();
        // With deposits this is 1000000 - 80 * 1000 + 80 * 250 = 940000. Without them each
        // withdrawal that was not refused takes 1000 from the 30000.
        const double expected = start - withdrawals * 1000.0 + (withDeposits ? 2 * kRounds * 250.0 : 0.0);
        QCOMPARE(repo->getSaldoTabungan(id), expected);
        if (!withDeposits) {
            // Exactly 30 must succeed: more would overdraw the account, fewer would mean a refusal
            // while money was still there.
            QCOMPARE(withdrawals, 30);
            QCOMPARE(expected, 0.0);
        }
        const Rows m
            = db->query(QStringLiteral("SELECT saldo_sebelum, saldo_sesudah FROM tabungan_mutasi ORDER BY id"));
        QCOMPARE(m.size(), withdrawals + (withDeposits ? 2 * kRounds : 0));
        // Walks the ledger in the order it was written. Had two devices read the same balance, two
        // rows would share one `saldo_sebelum` and the second would not match the running value,
        // even if the final balance happened to look right.
        double balance = start;
        for (const Row &r : m) {
            QCOMPARE(r.value(QStringLiteral("saldo_sebelum")).toDouble(), balance);
            balance = r.value(QStringLiteral("saldo_sesudah")).toDouble();
        }
        // The end of the chain must equal the sum worked out from the counters, which was also
        // compared with the stored balance.
        QCOMPARE(balance, expected);
    }
};

ZORVO_TEST(TstKonsumenRepository)
#include "tst_konsumen_repository.moc"
