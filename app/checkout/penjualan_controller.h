#pragma once

#include "billpay/ppob_order_resolver.h"
#include "checkout/checkout_money.h"
#include "checkout/promo_beli_tebus_engine.h"
#include "database/database.h"
#include "database/row_table.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class BaseKasSesiRepository;
class BaseKonsumenRepository;
class BaseSalesmanRepository;
class BaseTransaksiRepository;
class DigitalOrderRunner;
class ReceiptPrinter;

namespace billpay {
class PpobApiService;
} // namespace billpay

// The checkout state of one sales screen: product cache, cart, customer,
// prices, totals and payment choices, and the operations that store a sale or
// a held bill. Made by the registry (one per registry) and by the desktop
// shell (one per visit of the sales destination); it reads nothing until its
// screen starts it, so constructing it touches no database.
//
// It opens no window: what a screen must show comes out as signals (notice,
// dialogRequested, the popups, shiftRefused).
class PenjualanController : public QObject {
    Q_OBJECT

public:
    enum class Notice {
        Success, // green
        Warning, // orange
        Error, // red
        Info, // dark, at the bottom
    };
    Q_ENUM(Notice)

    // Brings this PC's preferences of what a cart costs (the tax, the
    // service charge) to the shop's values before the till reads them: on a
    // shop server the server's. Throws DbError; the till then prices with
    // the values this PC last had.
    using ShopSettingsRefresh = std::function<void()>;

    PenjualanController(std::shared_ptr<BaseKasSesiRepository> kasSesiRepo,
        std::shared_ptr<BaseKonsumenRepository> konsumenRepo, std::shared_ptr<BaseSalesmanRepository> salesmanRepo,
        std::shared_ptr<BaseTransaksiRepository> transaksiRepo, ShopSettingsRefresh refreshShopSettings,
        QObject *parent = nullptr);
    ~PenjualanController() override;

    BaseKasSesiRepository &kasSesiRepository() const { return *m_kasSesiRepo; }
    BaseKonsumenRepository &konsumenRepository() const { return *m_konsumenRepo; }
    BaseSalesmanRepository &salesmanRepository() const { return *m_salesmanRepo; }
    BaseTransaksiRepository &transaksiRepository() const { return *m_transaksiRepo; }

    // The receipt print after a save; none: nothing prints.
    void setReceiptPrinter(ReceiptPrinter *printer) { m_printer = printer; }
    ReceiptPrinter *receiptPrinter() const { return m_printer; }
    // Orders the digital lines during a save; none: a sale holding a digital
    // line not yet ordered is refused.
    void setDigitalOrderRunner(DigitalOrderRunner *runner) { m_orderRunner = runner; }
    DigitalOrderRunner *digitalOrderRunner() const { return m_orderRunner; }
    // The bill-payment client the digital catalogue is read from; none: the
    // catalogue stays as it is.
    void setPpobApi(billpay::PpobApiService *api) { m_ppobApi = api; }

    // ---- start-up and search ----
    void initIfNeeded();
    void loadAllProduk();
    // The stock figures of the cached products read anew (after a sale or a
    // held bill: nothing else of the catalogue has changed).
    void refreshStokProduk();
    // The cart's products read anew from the database into the cache (after a
    // sale the store refused: its stock or price changed on another PC), so
    // their tiles show what the till will charge and what is left.
    void refreshProdukKeranjang();
    void refreshSewaStatus();
    void loadKategori();
    void loadJenisKas();
    void setKategoriFilter(std::optional<qint64> idKategori);
    void cariProduk();
    // What failed in the last start-up (empty when everything loaded).
    const QStringList &gagalDimuat() const { return m_gagalDimuat; }

