#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "models/kas_sesi.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "services/auth_service.h"

#include <QRegularExpression>
#include <QTest>

using namespace till;

namespace {

// The tables that grow with the shop: a read of one of them without a WHERE
// costs what the catalogue or the history costs.
bool readsGrowingTableWhole(const QString &sql)
{
    static const QRegularExpression from(
        QStringLiteral("\\bFROM\\s+(produk|penjualan|penjualan_detail|inventory|konsumen)\\b(?!_)"),
        QRegularExpression::CaseInsensitiveOption);
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && from.match(sql).hasMatch()
        && !sql.contains(QLatin1String("WHERE"), Qt::CaseInsensitive);
}

bool opensUnit(const QString &sql)
{
    return sql.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)
        || sql.startsWith(QLatin1String("START TRANSACTION"), Qt::CaseInsensitive);
}

// Statements of one save, split at the outermost unit of work.
struct SaveTrace {
    QStringList before, inside, after;
    explicit SaveTrace(const QStringList &all)
    {
        const qsizetype open = std::find_if(all.cbegin(), all.cend(), opensUnit) - all.cbegin();
        const qsizetype commit = all.lastIndexOf(QStringLiteral("COMMIT"));
        before = all.mid(0, open);
        inside = all.mid(open, commit - open + 1);
        after = commit < 0 ? QStringList() : all.mid(commit + 1);
    }
    static qsizetype count(const QStringList &part, const QString &needle)
    {
        return std::count_if(
            part.cbegin(), part.cend(), [&](const QString &s) { return s.contains(needle, Qt::CaseInsensitive); });
    }
};

struct Tracing {
    Database &db;
    QStringList statements;
    explicit Tracing(Database &d)
        : db(d)
    {
        db.traceStatementsForTests(&statements);
    }
    ~Tracing() { db.traceStatementsForTests(nullptr); }
};

} // namespace

class TstTillSaveReads : public zt::TestCase {
    Q_OBJECT

private slots:
    // A sale, a held bill and a stored sale saved again with a line removed:
    // after the COMMIT the till reads no growing table whole, and its tiles
    // show the stock each moved product is left with.
    void saveReadsOnlyWhatItMoved_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const char *kind : { "sale", "held bill", "edit" })
                QTest::addRow("%s %s", engine, kind) << QString::fromLatin1(engine) << QString::fromLatin1(kind);
        }
    }
    void saveReadsOnlyWhatItMoved()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 12500);
        const qint64 teh = t.addProduct(QStringLiteral("Teh"), 8, 5000);
        const qint64 gula = t.addProduct(QStringLiteral("Gula"), 20, 15000);
        t.start();
        PenjualanController::TambahArgs two;
        two.jumlah = 2;
        if (kind == QLatin1String("edit")) {
            QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), two));
            QVERIFY(t.c->tambahAtauEditProduk(t.product(gula)));
            t.c->setBayarText(QStringLiteral("40.000"));
            QVERIFY(t.c->simpanTransaksi(false));
            const qint64 sold = t.db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan")).toLongLong();
            QVERIFY(t.c->reloadTransaksi(sold));
            QCOMPARE(t.c->keranjang().size(), 2);
            t.c->hapusItem(1); // the sugar goes back on the shelf
            QVERIFY(t.c->tambahAtauEditProduk(t.product(teh)));
        } else {
            QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), two));
            QVERIFY(t.c->tambahAtauEditProduk(t.product(teh)));
        }
        // Another PC sold sugar meanwhile (edit: after the reload): the till
        // need not know it before the next tap, but a figure it shows for
        // what this sale moved is the stored one.
        Tracing trace(*t.db);
        if (kind == QLatin1String("held bill")) {
            t.c->setNama(QStringLiteral("Meja 2"));
            QVERIFY(t.c->simpanOpenBill());
        } else {
            t.c->setBayarText(QStringLiteral("50.000"));
            QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'\n')));
        }
        const SaveTrace save(trace.statements);
        QVERIFY2(!save.after.isEmpty() || !save.inside.isEmpty(), "no unit of work traced");
        for (const QString &sql : save.after)
            QVERIFY2(!readsGrowingTableWhole(sql), qPrintable(QStringLiteral("read after COMMIT: ") + sql));
        QVERIFY2(
            SaveTrace::count(save.after, QStringLiteral("FROM jenis_kas")) <= 1, qPrintable(save.after.join(u'\n')));

        for (const qint64 id : { kopi, teh, gula }) {
            const auto shown = t.c->produkById(id);
            QVERIFY(shown);
            QCOMPARE(shown->value(QStringLiteral("current_stock")).toDouble(), t.stockOf(id));
        }
        QCOMPARE(t.stockOf(kopi), 8.0);
        QCOMPARE(t.stockOf(teh), 7.0);
        QCOMPARE(t.stockOf(gula), 20.0);
    }

    // The invoice number is read once, inside the sale's unit of work, and
    // the shift is looked up once (without shifts too: her shift on another
    // till still keeps this drawer's sale out of it).
    void saveAsksEachThingOnce_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("shifts");
        for (const char *engine : { "sqlite", "mysql" }) {
            QTest::addRow("%s shifts off", engine) << QString::fromLatin1(engine) << false;
            QTest::addRow("%s shifts on", engine) << QString::fromLatin1(engine) << true;
        }
    }
    void saveAsksEachThingOnce()
    {
        QFETCH(QString, engine);
        QFETCH(bool, shifts);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_zorvo_sesi"), shifts);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 12500);
        if (shifts) {
            KasSesi s;
            s.userId = AuthService::currentUser().value().id;
            s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-60));
            s.createdAt = s.waktuBuka;
            KasSesiPembayaran p;
            p.jenisKas = QStringLiteral("Kas");
            p.saldoAwal = 100000;
            t.kasSesi->openSession(s, { p });
        }
        t.start();
        // An earlier sale of the same prefix: the next number is its successor.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        t.c->setBayarText(QStringLiteral("12.500"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'\n')));
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        t.c->setBayarText(QStringLiteral("12.500"));
        Tracing trace(*t.db);
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'\n')));
        const SaveTrace save(trace.statements);

        QCOMPARE(SaveTrace::count(save.before, QStringLiteral("FROM penjualan ")), 0);
        QCOMPARE(SaveTrace::count(save.before + save.inside, QStringLiteral("FROM kas_sesi ")), 1);
        const Rows sales = t.db->query(QStringLiteral("SELECT no_faktur, session_id FROM penjualan ORDER BY id"));
        QCOMPARE(sales.size(), 2);
        QCOMPARE(sales.at(0).value(QStringLiteral("no_faktur")).toString(), QStringLiteral("00000/guest/00001"));
        QCOMPARE(sales.at(1).value(QStringLiteral("no_faktur")).toString(), QStringLiteral("00000/guest/00002"));
        QCOMPARE(sales.at(1).value(QStringLiteral("session_id")).isNull(), !shifts);
    }
};

ZORVO_TEST(TstTillSaveReads)
#include "tst_till_save_reads.moc"
