/*
 * Exercises sales returns on invoices whose lines must be counted and refunded separately, first
 * through ReturJualController on a SQLite or MySQL database and last through the page's own
 * widgets. A test seeds a sale, looks the invoice up, adds units line by line and stores the
 * return, then looks the invoice up again to see what is left. Refund totals, stock, the shift's
 * cash balance and the journal are checked against hand-worked figures. Signing in comes before
 * any controller use, and cleanup() drops that sign-in, so tests share no state.
 */
#include "../shell/menu_fixture.h"
#include "engines.h"
#include "screenshot_ui.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/database_provider.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "screens/shell/shell_dialog.h"
#include "screens/stock/retur_jual_page.h"
#include "services/auth_service.h"
#include "stock/retur_jual_controller.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// INV-2 holds Kopi twice: 2 at 10.000 and, as a second line, 3 at 8.000.
qint64 twoLinesOfKopi(Database &db, qint64 *kopi)
{
    *kopi = ct::addProduk(
        db, { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("current_stock"), 5.0 } });
    // Captures by reference, so it has to come after addProduk has filled in *kopi. Both calls
    // therefore carry the same product id and differ just in price and quantity, which leaves the
    // line as the one thing that tells them apart.
    const auto line = [&](double jumlah, double harga) {
        return Row { { QStringLiteral("id_produk"), *kopi }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
            { QStringLiteral("harga"), harga }, { QStringLiteral("jumlah"), jumlah },
            { QStringLiteral("subtotal"), jumlah * harga } };
    };
    // The total is the sum of the two lines, 2 x 10.000 + 3 x 8.000 = 44.000, so no invoice
    // discount is involved. Tests address the lines by this order: index 0 is the 10.000 line,
    // index 1 the 8.000 one.
    return ct::addSale(db,
        { { QStringLiteral("no_faktur"), QStringLiteral("INV-2") }, { QStringLiteral("total"), 44000.0 } },
        { line(2, 10000), line(3, 8000) });
}

double num(Database &db, const QString &sql, const QVariantList &argsReturJualLines = {})
{
    return db.scalar(sql, argsReturJualLines).toDouble();
}

// "9667 9667 9666": whole rupiah, a blank between.
QString wholeTexts(const QList<double> &values)
{
    QStringList out;
    // Zero decimals make the comparison exact text instead of floating point. A -1 from
    // returnInSteps comes out as "-1", so a failed step stands out at its own position.
    for (double v : values)
        out << QString::number(v, 'f', 0);
    return out.join(u' ');
}

// A sale of one line per product, "3x10000 2x5000", less an invoice
// discount, paid in Kas; each line cost 60 % of its price.
qint64 saleOfLines(Database &db, const QString &lines, double diskon, const QVariant &shift = {})
{
    // Parses the text form and builds the rows in one pass. "3x10000 2x5000" gives subtotals
    // 30.000 and 10.000 and a sum of 40.000, from which the discount is taken once, at the end.
    QList<Row> rows;
    double sum = 0;
    int n = 0;
    for (const QString &l : lines.split(u' ', Qt::SkipEmptyParts)) {
        const double jumlah = l.section(u'x', 0, 0).toDouble();
        const double harga = l.section(u'x', 1, 1).toDouble();
        const QString nama = QStringLiteral("Barang %1").arg(++n);
        // A separate product per line, unlike twoLinesOfKopi: here the amounts are under test, not
        // the telling apart of lines with one product.
        const qint64 id = ct::addProduk(db, { { QStringLiteral("nama"), nama } });
        rows << Row { { QStringLiteral("id_produk"), id }, { QStringLiteral("nama_produk"), nama },
            { QStringLiteral("harga"), harga }, { QStringLiteral("jumlah"), jumlah },
            { QStringLiteral("subtotal"), jumlah * harga }, { QStringLiteral("harga_modal"), harga * 0.6 } };
        sum += jumlah * harga;
    }
    // The fixed number INV-9 is the one returnInSteps looks up, so a test calls this once per
    // database. The date lies 30 minutes back, after the opening of a shift started an hour ago
    // and before the returns. Total and payment stop at zero: 2.000 of lines less 5.000 stores 0,
    // not -3.000. Without a shift argument session_id is null.
    return ct::addSale(db,
        { { QStringLiteral("no_faktur"), QStringLiteral("INV-9") },
            { QStringLiteral("tanggal"), IsoDate::toText(QDateTime::currentDateTime().addSecs(-1800)) },
            { QStringLiteral("subtotal"), sum }, { QStringLiteral("diskon_nominal"), diskon },
            { QStringLiteral("total"), std::max(0.0, sum - diskon) },
            { QStringLiteral("bayar"), std::max(0.0, sum - diskon) },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("is_hutang"), 0 },
            { QStringLiteral("session_id"), shift } },
        rows);
}