    // ---- cart and pricing ----
    double tentukanHargaProduk(const Row &produk, double qty) const;
    // `existingIndex`: the cart line being edited (its own quantity is not
    // counted against the stock), or -1.
    bool cekStokCukup(const Row &produk, double qty, int existingIndex = -1, bool ignoreDbStock = false);
    struct TambahArgs {
        double jumlah = 1;
        double diskon = 0;
        std::optional<double> hargaBaru;
        std::optional<int> durasiSewa;
        std::optional<QString> satuanDurasi;
        std::optional<QStringList> imeis;
        int existingIndex = -1; // the line to edit, or -1 to add or merge
    };
    // False when refused (reward line, short stock); the reason is a notice.
    bool tambahAtauEditProduk(const Row &produk, const TambahArgs &args);
    bool tambahAtauEditProduk(const Row &produk) { return tambahAtauEditProduk(produk, TambahArgs {}); }
    void hapusItem(int index);
    void kosongkanKeranjang();
    void hitungTotal();
    void prosesBarcodeFull(const QString &code);
    void handleProductTap(const Row &row);
    static bool isPromoRewardItem(const Row &line);
    // A cart line's name as the receipt prints it: a promotion's reward
    // says it is one.
    static QString receiptName(const Row &line);
    static bool isDigital(const Row &line);
    // A row that names a product the till can sell: it has an id (negative
    // for a digital item).
    static bool isProduk(const Row &row);
    // Adds the line the digital-item dialog hands back, quantity 1 at its
    // chosen price.
    bool tambahProdukDigital(const Row &line);
    // Asks about the digital orders whose outcome this till does not know
    // (also those a till that stopped left behind) and puts what needs the
    // cashier before the cashier; called when the sales screen opens.
    void periksaPesananPpob();
    static const QString kPpobPendingText;
    // The bill-payment catalogue into ppobVoucher (asynchronous; skipped
    // when the shop is not signed in to the service).
    void loadPpobKatalog();
    // Forgets the digital catalogue (the shop signed out of the service).
    void clearPpobCache();

    // ---- customer ----
    void cekKonsumenByNoHp();
    void cariKonsumenByNama();
    void loadCustomerPoints(qint64 idKonsumen);
    void resetPointsData() { m_saldoPoin = 0; }
    void resetTabunganState();

    // ---- promotions ----
    // The offers the cart entitles now, less those the cashier declined at
    // the same entitlement.
    const QList<PromoEligibleOffer> &promoOffers() const { return m_promoOffers; }
    void cekPromo();
    void tolakPromo(const PromoEligibleOffer &offer);
    // Adds the reward line of an accepted offer; false when refused.
    bool terimaPromo(const PromoEligibleOffer &offer, const Row &rewardProduk, const QStringList &imeis = {});
    const QHash<qint64, int> &promoDitolak() const { return m_promoDitolak; }

    // ---- saving, held bills, reload ----
    // True when a sale was stored. A cart with a digital line to order
    // returns false while the order runs; saved follows once it is stored.
    bool simpanTransaksi(bool cetak);
    bool simpanOpenBill();
    bool loadOpenBill(qint64 idOpenBill);
    bool reloadTransaksi(qint64 idPenjualan);
    void batalOpenBill(qint64 idPenjualan);
    Row cartItemToDetailMap(const Row &line) const;
    static Row detailToCartItem(const Row &detail);
    double totalBelanjaNet() const;
    double nominalPakaiTabungan() const;
    double hitungKomisiSalesmanNominal() const;
    void checkActiveSession();
    // On a shop server: this PC's clock compared with the server's; off by
    // more than kClockToleranceSeconds, the cashier is told before selling
    // (dialogRequested). A sale is dated by this PC's clock.
    void checkClock();
    static constexpr qint64 kClockToleranceSeconds = 180;
    static QString clockWarningText(qint64 skewSeconds);
    QVariant encodeFotoSewaPaths() const;
    void hapusFotoSewa(bool identitas);

