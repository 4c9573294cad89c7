/*
 * Checks the rules that turn a rental contract row into what the rental screens show: its tabs,
 * counters, deadline badge, search hits, amount owed, line texts and the tile of the unit it
 * holds. The first test class builds rows in memory with the helpers below and hands the rules a
 * set moment instead of the clock, so expected texts can be exact. The second class stores sales
 * through a repository on a chosen engine, reads them back and runs the same rules on the result,
 * with the real clock read once per test. Tabs, counters and tiles must agree on which contracts
 * are active, due today or late, which is why many tests compare several of them for the same
 * rows.
 */
#include "../catalog/catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "rentals/sewa_contract.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include "rentals/sewa_status.h"
#include "rentals/unit_board.h"

#include <QTest>

namespace {

// Thursday 5 March 2026, 14:30.
const QDateTime kNowSewaStatus(QDate(2026, 3, 5), QTime(14, 30));

// Builds the smallest contract row the status rules need. A null argument leaves its key out of
// the row altogether, which is how the tests express an absent status or due time; a blank string
// such as "  " is still stored and tests a different case.
Row contract(const QVariant &status, const QVariant &due)
{
    // The id and invoice number are the same in each row made here, so tests with several
    // contracts tell them apart by their index in the list.
    Row r { { QStringLiteral("id"), 1 }, { QStringLiteral("no_faktur"), QStringLiteral("INV-1") } };
    if (!status.isNull())
        r.insert(QStringLiteral("status_sewa"), status);
    if (!due.isNull())
        r.insert(QStringLiteral("waktu_kembali_rencana"), due);
    return r;
}

// Builds a contract line that is a rental of "Tenda" unless the given values say otherwise. They
// are inserted after the defaults, so a key such as is_sewa or nama_produk replaces the default,
// while a key not given, such as jumlah, stays absent.
Row lineSewaStatus(const Row &values)
{
    Row l { { QStringLiteral("nama_produk"), QStringLiteral("Tenda") }, { QStringLiteral("is_sewa"), 1 } };
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

// Turns typed rows into a list of variants, the form in which a contract row carries its lines as
// one value under a key such as detail_items.
QVariantList linesSewaStatus(const Rows &rows)
{
    QVariantList out;
    for (const Row &r : rows)
        out.append(r);
    return out;
}

// "Kamar 7", four of them, let by the night.
qint64 roomUnit(Database &db, double harga)
{
    // The returned id is what the sale lines must carry as id_produk, so that the board can tie a
    // stored contract to this unit.
    return db.insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), QStringLiteral("Kamar 7") }, { QStringLiteral("harga_jual"), harga },
            { QStringLiteral("current_stock"), 4.0 }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("satuan_durasi_sewa"), QStringLiteral("Malam") } });
}

} // namespace

