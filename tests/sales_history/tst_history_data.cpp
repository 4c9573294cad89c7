/*
 * Checks the sales history and debt queries straight against the repositories, with no window
 * involved. A test opens a database, fills it with known sales, wraps it in a repository through
 * repoFor and compares the returned table or rows with hand-worked expectations. Tables from
 * getRiwayatTable are also loaded into RiwayatModel, so the count and sum shown to the user are
 * tested on the same data. The tests run against SQLite and MySQL, apart from the index check,
 * which reads SQLite's query plan. Seeding has to come before the query, and the database has to
 * outlive the repository, which reaches it through a reference.
 */
#include "engines.h"
#include "history_fixture.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "sales_history/riwayat_model.h"
#include "sales_history/sale_texts.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>
#include <cstring>

using namespace zt_history;

namespace {

// The source callback captures db by reference, so the Database must stay alive as long as the
// returned repository. Any engine name other than "mysql" gives the SQLite repository.
std::unique_ptr<SqlTransaksiRepository> repoFor(const QString &engine, Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlTransaksiRepository>(source);
    // The SQLite repository takes a second callback, answered here with a fixed text so that
    // results do not vary between runs.
    return std::make_unique<SqliteTransaksiRepository>(source, [] { return QStringLiteral("C-0001"); });
}

// About twenty sales over three days, names in both cases, three cash types
// plus split payments and sales without a cash type.
void seedHistory(Database &d)
{
    // A null kas stands for a sale without a cash type and is stored as SQL NULL, not as an empty
    // text.
    struct S {
        const char *faktur, *tanggal, *nama, *hp, *kas;
        double total;
    };
    // Several rows are traps for the filters. 00014 holds "00012" in its phone number, and 10012
    // holds it in its customer name while its own invoice ends in "10012". 00015 lies exactly on
    // midnight, 00017 at 23:59 and 00018 one second after the next midnight, so a range bound that
    // is off by a little changes the result. Adding or removing a row breaks the expected count of
    // twenty and possibly the lists in filters_data.
    const S sales[] = {
        { "INV-20261201-00012", "2026-12-01T08:00:00.000", "BUDI SANTOSO", "0812111", "Tunai", 10000 },
        { "INV-20261201-00013", "2026-12-01T09:00:00.000", "siti aminah", "0812222", "QRIS", 20000 },
        { "INV-20261201-00014", "2026-12-01T10:00:00.000", "Andi", "0800012", "Tunai", 30000 },
        { "INV-20261201-10012", "2026-12-01T11:00:00.000", "Rina 00012", "0812333", "Split", 40000 },
        { "INV-20261202-00015", "2026-12-02T00:00:00.000", "Joko", "0812444", nullptr, 50000 },
        { "INV-20261202-00016", "2026-12-02T12:00:00.000", "Dewi", "0812555", "Transfer", 60000 },
        { "INV-20261202-00017", "2026-12-02T23:59:00.000", "Eko", "0812666", "Tunai", 70000 },
        { "INV-20261203-00018", "2026-12-03T00:00:01.000", "Fajar", "0812777", "Tunai", 80000 },
        { "INV-20261203-00019", "2026-12-03T08:00:00.000", "Gita", "0812888", "QRIS", 90000 },
        { "INV-20261203-00020", "2026-12-03T09:00:00.000", "Hadi", "0812999", "Split", 100000 },
        { "INV-20261203-00021", "2026-12-03T10:00:00.000", "Indah", "0813000", nullptr, 110000 },
        { "INV-20261203-00022", "2026-12-03T11:00:00.000", "Jaka", "0813111", "Tunai", 120000 },
        { "INV-20261203-00023", "2026-12-03T12:00:00.000", "", "0813222", "Tunai", 130000 },
        { "INV-20261203-00024", "2026-12-03T13:00:00.000", "Kiki", "0813333", "Transfer", 140000 },
        { "INV-20261203-00025", "2026-12-03T14:00:00.000", "Lina", "0813444", "QRIS", 150000 },
        { "INV-20261203-00026", "2026-12-03T15:00:00.000", "Mira", "0813555", "Tunai", 160000 },
        { "INV-20261203-00027", "2026-12-03T16:00:00.000", "Nina", "0813666", "Tunai", 170000 },
        { "INV-20261203-00028", "2026-12-03T17:00:00.000", "Oki", "0813777", "Tunai", 180000 },
        { "INV-20261203-00029", "2026-12-03T18:00:00.000", "Putu", "0813888", "Tunai", 190000 },
        { "INV-20261203-00030", "2026-12-03T19:00:00.000", "Qori", "0813999", "Tunai", 200000 },
    };
    for (const S &s : sales) {
        // The paid amount equals the total, so these sales carry no debt that could influence the
        // listing.
        Row r { { QStringLiteral("no_faktur"), QString::fromLatin1(s.faktur) },
            { QStringLiteral("tanggal"), QString::fromLatin1(s.tanggal) },
            { QStringLiteral("nama"), QString::fromLatin1(s.nama) },
            { QStringLiteral("no_hp"), QString::fromLatin1(s.hp) },
            { QStringLiteral("jenis_kas"), s.kas ? QVariant(QString::fromLatin1(s.kas)) : QVariant() },
            { QStringLiteral("total"), s.total }, { QStringLiteral("bayar"), s.total },
            { QStringLiteral("status"), QStringLiteral("completed") } };
        d.insert(QStringLiteral("penjualan"), r);
    }
}

// Reduces a result to the last five characters of its invoice numbers. "INV-20261201-00012"
// becomes "00012", which is unique within the seeded sales.
QStringList suffixes(const RowTable &t)
{
    QStringList out;
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        out << t.value(r, QStringLiteral("no_faktur")).toString().right(5);
    // Sorted so that the comparison is about which sales were found; their order is checked
    // separately by date.
    out.sort();
    return out;
}

} // namespace