// Returns through the page's controller, "0:2,1:1 0:1": a return per
// blank-separated group, "line:quantity" per sale line in it. Each refund
// as the page shows it before the return is stored must be the one stored.
QList<double> returnInSteps(ReturJualController &c, Database &db, const QString &steps)
{
    QList<double> refunds;
    int second = 0;
    // Groups run strictly in order, because what a return refunds depends on the units and amounts
    // that earlier ones already took from the line.
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        // A fresh lookup before each group makes the controller count the returns stored so far.
        // It answers with an empty string on success; anything else ends the run with an empty
        // list, which fails the caller's comparison.
        if (!c.cariFaktur(QStringLiteral("INV-9")).isEmpty())
            return {};
        for (const QString &part : step.split(u',')) {
            const int line = part.section(u':', 0, 0).toInt();
            // plus() adds one unit per call, so a quantity is reached by repeating it: "0:2,1:1"
            // calls plus(0) twice and plus(1) once, all within one return.
            for (int q = part.section(u':', 1, 1).toInt(); q > 0; --q)
                c.plus(line);
        }
        // Starts at a value no refund has, so an items() call that left the total untouched would
        // show up as a mismatch. It must be read before proses(), while the chosen quantities are
        // still pending.
        double shown = -1;
        c.items(&shown);
        // The growing offset gives successive returns distinct, rising times even when the loop
        // runs them within the same second.
        c.proses(QDateTime::currentDateTime().addSecs(++second));
        // The newest id is the return just stored. Its header total and the sum of its detail rows
        // are read separately, so a rounding difference between the two is caught as well as one
        // against the shown amount.
        const double stored = num(db, QStringLiteral("SELECT total_nominal FROM retur ORDER BY id DESC LIMIT 1"));
        const double lines = num(
            db, QStringLiteral("SELECT SUM(subtotal) FROM retur_detail WHERE id_retur = (SELECT MAX(id) FROM retur)"));
        // Exact comparison of doubles works here because refunds are whole rupiah, which a double
        // holds without error.
        if (shown != stored || lines != stored)
            qWarning() << "shown" << shown << "stored" << stored << "its lines" << lines;
        // A mismatch is recorded as -1 and the loop goes on, so the caller's failure text still
        // shows the refunds of the later steps.
        refunds << (shown == stored && lines == stored ? stored : -1);
    }
    return refunds;
}

} // namespace

// Two lines of one product in a sale each offer their own quantity and refund
// their own unit amount, in this return and in the next ones.
class TstReturJualLines : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<ShellSession> m_shell; // the sign-in the permission checks read