// Runs without a database. QtTest finds the tests as private slots and calls a slot named with the
// suffix _data first, then the matching test once for each row of that table, so the column names
// there and in QFETCH must stay the same.
class TstSewaStatus : public zt::TestCase {
    Q_OBJECT

private slots:
    // One contract at the fixed moment: the tabs it shows in, the counter it
    // adds to and its deadline badge.
    void tabsCountersAndBadge_data()
    {
        // Status and due time are variants rather than strings so that a null one can stand for a
        // missing key.
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("due");
        QTest::addColumn<QString>("tabs"); // of "012"
        QTest::addColumn<QString>("counter"); // A active only, T due today, L late, - none
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QColor>("color");

        const QColor red(0xD3, 0x2F, 0x2F);
        const QColor orange(0xEF, 0x6C, 0x00);
        const QColor indigo(0x30, 0x3F, 0x9F);
        const QColor blue(0x19, 0x76, 0xD2);
        const QColor green(0x38, 0x8E, 0x3C);
        const QVariant none;
        auto at = [](const char *t) { return QVariant(QString::fromLatin1(t)); };
        // From 14:30 on the 5th to 16:30 on the 6th is 26 hours, shown as 1 day and 2 hours. The
        // missing status must count as active, not drop the contract from the tabs.
        QTest::newRow("absent status is active") << none << at("2026-03-06T16:30:00.000") << "0"
                                                 << "A"
                                                 << "SISA WAKTU: 1 Hari 2 Jam" << indigo;
        // The boundary between due and late: a due time equal to the moment is not late yet, so it
        // counts as today with nothing left.
        QTest::newRow("due exactly now is today") << at("aktif") << at("2026-03-05T14:30:00.000") << "01"
                                                  << "T"
                                                  << "JATUH TEMPO HARI INI (0j 0m lagi)" << orange;
        QTest::newRow("due later today") << at("aktif") << at("2026-03-05T17:45:00") << "01"
                                         << "T"
                                         << "JATUH TEMPO HARI INI (3j 15m lagi)" << orange;
        // Also covers the form with a space and no seconds. 14:30 to 23:59 is 9 hours 29 minutes,
        // and the last minute of the day still counts as today.
        QTest::newRow("due at 23:59") << at("aktif") << at("2026-03-05 23:59") << "01"
                                      << "T"
                                      << "JATUH TEMPO HARI INI (9j 29m lagi)" << orange;
        // Lateness is decided on the exact time, not on whole minutes: one second past due is
        // already late although the label shows 0 minutes. Due earlier the same day, it adds to
        // the late counter and not to the one for today.
        QTest::newRow("a second late") << at("aktif") << at("2026-03-05T14:29:59.000") << "01"
                                       << "L"
                                       << "TERLAMBAT 0 MNT" << red;
        QTest::newRow("59 min late") << at("aktif") << at("2026-03-05T13:31:00.000") << "01"
                                     << "L"
                                     << "TERLAMBAT 59 MNT" << red;
        // 3599 seconds are 59 whole minutes; rounding up would give 60 and move the label to the
        // hour form.
        QTest::newRow("59 min 59 s late cuts down") << at("aktif") << at("2026-03-05T13:30:01.000") << "01"
                                                    << "L"
                                                    << "TERLAMBAT 59 MNT" << red;
        QTest::newRow("1 h 5 min late") << at("aktif") << at("2026-03-05T13:25:00.000") << "01"
                                        << "L"
                                        << "TERLAMBAT 1 JAM 5 MNT" << red;
        // 12:30 on the 4th to 14:30 on the 5th is 26 hours, so from a full day on the label
        // changes to days and hours. The due tab keeps contracts from earlier days as well.
        QTest::newRow("26 h late") << none << at("2026-03-04T12:30:00.000") << "01"
                                   << "L"
                                   << "TERLAMBAT 1 HARI 2 JAM" << red;
        QTest::newRow("no due time") << at("aktif") << none << "0"
                                     << "A"
                                     << "SEDANG DISEWA" << blue;
        // A due time that is blank or can't be parsed must behave exactly like a missing one: the
        // contract stays active, but is neither due nor late.
        QTest::newRow("blank due time") << at("aktif") << at("  ") << "0"
                                        << "A"
                                        << "SEDANG DISEWA" << blue;
        QTest::newRow("unreadable due time") << at("aktif") << at("besok sore") << "0"
                                             << "A"
                                             << "SEDANG DISEWA" << blue;
        // The finished status wins over the due time: four days past due, the row still gets the
        // green badge and adds to no counter.
        QTest::newRow("finished, late or not") << at("selesai") << at("2026-03-01T10:00:00.000") << "2"
                                               << "-"
                                               << "SELESAI DIKEMBALIKAN" << green;
        // An extension row is neither active nor finished, so tabs and counters leave it out. The
        // badge doesn't make that distinction: it still works from the due time, here 4 hours 30
        // minutes before the moment.
        QTest::newRow("extension row in no tab") << at("perpanjangan") << at("2026-03-05T10:00:00.000") << ""
                                                 << "-"
                                                 << "TERLAMBAT 4 JAM 30 MNT" << red;
    }
    void tabsCountersAndBadge()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, due);
        QFETCH(QString, tabs);
        QFETCH(QString, counter);
        QFETCH(QString, badge);
        QFETCH(QColor, color);
        const Row c = contract(status, due);
        QString shown;
        // Collects the numbers of the tabs that accept the contract, so "01" means tabs 0 and 1
        // and an empty string means none. One comparison thus also catches a tab that wrongly
        // accepts it.
        for (int tab = 0; tab < 3; ++tab) {
            if (SewaStatus::inTab(c, tab, kNowSewaStatus))
                shown += QString::number(tab);
        }
        QCOMPARE(shown, tabs);
        const SewaStatus::Counts n = SewaStatus::count({ c }, kNowSewaStatus);
        // Late is asked first, then due today, then active, because a late or due contract is
        // counted as active too; asking for active first would hide the other two.
        const QString got = n.terlambat ? QStringLiteral("L")
            : n.tempoHariIni            ? QStringLiteral("T")
            : n.aktif                   ? QStringLiteral("A")
                                        : QStringLiteral("-");
        QCOMPARE(got, counter);
        // The active counter includes contracts that are due or late, so it must be 1 for A, T and
        // L alike and 0 only for "-".
        QCOMPARE(n.aktif, counter == QLatin1String("-") ? 0 : 1);
        const SewaStatus::Badge b = SewaStatus::deadlineBadge(c, kNowSewaStatus);
        QCOMPARE(b.label, badge);
        QCOMPARE(b.color, color);
    }

    // Seen at 23:00, a contract due at 00:30 the next day has an hour left
    // and is not due today.
    void dueJustAfterMidnight()
    {
        // What counts as today is the calendar day, not the next 24 hours. 23:00 to 00:30 is 90
        // minutes, of which this label shows the whole hour and drops the other 30 minutes.
        const QDateTime at2300(QDate(2026, 3, 5), QTime(23, 0));
        const Row c = contract(QVariant(), QStringLiteral("2026-03-06T00:30:00.000"));
        QCOMPARE(SewaStatus::deadlineBadge(c, at2300).label, QStringLiteral("SISA WAKTU: 0 Hari 1 Jam"));
        QVERIFY(!SewaStatus::inTab(c, SewaStatus::TabJatuhTempo, at2300));
        const SewaStatus::Counts n = SewaStatus::count({ c }, at2300);
        QCOMPARE(n.aktif, 1);
        QCOMPARE(n.tempoHariIni + n.terlambat, 0);
    }

    // The "Jatuh Tempo (n)" count equals what tab 1 lists without a search.
    void dueTabMatchesItsCount()
    {
        // By index: 0 is due at this very moment, 1 and 2 are late (2 since this morning), 3 is
        // due in four days, 4 has no due time, 5 is finished and 6 is an extension. Moving a row
        // changes the expected index lists below.
        const Rows all { contract(QVariant(), QStringLiteral("2026-03-05T14:30:00")),
            contract(QStringLiteral("aktif"), QStringLiteral("2026-03-01T09:00:00")),
            contract(QStringLiteral("aktif"), QStringLiteral("2026-03-05T08:00:00")),
            contract(QStringLiteral("aktif"), QStringLiteral("2026-03-09T08:00:00")),
            contract(QStringLiteral("aktif"), QVariant()),
            contract(QStringLiteral("selesai"), QStringLiteral("2026-03-01T09:00:00")),
            contract(QStringLiteral("perpanjangan"), QStringLiteral("2026-03-01T09:00:00")) };
        const SewaStatus::Counts n = SewaStatus::count(all, kNowSewaStatus);
        // Rows 0 to 4 are active. One due today plus two late makes three, the same number of rows
        // that the due tab lists.
        QCOMPARE(n.aktif, 5);
        QCOMPARE(n.tempoHariIni, 1);
        QCOMPARE(n.terlambat, 2);
        // The filter returns positions in the list it was given, not rows or contract ids, and
        // keeps their order. The positions are therefore valid only for that same list.
        QCOMPARE(
            SewaStatus::filtered(all, SewaStatus::TabJatuhTempo, QString(), kNowSewaStatus), (QList<int> { 0, 1, 2 }));
        QCOMPARE(
            SewaStatus::filtered(all, SewaStatus::TabAktif, QString(), kNowSewaStatus), (QList<int> { 0, 1, 2, 3, 4 }));
        // The extension at index 6 turns up in none of the three lists.
        QCOMPARE(SewaStatus::filtered(all, SewaStatus::TabSelesai, QString(), kNowSewaStatus), (QList<int> { 5 }));
    }

    // Each query is tried on the one contract built in the test, and a hit may be any part of a
    // searched field: "inv-7" finds "INV-77" and "3201" finds "NIK 3201". An empty query matches,
    // so that an empty search box hides nothing.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("renter, any case") << "BUDI" << true;
        QTest::newRow("phone") << "0812" << true;
        QTest::newRow("invoice") << "inv-7" << true;
        QTest::newRow("guarantee detail") << "3201" << true;
        // The product name sits in a line of the contract, not in the contract row itself, so the
        // search has to look into detail_items as well.
        QTest::newRow("product of a line, trimmed") << "  kamera " << true;
        // The contract does hold "KTP" as its guarantee kind. The row expects no match, which
        // shows that this field is left out of the search.
        QTest::newRow("guarantee kind is not searched") << "ktp" << false;
        QTest::newRow("nothing") << "xyz" << false;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(bool, found);
        // The status is finished so that the same row can also go through the finished tab, where
        // the filter has to apply tab and query together.
        Row c { { QStringLiteral("nama"), QStringLiteral("Budi Santoso") },
            { QStringLiteral("no_hp"), QStringLiteral("081234") },
            { QStringLiteral("no_faktur"), QStringLiteral("INV-77") },
            { QStringLiteral("jenis_jaminan"), QStringLiteral("KTP") },
            { QStringLiteral("detail_jaminan"), QStringLiteral("NIK 3201") },
            { QStringLiteral("status_sewa"), QStringLiteral("selesai") },
            { QStringLiteral("detail_items"),
                linesSewaStatus(
                    { lineSewaStatus({ { QStringLiteral("nama_produk"), QStringLiteral("Kamera Canon") } }) }) } };
        QCOMPARE(SewaStatus::matchesSearch(c, query), found);
        // Finished contracts are found in their own tab too.
        QCOMPARE(SewaStatus::filtered({ c }, SewaStatus::TabSelesai, query, kNowSewaStatus).size(), found ? 1 : 0);
    }

    // The amount owed is the total less what was paid, never below zero, and a shortfall of up to
    // about 0.1 counts as paid. The shown text is checked apart from the number, as it is rounded
    // to whole rupiah.
    void sisaBayar_data()
    {
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("bayar");
        QTest::addColumn<double>("sisa");
        QTest::addColumn<QString>("shown");
        QTest::newRow("paid") << QVariant(100000.0) << QVariant(100000.0) << 0.0 << "Rp 0";
        QTest::newRow("a dime short is paid") << QVariant(100.0) << QVariant(99.9) << 0.0 << "Rp 0";
        // Just past the tolerance: 100 less 99.89 leaves 0.11, which is kept as owed although its
        // text reads "Rp 0". Code that asks whether a contract is paid must therefore use the
        // number, not the text.
        QTest::newRow("0.11 short shows Rp 0") << QVariant(100.0) << QVariant(99.89) << 0.11 << "Rp 0";
        // Amounts may arrive as text with a decimal point. In the shown result the dot separates
        // thousands instead.
        QTest::newRow("numbers as text") << QVariant(QStringLiteral("150000")) << QVariant(QStringLiteral("50000.0"))
                                         << 100000.0 << "Rp 100.000";
        QTest::newRow("absent") << QVariant() << QVariant() << 0.0 << "Rp 0";
        // Paying 200 on 100 gives 0, not -100: too much paid is not a negative debt.
        QTest::newRow("overpaid") << QVariant(100.0) << QVariant(200.0) << 0.0 << "Rp 0";
    }
    void sisaBayar()
    {
        QFETCH(QVariant, total);
        QFETCH(QVariant, bayar);
        QFETCH(double, sisa);
        QFETCH(QString, shown);
        Row c;
        if (!total.isNull())
            c.insert(QStringLiteral("total"), total);
        if (!bayar.isNull())
            c.insert(QStringLiteral("bayar"), bayar);
        // 100 less 99.89 isn't exactly 0.11 in binary floating point, so the difference is held
        // against a small absolute limit, which also works where the expected amount is 0.
        QVERIFY(qAbs(SewaStatus::sisaBayar(c) - sisa) < 1e-9);
        QCOMPARE(SewaStatus::rupiah(SewaStatus::sisaBayar(c)), shown);
    }

    // The text gives quantity and unit, then duration and its unit. Missing values fall back to 1,
    // "Unit" and "Hari"; whole numbers lose their decimals and fractions are written with a comma,
    // so 2.5 becomes "2,5".
    void texts_data()
    {
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("real quantity and duration")
            << Row { { QStringLiteral("jumlah"), 2.0 }, { QStringLiteral("satuan"), QStringLiteral("Pcs") },
                   { QStringLiteral("durasi_sewa"), 3.0 }, { QStringLiteral("satuan_durasi"), QStringLiteral("Jam") } }
            << QStringLiteral("Tenda (2 Pcs \u00D7 3 Jam)");
        QTest::newRow("fractions") << Row { { QStringLiteral("jumlah"), 2.5 }, { QStringLiteral("durasi_sewa"), 1.5 } }
                                   << QStringLiteral("Tenda (2,5 Unit \u00D7 1,5 Hari)");
        QTest::newRow("whole duration") << Row { { QStringLiteral("durasi_sewa"), qint64(3) } }
                                        << QStringLiteral("Tenda (1 Unit \u00D7 3 Hari)");
        // In text from the server the dot is a decimal point: "2.000" is the quantity 2, not two
        // thousand.
        QTest::newRow("server text") << Row { { QStringLiteral("jumlah"), QStringLiteral("2.000") },
            { QStringLiteral("durasi_sewa"), QStringLiteral("3") } }
                                     << QStringLiteral("Tenda (2 Unit \u00D7 3 Hari)");
        QTest::newRow("absent") << Row {} << QStringLiteral("Tenda (1 Unit \u00D7 1 Hari)");
    }
    void texts()
    {
        QFETCH(Row, values);
        QFETCH(QString, text);
        QCOMPARE(SewaStatus::lineText(lineSewaStatus(values)), text);
    }

    // Accepts both the T form and the space form, drops the seconds and writes Indonesian month
    // names, hence "Des" for month 12. Absent and blank values become "-", while text that isn't a
    // date is passed through, so that the user still sees what was stored.
    void formatDateTime_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored text") << QVariant(QStringLiteral("2026-03-05T14:30:00.000")) << "05 Mar 2026, 14:30";
        QTest::newRow("space form") << QVariant(QStringLiteral("2026-12-01 09:05")) << "01 Des 2026, 09:05";
        QTest::newRow("absent") << QVariant() << "-";
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << "-";
        QTest::newRow("unreadable as it is") << QVariant(QStringLiteral("besok")) << "besok";
    }
    void formatDateTime()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(SewaStatus::formatDateTime(value), shown);
    }

    // Only lines marked is_sewa 1 are rental lines; an absent mark is 0.
    void rentalLinesOnly()
    {
        // Four lines go in: marked 1, marked 0, marked with the text "1", and without a mark. The
        // first and third must remain, in that order, so the mark has to be read as a number
        // whatever its type.
        Row c { { QStringLiteral("detail_items"),
            linesSewaStatus({ lineSewaStatus({}), lineSewaStatus({ { QStringLiteral("is_sewa"), 0 } }),
                lineSewaStatus({ { QStringLiteral("is_sewa"), QStringLiteral("1") },
                    { QStringLiteral("nama_produk"), QStringLiteral("Kursi") } }),
                Row { { QStringLiteral("nama_produk"), QStringLiteral("Air") } } }) } };
        const Rows got = SewaStatus::rentalLines(c);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(1).value(QStringLiteral("nama_produk")).toString(), QStringLiteral("Kursi"));
    }

    // The unit board's tile states and holders.
    void boardTiles_data()
    {
        // Without an active contract the tile goes by stock and its detail shows the price per
        // duration unit. With one, the state follows the contract's due time and the detail shows
        // the renter.
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("due");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("detail");
        const QVariant none;
        // A status of "-" stands for no contract with a line of the unit.
        const QVariant noContract(QStringLiteral("-"));
        QTest::newRow("free") << QVariant(2.0) << noContract << none << "Tersedia"
                              << "Rp 150.000 / Malam";
        QTest::newRow("empty") << QVariant(0.0) << noContract << none << "Kosong / Habis"
                               << "Rp 150.000 / Malam";
        // Stock that can't be read as a number counts as none, so the unit is not offered as free.
        QTest::newRow("stock as bad text") << QVariant(QStringLiteral("abc")) << noContract << none << "Kosong / Habis"
                                           << "Rp 150.000 / Malam";
        // A contract outranks stock: three more are on hand, yet the tile is shown as occupied.
        QTest::newRow("held, stock left") << QVariant(3.0) << QVariant(QStringLiteral("aktif"))
                                          << QVariant(QStringLiteral("2026-03-08T12:00:00")) << "Terisi"
                                          << "Sari";
        // Both values are null here, so the contract carries neither key. It still holds the unit,
        // as an absent status means active.
        QTest::newRow("held without due time") << QVariant(1.0) << none << none << "Terisi"
                                               << "Sari";
        QTest::newRow("due today") << QVariant(0.0) << QVariant(QStringLiteral("aktif"))
                                   << QVariant(QStringLiteral("2026-03-05T23:59:00")) << "Jatuh Tempo"
                                   << "Sari";
        QTest::newRow("late") << QVariant(0.0) << QVariant(QStringLiteral("aktif"))
                              << QVariant(QStringLiteral("2026-03-05T14:29:00")) << "Terlambat"
                              << "Sari";
        // Due a minute before the moment, this contract would make the tile late if it were
        // active. Finished and extension rows hold no unit, so the tile falls back to stock and
        // price.
        QTest::newRow("finished holds nothing") << QVariant(1.0) << QVariant(QStringLiteral("selesai"))
                                                << QVariant(QStringLiteral("2026-03-05T14:29:00")) << "Tersedia"
                                                << "Rp 150.000 / Malam";
        QTest::newRow("extension holds nothing") << QVariant(1.0) << QVariant(QStringLiteral("perpanjangan"))
                                                 << QVariant(QStringLiteral("2026-03-05T14:29:00")) << "Tersedia"
                                                 << "Rp 150.000 / Malam";
    }
    void boardTiles()
    {
        QFETCH(QVariant, stock);
        QFETCH(QVariant, status);
        QFETCH(QVariant, due);
        QFETCH(QString, state);
        QFETCH(QString, detail);
        // The id is a number here, but the contract line below names the unit with the text "7".
        // Both must match, since a server may send ids as text.
        const Row unit { { QStringLiteral("id"), 7 }, { QStringLiteral("nama"), QStringLiteral("Kamar 101") },
            { QStringLiteral("harga_jual"), 150000.0 }, { QStringLiteral("current_stock"), stock },
            { QStringLiteral("satuan_durasi_sewa"), QStringLiteral("Malam") } };
        // This contract rents product 8, so it must not touch the tile of unit 7. It also moves
        // the contract under test to index 1, which makes a wrong holder index visible.
        Rows contracts;
        // An unrelated active contract first: only a line of the unit holds it.
        contracts << Row { { QStringLiteral("nama"), QStringLiteral("Lain") },
            { QStringLiteral("detail_items"),
                linesSewaStatus({ lineSewaStatus({ { QStringLiteral("id_produk"), 8 } }) }) } };
        // A null status is not equal to "-", so rows with an absent status do get a contract; only
        // the marker itself skips it.
        if (status != QVariant(QStringLiteral("-"))) {
            Row c = contract(status, due);
            c.insert(QStringLiteral("nama"), QStringLiteral("Sari"));
            c.insert(QStringLiteral("detail_items"),
                linesSewaStatus({ lineSewaStatus({ { QStringLiteral("id_produk"), QStringLiteral("7") } }) }));
            contracts << c;
        }
        UnitBoardModel model;
        // The tiles are built first and then handed to the model, so the roles read below test the
        // rules and the model together.
        model.setTiles(UnitBoard::build({ unit }, contracts, QString(), kNowSewaStatus));
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex i = model.index(0);
        QCOMPARE(i.data(UnitBoardModel::StatusTextRole).toString(), state);
        QCOMPARE(i.data(UnitBoardModel::DetailRole).toString(), detail);
        // "Sari" appears as detail only where a contract holds the unit, so the same column also
        // gives the expected held flag.
        QCOMPARE(i.data(UnitBoardModel::HeldRole).toBool(), detail == QLatin1String("Sari"));
        // The holder is a position in the contract list passed to build, and is only compared for
        // a held tile.
        if (model.tile(0).held())
            QCOMPARE(model.tile(0).holder, 1);
    }

    // Two active contracts of one unit: the first in list order holds it.
    // The board searches unit names only, not renters.
    void boardHolderAndSearch()
    {
        const Rows units { { { QStringLiteral("id"), 1 }, { QStringLiteral("nama"), QStringLiteral("Kamar A") },
                               { QStringLiteral("current_stock"), 1 } },
            { { QStringLiteral("id"), 2 }, { QStringLiteral("nama"), QStringLiteral("Sepeda") },
                { QStringLiteral("current_stock"), 1 } } };
        // The lines are stored under sewa_items here, not detail_items, so this also checks that
        // the board finds them under that key. With no status and no due time, both contracts are
        // active.
        auto held = [](const char *nama) {
            return Row { { QStringLiteral("nama"), QString::fromLatin1(nama) },
                { QStringLiteral("sewa_items"),
                    linesSewaStatus({ lineSewaStatus({ { QStringLiteral("id_produk"), 1 } }) }) } };
        };
        const Rows contracts { held("Pertama"), held("Kedua") };
        const QList<UnitBoard::Tile> all = UnitBoard::build(units, contracts, QString(), kNowSewaStatus);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).penyewa, QStringLiteral("Pertama"));
        // Both contracts rent unit 1, so swapping them in the list would make the other one the
        // holder.
        QCOMPARE(all.at(0).holder, 0);
        QCOMPARE(all.at(1).state, UnitBoard::TileState::Tersedia);
        // The query is trimmed and compared without regard to case, so " kamar " finds "Kamar A"
        // and leaves out "Sepeda".
        QCOMPARE(UnitBoard::build(units, contracts, QStringLiteral(" kamar "), kNowSewaStatus).size(), 1);
        QCOMPARE(UnitBoard::build(units, contracts, QStringLiteral("Pertama"), kNowSewaStatus).size(), 0);
    }
};

