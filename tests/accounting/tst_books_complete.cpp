// The books miss nothing: every source row gets its voucher whatever its id
// and commit order, a skipped row once it is corrected, what a rental return
// charged when the call at the return failed, and sale and purchase returns.
#include "accounting_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_helper.h"
#include "database/mysql_database.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/base/journal_reversal.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QTest>

using namespace books;

namespace {

// The members stand in order of dependence. The service works on the repository, and both reach
// the database through references, so destruction in reverse order closes the database last.
struct Books {
    zt::EngineHandle db;
    std::unique_ptr<BaseAkuntansiRepository> repo;
    std::unique_ptr<AccountingService> service;
};

Books open(zt::EngineHandle db)
{
    Books b;
    b.db = std::move(db);
    DBHelper::insertDefaultCoa(*b.db);
    // The goods the sales below sell, kept in stock.
    b.db->insert(
        S("produk"), { { S("id"), 7 }, { S("nama"), S("Minyak") }, { S("harga_jual"), 50000 }, { S("use_stock"), 1 } });
    // The repository and the service are built only after the handle has moved into b, because
    // both keep a reference to the database it holds.
    b.repo = akuntansiFor(*b.db);
    b.service = std::make_unique<AccountingService>(*b.repo, sourceOf(*b.db));
    return b;
}

// Debit minus credit over the whole journal, whatever the date. An account that is mainly credited
// comes out negative: revenue of 100,000 reads as -100,000. An account without lines gives 0
// through the COALESCE instead of NULL.
double balanceOf(Database &db, const char *code)
{
    return rowval::textform::real(
        db.scalar(S("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) FROM jurnal_detail WHERE kode_akun = ?"),
            { S(code) }));
}

// Exactly one voucher must refer to the row. A row posted twice fails this check just as a row not
// posted at all does.
bool posted(Database &db, const QString &tipe, qint64 id)
{
    return rowval::textform::integer(
               db.scalar(S("SELECT COUNT(*) FROM jurnal WHERE tipe_referensi = ? AND id_referensi = ?"), { tipe, id }))
        == 1;
}

// One row of each source kind the posting reads, with its journal type.
struct Kind {
    const char *table;
    const char *tipe;
};

// The name must be one of the keys below, since there is no entry to return for another one. The
// table is static, so the returned reference stays valid after the call.
const Kind &kindNamed(const QString &name)
{
    static const QHash<QString, Kind> kinds {
        { S("sale"), { "penjualan", "PENJUALAN" } },
        { S("purchase"), { "pembelian", "PEMBELIAN" } },
        { S("expense"), { "biaya", "BIAYA" } },
        { S("credit payment"), { "pembayaran_hutang", "HUTANG" } },
        { S("consignment payout"), { "konsinyasi_setoran", "KONSINYASI" } },
        { S("savings deposit"), { "tabungan_mutasi", "TABUNGAN" } },
        { S("sale return"), { "retur", "RETUR" } },
    };
    return *kinds.find(name);
}

// Inserts a row of the kind worth 40,000, with the id given (0: the
// database picks it). Returns its id.
qint64 insertKind(Database &db, const QString &name, qint64 id = 0)
{
    // The counter runs on through the whole test process and is not reset for a new database.
    // Every row that carries an invoice or return number thus gets one of its own, also when one
    // test inserts several rows of a kind.
    static int serial = 0;
    const QString tag = QString::number(++serial);
    QVariantMap row;
    if (name == QLatin1String("sale"))
        row = QVariantMap { { S("no_faktur"), QString(S("INV-K") + tag) },
            { S("tanggal"), S("2026-03-05T10:00:00.000") }, { S("total"), 40000 }, { S("bayar"), 40000 },
            { S("jenis_kas"), S("Kas") }, { S("status"), S("completed") } };
    else if (name == QLatin1String("purchase"))
        row = QVariantMap { { S("no_faktur"), QString(S("PB-K") + tag) },
            { S("tanggal"), S("2026-03-05T10:00:00.000") }, { S("supplier"), S("CV Maju") },
            { S("jenis_transaksi"), S("tunai") }, { S("total"), 40000 },
            { S("created_at"), S("2026-03-05T10:00:00.000") } };
    else if (name == QLatin1String("expense"))
        row = QVariantMap { { S("tanggal"), S("2026-03-05") }, { S("kategori"), S("Listrik") }, { S("deskripsi"), tag },
            { S("nominal"), 40000 }, { S("jenis_kas"), S("Kas") } };
    else if (name == QLatin1String("credit payment"))
        row = QVariantMap { { S("id_penjualan"), 1 }, { S("tanggal"), S("2026-03-05T10:00:00.000") },
            { S("jumlah"), 40000 }, { S("jenis_kas"), S("Kas") } };
    else if (name == QLatin1String("consignment payout")) {
        // MIN over an empty table gives NULL, so the supplier is created on the first payout and
        // reused by the later ones. A caller that needs the supplier to exist beforehand can
        // insert one payout early.
        QVariant pemasok = db.scalar(S("SELECT MIN(id) FROM pemasok"));
        if (pemasok.isNull())
            pemasok = db.insert(S("pemasok"), { { S("nama"), S("Bu Sari") }, { S("created_at"), S("2026-01-01") } });
        row = QVariantMap { { S("id_pemasok"), pemasok }, { S("tanggal"), S("2026-03-05T10:00:00.000") },
            { S("total_setoran"), 40000 }, { S("catatan"), tag }, { S("jenis_kas"), S("Kas") } };
    } else if (name == QLatin1String("savings deposit"))
        row = QVariantMap { { S("id_konsumen"), 1 }, { S("tanggal"), S("2026-03-05T10:00:00.000") },
            { S("jenis"), S("SETOR") }, { S("nominal"), 40000 }, { S("jenis_kas"), S("Kas") } };
    else
        row = QVariantMap { { S("jenis"), S("JUAL") }, { S("no_retur"), QString(S("RJ/K") + tag) },
            { S("no_faktur_asal"), S("INV-0") }, { S("tanggal"), S("2026-03-05T10:00:00.000") },
            { S("total_nominal"), 40000 }, { S("jenis_kas"), S("Kas") } };
    // Without an id the column is left out of the insert, so that the database numbers the row
    // itself.
    if (id > 0)
        row.insert(S("id"), id);
    const qint64 stored = db.insert(S(kindNamed(name).table), row);
    // For a row with a chosen id the caller gets that id back, without relying on what the insert
    // reports for it.
    return id > 0 ? id : stored;
}

// Each of the seven kinds becomes a data row per engine: 14 rows with both engines, 7 with the
// server alone. The engine name leads the row name, so both parts can be read from a failure.
void addKindRows(bool bothEngines)
{
    zt::addEngineColumn();
    QTest::addColumn<QString>("kind");
    QStringList engines { S("mysql") };
    if (bothEngines)
        engines.prepend(S("sqlite"));
    for (const QString &engine : engines) {
        for (const char *kind :
            { "sale", "purchase", "expense", "credit payment", "consignment payout", "savings deposit", "sale return" })
            QTest::newRow(qPrintable(engine + u' ' + S(kind))) << engine << S(kind);
    }
}

// A contract of 100,000 (rent, paid in full) for a rental return.
qint64 rentalContract(Database &db)
{
    // The contract should come back on 3 March at 9:00, and the rental test brings it back on 4
    // March. Its line has a cost of 0 and names product 999, which is not among the goods inserted
    // by open, so the contract's voucher carries rent alone.
    const qint64 id = db.insert(S("penjualan"),
        { { S("no_faktur"), S("INV-SW") }, { S("tanggal"), S("2026-03-01T09:00:00.000") }, { S("total"), 100000 },
            { S("subtotal"), 100000 }, { S("bayar"), 100000 }, { S("jenis_kas"), S("Kas") },
            { S("status"), S("completed") }, { S("is_transaksi_sewa"), 1 }, { S("status_sewa"), S("aktif") },
            { S("waktu_kembali_rencana"), S("2026-03-03T09:00:00.000") } });
    db.insert(S("penjualan_detail"),
        { { S("id_penjualan"), id }, { S("id_produk"), 999 }, { S("nama_produk"), S("Tenda") }, { S("harga"), 100000 },
            { S("jumlah"), 1 }, { S("subtotal"), 100000 }, { S("harga_modal"), 0 }, { S("is_sewa"), 1 } });
    return id;
}

// This factory and the two after it choose the repository by engine name, with SQLite for anything
// that is not "mysql". What they return refers to the database passed in and must not outlive it.
std::unique_ptr<BaseTransaksiRepository> salesOf(Database &db)
{
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlTransaksiRepository>(sourceOf(db));
    return std::make_unique<SqliteTransaksiRepository>(sourceOf(db));
}

std::unique_ptr<BaseReturRepository> returnsOf(Database &db)
{
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlReturRepository>(sourceOf(db));
    return std::make_unique<SqliteReturRepository>(sourceOf(db));
}

std::unique_ptr<BaseKasSesiRepository> shiftsOf(Database &db)
{
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlKasSesiRepository>(sourceOf(db));
    // The SQLite shift repository is built on a KasSesiDao, where the others take the source
    // directly.
    return std::make_unique<SqliteKasSesiRepository>(KasSesiDao(sourceOf(db)));
}

// A sale of two units of product 7 at 50,000, each costing 30,000.
qint64 saleOfTwo(Database &db, const char *faktur, const QString &tanggal)
{
    // The amounts give a cost of 60,000 against revenue of 100,000. A return of one unit is
    // therefore worth 50,000 with 30,000 of cost, which is where the expected lines of the return
    // tests come from.
    const qint64 id = db.insert(S("penjualan"),
        { { S("no_faktur"), S(faktur) }, { S("tanggal"), tanggal }, { S("total"), 100000 }, { S("bayar"), 100000 },
            { S("jenis_kas"), S("Kas") }, { S("status"), S("completed") } });
    db.insert(S("penjualan_detail"),
        { { S("id_penjualan"), id }, { S("id_produk"), 7 }, { S("nama_produk"), S("Minyak") }, { S("harga"), 50000 },
            { S("jumlah"), 2 }, { S("subtotal"), 100000 }, { S("harga_modal"), 30000 }, { S("is_sewa"), 0 } });
    return id;
}

// One return of one line through the return repository; returns its id.
qint64 storeReturn(BaseReturRepository &returns, Database &db, const QString &jenis, const QString &noRetur,
    const QVariant &asal, double total, const QString &kas, const QString &tanggal)
{
    // A sale return names product 7, the one saleOfTwo sells, so the cost can be found on the
    // original sale. A purchase return names product 8, which open does not insert. The quantity
    // is 1, so unit price, subtotal and total are the same amount.
    returns.insertReturTransaction(
        { { { S("id_produk"), jenis == QLatin1String("JUAL") ? 7 : 8 }, { S("nama_produk"), S("Barang") },
            { S("qty"), 1 }, { S("harga_satuan"), total }, { S("subtotal"), total } } },
        { { S("jenis"), jenis }, { S("no_retur"), noRetur }, { S("no_faktur_asal"), asal }, { S("tanggal"), tanggal },
            { S("total_nominal"), total }, { S("keterangan"), S("uji") }, { S("jenis_kas"), kas } });
    // The id is looked up by the return number, so each number may be used only once in a
    // database.
    return rowval::textform::integer(db.scalar(S("SELECT id FROM retur WHERE no_retur = ?"), { noRetur }));
}

} // namespace