private slots:
    // Qt Test calls this after each data row, also when a QCOMPARE has left the test early, so
    // neither the sign-in nor an open dialog reaches the next row.
    void cleanup()
    {
        m_shell.reset();
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void eachLineOffersItsOwnQuantity_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Sells 2 and 3 units of one product on two lines, returns 1 and 3 of them, then the last one.
    // Counting by product instead of by line would offer 5 units or mix the two prices, and the
    // checks on returnable() and harga_satuan would fail.
    void eachLineOffersItsOwnQuantity()
    {
        QFETCH(QString, engine);
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
        auto db = ZT_OPEN_ENGINE(engine);
        qint64 kopi = 0;
        twoLinesOfKopi(*db, &kopi);
        auto repo = ct::repository<BaseReturRepository, SqliteReturRepository, MysqlReturRepository>(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-2")), QString());
        QCOMPARE(c.returnable(0), 2.0);
        QCOMPARE(c.returnable(1), 3.0);

        for (int i = 0; i < 4; ++i)
            c.plus(1); // the fourth is past what the line sold
        c.plus(0);
        QCOMPARE(c.returQty(1), 3.0);
        QCOMPARE(c.returQty(0), 1.0);
        double total = 0;
        const Rows items = c.items(&total);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].value(QStringLiteral("harga_satuan")).toDouble(), 8000.0);
        QCOMPARE(items[1].value(QStringLiteral("harga_satuan")).toDouble(), 10000.0);
        QCOMPARE(total, 3 * 8000.0 + 10000.0);
        c.proses(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
        // Stock starts at 5 after the sale is seeded, and the 3 + 1 returned units bring it to 9.
        // Both lines add to the same product.
        QCOMPARE(num(*db, QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }), 9.0);
        QCOMPARE(num(*db, QStringLiteral("SELECT total_nominal FROM retur")), 34000.0);

        // The next lookup lays each returned unit back on its own line.
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-2")), QString());
        QCOMPARE(c.detailItems().at(0).value(QStringLiteral("qty_retur")).toDouble(), 1.0);
        QCOMPARE(c.detailItems().at(1).value(QStringLiteral("qty_retur")).toDouble(), 3.0);
        QCOMPARE(c.returnable(0), 1.0);
        QCOMPARE(c.returnable(1), 0.0);
        QVERIFY(c.plus(1).isEmpty());
        QCOMPARE(c.returQty(1), 0.0);
        c.plus(0);
        c.proses(QDateTime(QDate(2026, 12, 1), QTime(11, 5)));
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-2")), QString());
        QCOMPARE(c.returnable(0), 0.0);
        QCOMPARE(c.returnable(1), 0.0);
        // All 5 sold units are back: 9 from the first return plus 1.
        QCOMPARE(num(*db, QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }), 10.0);
    }

    // The customer paid the lines less the invoice discount: a returned unit
    // gives back its share of that discount too, and the next lookup still
    // lays it on its own line.
    void refundTakesTheInvoiceDiscountOff_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("diskon");
        QTest::addColumn<double>("unitKopi");
        QTest::addColumn<double>("refund");
        // The rows are spelled out per engine instead of using addEngineRows(), because each
        // engine is combined with three discounts. The refund column is three times unitKopi: one
        // Kopi plus one Teh, which costs twice as much.
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            QTest::addRow("%s no invoice discount", e) << engine << 0.0 << 10000.0 << 30000.0;
            // 4.000 off 40.000 of lines: each line keeps 90 %.
            QTest::addRow("%s invoice discount", e) << engine << 4000.0 << 9000.0 << 27000.0;
            // A discount above what the lines came to leaves nothing paid.
            QTest::addRow("%s discount of the whole sale", e) << engine << 50000.0 << 0.0 << 0.0;
        }
    }
    void refundTakesTheInvoiceDiscountOff()
    {
        QFETCH(QString, engine);
        QFETCH(double, diskon);
        QFETCH(double, unitKopi);
        QFETCH(double, refund);
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 kopi = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Kopi") } });
        const qint64 teh = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Teh") } });
        const auto line = [](qint64 id, const char *nama, double jumlah, double harga) {
            return Row { { QStringLiteral("id_produk"), id },
                { QStringLiteral("nama_produk"), QString::fromLatin1(nama) }, { QStringLiteral("harga"), harga },
                { QStringLiteral("jumlah"), jumlah }, { QStringLiteral("subtotal"), jumlah * harga } };
        };
        // The lines come to 20.000 each, 40.000 together. With 4.000 off, 36.000 was paid; with
        // 50.000 off, the total is held at 0.
        ct::addSale(*db,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-3") }, { QStringLiteral("subtotal"), 40000.0 },
                { QStringLiteral("diskon_nominal"), diskon },
                { QStringLiteral("total"), std::max(0.0, 40000.0 - diskon) } },
            { line(kopi, "Kopi", 2, 10000), line(teh, "Teh", 1, 20000) });
        auto repo = ct::repository<BaseReturRepository, SqliteReturRepository, MysqlReturRepository>(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-3")), QString());
        // One of two Kopi and the only Teh, so the sale ends up with a partly returned line beside
        // a finished one.
        c.plus(0);
        c.plus(1);
        double total = 0;
        const Rows items = c.items(&total);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].value(QStringLiteral("harga_satuan")).toDouble(), unitKopi);
        QCOMPARE(items[0].value(QStringLiteral("subtotal")).toDouble(), unitKopi);
        // Teh at 20.000 keeps the same share as Kopi at 10.000. In the 4.000 row that is 18.000
        // against 9.000, together the expected 27.000.
        QCOMPARE(items[1].value(QStringLiteral("subtotal")).toDouble(), 2 * unitKopi);
        QCOMPARE(total, refund);
        c.proses(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
        QCOMPARE(num(*db, QStringLiteral("SELECT total_nominal FROM retur")), refund);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-3")), QString());
        // Quantities count whatever the money was: in the row where the discount swallows the sale
        // the refund is 0, yet the returned units must still be used up.
        QCOMPARE(c.detailItems().at(0).value(QStringLiteral("qty_retur")).toDouble(), 1.0);
        QCOMPARE(c.detailItems().at(1).value(QStringLiteral("qty_retur")).toDouble(), 1.0);
        QCOMPARE(c.returnable(0), 1.0);
        QCOMPARE(c.returnable(1), 0.0);
    }

    // Each return refunds its units' share of what was paid for the line in
    // whole rupiah; the return that takes a line's last unit takes what is
    // left of it, so the refunds of a line add up to what was paid for it,
    // never to a rupiah more.
    void refundsOfALineAddUpToWhatWasPaid_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<double>("diskon");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("refunds");
        QTest::addColumn<QString>("paid"); // per line
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            // Streams the engine straight away, so the values that follow start at the lines
            // column and must keep the column order: lines, diskon, steps, refunds, paid.
            const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s %s", e, name) << engine; };
            // 29.000 paid for three: 9.666,67 each.
            row("unit by unit") << QStringLiteral("3x10000") << 1000.0 << QStringLiteral("0:1 0:1 0:1")
                                << QStringLiteral("9667 9667 9666") << QStringLiteral("29000");
            // Two thirds of 29.000 is 19.333,33, rounded to 19.333; the last unit then takes the
            // remaining 9.667 and not the 9.667 + 9.667 that rounding unit by unit would give for
            // the first two.
            row("two, then the last") << QStringLiteral("3x10000") << 1000.0 << QStringLiteral("0:2 0:1")
                                      << QStringLiteral("19333 9667") << QStringLiteral("29000");
            row("all at once") << QStringLiteral("3x10000") << 1000.0 << QStringLiteral("0:3")
                               << QStringLiteral("29000") << QStringLiteral("29000");
            // 1.000 off 10.000: 6.300 and 2.700 paid, 900 a unit.
            row("two lines in parts") << QStringLiteral("7x1000 3x1000") << 1000.0 << QStringLiteral("0:4 1:2 0:3 1:1")
                                      << QStringLiteral("3600 1800 2700 900") << QStringLiteral("6300 2700");
            // 1.234 off 10.000: 6.136,2 and 2.629,8 of the 8.766 paid; the
            // lines take 6.136 and 2.630 so they add up to it.
            row("uneven share") << QStringLiteral("7x1000 3x1000") << 1234.0 << QStringLiteral("0:3 1:2 0:3,1:1 0:1")
                                << QStringLiteral("2630 1753 3507 876") << QStringLiteral("6136 2630");
            // Nothing was paid beyond the discount: nothing comes back.
            row("discount of the whole sale") << QStringLiteral("2x1000") << 5000.0 << QStringLiteral("0:1 0:1")
                                              << QStringLiteral("0 0") << QStringLiteral("0");
        }
    }
    void refundsOfALineAddUpToWhatWasPaid()
    {
        QFETCH(QString, engine);
        QFETCH(QString, lines);
        QFETCH(double, diskon);
        QFETCH(QString, steps);
        QFETCH(QString, refunds);
        QFETCH(QString, paid);
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
        auto db = ZT_OPEN_ENGINE(engine);
        saleOfLines(*db, lines, diskon);
        auto repo = ct::repository<BaseReturRepository, SqliteReturRepository, MysqlReturRepository>(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(wholeTexts(returnInSteps(c, *db, steps)), refunds);

        // Laid back on the lines, each line's refunds are what was paid for it.
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-9")), QString());
        QList<double> perLine;
        for (int i = 0; i < c.detailItems().size(); ++i) {
            // The steps of each data row return all units sold, so nothing may be left on a line,
            // and its refunds must equal the paid column.
            QCOMPARE(c.returnable(i), 0.0);
            perLine << c.detailItems().at(i).value(QStringLiteral("nominal_retur")).toDouble();
        }
        QCOMPARE(wholeTexts(perLine), paid);
    }

    // The shift and the books take each stored refund: returning a sale unit
    // by unit leaves the shift's Kas and the books' Kas where they were.
    void unitByUnitReturnsLeaveKasEven_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void unitByUnitReturnsLeaveKasEven()
    {
        QFETCH(QString, engine);
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
        auto db = ZT_OPEN_ENGINE(engine);
        // Built by hand because the two constructors differ: the SQLite repository takes a
        // KasSesiDao, the MySQL one the source itself.
        std::unique_ptr<BaseKasSesiRepository> shifts;
        if (engine == QLatin1String("mysql"))
            shifts = std::make_unique<MysqlKasSesiRepository>(ct::sourceOf(*db));
        else
            shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(ct::sourceOf(*db)));
        KasSesi s;
        // Needs the sign-in above, as there is no current user to take the id from otherwise.
        s.userId = AuthService::currentUser().value().id;
        // The signed-in cashier is a user of this database too.
        if (!db->queryOne(QStringLiteral("SELECT id FROM users WHERE id = ?"), { s.userId }))
            db->insert(QStringLiteral("users"),
                { { QStringLiteral("id"), s.userId }, { QStringLiteral("username"), QStringLiteral("admin1") },
                    { QStringLiteral("full_name"), QStringLiteral("Admin") },
                    { QStringLiteral("role"), QStringLiteral("admin") },
                    { QStringLiteral("pin"), QStringLiteral("4321") }, { QStringLiteral("is_active"), 1 },
                    { QStringLiteral("created_at"), IsoDate::now() } });
        // An hour back puts the opening before the sale, which saleOfLines dates 30 minutes ago,
        // and before the returns, dated from now on. The balance is calculated from this time.
        s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-3600));
        s.createdAt = s.waktuBuka;
        KasSesiPembayaran float_;
        float_.jenisKas = QStringLiteral("Kas");
        float_.saldoAwal = 100000;
        const qint64 shift = shifts->openSession(s, { float_ });
        // Asks the repository anew on each call, so the same lambda serves before the sale, after
        // it and after the returns. A missing Kas entry counts as 0.
        const auto kas = [&] {
            return shifts->calculateExpectedBalances(shift, s.waktuBuka).value(QStringLiteral("Kas"), 0.0).toDouble();
        };
        // Taken after the shift is open but before the sale, so the later checks measure only what
        // the sale and its returns move.
        const double before = kas();

        saleOfLines(*db, QStringLiteral("3x10000"), 1000, shift);
        QCOMPARE(kas(), before + 29000);
        auto repo = ct::repository<BaseReturRepository, SqliteReturRepository, MysqlReturRepository>(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(wholeTexts(returnInSteps(c, *db, QStringLiteral("0:1 0:1 0:1"))), QStringLiteral("9667 9667 9666"));
        // The returns were never given the shift by this test, yet all three must be stored under
        // it, or its balance would not fall.
        QCOMPARE(num(*db, QStringLiteral("SELECT COUNT(*) FROM retur WHERE session_id = ?"), { shift }), 3.0);
        // 9.667 + 9.667 + 9.666 = 29.000, exactly what the sale brought in. Rounding each unit up
        // to 9.667 would leave the shift one rupiah short.
        QCOMPARE(kas(), before);

        auto books
            = ct::repository<BaseAkuntansiRepository, SqliteAkuntansiRepository, MysqlAkuntansiRepository>(engine, *db);
        // The journal is filled from the stored transactions, so this has to run after the sale
        // and all returns and before the queries below.
        AccountingService(*books, ct::sourceOf(*db)).syncTransactionsToJournal();
        QList<double> paidBack;
        // The credits on 1-1001 are the refunds as booked. Ordering by journal id lines them up
        // with the order in which the returns were made.
        for (const Row &r : db->query(QStringLiteral("SELECT d.kredit FROM jurnal_detail d JOIN jurnal j "
                                                     "ON j.id = d.id_jurnal WHERE j.tipe_referensi = 'RETUR' "
                                                     "AND d.kode_akun = '1-1001' ORDER BY j.id")))
            paidBack << rowval::textform::real(r.value(QStringLiteral("kredit")));
        QCOMPARE(wholeTexts(paidBack), QStringLiteral("9667 9667 9666"));
        // A sum of zero means the sale's entries and those of the three returns cancel on the
        // account: on 1-1001 the credits of 29.000 need debits of the same amount.
        for (const char *account : { "1-1001", "4-1001" })
            QCOMPARE(num(*db, QStringLiteral("SELECT SUM(debit) - SUM(kredit) FROM jurnal_detail WHERE kode_akun = ?"),
                         { QString::fromLatin1(account) }),
                0.0);
    }

    void pageCountsTheChosenLine()
    {
        MenuSession s(QStringLiteral("admin"));
        // The page is created by the catalog and not handed a database here, so the sale is seeded
        // in the provider's shared one, before the page opens.
        Database &db = DatabaseProvider::instance().database();
        qint64 kopi = 0;
        twoLinesOfKopi(db, &kopi);
        s.app.push(ScreenCatalog::create(QStringLiteral("ReturJualPage")));
        ShellSession::settle();
        // The cast gives null if another screen is on top, and the check after it stops the test
        // before the pointer is used.
        auto *page = qobject_cast<ReturJualPage *>(s.app.currentScreen());
        QVERIFY(page);
        zt::ui::type(page, "returJualFaktur", QStringLiteral("INV-2"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualCari"));
        auto *table = zt::ui::need<QTableView>(page, "returJualItems");
        QCOMPARE(table->model()->rowCount(), 2);
        // Column 4 carries the limit of the line and column 3 the chosen quantity. Limits of 2 and
        // 3, not 5, show that the page keeps the lines apart too.
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("Max: 2"));
        QCOMPARE(table->model()->index(1, 4).data().toString(), QStringLiteral("Max: 3"));
        // The click goes to the viewport because visualRect() is in viewport coordinates. It makes
        // the second line current, the one the plus button then acts on.
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 1)).center());
        ShellSession::settle();
        auto *plus = zt::ui::need<QPushButton>(page, "returJualPlus");
        for (int i = 0; i < 3; ++i)
            zt::ui::tap(plus);
        QCOMPARE(table->model()->index(1, 3).data().toString(), QStringLiteral("3"));
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("0"));
        // At 3 of 3 the button goes grey, so the page blocks a fourth unit itself instead of
        // relying on plus() to ignore it.
        QVERIFY(!plus->isEnabled());
        zt::saveScreenshot(&s.app, QStringLiteral("sales_return_two_lines"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualProses"));
        auto *confirm = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(confirm);
        // 3 x 8.000. Pricing by product could have picked the first line's 10.000 and shown Rp
        // 30.000.
        QCOMPARE(zt::ui::need<QLabel>(confirm, "returKonfirmasiTotal")->text(), QStringLiteral("Rp 24.000"));
        // Its title is shown whole, inside and in room enough for a frame.
        auto *title = zt::ui::need<QLabel>(confirm, "returKonfirmasiTitle");
        QCOMPARE(title->text(), QStringLiteral("Konfirmasi Retur Jual"));
        QVERIFY(title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
        QVERIFY(confirm->width() >= confirm->fontMetrics().horizontalAdvance(confirm->windowTitle()) + 120);
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "returKonfirmasiProses"));
        QVERIFY(zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil")));
        // Read only after the success dialog is up: stock 5 plus the 3 units returned.
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble(), 8.0);
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code that finds the test slots would not be linked.
ZORVO_TEST(TstReturJualLines)
#include "tst_retur_jual_lines.moc"
