/*
 * Fills a test database with one fixed set of shop records and turns query results into lines of
 * text that tests can compare. seedReportFixture empties six tables, then writes the master data,
 * the sales with their lines, and after these the stock, purchase, expense, return and IMEI rows,
 * all through put. The rows refer to each other by fixed numbers, so a changed figure has to be
 * carried to the rows that share it. render and renderTyped go the other way, from rows to
 * strings, and both use valueText, so reals and nulls read alike in either form.
 */
#include "report_fixture.h"

namespace zt {

namespace {

// Reals get exactly two decimals: 30000 held as a double reads 30000.00, while the integer 30000
// reads 30000. Null becomes the word null, which keeps it apart from an empty string, shown as
// nothing at all.
QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'f', 2);
    default:
        return v.toString();
    }
}

// Folds the four integer types into int and both floating types into real, so a mere difference in
// width between two drivers does not make their rows differ. A type outside the list, such as
// bool, keeps its Qt name.
QString typeTag(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("int");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("real");
    case QMetaType::QString:
        return QStringLiteral("text");
    default:
        return QString::fromLatin1(v.typeName());
    }
}

// One bill. The total also fills the subtotal column, so the two never differ in these rows.
struct Sale {
    int id;
    const char *faktur;
    const char *tanggal;
    const char *status; // nullptr: no status (older rows)
    double total;
    double bayar;
    const char *kas;
    const char *nama;
    const char *hp; // nullptr: none
    int hutang;
    int salesman; // 0: none
    double komisiSalesman;
};

// One line of the bill whose id is in sale. The line's subtotal is not kept here but worked out as
// harga times jumlah when the row is built.
struct Line {
    int sale;
    int produk;
    const char *nama;
    double harga;
    double jumlah;
    double modal;
    int pekerja; // 0: none
    double komisi;
    int konsinyasi;
};

// Keeps a missing text apart from an empty one: nullptr gives an invalid QVariant, while "" gives
// a QString of length zero. S alone would return a QString in both cases.
QVariant text(const char *t)
{
    return t ? QVariant(S(t)) : QVariant();
}

} // namespace

void put(Database &db, const QString &table, const QVariantMap &row)
{
    db.insert(table, row);
}