// Each data row opens its own database, so no test sees another's rows. The tests write source
// rows, run the posting and compare the journal with amounts worked out by hand. Most of them run
// the posting again and expect a total of 0, which proves that no row is posted twice. A failed
// QCOMPARE or QVERIFY leaves the test function at once, so the later steps may rely on the earlier
// checks.
class TstBooksComplete : public zt::TestCase {
    Q_OBJECT

private slots:
    // A sale returned whole leaves every account where it was before the
    // sale: what was owed, paid from savings or taxed comes back there.
    void saleReturnedWholeLeavesTheBooksAsBefore_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("bayar"); // of 100.000 + pajak
        QTest::addColumn<double>("fromSavings");
        QTest::addColumn<double>("pajak");
        struct Case {
            const char *name;
            double bayar, savings, pajak;
        };
        // Together the cases cover the ways the money can come in: nothing yet, a part, all from
        // savings, or all in cash with tax on top. Only the taxed case has a total other than
        // 100,000, namely 110,000.
        const Case cases[] = {
            { "credit unpaid", 0, 0, 0 },
            { "credit paid 5000", 5000, 0, 0 },
            { "paid from savings", 100000, 100000, 0 },
            { "taxed cash sale", 110000, 0, 10000 },
        };
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << c.bayar << c.savings << c.pajak;
        }
    }
    void saleReturnedWholeLeavesTheBooksAsBefore()
    {
        QFETCH(QString, engine);
        QFETCH(double, bayar);
        QFETCH(double, fromSavings);
        QFETCH(double, pajak);
        auto db = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(db));
        const QString tanggal = IsoDate::now();
        const qint64 sale = saleOfTwo(*b.db, "INV-RET", tanggal);
        // saleOfTwo writes a plain cash sale of 100,000, and this turns it into the case at hand.
        // The debt flag follows from the amounts: 5,000 paid of 100,000 sets it to 1, while
        // 110,000 paid of 110,000 leaves it at 0.
        b.db->exec(S("UPDATE penjualan SET total = ?, bayar = ?, is_hutang = ?, bayar_tabungan = ?, pajak_nominal = ?, "
                     "subtotal = 100000 WHERE id = ?"),
            { 100000 + pajak, bayar, bayar < 100000 + pajak ? 1 : 0, fromSavings, pajak, sale });
        // Paying from savings leaves more than a figure on the sale. The customer needs a movement
        // linked to the sale that takes the balance from 100,000 to 0, and the stored balance has
        // to agree with it.
        if (fromSavings > 0) {
            const qint64 dewi = b.db->insert(S("konsumen"),
                { { S("nama"), S("Dewi") }, { S("no_hp"), S("0812") }, { S("saldo_tabungan"), fromSavings } });
            b.db->insert(S("tabungan_mutasi"),
                { { S("id_konsumen"), dewi }, { S("tanggal"), tanggal }, { S("jenis"), S("PAKAI_BELANJA") },
                    { S("nominal"), fromSavings }, { S("saldo_sebelum"), fromSavings }, { S("saldo_sesudah"), 0.0 },
                    { S("jenis_kas"), S("Kas") }, { S("id_penjualan"), sale } });
            b.db->exec(S("UPDATE konsumen SET saldo_tabungan = 0 WHERE id = ?"), { dewi });
        }
        // The return is entered with a price and subtotal of 0 and without a total. The amount to
        // give back must then come from the original sale, found by its invoice number.
        returnsOf(*b.db)->insertReturTransaction(
            { { { S("id_produk"), 7 }, { S("nama_produk"), S("Minyak") }, { S("qty"), 2 }, { S("harga_satuan"), 0 },
                { S("subtotal"), 0 } } },
            { { S("jenis"), S("JUAL") }, { S("no_retur"), S("RJ/1") }, { S("no_faktur_asal"), S("INV-RET") },
                { S("tanggal"), tanggal }, { S("keterangan"), S("uji") }, { S("jenis_kas"), S("Kas") } });
        // Both units come back, so the whole amount including tax is returned: 110,000 for the
        // taxed sale. That holds for the unpaid sale too, where the stored total is 100,000
        // although no money was received.
        QCOMPARE(rowval::textform::real(b.db->scalar(S("SELECT total_nominal FROM retur"))), 100000 + pajak);
        // Sale and return are posted in the same run, so the balances below are the sum of both
        // vouchers.
        b.service->syncTransactionsToJournal();
        // Starting from an empty journal, "as before the sale" means zero on every account listed.
        // The balances are sums of doubles, hence the small tolerance.
        for (const char *code : { "1-1001", "1-1003", "1-1004", "2-1004", "4-1001", "5-1001" })
            QVERIFY2(qAbs(balanceOf(*b.db, code)) < 0.01,
                qPrintable(S(code) + S(" ") + QString::number(balanceOf(*b.db, code))));
    }

    // A row that arrives below rows already posted (a late commit, a row
    // written with its own id) is posted by the next run, once.
    void rowBelowPostedRowsIsPosted_data() { addKindRows(true); }
    void rowBelowPostedRowsIsPosted()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        auto handle = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(handle));
        Database &db = *b.db;
        const QString tipe = S(kindNamed(kind).tipe);

        // The ids are chosen so that the second row lands below the first: 1000 is posted, then
        // 500 arrives. A run that only remembered the highest id it had posted would pass over 500
        // for good.
        const qint64 high = insertKind(db, kind, 1000);
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 1);
        QVERIFY(posted(db, tipe, high));

        const qint64 low = insertKind(db, kind, 500);
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 1);
        QVERIFY(posted(db, tipe, low));
        // The third run must find nothing, which shows that picking up the low row did not bring
        // the high one back as well.
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 0);
        // The far date takes in every voucher, whatever day it was posted under.
        QVERIFY(b.service->getNeracaSaldo(S("2099-12-31")).isBalanced);
    }

    // Two tills on the server: the row with the lower id commits after a
    // run has posted the higher one, and the next run still posts it.
    void lowerIdCommittedLastIsPosted_data() { addKindRows(false); }
    void lowerIdCommittedLastIsPosted()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        auto handle = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(handle));
        Database &db = *b.db;
        const QString tipe = S(kindNamed(kind).tipe);
        insertKind(db, kind); // a supplier for the payout, before the other till waits

        // A second connection to the same database plays the other till. The cast holds because
        // this test's data rows name the server engine only.
        std::unique_ptr<MysqlDatabase> till = MysqlDatabase::open(static_cast<MysqlDatabase &>(db).settings());
        // The optional lets the transaction be ended in the middle of the test. It is declared
        // after the connection, so if a check fails early the transaction is destroyed before the
        // connection it runs on.
        std::optional<Transaction> pending(std::in_place, *till);
        // This row takes its id inside the open transaction, before the other till inserts, and
        // stays invisible to it until the commit. The next insert takes a higher id and is visible
        // at once.
        const qint64 low = insertKind(*till, kind);
        const qint64 high = insertKind(db, kind);
        // The test means something only if the ids really came out in this order, so that is
        // checked before the run.
        QVERIFY(low < high);
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 2); // the first row and the high one
        QVERIFY(posted(db, tipe, high));
        // The uncommitted row must not be in the books yet. Otherwise the run after the commit
        // would have nothing to prove.
        QVERIFY(!posted(db, tipe, low));

        // From here on the lower row is visible, though a higher id is already posted. The next
        // run must count exactly this one.
        pending->commit();
        pending.reset();
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 1);
        QVERIFY(posted(db, tipe, low));
    }

    // A row skipped for its date or amount is posted by the first run
    // after it is corrected, though later rows were posted meanwhile.
    void skippedRowIsPostedOnceCorrected_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("bad");
        QTest::addColumn<QVariantMap>("fixed");
        const QVariantMap expense { { S("tanggal"), S("2026-03-06") }, { S("kategori"), S("Listrik") },
            { S("deskripsi"), S("Maret") }, { S("nominal"), 15000 }, { S("jenis_kas"), S("Kas") } };
        const QVariantMap sale { { S("no_faktur"), S("INV-Z") }, { S("tanggal"), S("2026-03-06T10:00:00.000") },
            { S("total"), 20000 }, { S("bayar"), 20000 }, { S("jenis_kas"), S("Kas") },
            { S("status"), S("completed") } };
        // The row is taken by value, so the base row stays intact and serves as the corrected
        // version. Calls can be nested to spoil two fields, as the sale of 0 does with total and
        // bayar.
        auto with = [](QVariantMap row, const char *k, const QVariant &v) {
            row.insert(S(k), v);
            return row;
        };
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = S(engine);
            QTest::newRow(qPrintable(e + S(" expense date")))
                << e << S("biaya") << with(expense, "tanggal", S("kemarin")) << expense;
            QTest::newRow(qPrintable(e + S(" expense of 0")))
                << e << S("biaya") << with(expense, "nominal", 0) << expense;
            QTest::newRow(qPrintable(e + S(" sale date")))
                << e << S("penjualan") << with(sale, "tanggal", S("")) << sale;
            QTest::newRow(qPrintable(e + S(" sale of 0")))
                << e << S("penjualan") << with(with(sale, "total", 0), "bayar", 0) << sale;
        }
    }
    void skippedRowIsPostedOnceCorrected()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(QVariantMap, bad);
        QFETCH(QVariantMap, fixed);
        auto handle = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(handle));
        Database &db = *b.db;
        const QString tipe = table == QLatin1String("biaya") ? S("BIAYA") : S("PENJUALAN");

        // The bad row goes in first and gets the lower id. The good row after it is posted while
        // the bad one waits, so its correction arrives behind rows already in the books.
        const qint64 skipped = db.insert(table, bad);
        QVariantMap later = fixed;
        // Both rows are built from the same invoice, and the corrected row will take INV-Z back.
        // The later one gets a number of its own so that the two do not share it. Expenses have no
        // such column and stay as they are.
        if (later.contains(S("no_faktur")))
            later.insert(S("no_faktur"), S("INV-Z2"));
        const qint64 next = db.insert(table, later);
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 1);
        QVERIFY(posted(db, tipe, next));
        QVERIFY(!posted(db, tipe, skipped));
        // A skipped row is looked at again without being counted, so a run with nothing but bad
        // rows left reports 0.
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 0);

        // The correction overwrites the columns of the same row and keeps its id. The voucher must
        // then refer to the row that was skipped before.
        db.update(table, fixed, S("id = ?"), { skipped });
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 1);
        QVERIFY(posted(db, tipe, skipped));
    }

    // When the call at the return wrote nothing, the run writes what it
    // would have: the fine and the extra charge, also an extra charge alone,
    // whether or not the contract was in the books before the return.
    void rentalChargeWhenTheReturnCallFailed_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<double>("denda");
        QTest::addColumn<double>("extra");
        QTest::addColumn<bool>("postedBefore");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = S(engine);
            // A fine of 20,000 and an extra charge of 5,000 make one charge of 25,000. The rows
            // without a fine leave 5,000, which shows that the extra charge does not depend on
            // there being a fine.
            QTest::newRow(qPrintable(e + S(" fine and extra, contract posted"))) << e << 20000.0 << 5000.0 << true;
            QTest::newRow(qPrintable(e + S(" extra only, contract posted"))) << e << 0.0 << 5000.0 << true;
            QTest::newRow(qPrintable(e + S(" fine and extra, contract not posted"))) << e << 20000.0 << 5000.0 << false;
            QTest::newRow(qPrintable(e + S(" extra only, contract not posted"))) << e << 0.0 << 5000.0 << false;
        }
    }
    void rentalChargeWhenTheReturnCallFailed()
    {
        QFETCH(QString, engine);
        QFETCH(double, denda);
        QFETCH(double, extra);
        QFETCH(bool, postedBefore);
        auto handle = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(handle));
        Database &db = *b.db;
        const qint64 contract = rentalContract(db);
        // With this run the contract is already in the books when the return happens. Without it,
        // the contract, the charge and the payment are all posted in a single run later. The
        // expected vouchers are the same either way.
        if (postedBefore)
            QCOMPARE(b.service->syncTransactionsToJournal().penjualan, 1);

        PengembalianSewaInput in;
        in.idPenjualan = contract;
        in.denda = denda;
        in.biayaTambahan = extra;
        in.labelBiayaTambahan = S("Cuci");
        in.jenisKas = S("Kas");
        in.userId = 1;
        in.sekarang = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        // This stores the return in the sales tables. The accounting service is not involved yet,
        // so the charge can reach the journal only through the run that follows.
        salesOf(db)->prosesPengembalianSewa(in);
        // The call at the return never came (it failed): the run catches up.
        b.service->syncTransactionsToJournal();

        const QString charge = S("JRN-DS-") + QString::number(contract);
        // The amount is formatted without decimals because linesOf prints whole numbers: 20,000
        // plus 5,000 becomes "25000".
        const QString amount = QString::number(denda + extra, 'f', 0);
        // Earned with the contract, where the profit report counts it; its
        // money came in at the return, a day later.
        QCOMPARE(linesOf(db, charge), QStringList({ S("D 1-1003 ") + amount, S("K 4-1004 ") + amount }));
        // This second voucher brings in the money and takes the same amount off 1-1003 again, so
        // the charge leaves nothing open on that account.
        QCOMPARE(linesOf(db, S("JRN-DK-") + QString::number(contract)),
            QStringList({ S("D 1-1001 ") + amount, S("K 1-1003 ") + amount }));
        // The contract's own voucher stays at 100,000 even when it is written after the return. If
        // it took in the charge as well, the 25,000 would be counted twice.
        QCOMPARE(linesOf(db, S("JRN-PJ-") + QString::number(contract)),
            QStringList({ S("D 1-1001 100000"), S("K 4-1004 100000") }));
        // With both charges the cash comes to 125,000. The revenue account holds the same amount
        // on the credit side, hence the minus sign below.
        QCOMPARE(balanceOf(db, "1-1001"), 100000 + denda + extra);
        QCOMPARE(balanceOf(db, "4-1004"), -(100000 + denda + extra));
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 0);
        // Another run must leave the charge voucher with its two lines. A repeat that added lines
        // to an existing voucher would show here even if the run reported nothing.
        QCOMPARE(linesOf(db, charge).size(), 2);
    }

    void returnVoucher_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("jenis");
        QTest::addColumn<QString>("kas");
        QTest::addColumn<QString>("asal");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("lines");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = S(engine);
            // One unit of INV-R is returned at 50,000. The first pair of lines gives the money
            // back, and the second puts the 30,000 of cost back into stock. The line order is part
            // of what is compared.
            QTest::newRow(qPrintable(e + S(" sale return in cash")))
                << e << S("JUAL") << S("Kas") << S("INV-R") << S("Retur Penjualan RJ/1 (Faktur INV-R)")
                << QStringList({ S("D 4-1001 50000"), S("K 1-1001 50000"), S("D 1-1004 30000"), S("K 5-1001 30000") });
            // Only the money account changes with the payment method, from 1-1001 to 1-1002.
            // Revenue, stock and cost are the same as in the cash case.
            QTest::newRow(qPrintable(e + S(" sale return to QRIS")))
                << e << S("JUAL") << S("QRIS") << S("INV-R") << S("Retur Penjualan RJ/1 (Faktur INV-R)")
                << QStringList({ S("D 4-1001 50000"), S("K 1-1002 50000"), S("D 1-1004 30000"), S("K 5-1001 30000") });
            // No sale and no product to take a cost from: no cost is made up.
            QTest::newRow(qPrintable(e + S(" sale return of an unknown invoice")))
                << e << S("JUAL") << S("Kas") << S("INV-X") << S("Retur Penjualan RJ/1 (Faktur INV-X)")
                << QStringList({ S("D 4-1001 50000"), S("K 1-1001 50000") });
            // A purchase return has one pair of lines, since the goods leave stock at the amount
            // returned and no sale or cost account is touched. The empty origin is stored as NULL
            // further down.
            QTest::newRow(qPrintable(e + S(" purchase return in cash")))
                << e << S("BELI") << S("Kas") << QString() << S("Retur Pembelian RJ/1")
                << QStringList({ S("D 1-1001 50000"), S("K 1-1004 50000") });
            QTest::newRow(qPrintable(e + S(" purchase return to the bank")))
                << e << S("BELI") << S("Transfer BCA") << S("PB-LUNAS") << S("Retur Pembelian RJ/1")
                << QStringList({ S("D 1-1002 50000"), S("K 1-1004 50000") });
            // The return names cash, yet the expected debit is on 2-1001. What decides is that the
            // original purchase was on credit, so the return lowers the debt and no money moves.
            QTest::newRow(qPrintable(e + S(" purchase return of a purchase on credit")))
                << e << S("BELI") << S("Kas") << S("PB-TEMPO") << S("Retur Pembelian RJ/1")
                << QStringList({ S("D 2-1001 50000"), S("K 1-1004 50000") });
        }
    }
    void returnVoucher()
    {
        QFETCH(QString, engine);
        QFETCH(QString, jenis);
        QFETCH(QString, kas);
        QFETCH(QString, asal);
        QFETCH(QString, description);
        QFETCH(QStringList, lines);
        auto handle = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(handle));
        Database &db = *b.db;
        // The sale and both purchases are inserted for every data row, whether or not the return
        // refers to them. An origin such as INV-X is therefore unknown even though other invoices
        // exist.
        saleOfTwo(db, "INV-R", S("2026-03-05T10:00:00.000"));
        for (const char *faktur : { "PB-LUNAS", "PB-TEMPO" }) {
            db.insert(S("pembelian"),
                { { S("no_faktur"), S(faktur) }, { S("tanggal"), S("2026-03-01T08:00:00.000") },
                    { S("supplier"), S("CV Maju") },
                    { S("jenis_transaksi"), S(faktur) == QLatin1String("PB-TEMPO") ? S("Tempo") : S("tunai") },
                    { S("total"), 200000 }, { S("created_at"), S("2026-03-01T08:00:00.000") } });
        }
        // The setup is posted before the return exists. The next run then has one row left to
        // post, and its total of 1 belongs to the return alone.
        b.service->syncTransactionsToJournal();

        auto returns = returnsOf(db);
        // An empty text in the data column stands for a return without an origin and becomes NULL
        // here, so the repository does not look for an invoice with an empty number.
        const qint64 id = storeReturn(*returns, db, jenis, S("RJ/1"), asal.isEmpty() ? QVariant() : QVariant(asal),
            50000, kas, S("2026-03-07T11:00:00.000"));
        const AccountingService::SyncResult r = b.service->syncTransactionsToJournal();
        QCOMPARE(r.retur, 1);
        QCOMPARE(r.total(), 1);
        // Both directions share the table and the journal type RETUR, so the prefix of the voucher
        // number is what tells them apart. The number itself is the id of the return row.
        const QString number = (jenis == QLatin1String("JUAL") ? S("JRN-RJ-") : S("JRN-RB-")) + QString::number(id);
        const std::optional<Row> v
            = db.queryOne(S("SELECT tanggal, tipe_referensi, keterangan FROM jurnal WHERE no_jurnal = ?"), { number });
        // The check must come before the value is read, because an empty optional may not be
        // dereferenced. Its message names the voucher that was not found.
        QVERIFY2(v, qPrintable(number));
        // The voucher keeps only the day of the return, without the time of 11:00 that was stored.
        QCOMPARE(v->value(S("tanggal")).toString(), S("2026-03-07"));
        QCOMPARE(v->value(S("tipe_referensi")).toString(), S("RETUR"));
        QCOMPARE(v->value(S("keterangan")).toString(), description);
        QCOMPARE(linesOf(db, number), lines);
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 0);
        QVERIFY(b.service->getNeracaSaldo(S("2099-12-31")).isBalanced);
    }

    void deletedReturnLeavesTheBooks_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // A return taken back out of the books is as if it had never been
    // posted, and the posting does not write it again.
    void deletedReturnLeavesTheBooks()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(handle));
        Database &db = *b.db;
        saleOfTwo(db, "INV-R", S("2026-03-05T10:00:00.000"));
        b.service->syncTransactionsToJournal();
        const QStringList codes { S("1-1001"), S("1-1004"), S("4-1001"), S("5-1001") };
        // Collects the accounts that a sale and its return touch, in the order of codes, so that
        // two moments can be compared as whole lists.
        auto balances = [&] {
            QList<double> out;
            for (const QString &c : codes)
                out << balanceOf(db, qPrintable(c));
            return out;
        };
        // With the sale posted, cash stands at 100,000, stock at -60,000, revenue at -100,000 and
        // cost at 60,000. Stock is negative because no purchase was ever booked.
        const QList<double> before = balances();

        auto returns = returnsOf(db);
        const qint64 id = storeReturn(
            *returns, db, S("JUAL"), S("RJ/2"), S("INV-R"), 50000, S("Kas"), S("2026-03-07T11:00:00.000"));
        QCOMPARE(b.service->syncTransactionsToJournal().retur, 1);
        // The return must really have moved the balances, for instance cash from 100,000 to
        // 50,000. Without this check, the comparison after the reversal would also pass if nothing
        // had been posted at all.
        QVERIFY(balances() != before);

        // The reversal and the deletions form one transaction, so the books cannot end up
        // corrected for a return that is still stored, or the other way round. The reversal runs
        // while the return still exists, and the detail rows go before the row they refer to.
        db.transaction([&] {
            JournalReversal::reverseReturn(db, id);
            db.exec(S("DELETE FROM retur_detail WHERE id_retur = ?"), { id });
            db.exec(S("DELETE FROM retur WHERE id = ?"), { id });
        });
        // The amounts are whole numbers well within the range of a double, so the sums come out
        // exact and no tolerance is needed.
        QCOMPARE(balances(), before);
        // The reversal is a voucher of its own with the original lines in the same order and the
        // sides swapped, so every account gets back exactly what the return took.
        QCOMPARE(linesOf(db, S("JRN-RV-RJ-") + QString::number(id)),
            QStringList({ S("K 4-1001 50000"), S("D 1-1001 50000"), S("K 1-1004 30000"), S("D 5-1001 30000") }));
        // The return row is gone and the reversal has no source row to post, so the run has
        // nothing to do.
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 0);
        QVERIFY(b.service->getNeracaSaldo(S("2099-12-31")).isBalanced);
    }

    void shopWithReturnsAgreesWithShiftAndTurnover_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The books' cash is what the shift counted in the drawer, and profit
    // and loss is turnover − returns − cost − expenses.
    void shopWithReturnsAgreesWithShiftAndTurnover()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Books b = open(std::move(handle));
        Database &db = *b.db;
        const QDateTime now = QDateTime::currentDateTime();
        // The times are taken from the clock: the shift opens an hour ago and everything else
        // happens half an hour ago. All sales, payments and returns therefore fall inside the
        // shift that is counted below.
        const QString opened = IsoDate::toText(now.addSecs(-3600));
        const QString during = IsoDate::toText(now.addSecs(-1800));
        auto shifts = shiftsOf(db);
        // The shift stores the id of its cashier, so the user has to exist first.
        const qint64 cashier = db.insert(S("users"),
            { { S("username"), S("kasir1") }, { S("full_name"), S("Kasir Satu") }, { S("pin"), S("x") },
                { S("role"), S("kasir") }, { S("created_at"), opened } });
        KasSesi shift;
        shift.userId = cashier;
        shift.waktuBuka = opened;
        shift.createdAt = opened;
        // No amount is set for the drawer, only its method. The expected cash below is then made
        // up of what happens during the shift.
        KasSesiPembayaran drawer;
        drawer.jenisKas = S("Kas");
        const qint64 idShift = shifts->openSession(shift, { drawer });

        saleOfTwo(db, "INV-S1", during); // 100,000, cost 60,000
        // A credit sale of 40,000 without cost, 15,000 of it paid later in the shift.
        const qint64 credit = db.insert(S("penjualan"),
            { { S("no_faktur"), S("INV-S2") }, { S("tanggal"), during }, { S("total"), 40000 }, { S("bayar"), 15000 },
                { S("is_hutang"), 1 }, { S("jenis_kas"), S("Kas") }, { S("status"), S("completed") } });
        // The sale's bayar of 15,000 already includes this later payment. Sale and payment
        // together bring in 15,000, not 30,000, and both the shift and the books have to count it
        // once.
        db.insert(S("pembayaran_hutang"),
            { { S("id_penjualan"), credit }, { S("tanggal"), during }, { S("jumlah"), 15000 },
                { S("jenis_kas"), S("Kas") } });
        // An expense stores a plain day, so the time is cut off: the first ten characters are the
        // date.
        db.insert(S("biaya"),
            { { S("tanggal"), during.left(10) }, { S("kategori"), S("Listrik") }, { S("deskripsi"), S("token") },
                { S("nominal"), 10000 }, { S("jenis_kas"), S("Kas") } });
        auto returns = returnsOf(db);
        storeReturn(*returns, db, S("JUAL"), S("RJ/S1"), S("INV-S1"), 50000, S("Kas"), during); // 1 unit back
        // The purchase return has no origin and brings in 20,000 of cash. It moves value between
        // stock and cash, so it must not show in profit and loss.
        storeReturn(*returns, db, S("BELI"), S("RB/S1"), QVariant(), 20000, S("Kas"), during);

        b.service->syncTransactionsToJournal();
        // The two sides are worked out separately: the shift from its own records and the balance
        // from the journal lines. Agreement means that the posting missed no cash movement.
        const QVariantMap expected = shifts->calculateExpectedBalances(idShift, opened);
        // The drawer takes 100,000 from the sale, 15,000 from the credit customer and 20,000 back
        // from the supplier. It gives out 10,000 for the expense and 50,000 for the sale return,
        // which leaves 75,000.
        QCOMPARE(rowval::textform::real(expected.value(S("Kas"))), 75000.0);
        QCOMPARE(balanceOf(db, "1-1001"), 75000.0);

        // Turnover is 100,000 plus the full 40,000 of the credit sale, whatever has been paid of
        // it. Cost is that of two units less the one that came back, since the credit sale has
        // none.
        const double turnover = 140000, returned = 50000, cost = 60000 - 30000, expenses = 10000;
        const AccountingService::LabaRugi pl = b.service->getLaporanLabaRugi(S("2000-01-01"), S("2099-12-31"));
        QCOMPARE(pl.totalPendapatan, turnover - returned);
        QCOMPARE(pl.totalHpp, cost);
        QCOMPARE(pl.totalBeban, expenses);
        // In numbers, 140,000 less 50,000, 30,000 and 10,000 leaves a profit of 50,000.
        QCOMPARE(pl.labaBersih, turnover - returned - cost - expenses);
        QVERIFY(b.service->getNeracaSaldo(S("2099-12-31")).isBalanced);
        QVERIFY(b.service->getLaporanNeraca(S("2099-12-31")).isBalanced);
    }
};

// The class is declared in a .cpp file, so its moc code has to be included at the end, where the
// class is complete.
ZORVO_TEST(TstBooksComplete)
#include "tst_books_complete.moc"