    // ---- text fields (each setter is the field's change) ----
    QString noHp() const { return m_noHp; }
    void setNoHp(const QString &text);
    QString nama() const { return m_nama; }
    void setNama(const QString &text);
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    // Enter in the search field, `text` as it stands: a scanner ends its
    // code with it. True when the field is to be emptied (the code was
    // handled as a scan).
    bool searchEntered(const QString &text);
    QString bayarText() const { return m_bayar; }
    void setBayarText(const QString &text);
    QString diskonFakturText() const { return m_diskonFaktur; }
    void setDiskonFakturText(const QString &text);
    QString catatanNota() const { return m_catatanNota; }
    void setCatatanNota(const QString &text) { m_catatanNota = text; }
    QString bayarHutangLamaText() const { return m_bayarHutangLama; }
    void setBayarHutangLamaText(const QString &text) { m_bayarHutangLama = text; }
    QString nominalTabunganText() const { return m_nominalTabungan; }
    void setNominalTabunganText(const QString &text) { m_nominalTabungan = text; }
    QString detailJaminan() const { return m_detailJaminan; }
    void setDetailJaminan(const QString &text) { m_detailJaminan = text; }

    // ---- state ----
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    bool canVoid() const { return m_canVoid; }
    bool canEditPrice() const { return m_canEditPrice; }
    bool canEditDiscount() const { return m_canEditDiscount; }
    bool canReload() const { return m_canReload; }
    // The product cache: the catalogue's table and, in cache order, the rows
    // of it the till sells (a grid model reads the cells).
    const RowTable &produkTable() const { return m_produk; }
    const QList<int> &produkRows() const { return m_cache; }
    int jumlahProduk() const { return int(m_cache.size()); }
    Row produkAt(int index) const;
    std::optional<Row> produkById(qint64 id) const;
    // Search results: the digital rows first, then cached products.
    int jumlahHasilPencarian() const { return int(m_hasilDigital.size() + m_hasilProduk.size()); }
    Row hasilPencarianAt(int index) const;
    Rows hasilPencarian() const;
    const Rows &daftarKategori() const { return m_daftarKategori; }
    std::optional<qint64> kategoriFilter() const { return m_kategoriFilter; }
    const Rows &ppobVoucher() const { return m_ppobVoucher; }
    void setPpobVoucher(const Rows &vouchers) { m_ppobVoucher = vouchers; }
    bool fiturSewa() const { return m_fiturSewa; }
    int jumlahSewaAktif() const { return m_jumlahSewaAktif; }
    QString hargaTingkatMode() const { return m_hargaTingkatMode; }
    QString priceMode() const { return m_hargaTingkatMode; }
    int levelHarga() const { return m_levelHarga; }
    int priceLevel() const { return m_levelHarga; }
    int levelHargaDefault() const { return m_levelHargaDefault; }
    QString modePencarian() const { return m_modePencarian; }
    QString searchMode() const { return m_modePencarian; }
    double pajakPersen() const { return m_money.pajakPersen; }
    bool serviceChargeAktif() const { return m_money.serviceChargeAktif; }
    QString serviceChargeMode() const { return m_money.serviceChargeMode; }
    double serviceChargeValue() const { return m_money.serviceChargeValue; }
    const Rows &cart() const { return m_keranjang; }
    const Rows &keranjang() const { return m_keranjang; }
    // The line sum shown as the subtotal; the invoice discount is apart.
    double subtotalBelanja() const { return m_totals.lineSum; }
    double total() const { return m_total; }
    double kembalian() const { return m_kembalian; }
    double biayaLayanan() const { return m_biayaLayanan; }
    double dasarPajak() const { return m_dasarPajak; }
    bool isKonsumenTerdaftar() const { return m_isKonsumenTerdaftar; }
    std::optional<qint64> idKonsumen() const { return m_idKonsumen; }
    double hutangLama() const { return m_hutangLama; }
    double saldoTabungan() const { return m_saldoTabungan; }
    double saldoPoin() const { return m_saldoPoin; }
    const Rows &saranKonsumen() const { return m_saranKonsumen; }
    std::optional<qint64> openBillId() const { return m_openBillId; }
    bool fiturShift() const { return m_fiturShift; }
    std::optional<qint64> sessionId() const { return m_sessionId; }
    QString jenisKas() const { return m_jenisKas; }
    void setJenisKas(const QString &nama) { m_jenisKas = nama; }
    void setIdJenisKas(std::optional<qint64> id) { m_idJenisKas = id; }
    std::optional<qint64> idJenisKas() const { return m_idJenisKas; }
    const Rows &daftarJenisKas() const { return m_daftarJenisKas; }
    bool fiturPekerja() const { return m_fiturPekerja; }
    double komisiGlobal() const { return m_komisiGlobal; }
    const Rows &daftarPekerja() const { return m_daftarPekerja; }
    bool fiturSalesman() const { return m_fiturSalesman; }
    const Rows &daftarSalesman() const { return m_daftarSalesman; }
    std::optional<qint64> idSalesman() const { return m_idSalesman; }
    void setIdSalesman(std::optional<qint64> id) { m_idSalesman = id; }
    bool splitPaymentEnabled() const { return m_splitPaymentEnabled; }
    bool isSplitPayment() const { return m_isSplitPayment; }
    void setSplitPayment(bool on, const Rows &entries)
    {
        m_isSplitPayment = on;
        m_splitPayments = entries;
    }
    const Rows &splitPayments() const { return m_splitPayments; }
    bool bayarHutangLamaAktif() const { return m_bayarHutangLamaAktif; }
    void setBayarHutangLamaAktif(bool on) { m_bayarHutangLamaAktif = on; }
    bool pakaiTabungan() const { return m_pakaiTabungan; }
    void setPakaiTabungan(bool on) { m_pakaiTabungan = on; }
    bool kembalianKeTabungan() const { return m_kembalianKeTabungan; }
    void setKembalianKeTabungan(bool on) { m_kembalianKeTabungan = on; }
    QString jenisJaminan() const { return m_jenisJaminan; }
    void setJenisJaminan(const QString &jenis) { m_jenisJaminan = jenis; }
    void setWaktuSewa(const QDateTime &ambil, const QDateTime &kembaliRencana)
    {
        m_waktuAmbilSewa = ambil;
        m_waktuKembaliRencana = kembaliRencana;
    }
    void setFotoSewa(const QString &identitas, const QString &penyewa)
    {
        m_fotoIdentitasPath = identitas;
        m_fotoPenyewaPath = penyewa;
    }
    QDateTime waktuAmbilSewa() const { return m_waktuAmbilSewa; }
    QDateTime waktuKembaliRencana() const { return m_waktuKembaliRencana; }
    QString fotoIdentitasPath() const { return m_fotoIdentitasPath; }
    QString fotoPenyewaPath() const { return m_fotoPenyewaPath; }

