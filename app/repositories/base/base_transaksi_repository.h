#pragma once

#include "database/database.h"
#include "database/row_table.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

struct SavedSale {
    qint64 id = 0;
    QString noFaktur;
    // A sale taken elsewhere that took stock below what is here: each
    // product's name and the stock it is left with (below zero).
    QList<QPair<QString, double>> pastStock;
    // A stored sale saved again: what the customer gets back (above zero) or
    // still pays (below zero) per cash type once the old sale is undone and
    // the new one stored, and what goes back into savings (net, all its
    // customers). The till says it to the cashier.
    QList<std::pair<QString, double>> editCash;
    double editSavings = 0;
    // The stock each product of the sale is left with, as read under the
    // sale's lock and moved by it: the till shows these without reading the
    // catalogue again.
    QHash<qint64, double> stockLeft;
};

// A finished sale (or a held bill) as the checkout hands it over to be stored
// whole: everything in one transaction, so nothing of it is ever half-stored.
struct SaleToSave {
    Row header; // penjualan columns; no_faktur may be renumbered
    Rows lines; // penjualan_detail columns
    Rows splitPayments; // SplitPaymentEntry maps (jenis_kas, nominal)
    Rows stockItems; // items for the stock-out; empty: the lines
    std::optional<qint64> replacesOpenBill; // held bill being finished or stored again
    // What the page read of that bill (or reloaded sale): the save refuses
    // when the stored row is gone or no longer says this. Empty: not compared.
    QString replacesStatus;
    std::optional<double> replacesBayar;
    // The till's key for this sale (WriteKey): a second press after a lost
    // answer sends the same key and stores nothing twice. Empty: none.
    QString writeKey;
    // Set with no no_faktur in the header: the number is "prefix/NNNNN", the
    // next free one, read inside the sale's unit of work under its lock.
    QString fakturPrefix;
    bool tambahKonsumen = false; // add the header's nama / no_hp as a customer when new
    // Taken on another device already (its money is in that drawer, its goods
    // are gone): stored past this device's stock where it must, and said in
    // SavedSale::pastStock, never refused.
    bool takenElsewhere = false;
    // Old debt of the customer paid along with the sale.
    QString hutangLamaNoHp;
    double hutangLamaJumlah = 0;
    // Further writes of the caller (savings movements) that belong to the
    // sale: run last, inside the same transaction.
    std::function<void(const SavedSale &)> alsoStore;
};

struct RiwayatFilter {
    QDateTime tanggalAwal; // invalid: not given
    QDateTime tanggalAkhir;
    QStringList selectedKas;
    // One page of the newest first; a negative limit lists everything.
    int limit = -1;
    int offset = 0;
};

struct PerpanjangSewaInput {
    qint64 idPenjualan = 0;
    QDateTime waktuKembaliBaru;
    double biayaPerpanjangan = 0;
    double tambahanDurasi = 0;
    QString satuanDurasi;
    double biayaTambahan = 0;
    QString labelBiayaTambahan;
    double bayarTunai = 0;
    double bayarTabungan = 0;
    QString jenisKas;
    QString catatan;
    qint64 userId = 1;
    QDateTime sekarang; // the moment of the extension; invalid: the current time
    QString writeKey; // the page's key (WriteKey): a second press stores nothing twice
};

struct PengembalianSewaInput {
    qint64 idPenjualan = 0;
    double bayar = 0;
    double denda = 0;
    double biayaTambahan = 0;
    QString labelBiayaTambahan;
    QString jenisKas;
    QString catatan;
    qint64 userId = 0;
    QDateTime sekarang; // the moment of the return; invalid: the current time
    QString writeKey; // the page's key (WriteKey): a second press stores nothing twice
};

// The one door through which sales, held bills, instalments, rentals and cash
// types are stored and read. Every failure throws DbError.
class BaseTransaksiRepository {
public:
    virtual ~BaseTransaksiRepository() = default;

    // Saving a sale. `header` and `lines` are completed in place (ids, the
    // device code, a renumbered invoice number).
    virtual qint64 simpanPenjualan(Row &header, Rows &lines) = 0;
    virtual void simpanSplitPayment(qint64 idPenjualan, const Rows &entries) = 0;
    // Next sequence of an invoice-number prefix in "penjualan" or "pembelian".
    virtual int countFakturByPrefix(const QString &table, const QString &prefix) = 0;
    virtual void insertKonsumenIfNotExist(const QString &nama, const QString &noHp) = 0;
    // A whole sale with its stock-out, or a whole held bill with its stock-out.
    virtual SavedSale simpanPenjualanLengkap(SaleToSave &sale) = 0;
    virtual SavedSale simpanOpenBillLengkap(SaleToSave &sale) = 0;

