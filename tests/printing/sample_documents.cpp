#include "sample_documents.h"

namespace samples {

StrukRequest fullSale()
{
    StrukRequest r;
    r.items = {
        { { QStringLiteral("nama_produk"), QStringLiteral("Kopi Susu Gula Aren ☕") },
            { QStringLiteral("barcode"), QStringLiteral("8991001") }, { QStringLiteral("jumlah"), 2.0 },
            { QStringLiteral("harga"), 18000 }, { QStringLiteral("subtotal"), 36000 },
            { QStringLiteral("catatan"), QStringLiteral("less sugar") },
            { QStringLiteral("nama_pekerja"), QStringLiteral("Budi") } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Roti Bakar") }, { QStringLiteral("jumlah"), 0.5 },
            { QStringLiteral("harga"), 20000 }, { QStringLiteral("subtotal"), 8000 },
            { QStringLiteral("diskon"), 2000 }, { QStringLiteral("satuan"), QStringLiteral("PORSI") } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Kamera Mirrorless") }, { QStringLiteral("jumlah"), 1 },
            { QStringLiteral("harga"), 50000 }, { QStringLiteral("subtotal"), 150000 },
            { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("durasi_sewa"), 3.7 },
            { QStringLiteral("serial_number"), QStringLiteral("SN-1, SN-2") } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Token PLN 50rb") }, { QStringLiteral("jumlah"), 1 },
            { QStringLiteral("harga"), 51500 }, { QStringLiteral("subtotal"), 51500 },
            { QStringLiteral("is_digital"), 1 }, { QStringLiteral("nomor_tujuan"), QStringLiteral("5123 4567 890") },
            { QStringLiteral("sn_token"), QStringLiteral(" 1234-5678-9012-3456-7890 ") },
            { QStringLiteral("op_produk"), QStringLiteral("TOKEN_PLN") } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Pulsa 10rb") }, { QStringLiteral("jumlah"), 1 },
            { QStringLiteral("harga"), 11000 }, { QStringLiteral("subtotal"), 11000 },
            { QStringLiteral("is_digital"), 1 }, { QStringLiteral("nomor_tujuan"), QStringLiteral("081234567890") } },
    };
    r.customerName = QStringLiteral("Warung Mawar");
    r.invoiceNumber = QStringLiteral("67890/warungmawar/00001");
    r.customerPhone = QStringLiteral("0812-3456-7890");
    r.total = 251000;
    r.amountPaid = 260000;
    r.change = 9000;
    r.diskonFaktur = 10000;
    r.serviceCharge = 2500;
    r.pajakPersen = 11;
    r.totalPajak = 3000;
    r.hutangLama = 0;
    r.namaSalesman = QStringLiteral("Sari");
    r.catatanNota = QStringLiteral("Antar ke meja 4");
    r.paymentDetails
        = { { { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") }, { QStringLiteral("nominal"), 200000 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 40000 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") }, { QStringLiteral("nominal"), 20000 } } };
    r.isTransaksiSewa = true;
    r.waktuAmbilSewa = QStringLiteral("2026-12-15T09:00:00");
    r.waktuKembaliRencana = QStringLiteral("2026-12-18T09:00:00");
    r.jenisJaminan = QStringLiteral("KTP");
    r.detailJaminan = QStringLiteral("  a.n. Mawar  ");
    return r;
}

StrukRequest instalment()
{
    StrukRequest r;
    r.customerName = QStringLiteral("Pak Darto");
    r.invoiceNumber = QStringLiteral("CICIL-0001");
    r.hutangLama = 300000;
    r.amountPaid = 100000;
    r.jenisKas = QStringLiteral(" Transfer ");
    return r;
}