    // ---- the sales screen and its payment sheet ----
    double totalItemKeranjang() const;
    bool hasSewaInCart() const;
    double totalInputSplit() const;
    // A suggested customer taken: name and phone filled, suggestions gone,
    // the phone looked up.
    void pilihKonsumen(const Row &konsumen);
    void hideDropdownKonsumen();
    // Before the payment sheet opens: the per-visit payment entries cleared,
    // the rental times set from the longest rental line, the whole bill
    // written into the paid field.
    void siapkanPembayaran();
    // The sheet's figures from the current fields. The old-debt instalment
    // is capped at the debt (`cicilanDipotong` tells that the field must be
    // rewritten); `kembalian` may be negative (a shortfall).
    struct Pembayaran {
        double biayaLayanan = 0;
        double dasarPajak = 0;
        double pajak = 0;
        double cicilan = 0;
        bool cicilanDipotong = false;
        double total = 0; // whole rupiah of the bill, plus the instalment
        double dibayar = 0; // paid input (or split sum) plus savings used
        double kembalian = 0;
        double sisaSplit = 0; // total minus the split sum, at least 0
    };
    Pembayaran hitungPembayaran() const;
    // The note and the credited worker (null: none) of a cart line.
    void setCatatanPekerja(int index, const QString &catatan, const QVariant &idPekerja);
    // The line a product added by hand went to: its merge line, else the last.
    int barisProduk(qint64 idProduk) const;
    // A copy of the picture at `source` kept in the documents' "sewa_images"
    // as the identity or renter photo; the file it replaces is deleted. The
    // copy's path, or empty text when the copy failed (the slot is kept).
    QString simpanFotoSewa(bool identitas, const QString &source);

signals:
    void changed();
    void notice(PenjualanController::Notice kind, const QString &text);
    // An alert with one "Mengerti" button.
    void dialogRequested(const QString &title, const QString &text);
    void tambahProdukPopupRequested(const Row &produk);
    void ppobDialogRequested(const Row &digitalRow);
    // A sale was refused because the cash shift is not open: the screen
    // offers the shift dialog.
    void shiftRefused();
    void promoOffersChanged();
    // A sale or held bill has been stored (committed).
    void saved(qint64 id, const QString &noFaktur);

private:
    struct Customer {
        QString noHp;
        QString nama;
        bool guest = true;
    };
    Customer customerAtSave(bool requireName) const;
    bool simpanSekarang(bool cetak, bool checkOnly);
    void pesanDigitalBerikut(bool cetak);
    void hasilPesananPpob(const QList<billpay::PpobOrderResolver::Finding> &findings);
    void selesaiSimpan(bool stored);
    void resetAfterSave(bool fullSale);
    void clearCartState();
    // The sale's write key, made anew when the sale is not the one it was made for.
    QString saveKeyFor(const Row &header);
    void rebuildSearchIndex();
    void applyKategoriFilter();
    // The cached row of the product with the stored row's id takes its values.
    void takeStoredProduk(const Row &stored);
    // The products of the cart and of the sale it was loaded from.
    QSet<qint64> soldProducts() const;
    // The stock of what a save moved, from what the store wrote (`known`),
    // the rest read by id: never the whole catalogue.
    void takeSoldStock(const QSet<qint64> &moved, const QHash<qint64, double> &known);
    // Cache positions of a barcode (first in name order) and of a product
    // id within the shown category; -1 when not there.
    int positionOfBarcode(const QString &barcode) const;
    int positionOfId(qint64 id) const;
    void fillProdukCache();
    // The tax and the service charge, as the shop holds them now.
    void loadMoneySettings();
    Row tableRow(qsizetype r) const;
    void fillJenisKas();
    Row digitalRow(const Row &voucher) const;
    void runSearchListener();
    bool startStep(const QString &name, const std::function<void()> &step);
    bool fillCartFrom(qint64 id, bool restoreDiscount);
    int findMergeLine(qint64 id) const;
    Rows receiptItems(const Rows &cart) const;
    // The receipt items the kitchen has not been told of: a reloaded sale's
    // lines were ordered when it was first saved, so only what was added
    // since (new lines, raised quantities) goes to the kitchen again.
    Rows kitchenItems(const Rows &items) const;
    // One order line as the kitchen reads it.
    static QString kitchenKey(const Row &item);
    // Saving a reloaded sale voids the old one: both rights are needed.
    static bool mayReloadAndVoid();
    double komisiLine(const Row &line) const;

