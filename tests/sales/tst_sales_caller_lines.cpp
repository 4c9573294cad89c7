/*
 * Stores two sales for each engine row, first through simpanPenjualan with a header and separate
 * lines, then through simpanPenjualanLengkap with one SaleToSave, and compares the line maps after
 * each call with copies taken before it. The rows counted in penjualan_detail show that the lines
 * were really stored, so an unchanged map can't come from a save that did nothing.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using namespace sales;

// What a stored sale leaves in the caller's line maps: the local file writes
// the new sale's id into them, the server stores copies and leaves them as
// they were given.
class TstSalesCallerLines : public zt::TestCase {
    Q_OBJECT

private slots:
    void saleIdInCallerLines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void saleIdInCallerLines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 40, true, 3000);
        const qint64 teh = addProduct(*db, QStringLiteral("Teh"), 40, true, 2000);

        // The total is 2 x 5000 + 2 x 3000 = 16000, paid in full.
        Row header = saleHeader(QStringLiteral("00000/guest/00001"), 16000, 16000);
        Rows lines { saleLine(kopi, QStringLiteral("Kopi"), 2, 5000), saleLine(teh, QStringLiteral("Teh"), 2, 3000) };
        // Copied before the save, because simpanPenjualan may write into lines and the loop below
        // needs them as they were given.
        const Rows given = lines;
        const qint64 id = repo->simpanPenjualan(header, lines);

        QCOMPARE(count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), { id }), 2);
        QCOMPARE(lines.size(), given.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (engine == QLatin1String("sqlite")) {
                QCOMPARE(lines.at(i).value(QStringLiteral("id_penjualan")).toLongLong(), id);
                // With id_penjualan taken out again the map must equal the given one, so the id is
                // the sole change. It works on a copy, as lines.at(i) is read-only.
                Row without = lines.at(i);
                without.remove(QStringLiteral("id_penjualan"));
                QCOMPARE(without, given.at(i));
            } else {
                QCOMPARE(lines.at(i), given.at(i));
            }
        }

        // The whole-sale path follows the same rule.
        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("00000/guest/00002"), 5000, 5000);
        sale.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1, 5000) };
        const Rows wholeGiven = sale.lines;
        const SavedSale saved = repo->simpanPenjualanLengkap(sale);
        QCOMPARE(count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), { saved.id }), 1);
        if (engine == QLatin1String("sqlite"))
            QCOMPARE(sale.lines.first().value(QStringLiteral("id_penjualan")).toLongLong(), saved.id);
        else
            QCOMPARE(sale.lines, wholeGiven);
    }
};

ZORVO_TEST(TstSalesCallerLines)
#include "tst_sales_caller_lines.moc"