QList<QVariantMap> lowStock()
{
    return { { { QStringLiteral("nama"), QStringLiteral("Gula Pasir 1 kg") }, { QStringLiteral("current_stock"), 2.6 },
                 { QStringLiteral("batas_stok"), 10 } },
        { { QStringLiteral("nama"), QStringLiteral("Minyak Goreng Kemasan Pouch 2 Liter Isi Ulang") },
            { QStringLiteral("current_stock"), 1 } },
        { { QStringLiteral("current_stock"), QStringLiteral("0") } } };
}

QList<QVariantMap> restock()
{
    return { { { QStringLiteral("nama"), QStringLiteral("Beras Premium 5 kg") }, { QStringLiteral("current_stock"), 3 },
                 { QStringLiteral("order_qty"), 10 }, { QStringLiteral("satuan_nama"), QStringLiteral("KARUNG") },
                 { QStringLiteral("harga_modal"), 72500 } },
        { { QStringLiteral("nama"), QStringLiteral("Telur") }, { QStringLiteral("current_stock"), 0 },
            { QStringLiteral("satuan"), QStringLiteral("KG") }, { QStringLiteral("harga_modal"), 28000 } } };
}

PrinterHelper::TabunganSlip withdrawal()
{
    PrinterHelper::TabunganSlip t;
    t.catatan = QStringLiteral("  untuk sekolah  ");
    t.jenis = QStringLiteral("tarik");
    t.metode = QStringLiteral("Tunai");
    t.namaPelanggan = QStringLiteral("Bu Rina");
    t.noHp = QStringLiteral("0813111222");
    t.nominal = 150000;
    t.saldoAwal = 500000;
    t.saldoAkhir = 350000;
    return t;
}

PrinterHelper::PengembalianSlip rentalReturn()
{
    PrinterHelper::PengembalianSlip p;
    p.items = { { { QStringLiteral("nama_produk"), QStringLiteral("Tenda Dome") }, { QStringLiteral("jumlah"), 2.0 },
                    { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("durasi_sewa"), 3 },
                    { QStringLiteral("satuan_durasi"), QStringLiteral("Hari") } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Gas Kaleng") }, { QStringLiteral("jumlah"), 4 } } };
    p.jenisKas = QStringLiteral("Tunai");
    p.penjualan = { { QStringLiteral("no_faktur"), QStringLiteral("00000/guest/00012") },
        { QStringLiteral("nama"), QStringLiteral("Andi") }, { QStringLiteral("total"), 240000 },
        { QStringLiteral("bayar"), 240000 },
        { QStringLiteral("waktu_ambil_sewa"), QStringLiteral("2026-12-10T08:00:00") },
        { QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-12-13T08:00:00") },
        { QStringLiteral("jenis_jaminan"), QStringLiteral("SIM") },
        { QStringLiteral("detail_jaminan"), QStringLiteral(" B 1234 ") }, { QStringLiteral("no_hp"), QVariant() } };
    p.sisaSewa = 40000;
    p.denda = 25000;
    p.catatan = QStringLiteral("Tenda kotor");
    return p;
}

PrinterHelper::PerpanjanganSlip extension()
{
    PrinterHelper::PerpanjanganSlip p;
    p.jatuhTempoBaru = QStringLiteral("20/12/2026 08:00");
    p.jenisKas = QStringLiteral("QRIS");
    p.labelBiayaTambahan = QStringLiteral("  ");
    p.namaPenyewa = QStringLiteral("Andi");
    p.namaUnit = QStringLiteral("Tenda Dome");
    p.bayarTabungan = 20000;
    p.bayarTunai = 50000;
    p.biayaTambahan = 15000;
    p.biayaPerpanjangan = 80000;
    p.durasiTambah = 2.0;
    p.noFakturPerpanjangan = QStringLiteral("EXT-0003");
    p.noFakturKontrak = QStringLiteral("00000/guest/00012");
    p.noHp = QStringLiteral("00000");
    p.satuanDurasi = QStringLiteral("Hari");
    p.saldoTabungan = 5000;
    return p;
}

} // namespace samples