    std::shared_ptr<BaseKasSesiRepository> m_kasSesiRepo;
    std::shared_ptr<BaseKonsumenRepository> m_konsumenRepo;
    std::shared_ptr<BaseSalesmanRepository> m_salesmanRepo;
    std::shared_ptr<BaseTransaksiRepository> m_transaksiRepo;
    ShopSettingsRefresh m_refreshShopSettings;
    ReceiptPrinter *m_printer = nullptr;
    DigitalOrderRunner *m_orderRunner = nullptr;
    billpay::PpobApiService *m_ppobApi = nullptr;
    bool m_lastSaveStored = false;
    // The key of the sale now in the cart (WriteKey) and what it was made
    // for: pressing Bayar again on the same sale sends the same key.
    QString m_saveKey;
    QByteArray m_saveKeyFor;

    bool m_isLoading = true;
    bool m_isSaving = false;
    bool m_canVoid = false, m_canEditPrice = false, m_canEditDiscount = false, m_canReload = false;
    QStringList m_gagalDimuat;

    RowTable m_produk;
    QList<int> m_cache; // rows of m_produk in the cache, in name order
    QStringList m_namaLower, m_barcodeLower; // per cache position
    // Every sellable product, indexed once per load: a category switch only
    // picks from these (lower-casing 100,000 names per switch was too slow).
    QList<int> m_allRows;
    QStringList m_allNamaLower, m_allBarcodeLower;
    QList<qint64> m_allKategori;
    QList<int> m_allToCache; // index in m_allRows -> cache position, -1 when not in the category
    QList<int> m_cacheToAll; // cache position -> index in m_allRows
    QHash<QString, int> m_byBarcode; // -> index in m_allRows, first wins
    QHash<qint64, int> m_byId; // -> index in m_allRows
    Rows m_hasilDigital;
    // Indexes in m_allRows: a product, not a position in the category's
    // cache, which a change of category rebuilds.
    QList<int> m_hasilProduk;
    Rows m_daftarKategori;
    std::optional<qint64> m_kategoriFilter;
    Rows m_ppobVoucher;
    bool m_fiturSewa = false;
    int m_jumlahSewaAktif = 0;

