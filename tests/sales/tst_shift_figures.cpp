/*
 * Checks, on SQLite and on MySQL, that a cashier's shift counts the cash its own till took. A Shop
 * ties the repositories of one engine to one test database and signs cashiers in through
 * AuthService, whose repository and current user are static and so shared by the whole process. A
 * test builds the Shop, signs a cashier in, opens a shift, makes money move, and then reads the
 * shift in two ways: the expected balance per cash type and the net of its movement list. Signing
 * in comes first because the shift takes its user from AuthService and several movements are
 * stored without naming a shift.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/write_key.h"
#include "formats/iso_date.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_konsinyasi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "services/auth_service.h"

#include <QTest>

using namespace sales;

namespace {

// Reads the bytes as Latin-1, so it suits plain column names and values; a UTF-8 literal with an
// emoji would come out as several wrong characters.
QString k(const char *name)
{
    return QString::fromLatin1(name);
}

// Builds the engine's repository behind a base that both engine classes share, so the tests can
// call it without knowing the engine. Base has to be named when the two classes are siblings,
// since a Mysql pointer does not convert to the default, Sqlite.
template<class Sqlite, class Mysql, class Base = Sqlite>
std::unique_ptr<Base> pick(const QString &engine, const DatabaseSource &source)
{
    // Any name other than "mysql" gives the SQLite class, so a misspelt engine would not be
    // noticed here.
    if (engine == QLatin1String("mysql"))
        return std::make_unique<Mysql>(source);
    return std::make_unique<Sqlite>(source);
}

// One shop on one database with two tills: each cashier signs in on their
// own till and opens a shift there. What a till takes while its cashier is
// signed in must reach that shift's expected cash, and no other.
class Shop {
public:
    // Members are initialised in the order they are declared, so source has to stay declared above
    // the repositories that are built from it. The lambda refers to the caller's Database, which
    // therefore has to outlive the Shop; the tests declare db before shop for this reason.
    Shop(const QString &engine, Database &db)
        : db(db)
        , source([&db]() -> Database & { return db; })
        , sales(repoFor(engine, db))
        , expenses(pick<SqliteBiayaRepository, MysqlBiayaRepository, SqlBiayaRepository>(engine, source))
        , returns(pick<SqliteReturRepository, MysqlReturRepository, SqlReturRepository>(engine, source))
        , payouts(pick<SqliteKonsinyasiRepository, MysqlKonsinyasiRepository, SqlKonsinyasiRepository>(engine, source))
        , customers(pick<SqliteKonsumenRepository, MysqlKonsumenRepository, SqlKonsumenRepository>(engine, source))
    {
        // These two are chosen by hand because pick() does not fit them: the auth repository is
        // held in a shared_ptr, as AuthService is given it too, and the SQLite shift repository is
        // built from a KasSesiDao instead of the source itself.
        if (engine == QLatin1String("mysql")) {
            auth = std::make_shared<MysqlAuthRepository>(source);
            shifts = std::make_unique<MysqlKasSesiRepository>(source);
        } else {
            auth = std::make_shared<SqliteAuthRepository>(source);
            shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
        }
        // From here on AuthService looks users up in this shop's database, which signIn() relies
        // on when it inserts a user and then logs that user in.
        AuthService::setAuthRepo(auth);
        seedCashTypes(db);
    }
    // Clears the static AuthService state, so the next data row does not start with a cashier or a
    // repository of a database that is already gone.
    ~Shop() { AuthService::resetForTests(); }

    // A cashier of the shop, signed in on the till in front of them.
    void signIn(const QString &username)
    {
        // The user is created on the first sign-in and reused later, so a test may switch between
        // cashiers freely. The PIN stored here must match the one used for the login below.
        if (!auth->getUserByUsername(username))
            auth->insertUser({ { k("username"), username }, { k("full_name"), username }, { k("role"), k("zorvo") },
                { k("pin"), k("4321") }, { k("is_active"), 1 }, { k("created_at"), IsoDate::now() } });
        // One process plays both tills, so the cashier before has to be signed out first. Their
        // shift is not closed by this and stays open in the database.
        if (AuthService::currentUser())
            AuthService::logout();
        QVERIFY(AuthService::loginWithUsernameAndPIN(username, k("4321")));
    }

    // The signed-in cashier opens a shift with a float of 100,000 in "Kas".
    qint64 openShift(const QDateTime &buka)
    {
        // Needs a signed-in cashier, whose id becomes the owner of the shift. The opening time is
        // passed in so that a test can date the shift back and let its movements fall after it.
        KasSesi s;
        s.userId = AuthService::currentUser().value().id;
        s.waktuBuka = IsoDate::toText(buka);
        s.createdAt = s.waktuBuka;
        KasSesiPembayaran kas;
        kas.jenisKas = k("Kas");
        kas.saldoAwal = 100000;
        return shifts->openSession(s, { kas });
    }

    // Gives the movements per cash type without the float: after one 10,000 sale "Kas" is 10,000,
    // and a caller who wants the drawer's content adds the 100,000. A shift without movements
    // gives an empty map.
    QVariantMap expected(qint64 shift) { return shifts->calculateExpectedBalances(shift, waktuBuka(shift)); }

    // The id must belong to a stored shift, as the result is dereferenced unchecked.
    QString waktuBuka(qint64 shift) { return shifts->getSessionById(shift)->waktuBuka; }

    // Net of the shift's movement list, as the shift report shows it.
    double listed(qint64 shift)
    {
        // Adds up all cash types together, so it equals the "Kas" figure only while a test moves
        // money in no other type.
        double net = 0;
        for (const QVariantMap &m : shifts->getSessionTransactions(shift))
            net += m.value(k("masuk")).toDouble() - m.value(k("keluar")).toDouble();
        return net;
    }

    // An expense as the expense page writes it: today's date, no time.
    void spend(int nominal)
    {
        // Neither a shift nor a cashier is passed along. With a bare date the row cannot be placed
        // between two shifts of the same day by its time, so the expected figures depend on who is
        // signed in when it is stored.
        expenses->insertBiaya(
            { { k("tanggal"), QDate::currentDate().toString(Qt::ISODate) }, { k("kategori"), k("Operasional") },
                { k("deskripsi"), k("Es batu") }, { k("nominal"), nominal }, { k("jenis_kas"), k("Kas") } });
    }

    Database &db;
    DatabaseSource source;
    std::shared_ptr<SqlAuthRepository> auth;
    std::unique_ptr<BaseKasSesiRepository> shifts;
    std::unique_ptr<SqlTransaksiRepository> sales;
    std::unique_ptr<SqlBiayaRepository> expenses;
    std::unique_ptr<SqlReturRepository> returns;
    std::unique_ptr<SqlKonsinyasiRepository> payouts;
    std::unique_ptr<SqlKonsumenRepository> customers;
};

// Writes the row directly, so the customer starts with a savings balance that no shift has taken
// in. The balance has to cover what a test later withdraws or spends from it.
qint64 addCustomer(Database &db, const QString &noHp, double saldo)
{
    return db.insert(k("konsumen"),
        { { k("nama"), k("Bu Rina") }, { k("no_hp"), noHp }, { k("saldo_tabungan"), saldo },
            { k("created_at"), IsoDate::now() } });
}

} // namespace

// Qt Test calls the function ending in _data first and then runs its partner once per row, so each
// scenario runs on both engines with a new database handle and a new Shop.
class TstShiftFigures : public zt::TestCase {
    Q_OBJECT

private slots:
    // The close page shows 110.000 (the float and one 10.000 sale); the owner
    // deletes the sale on another PC while the shift is open; the close the
    // page then sends (system 110.000, counted 110.000) is refused, the shift
    // stays open, and a close against the figures now stored goes through
    // with the system's own figure.
    void aCloseWorksOutItsFiguresWhenStored_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aCloseWorksOutItsFiguresWhenStored()
    {
        // Covers a close that was prepared on figures which have changed since: the repository has
        // to compare the system amount it is sent with what the database says at that moment.
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(engine, *db);
        shop.signIn(k("ani"));
        const qint64 shift = shop.openShift(QDateTime::currentDateTime().addSecs(-3600));
        // The sale is inserted as a bare row, so the link to the shift and the cashier has to be
        // filled in by hand.
        Row sale = saleHeader(k("A/b/0001"), 10000, 10000);
        sale.insert(k("session_id"), shift);
        sale.insert(k("created_by"), AuthService::currentUser().value().id);
        const qint64 id = db->insert(k("penjualan"), sale);
        // 100,000 float plus 10,000 from the sale gives the 110,000 that the page would show.
        const double shown = 100000 + shop.expected(shift).value(k("Kas")).toDouble();
        QCOMPARE(shown, 110000.0);

        // The shift's movements drop from 10,000 to nothing, while the local variable shown keeps
        // the old 110,000.
        QVERIFY(shop.sales->deletePenjualan(id));
        KasSesiPembayaran kas;
        kas.jenisKas = k("Kas");
        kas.saldoAwal = 100000;
        kas.saldoAkhirSistem = shown;
        kas.saldoAkhirAktual = 110000;
        kas.selisih = 0;
        // The counted money agrees with the stale system amount and the difference is 0, so the
        // request is consistent in itself; it can be refused only by working the figure out again.
        QVERIFY_THROWS_EXCEPTION(LimitRefused, shop.shifts->closeSession(shift, { kas }, k("tutup"), IsoDate::now()));
        QCOMPARE(shop.shifts->getSessionById(shift)->status, k("OPEN"));

        // Shown again: 100.000; the cashier counts 110.000 and closes.
        kas.saldoAkhirSistem = 100000 + shop.expected(shift).value(k("Kas")).toDouble();
        // A value that could not come from 110,000 - 100,000, so a stored 999 would reveal that
        // the page's number was copied.
        kas.selisih = 999; // the page's own difference is never stored
        shop.shifts->closeSession(shift, { kas }, k("tutup"), IsoDate::now());
        const Row stored = *db->queryOne(
            k("SELECT saldo_akhir_sistem, saldo_akhir_aktual, selisih FROM kas_sesi_pembayaran WHERE id_kas_sesi = ?"),
            { shift });
        QCOMPARE(stored.value(k("saldo_akhir_sistem")).toDouble(), 100000.0);
        QCOMPARE(stored.value(k("saldo_akhir_aktual")).toDouble(), 110000.0);
        // 110,000 counted less 100,000 from the system leaves a surplus of 10,000.
        QCOMPARE(stored.value(k("selisih")).toDouble(), 10000.0);
    }

    void eachMovementGoesToTheTillThatTookIt_data()
    {
        // The kas column is the change in the drawer as the shift should see it: positive when
        // money comes in, negative when it goes out. An expense of 20,000 is therefore expected as
        // -20000.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("kas");
        const struct {
            const char *kind;
            double kas;
        } kinds[] = {
            { "biaya", -20000 },
            { "cicilan", 25000 },
            { "hutang lama", 25000 },
            { "retur jual", -15000 },
            { "retur beli", 15000 },
            { "setoran konsinyasi", -40000 },
            { "setor tabungan", 30000 },
            { "tarik tabungan", -10000 },
        };
        // Eight kinds on two engines make sixteen rows, and the engine is part of the row name so
        // that a failure tells which one broke.
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const auto &c : kinds)
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + c.kind).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.kind) << c.kas;
        }
    }
    void eachMovementGoesToTheTillThatTookIt()
    {
        // Two shifts are open at the same time and one movement is made by the cashier signed in
        // last. Time and date fit both shifts, so the movement can reach the right one only
        // through the cashier or their shift.
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(double, kas);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(engine, *db);
        const QDateTime now = QDateTime::currentDateTime();
        // A credit sale of three days ago, before either shift.
        Row credit = saleHeader(k("A/b/0001"), 100000, 0);
        // The date replaces the header's own, putting the sale before both shifts; with nothing
        // paid on it, only the instalment made later may show up in a shift.
        credit.insert(k("tanggal"), IsoDate::toText(now.addDays(-3)));
        // The old-debt payment finds this sale by phone number. The savings customer below has
        // another number, so debt and savings stay apart.
        credit.insert(k("no_hp"), k("0812555"));
        credit.insert(k("is_hutang"), 1);
        const qint64 creditSale = db->insert(k("penjualan"), credit);
        const qint64 customer = addCustomer(*db, k("0812777"), 50000);
        const qint64 supplier
            = db->insert(k("pemasok"), { { k("nama"), k("Bu Ani") }, { k("created_at"), IsoDate::now() } });

        // The order matters: budi opens the earlier shift and is then signed out, which leaves ani
        // as the current cashier for the movement below.
        shop.signIn(k("budi"));
        const qint64 other = shop.openShift(now.addSecs(-7200));
        shop.signIn(k("ani"));
        const qint64 mine = shop.openShift(now.addSecs(-3600));

        if (kind == QLatin1String("biaya")) {
            shop.spend(20000);
        } else if (kind == QLatin1String("cicilan")) {
            shop.sales->bayarCicilan(creditSale, k("Kas"), 25000);
        } else if (kind == QLatin1String("hutang lama")) {
            shop.sales->bayarHutangLama(k("0812555"), k("Kas"), 25000);
        } else if (kind.startsWith(QLatin1String("retur"))) {
            // A sales return pays 15,000 out to the customer and a purchase return brings 15,000
            // in, so the same amount is expected with opposite signs. The list of returned lines
            // is empty because only the refund matters here.
            const bool jual = kind == QLatin1String("retur jual");
            shop.returns->insertReturTransaction({},
                { { k("jenis"), jual ? k("JUAL") : k("BELI") }, { k("no_retur"), k("RT-0001") },
                    { k("tanggal"), IsoDate::now() }, { k("total_nominal"), 15000.0 }, { k("jenis_kas"), k("Kas") },
                    { k("keterangan"), k("Rusak") } });
        } else if (kind == QLatin1String("setoran konsinyasi")) {
            // No cash type is set on this request, yet the 40,000 is expected to leave "Kas".
            SetoranKonsinyasiRequest r;
            r.idPemasok = supplier;
            r.totalSetoran = 40000;
            r.createdBy = AuthService::currentUser().value().id;
            shop.payouts->setorKonsinyasi(r);
        } else if (kind == QLatin1String("setor tabungan")) {
            SetorTabunganRequest r;
            r.idKonsumen = customer;
            r.nominal = 30000;
            r.jenisKas = k("Kas");
            r.catatan = k("Setor tunai");
            shop.customers->setorTabungan(r);
        } else {
            // This last branch takes whatever kind was not matched above. A new kind in the table
            // needs its own branch, or it would run as a withdrawal of 10,000.
            TarikTabunganRequest r;
            r.idKonsumen = customer;
            r.nominal = 10000;
            r.jenisKas = k("Kas");
            shop.customers->tarikTabungan(r);
        }

        const QVariantMap expected = shop.expected(mine);
        QCOMPARE(expected.value(k("Kas")).toDouble(), kas);
        // A single key means that the amount was not booked under a second cash type as well.
        QCOMPARE(expected.size(), 1);
        // The balance and the list come from separate repository calls, so both are checked for
        // the same net.
        QCOMPARE(shop.listed(mine), kas);
        // The other till was open the whole time, on the same day.
        QVERIFY2(shop.expected(other).isEmpty(), qPrintable(kind));
        QVERIFY(shop.shifts->getSessionTransactions(other).isEmpty());
    }

    void twoShiftsOfOneDayEachCountTheirOwnExpenses_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void twoShiftsOfOneDayEachCountTheirOwnExpenses()
    {
        // One cashier's shift is closed before the next opens on the same day. An expense carries
        // only the date, so a shift that gathered expenses by day would take in the other one's
        // too.
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(engine, *db);
        const QDateTime now = QDateTime::currentDateTime();

        shop.signIn(k("ani"));
        const qint64 morning = shop.openShift(now.addSecs(-120));
        shop.spend(20000);
        KasSesiPembayaran kas;
        kas.jenisKas = k("Kas");
        // 100,000 float less the 20,000 expense; any other system figure would not agree with the
        // stored movements at the close.
        kas.saldoAkhirSistem = 80000;
        kas.saldoAkhirAktual = 80000;
        shop.shifts->closeSession(morning, { kas }, QString(), IsoDate::now());

        shop.signIn(k("budi"));
        // Dated a minute back, this shift starts before the moment the morning shift was closed.
        // The two periods overlap, and the 20,000 still has to stay out of this one.
        const qint64 afternoon = shop.openShift(now.addSecs(-60));
        QVERIFY(shop.expected(afternoon).isEmpty());
        shop.spend(5000);
        QCOMPARE(shop.expected(afternoon).value(k("Kas")).toDouble(), -5000.0);
        QCOMPARE(shop.listed(afternoon), -5000.0);
        // The closed morning shift's report keeps only its own expense.
        QCOMPARE(shop.listed(morning), -20000.0);
        QCOMPARE(shop.expected(morning).value(k("Kas")).toDouble(), -20000.0);
    }

    void aSaleCountsOnlyTheCashItTook_data()
    {
        // The kas column is what should stay in the drawer. Savings spent on a sale bring no cash,
        // change handed back leaves again, and change moved into savings stays: 150,000 tendered
        // for 100,000 keeps all 150,000.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("savings");
        QTest::addColumn<bool>("changeToSavings");
        QTest::addColumn<double>("kas");
        for (const char *engine : { "sqlite", "mysql" }) {
            // Names the row and fills the engine column, then hands back the row so that the other
            // five values can be streamed in the order the columns were added.
            const auto row = [engine](const char *name) -> QTestData & {
                return QTest::newRow(QByteArray(QByteArray(engine) + ' ' + name).constData())
                    << QString::fromLatin1(engine);
            };
            row("part from savings") << 100000.0 << 40000.0 << 60000.0 << false << 40000.0;
            row("all from savings") << 50000.0 << 0.0 << 50000.0 << false << 0.0;
            row("change into savings") << 100000.0 << 150000.0 << 0.0 << true << 150000.0;
            row("change given back") << 100000.0 << 120000.0 << 0.0 << false << 100000.0;
        }
    }
    void aSaleCountsOnlyTheCashItTook()
    {
        QFETCH(QString, engine);
        QFETCH(double, total);
        QFETCH(double, cash);
        QFETCH(double, savings);
        QFETCH(bool, changeToSavings);
        QFETCH(double, kas);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(engine, *db);
        const qint64 customer = addCustomer(*db, k("0812777"), 80000);
        shop.signIn(k("ani"));
        const qint64 shift = shop.openShift(QDateTime::currentDateTime().addSecs(-600));

        // The sale as the till stores it: bayar holds cash and savings, at
        // most the total; the change goes back or into savings.
        const double tendered = cash + savings;
        // Never below zero. For "change into savings" this is 150,000 - 100,000 = 50,000, while
        // bayar is capped at the total of 100,000.
        const double change = std::max(0.0, tendered - total);
        SaleToSave sale;
        sale.header = saleHeader(k("A/b/0002"), total, std::min(tendered, total));
        sale.header.insert(k("nama"), k("Bu Rina"));
        sale.header.insert(k("no_hp"), k("0812777"));
        sale.header.insert(k("session_id"), shift);
        sale.header.insert(k("kembalian"), changeToSavings ? 0.0 : change);
        sale.header.insert(k("bayar_tabungan"), savings);
        sale.header.insert(k("kembalian_ke_tabungan"), changeToSavings ? change : 0.0);
        // The savings records refer to the sale by its id, which exists only once the sale is
        // stored; the callback receives it. Locals are captured by reference, which holds because
        // the sale is saved before this function returns.
        sale.alsoStore = [&](const SavedSale &s) {
            if (savings > 0) {
                PakaiTabunganRequest r;
                r.idKonsumen = customer;
                r.idPenjualan = s.id;
                r.nominal = savings;
                r.sessionId = shift;
                shop.customers->pakaiTabunganBelanja(r);
            }
            if (changeToSavings) {
                // The 50,000 of change appears both in the sale's header and in this deposit, but
                // it is the same money. The shift must reach 100,000 + 50,000 = 150,000, not
                // 200,000.
                SetorTabunganRequest r;
                r.idKonsumen = customer;
                r.nominal = change;
                r.jenis = k("KEMBALIAN");
                r.jenisKas = k("Kas");
                r.idPenjualan = s.id;
                r.sessionId = shift;
                shop.customers->setorTabungan(r);
            }
        };
        shop.sales->simpanPenjualanLengkap(sale);

        // The default of 0 serves the sale paid wholly from savings, where "Kas" may have no entry
        // because no cash moved.
        QCOMPARE(shop.expected(shift).value(k("Kas"), 0.0).toDouble(), kas);
        QCOMPARE(shop.listed(shift), kas);
    }
};

ZORVO_TEST(TstShiftFigures)
#include "tst_shift_figures.moc"