// QtTest calls a slot ending in _data first and then runs the slot of the same name once for each
// row it added, so the column names and types in both must agree.
class TstHistoryData : public zt::TestCase {
    Q_OBJECT

private slots:
    void filters_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QDate>("awal");
        QTest::addColumn<QDate>("akhir");
        QTest::addColumn<QStringList>("kas");
        QTest::addColumn<QStringList>("expected"); // invoice suffixes; "*" = all twenty
        const QDate d1(2026, 12, 1), d2(2026, 12, 2), d3(2026, 12, 3);
        struct Case {
            const char *name;
            QString keyword;
            QDate awal, akhir;
            QStringList kas;
            QStringList expected;
        };
        // An empty pair of braces in a date field builds an invalid QDate, which filters() reads
        // as "not set". An empty list of cash types likewise means no restriction.
        const QList<Case> cases {
            // Five digits: the invoice's sequence only, not a name or phone holding them.
            { "five digits match the suffix only", QStringLiteral("00012"), {}, {}, {}, { QStringLiteral("00012") } },
            { "four digits search everything", QStringLiteral("0012"), {}, {}, {},
                { QStringLiteral("00012"), QStringLiteral("00014"), QStringLiteral("10012") } },
            { "capitals find small letters", QStringLiteral("SITI"), {}, {}, {}, { QStringLiteral("00013") } },
            { "small letters find capitals", QStringLiteral("budi santoso"), {}, {}, {}, { QStringLiteral("00012") } },
            { "blank search is none", QStringLiteral("   "), {}, {}, {}, { QStringLiteral("*") } },
            { "start date alone filters nothing", {}, d2, {}, {}, { QStringLiteral("*") } },
            { "end date alone filters nothing", {}, {}, d2, {}, { QStringLiteral("*") } },
            // 23:59 on the end day is in; one second past the next midnight is out.
            { "range takes the whole end day", {}, d2, d2, {},
                { QStringLiteral("00015"), QStringLiteral("00016"), QStringLiteral("00017") } },
            { "start after end is empty", {}, d3, d1, {}, {} },
            { "cash type hides split and none", {}, d1, d2, { QStringLiteral("Tunai") },
                { QStringLiteral("00012"), QStringLiteral("00014"), QStringLiteral("00017") } },
            { "two cash types", {}, d1, d2, { QStringLiteral("QRIS"), QStringLiteral("Transfer") },
                { QStringLiteral("00013"), QStringLiteral("00016") } },
            { "all together", QStringLiteral("eko"), d2, d2, { QStringLiteral("Tunai") }, { QStringLiteral("00017") } },
        };
        // Each case becomes one row per engine, so both SQL dialects are held to the same
        // expectations apart from the phone search below.
        for (const char *engine : { "sqlite", "mysql" })
            for (const Case &c : cases) {
                // The server's search looks at invoice and name only, not the
                // phone number (00014 matches by its phone alone).
                QStringList expected = c.expected;
                // "0012" occurs in 00014 only inside the phone 0800012. The MySQL row therefore
                // expects 00012 and 10012, while SQLite expects those two and 00014.
                if (qstrcmp(engine, "mysql") == 0 && c.keyword == QLatin1String("0012"))
                    expected.removeAll(QStringLiteral("00014"));
                QTest::addRow("%s: %s", engine, c.name)
                    << QString::fromLatin1(engine) << c.keyword << c.awal << c.akhir << c.kas << expected;
            }
    }
    void filters()
    {
        QFETCH(QString, engine);
        QFETCH(QString, keyword);
        QFETCH(QDate, awal);
        QFETCH(QDate, akhir);
        QFETCH(QStringList, kas);
        QFETCH(QStringList, expected);
        auto db = ZT_OPEN_ENGINE(engine);
        seedHistory(*db);
        auto repo = repoFor(engine, *db);
        RiwayatFilter f;
        // An unset date must leave the filter's field untouched. That is what makes the "start
        // date alone" and "end date alone" rows differ from a full range.
        if (awal.isValid())
            f.tanggalAwal = QDateTime(awal, QTime(0, 0));
        // The end date is handed over as the midnight that begins that day. The sale at 23:59 on 2
        // December is still expected, so the query itself has to stretch the range to the end of
        // the day.
        if (akhir.isValid())
            f.tanggalAkhir = QDateTime(akhir, QTime(0, 0));
        f.selectedKas = kas;
        // The keyword is trimmed before the call, so three blanks reach the repository as an empty
        // text and list all twenty sales.
        const RowTable t = repo->getRiwayatTable(keyword.trimmed(), f);
        if (expected == QStringList { QStringLiteral("*") }) {
            QCOMPARE(t.rowCount(), 20);
        } else {
            // Sorted like the output of suffixes(), so the cases may list their invoices in any
            // order.
            QStringList want = expected;
            want.sort();
            QCOMPARE(suffixes(t), want);
        }
        // Newest first.
        for (qsizetype r = 1; r < t.rowCount(); ++r)
            QVERIFY(t.value(r - 1, QStringLiteral("tanggal")).toString()
                >= t.value(r, QStringLiteral("tanggal")).toString());
        // The list's count and sum follow what was loaded.
        RiwayatModel model;
        // The model gets the same table that was just checked, so a difference below comes from
        // the model's own counting and not from the query.
        model.setTable(t);
        // The seeded totals are whole numbers, which a double adds exactly. The direct comparison
        // with the model's sum therefore needs no tolerance.
        double sum = 0;
        for (qsizetype r = 0; r < t.rowCount(); ++r)
            sum += t.value(r, QStringLiteral("total")).toDouble();
        // QCOMPARE wants the same type on both sides, hence the cast from qsizetype to the model's
        // int.
        QCOMPARE(model.rowCount(), int(t.rowCount()));
        QCOMPARE(model.sum(), sum);
    }

    // A five-digit search is a look-up of the invoice's end, not a scan of
    // every sale in the file: the statement and the index must keep agreeing.
    void invoiceSuffixSearchUsesItsIndex()
    {
        // Runs on SQLite alone because EXPLAIN QUERY PLAN and the wording of its answer belong to
        // that engine.
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        seedHistory(*db);
        // The statement as the history builds it.
        struct Statement : SqliteTransaksiRepository {
            using SqliteTransaksiRepository::SqliteTransaksiRepository;
            using SqlTransaksiRepository::riwayatSql;
        };
        // The callback below captures this reference, so the database must outlive the repository.
        Database &d = *db;
        Statement repo([&d]() -> Database & { return d; }, [] { return QStringLiteral("C-0001"); });
        // riwayatSql fills args while it builds the text. Both have to go to the query together,
        // since the placeholders are bound from this list.
        QVariantList args;
        // Five digits select the invoice suffix search, as the first case of filters_data shows. A
        // keyword of another length would not exercise the statement this test guards.
        const QString sql = repo.riwayatSql(d, QStringLiteral("00123"), {}, args);
        QString plan;
        // SQLite explains a statement in several rows, one per step. The detail texts are joined
        // so that the index may turn up in whichever step uses it.
        for (const Row &r : db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))
            plan += r.value(QStringLiteral("detail")).toString() + u'\n';
        // The plan is passed as the failure message, which shows what SQLite chose instead when
        // the index is not used.
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX idx_penjualan_faktur_akhir")), qPrintable(plan));
    }

    // A debt with a fraction of a rupiah is owed rounded up; paying that
    // settles it, and the payment is booked under the shop's default cash
    // type when "Tunai" does not exist.
    void fractionalDebtIsPaidOffUnderTheDefaultCashType_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void fractionalDebtIsPaidOffUnderTheDefaultCashType()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Clearing the table first removes "Tunai", leaving "Kas Toko" as the one cash type and
        // the default. A payment booked under a fixed "Tunai" would then fail the last check.
        db->exec(QStringLiteral("DELETE FROM jenis_kas"));
        db->insert(QStringLiteral("jenis_kas"),
            { { QStringLiteral("nama"), QStringLiteral("Kas Toko") }, { QStringLiteral("is_default"), 1 },
                { QStringLiteral("is_active"), 1 } });
        auto repo = repoFor(engine, *db);
        // A total of 10000.5 with nothing paid leaves a remainder that cannot be paid in whole
        // rupiah without rounding.
        const qint64 id = creditSale(*db, QStringLiteral("INV-1"), QStringLiteral("0812"),
            QStringLiteral("2026-12-01T10:00:00.000"), 10000.5, 0);
        const Rows open = repo->getHutangByNoHp(QStringLiteral("0812"));
        QCOMPARE(open.size(), 1);
        // 10000.5 rounds up to 10001, the amount the customer is asked for.
        const qint64 owed = SaleTexts::owedWhole(open.first());
        QCOMPARE(owed, 10001);
        // The rounded 10001 is not passed on directly. bookedAmount receives it together with the
        // exact remainder of 10000.5, and the result must close the sale without leaving a
        // fraction open.
        repo->bayarCicilan(
            id, repo->getDefaultJenisKasName(), SaleTexts::bookedAmount(owed, SaleTexts::remainingDebt(open.first())));
        const Row sale = *db->queryOne(QStringLiteral("SELECT * FROM penjualan WHERE id = ?"), { id });
        QCOMPARE(sale.value(QStringLiteral("is_hutang")).toInt(), 0);
        // Checked as well as the flag, because the list of open debts is a query of its own and
        // could still return the sale.
        QVERIFY(repo->getHutangByNoHp(QStringLiteral("0812")).isEmpty());
        const Row pay = *db->queryOne(QStringLiteral("SELECT * FROM pembayaran_hutang WHERE id_penjualan = ?"), { id });
        QCOMPARE(pay.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Kas Toko"));
    }

    // The pay-off walks the invoices oldest first.
    void payOffSettlesTheOlderInvoiceFirst_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void payOffSettlesTheOlderInvoiceFirst()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        // The newer invoice is inserted first on purpose. A pay-off that followed insertion order
        // instead of the date would settle the wrong one.
        const qint64 newer = creditSale(
            *db, QStringLiteral("INV-2"), QStringLiteral("0812"), QStringLiteral("2026-12-02T10:00:00.000"), 25000, 0);
        const qint64 older = creditSale(
            *db, QStringLiteral("INV-1"), QStringLiteral("0812"), QStringLiteral("2026-12-01T10:00:00.000"), 20000, 0);
        // Of the 30000, 20000 closes the older invoice and the remaining 10000 goes to the newer,
        // leaving 25000 - 10000 = 15000 owed.
        repo->bayarHutangLama(QStringLiteral("0812"), repo->getDefaultJenisKasName(), 30000);
        const Rows open = repo->getHutangByNoHp(QStringLiteral("0812"));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().value(QStringLiteral("id")).toLongLong(), newer);
        QCOMPARE(SaleTexts::owedWhole(open.first()), 15000);
        QCOMPARE(db->queryOne(QStringLiteral("SELECT is_hutang FROM penjualan WHERE id = ?"), { older })
                     ->value(QStringLiteral("is_hutang"))
                     .toInt(),
            0);
    }

    // A split sale is listed under each cash type that took a part, and the
    // sum says what the chosen types took, change handed back from the
    // drawer as the account reads it.
    void filterByCashTypeReadsSplitParts_data()
    {
        // The listed column is in the expected display order, newest first, because this test
        // compares without sorting.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("kas");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<double>("sum");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            // For QRIS the parts count in full: 52000 from S/1 and 20000 from S/2, together 72000.
            // The change given on S/2 does not reduce this share.
            QTest::addRow("%s: QRIS", engine)
                << e << QStringList { QStringLiteral("QRIS") }
                << QStringList { QStringLiteral("S/2"), QStringLiteral("S/1") } << 52000.0 + 20000;
            // 8.000 and 50.000 less the 10.000 change, beside 5.000 in cash.
            QTest::addRow("%s: Kas", engine)
                << e << QStringList { QStringLiteral("Kas") }
                << QStringList { QStringLiteral("K/1"), QStringLiteral("S/2"), QStringLiteral("S/1") }
                << 5000.0 + 8000 + 40000;
            // With both types chosen, S/2 counts 50000 + 20000 - 10000 = 60000 and S/1 counts 8000
            // + 52000 = 60000. Each split sale is listed once although two of its parts match.
            QTest::addRow("%s: both", engine)
                << e << QStringList { QStringLiteral("Kas"), QStringLiteral("QRIS") }
                << QStringList { QStringLiteral("K/1"), QStringLiteral("S/2"), QStringLiteral("S/1") }
                << 5000.0 + 60000 + 60000;
            QTest::addRow("%s: a type no part took", engine)
                << e << QStringList { QStringLiteral("Transfer") } << QStringList {} << 0.0;
        }
    }
    void filterByCashTypeReadsSplitParts()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, kas);
        QFETCH(QStringList, listed);
        QFETCH(double, sum);
        auto db = ZT_OPEN_ENGINE(engine);
        // The amounts follow from the cash type: 60000 for a split sale and 5000 otherwise. The
        // new row's id is returned so that parts can be attached to it.
        const auto sale = [&](const char *faktur, const char *tanggal, const char *jenis, double kembalian) {
            return db->insert(QStringLiteral("penjualan"),
                { { QStringLiteral("no_faktur"), QString::fromLatin1(faktur) },
                    { QStringLiteral("tanggal"), QString::fromLatin1(tanggal) },
                    { QStringLiteral("jenis_kas"), QString::fromLatin1(jenis) },
                    { QStringLiteral("total"), std::strcmp(jenis, "Split") == 0 ? 60000.0 : 5000.0 },
                    { QStringLiteral("bayar"), std::strcmp(jenis, "Split") == 0 ? 60000.0 : 5000.0 },
                    { QStringLiteral("kembalian"), kembalian },
                    { QStringLiteral("status"), QStringLiteral("completed") } });
        };
        const auto part = [&](qint64 id, const char *jenis, double nominal) {
            db->insert(QStringLiteral("penjualan_pembayaran"),
                { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("jenis_kas"), QString::fromLatin1(jenis) },
                    { QStringLiteral("nominal"), nominal } });
        };
        // The two parts add up to exactly the total of 60000, so no change is due.
        const qint64 s1 = sale("S/1", "2026-12-01T09:00:00.000", "Split", 0);
        part(s1, "Kas", 8000);
        part(s1, "QRIS", 52000);
        // The parts add up to 70000 against a total of 60000. The 10000 of change has to come off
        // the cash part, which then counts 40000.
        const qint64 s2 = sale("S/2", "2026-12-01T10:00:00.000", "Split", 10000);
        part(s2, "Kas", 50000);
        part(s2, "QRIS", 20000);
        // This sale has no part rows, so it can be matched just through the cash type stored on
        // the sale itself.
        sale("K/1", "2026-12-01T11:00:00.000", "Kas", 0);
        auto repo = repoFor(engine, *db);
        // No dates are set, so the cash type is the single restriction on the result.
        RiwayatFilter f;
        f.selectedKas = kas;
        const RowTable t = repo->getRiwayatTable(QString(), f);
        QStringList got;
        for (qsizetype r = 0; r < t.rowCount(); ++r)
            got << t.value(r, QStringLiteral("no_faktur")).toString();
        // Left unsorted, so this also checks the order from newest to oldest.
        QCOMPARE(got, listed);
        RiwayatModel model;
        model.setTable(t);
        // With a cash type chosen the sum is the share those types took and not the sales' totals:
        // for "Kas" 53000, although the three listed sales total 125000.
        QCOMPARE(model.sum(), sum);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included after it in
// this same file.
ZORVO_TEST(TstHistoryData)
#include "tst_history_data.moc"