    QString m_hargaTingkatMode = QStringLiteral("pelanggan");
    int m_levelHarga = 1;
    int m_levelHargaDefault = 1;
    QString m_modePencarian = QStringLiteral("nama");
    CheckoutMoney::Settings m_money;
    CheckoutMoney::Totals m_totals;

    Rows m_keranjang;
    double m_total = 0, m_kembalian = 0, m_biayaLayanan = 0, m_dasarPajak = 0;

    bool m_isKonsumenTerdaftar = false;
    std::optional<qint64> m_idKonsumen;
    double m_hutangLama = 0;
    double m_saldoTabungan = 0;
    double m_saldoPoin = 0;
    Rows m_saranKonsumen;
    bool m_pakaiTabungan = false;
    bool m_kembalianKeTabungan = false;
    bool m_bayarHutangLamaAktif = false;

    QList<PromoEligibleOffer> m_promoOffers;
    QHash<qint64, int> m_promoDitolak; // rule id -> entitled units declined

    std::optional<qint64> m_openBillId;
    // What was read of that bill (or reloaded sale) when it was loaded.
    QString m_openBillStatus;
    std::optional<double> m_openBillBayar;
    // Quantities of a reloaded sale's lines, by kitchenKey.
    QHash<QString, double> m_dapurSudah;
    QSet<qint64> m_produkAsal; // of the stored sale or bill the cart was loaded from
    bool m_fiturShift = false;
    std::optional<qint64> m_sessionId;
    QString m_jenisKas = QStringLiteral("Kas");
    std::optional<qint64> m_idJenisKas;
    Rows m_daftarJenisKas;
    bool m_fiturPekerja = false;
    double m_komisiGlobal = 0;
    Rows m_daftarPekerja;
    bool m_fiturSalesman = false;
    Rows m_daftarSalesman;
    std::optional<qint64> m_idSalesman;
    bool m_splitPaymentEnabled = false;
    bool m_isSplitPayment = false;
    Rows m_splitPayments;
    QString m_jenisJaminan = QStringLiteral("KTP Asli");
    QDateTime m_waktuAmbilSewa, m_waktuKembaliRencana;
    QString m_fotoIdentitasPath, m_fotoPenyewaPath;

    bool m_bayarIkutTotal = false; // m_bayar is the sheet's own, not one typed
    QString m_noHp, m_nama, m_search, m_bayar, m_diskonFaktur, m_catatanNota, m_bayarHutangLama, m_nominalTabungan,
        m_detailJaminan;
};