    // Stock-out and stock repair.
    virtual void reduceStockFromSale(qint64 idPenjualan, const QString &noFaktur, const Rows &items) = 0;
    // Completed sales' lines of stock-tracked products that never reduced the
    // stock: writes their OUT movements in one transaction and returns how
    // many; a second run finds nothing.
    virtual int syncMissingStock() = 0;
    // What syncMissingStock would repair, one row per product: id_produk,
    // nama_produk, baris (how many sale lines) and qty (their quantity).
    virtual RowTable previewMissingStock() = 0;

    // Held bills, instalments and old debt.
    virtual qint64 simpanOpenBill(Row &header, Rows &lines) = 0;
    virtual Rows getOpenBills() = 0;
    virtual void batalOpenBill(qint64 idPenjualan) = 0;
    // `writeKey` (WriteKey): the dialog's key for this payment; a second press
    // after a lost answer throws AlreadyStored and pays nothing twice.
    virtual void bayarCicilan(qint64 idPenjualan, const QString &jenisKas, double jumlah, const QString &writeKey = {})
        = 0;
    virtual void bayarHutangLama(
        const QString &noHp, const QString &jenisKas, double jumlah, const QString &writeKey = {})
        = 0;
    virtual Rows getHutangByNoHp(const QString &noHp) = 0;

    // History, detail and deletion.
    virtual Rows getRiwayatPenjualan(const QString &keyword, const RiwayatFilter &filter = {}) = 0;
    // The same sales as a table of the columns the history list shows (id,
    // no_faktur, tanggal, total, bayar, nama, jenis_kas, is_transaksi_sewa).
    // Filtered by cash type, a split sale is listed under each type of its
    // parts, and `nominal_kas` says what the chosen types took of each sale.
    virtual RowTable getRiwayatTable(const QString &keyword, const RiwayatFilter &filter = {}) = 0;
    virtual std::optional<Row> getPenjualanById(qint64 id) = 0;
    virtual Rows getPenjualanDetail(qint64 idPenjualan) = 0;
    // The parts of a split payment ({jenis_kas, nominal}); empty when the
    // sale was not split.
    virtual Rows getPembayaranPenjualan(qint64 idPenjualan) = 0;
    // Refused (DbError with deleteRefusal's text) while the sale has a sales
    // return or a consignment line already paid out to its supplier.
    virtual bool deletePenjualan(qint64 id) = 0;
    // Why the sale may not be deleted, in words for the user; empty when it may.
    virtual QString deleteRefusal(qint64 id) = 0;

    // Checkout look-ups and cash types.
    virtual Rows loadProdukForZorvo(std::optional<qint64> kategoriId) = 0;
    // The same rows as a compact table: the till's cache of a large catalogue.
    virtual RowTable loadProdukTableForZorvo(std::optional<qint64> kategoriId) = 0;
    // id and current_stock of every product: the till's refresh on request.
    virtual RowTable loadStokProduk() = 0;
    // id and current_stock of these products only.
    virtual RowTable loadStokProduk(const QList<qint64> &ids) = 0;
    virtual Rows loadKategori() = 0;
    virtual std::optional<Row> getProdukById(qint64 id) = 0;
    virtual QStringList getAvailableImeis(qint64 idProduk) = 0;
    virtual Rows getAllPekerjaAktif() = 0;
    virtual Rows getJenisKas(bool onlyActive = true) = 0;
    virtual Rows getJenisKasList(bool onlyActive = true) = 0;
    virtual qint64 insertJenisKas(const QString &nama) = 0;
    virtual void updateJenisKas(qint64 id, const QString &nama) = 0;
    virtual void setJenisKasActive(qint64 id, bool active) = 0;
    virtual void setDefaultJenisKasById(qint64 id) = 0;
    virtual std::optional<qint64> getDefaultJenisKasId() = 0;
    virtual QString getDefaultJenisKasName() = 0;

    // Rental contracts.
    virtual Rows getDaftarSewa(const QString &status, const QDateTime &startDate = {}, const QDateTime &endDate = {})
        = 0;
    virtual int countActiveSewa() = 0;
    virtual Rows getUnitSewaMasterList() = 0;
    virtual Row perpanjangSewa(const PerpanjangSewaInput &input) = 0;
    virtual void prosesPengembalianSewa(const PengembalianSewaInput &input) = 0;
};