// The rules read the rows of either engine alike: the server hands every
// value over as text.
class TstSewaStatusEngines : public zt::TestCase {
    Q_OBJECT

private slots:
    // Adds the engine column before its rows, as QtTest needs the columns to exist first. The test
    // reads the name back from the column "engine".
    void rowsOfBothEngines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void rowsOfBothEngines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo
            = ct::repository<BaseTransaksiRepository, SqliteTransaksiRepository, MysqlTransaksiRepository>(engine, *db);
        // The unit has to exist before the sales are stored, as their lines refer to its id.
        const qint64 unit = roomUnit(*db, 150000.0);
        // Stores one rental sale of two rooms at 150,000, so the total is 300,000. Only invoice,
        // status, due time and amount paid differ between calls; the rest stays alike, so that any
        // difference in the results comes from these four.
        auto store = [&](const QString &faktur, const QString &status, const QDateTime &due, double bayar) {
            SaleToSave sale;
            sale.header = { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), IsoDate::now() },
                { QStringLiteral("total"), 300000.0 }, { QStringLiteral("bayar"), bayar },
                { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("nama"), QStringLiteral("Sari") },
                { QStringLiteral("no_hp"), QStringLiteral("0812") },
                { QStringLiteral("status"), QStringLiteral("completed") }, { QStringLiteral("is_transaksi_sewa"), 1 },
                { QStringLiteral("status_sewa"), status },
                { QStringLiteral("waktu_kembali_rencana"), IsoDate::toText(due) } };
            sale.lines = { { { QStringLiteral("id_produk"), unit },
                { QStringLiteral("nama_produk"), QStringLiteral("Kamar 7") }, { QStringLiteral("harga"), 150000.0 },
                { QStringLiteral("jumlah"), 2.0 }, { QStringLiteral("satuan"), QStringLiteral("Unit") },
                { QStringLiteral("subtotal"), 300000.0 }, { QStringLiteral("is_sewa"), 1 },
                { QStringLiteral("durasi_sewa"), 1.5 },
                { QStringLiteral("satuan_durasi"), QStringLiteral("Malam") } } };
            repo->simpanPenjualanLengkap(sale);
        };
        // Read once and reused for storing and for checking. With a second reading, the time spent
        // in the database could push the lateness into the next minute and change the expected
        // label.
        const QDateTime now = QDateTime::currentDateTime();
        // 3900 seconds are 65 minutes, hence 1 hour 5 minutes late. Of the 300,000 total 100,000
        // is paid, which leaves the 200,000 checked below.
        store(QStringLiteral("S-LATE"), QStringLiteral("aktif"), now.addSecs(-3900), 100000);
        store(QStringLiteral("S-DONE"), QStringLiteral("selesai"), now.addDays(-3), 300000);

        const Rows rows = repo->getDaftarSewa(QStringLiteral("semua"));
        QCOMPARE(rows.size(), 2);
        const SewaStatus::Counts n = SewaStatus::count(rows, now);
        QCOMPARE(n.aktif, 1);
        QCOMPARE(n.terlambat, 1);
        // "kamar" occurs only in the product name of the line, so this hit shows that the rows
        // read back carry their lines with them.
        QCOMPARE(SewaStatus::filtered(rows, SewaStatus::TabSelesai, QStringLiteral("kamar"), now).size(), 1);
        const Row &late = rows.first();
        QCOMPARE(late.value(QStringLiteral("no_faktur")).toString(), QStringLiteral("S-LATE"));
        QCOMPARE(SewaStatus::deadlineBadge(late, now).label, QStringLiteral("TERLAMBAT 1 JAM 5 MNT"));
        QCOMPARE(SewaStatus::sisaBayar(late), 200000.0);
        // This local has the same name as the helper function above and hides it until the end of
        // the test, so the helper can't be called from here on.
        const Rows linesSewaStatus = SewaStatus::rentalLines(late);
        QCOMPARE(linesSewaStatus.size(), 1);
        QCOMPARE(SewaStatus::lineText(linesSewaStatus.first()), QStringLiteral("Kamar 7 (2 Unit \u00D7 1,5 Malam)"));

        // Both sales rent the unit, but only the late one is active. The late state therefore
        // shows that the finished one was passed over.
        const QList<UnitBoard::Tile> tiles = UnitBoard::build(repo->getUnitSewaMasterList(), rows, QString(), now);
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first().state, UnitBoard::TileState::Terlambat);
        QCOMPARE(tiles.first().penyewa, QStringLiteral("Sari"));
        QCOMPARE(tiles.first().satuanDurasi, QStringLiteral("Malam"));
    }

    // An extension is a sale of its own: the card reads what it still owes
    // and the nights it added, so a contract paid in full with an extension
    // open is not shown "LUNAS", nor its unit out for the first nights only.
    void extensionOwedAndItsNightsOnTheCard_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void extensionOwedAndItsNightsOnTheCard()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo
            = ct::repository<BaseTransaksiRepository, SqliteTransaksiRepository, MysqlTransaksiRepository>(engine, *db);
        const qint64 unit = roomUnit(*db, 200000.0);
        const QDateTime now = QDateTime::currentDateTime();
        // Three nights at 200,000 make 600,000, paid in full and due back tomorrow. The check that
        // nothing is owed before the extension makes sure that the later debt comes from the
        // extension alone.
        SaleToSave sale;
        sale.header = { { QStringLiteral("no_faktur"), QStringLiteral("S-EXT") },
            { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total"), 600000.0 },
            { QStringLiteral("bayar"), 600000.0 }, { QStringLiteral("kembalian"), 0.0 },
            { QStringLiteral("nama"), QStringLiteral("Sari") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
            { QStringLiteral("status"), QStringLiteral("completed") }, { QStringLiteral("is_transaksi_sewa"), 1 },
            { QStringLiteral("status_sewa"), QStringLiteral("aktif") },
            { QStringLiteral("waktu_kembali_rencana"), IsoDate::toText(now.addDays(1)) } };
        sale.lines = { { { QStringLiteral("id_produk"), unit },
            { QStringLiteral("nama_produk"), QStringLiteral("Kamar 7") }, { QStringLiteral("harga"), 200000.0 },
            { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("satuan"), QStringLiteral("Unit") },
            { QStringLiteral("subtotal"), 600000.0 }, { QStringLiteral("is_sewa"), 1 },
            { QStringLiteral("durasi_sewa"), 3.0 }, { QStringLiteral("satuan_durasi"), QStringLiteral("Malam") } } };
        repo->simpanPenjualanLengkap(sale);
        Rows rows = repo->getDaftarSewa(QStringLiteral("aktif"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(SewaStatus::sisaBayar(rows.first()), 0.0);

        // Two more nights at 200,000 cost 400,000 and move the return from one day ahead to three.
        // The input points to the contract by the id read back from the list.
        PerpanjangSewaInput ext;
        ext.idPenjualan = rows.first().value(QStringLiteral("id")).toLongLong();
        ext.waktuKembaliBaru = now.addDays(3);
        ext.biayaPerpanjangan = 400000;
        ext.tambahanDurasi = 2;
        ext.satuanDurasi = QStringLiteral("Malam");
        ext.jenisKas = QStringLiteral("Kas");
        repo->perpanjangSewa(ext); // nothing paid yet

        // The list has to be read again, as the rows fetched earlier don't follow the database. It
        // must still hold one contract: the extension is added to its card and doesn't appear as a
        // second one.
        rows = repo->getDaftarSewa(QStringLiteral("aktif"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(SewaStatus::sisaBayar(rows.first()), 400000.0);
        const Rows lines = SewaStatus::rentalLines(rows.first());
        QCOMPARE(lines.size(), 1);
        // The line was sold for 3 nights and extended by 2, so the card has to show 5 while the
        // quantity stays at 1.
        QCOMPARE(SewaStatus::lineText(lines.first()), QStringLiteral("Kamar 7 (1 Unit \u00D7 5 Malam)"));
        // The summary text comes ready-made in the row rather than from lineText, so it is checked
        // separately for the same 5 nights. The second argument prints the actual text when the
        // check fails.
        QVERIFY2(rows.first().value(QStringLiteral("items_summary")).toString().contains(QStringLiteral("5 Malam")),
            qPrintable(rows.first().value(QStringLiteral("items_summary")).toString()));
    }
};

// The moc include that follows is needed because the classes with Q_OBJECT are defined in this
// source file and not in a header; without it their meta-object code would be missing at link
// time.
ZORVO_TEST(TstSewaStatus)
ZORVO_TEST(TstSewaStatusEngines)
#include "tst_sewa_status.moc"