void seedReportFixture(Database &db)
{
    // Only these six tables are emptied, so older rows cannot mix with the figures below. The
    // other tables filled further down are added to as they stand, and a second call on the same
    // database sends their rows again.
    for (const char *t : { "jenis_kas", "satuan_produk", "kategori_produk", "produk", "penjualan", "penjualan_detail" })
        db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));

    // The first entry fixes the element type of the list, and the plain braces after it are
    // converted to that tuple. A new column therefore has to be added to the first entry too.
    for (auto [id, nama, def, active] :
        { std::tuple { 1, "Kas", 1, 1 }, { 2, "QRIS", 0, 1 }, { 3, "Split", 0, 1 }, { 4, "Lama", 0, 0 } })
        put(db, S("jenis_kas"),
            { { S("id"), id }, { S("nama"), S(nama) }, { S("is_default"), def }, { S("is_active"), active } });
    put(db, S("satuan_produk"), { { S("id"), 1 }, { S("nama"), S("Gelas") } });
    put(db, S("kategori_produk"), { { S("id"), 1 }, { S("nama"), S("Kopi Bubuk") } });
    put(db, S("kategori_produk"), { { S("id"), 2 }, { S("nama"), S("Minuman") } });

    struct Product {
        int id;
        const char *nama;
        const char *barcode;
        int useStock;
        int satuan;
        int kategori;
        int active;
    };
    // Each product differs in one respect that a report may trip over. Unit 99 has no row in
    // satuan_produk, so an inner join on the unit would lose Teh and Arsip. Teh has an empty
    // barcode and Arsip none, Jasa Servis keeps no stock, and Arsip is inactive.
    for (const Product &p : { Product { 1, "Kopi", "K001", 1, 1, 1, 1 }, Product { 2, "Teh", "", 1, 99, 2, 1 },
             Product { 3, "Jasa Servis", "J01", 0, 1, 2, 1 }, Product { 4, "Titipan", "T01", 1, 1, 1, 1 },
             Product { 5, "Arsip", nullptr, 1, 99, 1, 0 } })
        put(db, S("produk"),
            { { S("id"), p.id }, { S("nama"), S(p.nama) }, { S("barcode"), text(p.barcode) },
                { S("use_stock"), p.useStock }, { S("satuan_id"), p.satuan }, { S("kategori_id"), p.kategori },
                { S("is_active"), p.active }, { S("harga_jual"), 10000.0 } });

    // F006 ends one millisecond before March and F005 starts at the first instant of April, while
    // F001 and F003 lie just inside the month. The completed March bills add up to 122000, or
    // 137000 with F007, which has no status. F002 leaves 30000 of 50000 unpaid, and F009 is marked
    // as credit although paid in full. "Budi " with a trailing space shares its phone number with
    // "Budi".
    const Sale sales[] = {
        { 1, "F001", "2026-03-01T00:00:00.000", "completed", 30000, 30000, "Kas", "Budi", "0811", 0, 1, 300 },
        { 2, "F002", "2026-03-15T12:30:00.000", "completed", 50000, 20000, "QRIS", "Budi ", "0811", 1, 0, 0 },
        { 3, "F003", "2026-03-31T23:59:59.500", "completed", 12000, 12000, "Kas", "Sari", nullptr, 0, 0, 0 },
        { 4, "F004", "2026-03-20T10:00:00.000", "pending", 99000, 0, "Kas", "Budi", "0811", 1, 1, 990 },
        { 5, "F005", "2026-04-01T00:00:00.000", "completed", 7000, 7000, "Kas", "Budi", "0811", 0, 0, 0 },
        { 6, "F006", "2026-02-28T23:59:59.999", "completed", 8000, 8000, "Kas", "Budi", "0811", 0, 0, 0 },
        { 7, "F007", "2026-03-15T09:05:00.000", nullptr, 15000, 15000, "Kas", "", "", 0, 2, 150 },
        { 8, "F008", "2026-03-15T18:00:00.000", "completed", 20000, 20000, "Split", "Sari", nullptr, 0, 0, 0 },
        { 9, "F009", "2026-03-10T08:00:00.000", "completed", 10000, 10000, "Kas", "Ani", "0822", 1, 0, 0 },
        // Cancelled on another device: listed, counted nowhere.
        { 10, "F010", "2026-03-15T11:00:00.000", "cancelled", 44000, 44000, "Kas", "Budi", "0811", 0, 0, 0 },
    };
    for (const Sale &s : sales) {
        QVariantMap row { { S("id"), s.id }, { S("no_faktur"), S(s.faktur) }, { S("tanggal"), S(s.tanggal) },
            { S("status"), text(s.status) }, { S("total"), s.total }, { S("bayar"), s.bayar },
            { S("subtotal"), s.total }, { S("jenis_kas"), S(s.kas) }, { S("nama"), S(s.nama) },
            { S("no_hp"), text(s.hp) }, { S("is_hutang"), s.hutang },
            { S("komisi_salesman_nominal"), s.komisiSalesman } };
        // Salesman 0 is turned into an invalid QVariant, so the row does not point at a salesman
        // numbered 0.
        row.insert(S("id_salesman"), s.salesman ? QVariant(s.salesman) : QVariant());
        put(db, S("penjualan"), row);
    }
    // The lines of a bill add up to its total: sale 1 has 2 x 10000 + 1 x 10000 = 30000. Sale 10
    // has no lines. Product 9 on sale 7 is not among the products above, so its name can only come
    // from the line itself.
    const Line lines[] = {
        { 1, 1, "Kopi", 10000, 2, 6000, 1, 200, 0 },
        { 1, 3, "Jasa Servis", 10000, 1, 4000, 0, 0, 0 },
        { 2, 2, "Teh", 10000, 5, 3000, 2, 500, 0 },
        { 3, 4, "Titipan", 12000, 1, 9000, 0, 0, 1 },
        { 4, 1, "Kopi", 11000, 9, 6000, 1, 900, 0 },
        { 5, 1, "Kopi", 7000, 1, 6000, 0, 0, 0 },
        { 6, 1, "Kopi", 8000, 1, 6000, 0, 0, 0 },
        { 7, 9, "Lama", 7500, 2, 5000, 0, 0, 0 },
        { 8, 2, "Teh", 10000, 2, 3000, 1, 200, 0 },
        { 9, 1, "Kopi", 10000, 1, 6000, 0, 0, 0 },
    };
    for (const Line &l : lines) {
        QVariantMap row { { S("id_penjualan"), l.sale }, { S("id_produk"), l.produk }, { S("nama_produk"), S(l.nama) },
            { S("harga"), l.harga }, { S("jumlah"), l.jumlah }, { S("subtotal"), l.harga * l.jumlah },
            { S("harga_modal"), l.modal }, { S("komisi_nominal"), l.komisi }, { S("is_konsinyasi"), l.konsinyasi },
            { S("status_setor_konsinyasi"), 0 } };
        row.insert(S("id_pekerja"), l.pekerja ? QVariant(l.pekerja) : QVariant());
        put(db, S("penjualan_detail"), row);
    }

    // Bayu is inactive but has 500 of commission on sale 2, so a report limited to active workers
    // would lose that amount. Andi has 200 each on sales 1 and 8, and 900 on the pending sale 4.
    put(db, S("pekerja"), { { S("id"), 1 }, { S("nama"), S("Andi") }, { S("is_active"), 1 } });
    put(db, S("pekerja"), { { S("id"), 2 }, { S("nama"), S("Bayu") }, { S("is_active"), 0 } });
    put(db, S("salesman"), { { S("id"), 1 }, { S("nama"), S("Citra") }, { S("is_active"), 1 } });
    put(db, S("salesman"), { { S("id"), 2 }, { S("nama"), S("Dodi") }, { S("is_active"), 1 } });

    // Two stock-out rows for one line of sale 1: the line still counts once.
    struct Move {
        int produk;
        const char *jenis;
        double qty;
        double modal;
        const char *ref;
        int trx;
        const char *ts;
    };
    // The costs differ on purpose from those on the sale lines in places: Jasa Servis has 4000 on
    // its line and 0 here. The conversion at 23:59:59.700 still belongs to March, the purchase at
    // midnight to April.
    for (const Move &m : { Move { 1, "OUT", 2, 6000, "Penjualan", 1, "2026-03-01T00:00:00.000" },
             Move { 1, "OUT", 0, 6500, "Penjualan", 1, "2026-03-01T00:00:00.000" },
             Move { 2, "IN", 10, 3000, "Pembelian", 0, "2026-03-10T10:00:00.000" },
             Move { 3, "OUT", 1, 0, "Penjualan", 1, "2026-03-01T00:00:00.000" },
             Move { 1, "IN", 4, 6000, "Konversi Stok", 0, "2026-03-31T23:59:59.700" },
             Move { 2, "IN", 3, 3000, "Pembelian", 0, "2026-04-01T00:00:00.000" },
             Move { 9, "OUT", 2, 5000, "Penjualan", 7, "2026-03-15T09:05:00.000" } }) {
        // This makes the fixture add six movements on MySQL and seven elsewhere, which matters for
        // any expected count.
        if (m.produk == 9 && db.engine() == QLatin1String("mysql"))
            continue; // the server keeps movements of deleted products out by its foreign key
        // Every movement is stored under the name x, so a result shows whether its name came from
        // here or from the product.
        put(db, S("inventory"),
            { { S("id_produk"), m.produk }, { S("nama_produk"), S("x") }, { S("jenis"), S(m.jenis) },
                { S("qty"), m.qty }, { S("harga_modal"), m.modal }, { S("no_faktur"), S("-") },
                { S("referensi"), S(m.ref) }, { S("id_transaksi"), m.trx }, { S("timestamp"), S(m.ts) } });
    }

    // The date on the purchase and the time it was recorded can fall in different months. B002 is
    // dated 31 March but recorded on 1 April, so March comes to 16000 by tanggal and 15000 by
    // created_at.
    put(db, S("pembelian"),
        { { S("id"), 1 }, { S("no_faktur"), S("B001") }, { S("tanggal"), S("2026-03-20") },
            { S("created_at"), S("2026-03-31T23:59:59.900") }, { S("total"), 15000.0 } });
    put(db, S("pembelian"),
        { { S("id"), 2 }, { S("no_faktur"), S("B002") }, { S("tanggal"), S("2026-03-31") },
            { S("created_at"), S("2026-04-01T00:00:00.000") }, { S("total"), 1000.0 } });
    put(db, S("pembelian"),
        { { S("id"), 3 }, { S("no_faktur"), S("B003") }, { S("tanggal"), S("2026-03-05") },
            { S("created_at"), S("2026-03-05T10:00:00.000") }, { S("total"), 0.0 } });
    // Two lines for the same product make up the 15000 of B001. A join that sums the purchase
    // total once per line would give 30000.
    for (double sub : { 10000.0, 5000.0 })
        put(db, S("pembelian_detail"),
            { { S("id_pembelian"), 1 }, { S("id_produk"), 1 }, { S("nama_produk"), S("Kopi") }, { S("qty"), 1.0 },
                { S("harga_modal_per_unit"), sub }, { S("subtotal"), sub } });

    // These dates have no time part. Both ends of March are present, giving 600000 for the month,
    // with one expense just outside on either side.
    for (auto [tgl, kat, nominal] : { std::tuple { "2026-03-01", "Listrik", 100000 }, { "2026-03-31", "Gaji", 500000 },
             { "2026-04-01", "Sewa", 700000 }, { "2026-02-28", "Air", 50000 } })
        put(db, S("biaya"),
            { { S("tanggal"), S(tgl) }, { S("kategori"), S(kat) }, { S("deskripsi"), S(kat) },
                { S("nominal"), nominal }, { S("jenis_kas"), S("Kas") } });

    for (auto [no, jenis, tgl] : { std::tuple { "RJ1", "JUAL", "2026-03-31T12:00:00.000" },
             { "RB1", "BELI", "2026-03-10T09:00:00.000" }, { "RJ2", "JUAL", "2026-04-01T00:00:00.000" } })
        put(db, S("retur"),
            { { S("no_retur"), S(no) }, { S("jenis"), S(jenis) }, { S("tanggal"), S(tgl) },
                { S("total_nominal"), 5000.0 } });

    // The creation times run A, C, B, unlike the order of insertion, so sorting by created_at
    // gives a different list from sorting by IMEI.
    for (auto [imei, status, created] : { std::tuple { "IMEI-A", "available", "2026-03-01T08:00:00.000" },
             { "IMEI-B", "sold", "2026-03-03T08:00:00.000" }, { "IMEI-C", "available", "2026-03-02T08:00:00.000" } })
        put(db, S("produk_imei"),
            { { S("id_produk"), 1 }, { S("imei"), S(imei) }, { S("status"), S(status) },
                { S("created_at"), S(created) } });
}

// Cells follow the order of keys, not that of the row, and the lines keep the order of the rows,
// so a comparison also checks sorting. No rows give an empty list.
QStringList render(const Rows &rows, const QStringList &keys)
{
    QStringList out;
    for (const Row &r : rows) {
        QStringList cells;
        for (const QString &k : keys)
            cells.append(valueText(r.value(k)));
        out.append(cells.join(u'|'));
    }
    return out;
}

// Takes whatever keys the row holds, so an extra or missing column shows up as a difference. A row
// with id 1 and total 30000.0 becomes id=int:1|total=real:30000.00.
QStringList renderTyped(const Rows &rows)
{
    QStringList out;
    for (const Row &r : rows) {
        QStringList cells;
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            cells.append(it.key() + u'=' + typeTag(it.value()) + u':' + valueText(it.value()));
        out.append(cells.join(u'|'));
    }
    return out;
}

} // namespace zt
