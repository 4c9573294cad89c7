#include "penjualan_controller.h"

#include "checkout/checkout_prefs.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "helpers/points_helper.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/base_poin_repository.h"
#include "repositories/base/base_promo_beli_tebus_repository.h"
#include "repositories/base/base_transaksi_repository.h"

#include <QDebug>
#include <cmath>

using namespace rowval;

namespace {

double num(const Row &row, const char *name)
{
    return numberOr(row.value(key(name)), 0);
}

// A customer's level_harga: an integer as is, another number truncated, text
// parsed as an integer (1 when it does not), anything else 1.
int levelOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 1;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return int(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(v.toDouble()) ? int(std::trunc(v.toDouble())) : 1;
    case QMetaType::QString: {
        bool ok = false;
        const int level = v.toString().trimmed().toInt(&ok);
        return ok ? level : 1;
    }
    default:
        return 1;
    }
}

} // namespace

PenjualanController::PenjualanController(std::shared_ptr<BaseKasSesiRepository> kasSesiRepo,
    std::shared_ptr<BaseKonsumenRepository> konsumenRepo, std::shared_ptr<BaseSalesmanRepository> salesmanRepo,
    std::shared_ptr<BaseTransaksiRepository> transaksiRepo, ShopSettingsRefresh refreshShopSettings, QObject *parent)
    : QObject(parent)
    , m_kasSesiRepo(std::move(kasSesiRepo))
    , m_konsumenRepo(std::move(konsumenRepo))
    , m_salesmanRepo(std::move(salesmanRepo))
    , m_transaksiRepo(std::move(transaksiRepo))
    , m_refreshShopSettings(std::move(refreshShopSettings))
{
    qDebug().noquote() << QStringLiteral("[PenjualanController] Konstruktor dipanggil (tanpa init)");
}

PenjualanController::~PenjualanController() = default;

// ---- text fields ------------------------------------------------------------

void PenjualanController::setNoHp(const QString &text)
{
    if (text == m_noHp)
        return;
    m_noHp = text;
    cekKonsumenByNoHp();
}

void PenjualanController::setNama(const QString &text)
{
    if (text == m_nama)
        return;
    m_nama = text;
    cariKonsumenByNama();
}

void PenjualanController::setBayarText(const QString &text)
{
    m_bayar = text;
    m_bayarIkutTotal = false; // a figure given is kept
    hitungTotal();
}

void PenjualanController::setDiskonFakturText(const QString &text)
{
    m_diskonFaktur = text;
    hitungTotal();
}

void PenjualanController::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    // The listener first, then the field's own change handler, against the
    // text as the listener left it.
    runSearchListener();
    if (m_modePencarian != QLatin1String("barcode") || !m_search.isEmpty())
        cariProduk();
}

bool PenjualanController::searchEntered(const QString &text)
{
    if (m_modePencarian == QLatin1String("barcode")) {
        setSearchText(text + QLatin1Char('\n'));
        return true;
    }
    // Searching by name, a scanned code is still a product's barcode: the
    // scanner types it whole and presses Enter.
    const QString code = text.trimmed();
    if (code.isEmpty())
        return false;
    if (positionOfBarcode(code) >= 0) {
        m_search.clear();
        prosesBarcodeFull(code);
        emit changed();
        return true;
    }
    if (m_hasilDigital.isEmpty() && m_hasilProduk.isEmpty())
        emit notice(Notice::Warning,
            QStringLiteral("Tidak ada produk bernama atau ber-barcode \"%1\". Pencarian kasir saat ini berdasarkan "
                           "nama; untuk memindai barcode, ubah Mode Pencarian Penjualan di Pengaturan Aplikasi.")
                .arg(code));
    return false;
}

// ---- pricing ----------------------------------------------------------------

double PenjualanController::tentukanHargaProduk(const Row &produk, double qty) const
{
    const double base = num(produk, "harga_jual");
    if (m_hargaTingkatMode == QLatin1String("pelanggan")) {
        const int level = m_levelHarga < 1 ? m_levelHargaDefault : m_levelHarga;
        if (level == 2 && num(produk, "harga_jual2") > 0)
            return num(produk, "harga_jual2");
        if (level == 3 && num(produk, "harga_jual3") > 0)
            return num(produk, "harga_jual3");
        return base;
    }
    if (m_hargaTingkatMode == QLatin1String("qty")) {
        const qint64 min1 = intOr(produk.value(key("minimal_qty1")), 0);
        const qint64 min2 = intOr(produk.value(key("minimal_qty2")), 0);
        const double harga1 = num(produk, "harga_qty1");
        const double harga2 = num(produk, "harga_qty2");
        if (min2 > 0 && qty >= double(min2) && harga2 > 0)
            return harga2;
        if (min1 > 0 && qty >= double(min1) && harga1 > 0)
            return harga1;
    }
    return base;
}

bool PenjualanController::cekStokCukup(const Row &produk, double qty, int existingIndex, bool ignoreDbStock)
{
    if (ignoreDbStock || intOr(produk.value(key("use_stock")), 0) != 1)
        return true;
    const QVariant id = produk.value(key("id"));
    double inCart = 0;
    for (int i = 0; i < m_keranjang.size(); ++i) {
        if (i != existingIndex && m_keranjang[i].value(key("id")) == id)
            inCart += num(m_keranjang[i], "jumlah");
    }
    const double available = num(produk, "current_stock") - inCart;
    if (qty > available + 1e-9) {
        emit notice(Notice::Error, QStringLiteral("Stok tidak cukup! Tersedia: ") + QString::number(available, 'f', 0));
        return false;
    }
    return true;
}

bool PenjualanController::isPromoRewardItem(const Row &line)
{
    return PromoBeliTebusEngine::isRewardLine(line);
}

bool PenjualanController::isDigital(const Row &line)
{
    const QVariant v = line.value(key("is_digital"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return isInteger(v) && v.toLongLong() == 1;
}

bool PenjualanController::isProduk(const Row &row)
{
    // A stored product has a positive id, a digital row a negative one.
    const QVariant id = row.value(key("id"));
    return !id.isNull() && id.isValid() && intOr(id, 0) != 0;
}

int PenjualanController::findMergeLine(qint64 id) const
{
    for (int i = 0; i < m_keranjang.size(); ++i) {
        const Row &line = m_keranjang[i];
        if (isPromoRewardItem(line) || intOr(line.value(key("is_digital")), 0) == 1)
            continue;
        if (intOr(line.value(key("id")), 0) == id)
            return i;
    }
    return -1;
}

bool PenjualanController::tambahAtauEditProduk(const Row &produk, const TambahArgs &a)
{
    const bool editing = a.existingIndex >= 0 && a.existingIndex < m_keranjang.size();
    if (!editing && !isProduk(produk)) {
        // A line without a product could never be stored.
        emit notice(Notice::Error, QStringLiteral("Produk tidak ditemukan. Pilih ulang produknya."));
        return false;
    }
    if (editing && isPromoRewardItem(m_keranjang[a.existingIndex])) {
        emit notice(Notice::Error, QStringLiteral("Baris hadiah promo tidak dapat diedit manual"));
        return false;
    }
    // A digital line is one order: what is paid is what is ordered.
    if ((editing ? isDigital(m_keranjang[a.existingIndex]) : isDigital(produk)) && a.jumlah != 1) {
        emit notice(Notice::Error, QStringLiteral("Jumlah produk digital selalu 1: satu baris adalah satu pesanan."));
        return false;
    }
    const bool serialsGiven = a.imeis && !a.imeis->isEmpty();
    if (!cekStokCukup(produk, a.jumlah, editing ? a.existingIndex : -1, serialsGiven))
        return false;

    const QVariant sewaValue = produk.contains(key("is_sewa")) || !editing
        ? produk.value(key("is_sewa"))
        : m_keranjang[a.existingIndex].value(key("is_sewa"));
    const bool sewa = intOr(sewaValue, 0) == 1;
    const int durasi = sewa ? std::max(1, a.durasiSewa.value_or(1)) : 1;
    QString satuanDurasi = QStringLiteral("Hari");
    if (sewa) {
        if (a.satuanDurasi)
            satuanDurasi = *a.satuanDurasi;
        else if (!produk.value(key("satuan_durasi_sewa")).isNull())
            satuanDurasi = produk.value(key("satuan_durasi_sewa")).toString();
    }
    const double harga = a.hargaBaru ? *a.hargaBaru : tentukanHargaProduk(produk, a.jumlah);
    const double gross = harga * a.jumlah * durasi;
    // A line discount never takes a line below zero nor adds to it.
    const double diskon = std::clamp(a.diskon, 0.0, std::max(0.0, gross));
    const double subtotal = CheckoutMoney::bulat(gross - diskon);

    if (!editing) {
        const qint64 id = intOr(produk.value(key("id")), 0);
        const int merge = isDigital(produk) ? -1 : findMergeLine(id);
        if (merge < 0) {
            Row line = produk;
            if (line.value(key("barcode")).isNull())
                line.insert(key("barcode"), QString());
            if (line.value(key("is_konsinyasi")).isNull())
                line.insert(key("is_konsinyasi"), 0);
            QString satuan = textOr(produk.value(key("satuan_nama")), QString());
            if (satuan.isEmpty())
                satuan = textOr(produk.value(key("satuan")), QStringLiteral("PCS"));
            line.insert(key("satuan"), satuan.isEmpty() ? QStringLiteral("PCS") : satuan);
            line.insert(key("catatan"), QString());
            line.insert(key("imeis"), a.imeis.value_or(QStringList()));
            line.insert(key("is_sewa"), sewa ? 1 : 0);
            line.insert(key("durasi_sewa"), durasi);
            line.insert(key("satuan_durasi"), satuanDurasi);
            line.insert(key("harga"), harga);
            line.insert(key("jumlah"), a.jumlah);
            line.insert(key("diskon"), diskon);
            line.insert(key("subtotal"), subtotal);
            if (line.value(key("harga_modal")).isNull())
                line.insert(key("harga_modal"), 0.0);
            m_keranjang.append(line);
        } else {
            Row &line = m_keranjang[merge];
            const double qty = num(line, "jumlah") + a.jumlah;
            line.insert(key("jumlah"), qty);
            if (sewa && a.durasiSewa) {
                line.insert(key("durasi_sewa"), durasi);
                line.insert(key("satuan_durasi"), satuanDurasi);
            }
            const int cached = positionOfId(id);
            const Row source = cached >= 0 ? produkAt(cached) : produk;
            const double unit = tentukanHargaProduk(source, qty);
            const double lineDurasi = intOr(line.value(key("is_sewa")), 0) == 1
                ? double(std::max<qint64>(1, intOr(line.value(key("durasi_sewa")), 1)))
                : 1.0;
            const double lineGross = unit * qty * lineDurasi;
            const double lineDiskon = std::clamp(num(line, "diskon"), 0.0, std::max(0.0, lineGross));
            line.insert(key("harga"), unit);
            line.insert(key("diskon"), lineDiskon);
            line.insert(key("subtotal"), CheckoutMoney::bulat(lineGross - lineDiskon));
            if (serialsGiven) {
                QStringList all = line.value(key("imeis")).toStringList();
                all += *a.imeis;
                line.insert(key("imeis"), all);
            }
        }
    } else {
        Row &line = m_keranjang[a.existingIndex];
        line.insert(key("jumlah"), a.jumlah);
        line.insert(key("harga"), harga);
        line.insert(key("diskon"), diskon);
        line.insert(key("subtotal"), subtotal);
        line.insert(key("is_sewa"), sewa ? 1 : 0);
        line.insert(key("durasi_sewa"), durasi);
        line.insert(key("satuan_durasi"), satuanDurasi);
        if (a.imeis)
            line.insert(key("imeis"), *a.imeis);
    }

    hitungTotal();
    m_hasilDigital.clear();
    m_hasilProduk.clear();
    m_search.clear();
    emit changed();
    cekPromo();
    return true;
}

void PenjualanController::hapusItem(int index)
{
    if (index < 0 || index >= m_keranjang.size())
        return;
    m_keranjang.removeAt(index);
    if (m_keranjang.isEmpty())
        m_promoDitolak.clear();
    hitungTotal();
    cekPromo();
}

void PenjualanController::kosongkanKeranjang()
{
    m_keranjang.clear();
    m_promoDitolak.clear();
    m_promoOffers.clear();
    hitungTotal();
}

void PenjualanController::hitungTotal()
{
    // An emptied cart starts another sale: the same goods rung up again for
    // the next customer are a sale of their own, not a retry of the last.
    if (m_keranjang.isEmpty())
        m_saveKey.clear();
    m_totals = CheckoutMoney::hitung(m_keranjang, m_diskonFaktur, m_money);
    m_biayaLayanan = m_totals.biayaLayanan;
    m_dasarPajak = m_totals.dasarPajak;
    m_total = m_totals.total;
    // The figure the payment sheet filled in follows the total (an invoice
    // discount typed after it), so no change is shown for money not given.
    if (m_bayarIkutTotal)
        m_bayar = CheckoutMoney::tulisField(CheckoutMoney::bulat(m_totals.totalBelanjaNet));
    m_kembalian = std::max(0.0, CheckoutMoney::bacaField(m_bayar) - m_total);
    emit changed();
}

double PenjualanController::totalBelanjaNet() const
{
    return CheckoutMoney::hitung(m_keranjang, m_diskonFaktur, m_money).totalBelanjaNet;
}

void PenjualanController::prosesBarcodeFull(const QString &code)
{
    if (code.isEmpty())
        return;
    const int position = positionOfBarcode(code);
    if (position < 0) {
        emit notice(Notice::Error, QStringLiteral("Barcode tidak ditemukan"));
        return;
    }
    const Row produk = produkAt(position);
    // Serial numbers and rental terms are always chosen in the popup.
    const bool serial = CheckoutPrefs::flag(QStringLiteral("toko_fitur_imei"))
        && intOr(produk.value(key("use_serial_number")), 0) == 1;
    if (serial || intOr(produk.value(key("is_sewa")), 0) == 1) {
        emit tambahProdukPopupRequested(produk);
        return;
    }
    if (tambahAtauEditProduk(produk))
        emit notice(Notice::Info, produk.value(key("nama")).toString() + QStringLiteral(" +1"));
    m_hasilDigital.clear();
    m_hasilProduk.clear();
    emit changed();
}

// ---- customer ---------------------------------------------------------------

void PenjualanController::resetTabunganState()
{
    m_idKonsumen.reset();
    m_saldoTabungan = 0;
    m_pakaiTabungan = false;
    m_nominalTabungan.clear();
    m_kembalianKeTabungan = false;
}

void PenjualanController::cekKonsumenByNoHp()
{
    const QString phone = m_noHp.trimmed();
    if (phone.size() < 5) {
        m_isKonsumenTerdaftar = false;
        m_hutangLama = 0;
        m_levelHarga = 1;
        resetPointsData();
        resetTabunganState();
        hitungTotal();
        return;
    }
    try {
        const Rows found = m_konsumenRepo->getKonsumenByNoHp(phone);
        const double hutang = m_konsumenRepo->getHutangLama(phone);
        if (!found.isEmpty()) {
            const Row &k = found.first();
            m_isKonsumenTerdaftar = true;
            m_levelHarga = levelOf(k.value(key("level_harga")));
            m_idKonsumen = intOr(k.value(key("id")), 0);
            m_saldoTabungan = m_konsumenRepo->getSaldoTabungan(*m_idKonsumen);
            // A reloaded sale gives its savings back (and takes back change it
            // kept there) before the edit is paid.
            if (m_openBillId && m_openBillStatus == QLatin1String("completed"))
                m_saldoTabungan = std::max(
                    0.0, m_saldoTabungan + m_konsumenRepo->getTabunganKembaliEdit(*m_idKonsumen, *m_openBillId));
            m_pakaiTabungan = false;
            m_nominalTabungan.clear();
            m_kembalianKeTabungan = false;
            // Setting the name runs its own lookup, as typing does.
            setNama(textOr(k.value(key("nama")), QString()));
            loadCustomerPoints(*m_idKonsumen);
        } else {
            if (m_nama.trimmed().isEmpty() && !m_nama.isEmpty())
                setNama(QString());
            m_isKonsumenTerdaftar = false;
            m_levelHarga = 1;
            resetPointsData();
            resetTabunganState();
            qDebug().noquote() << QStringLiteral("[PenjualanController] Konsumen baru (guest)");
        }
        m_hutangLama = hutang;
        hitungTotal();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PenjualanController] Error cekKonsumenByNoHp: ") + errorText(e);
    }
}

void PenjualanController::cariKonsumenByNama()
{
    const QString text = m_nama.trimmed().toLower();
    m_saranKonsumen.clear();
    if (text.size() > 1) {
        try {
            m_saranKonsumen = m_konsumenRepo->cariKonsumenByNama(text);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("❌ Error cariKonsumenByNama: ") + errorText(e);
            m_saranKonsumen.clear();
        }
    }
    emit changed();
}

void PenjualanController::loadCustomerPoints(qint64 idKonsumen)
{
    try {
        m_saldoPoin = PointsHelper::hasRepo() ? double(PointsHelper::repo().getPoinBalance(idKonsumen)) : 0;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ Error loading customer points: ") + errorText(e);
        m_saldoPoin = 0;
    }
    emit changed();
}

// ---- promotions -------------------------------------------------------------

void PenjualanController::cekPromo()
{
    QList<PromoEligibleOffer> offers;
    try {
        if (!m_keranjang.isEmpty() && PromoBeliTebusHelper::hasRepo()) {
            const Rows rules = PromoBeliTebusHelper::repo().getActiveRules();
            if (!rules.isEmpty()) {
                for (const PromoEligibleOffer &o : PromoBeliTebusEngine::evaluatePendingOffers(rules, m_keranjang)) {
                    const qint64 ruleId = intOr(o.rule.value(key("id")), 0);
                    const auto declined = m_promoDitolak.constFind(ruleId);
                    if (declined == m_promoDitolak.cend() || *declined != o.entitledQty)
                        offers.append(o);
                }
            }
        }
    } catch (const std::exception &e) {
        // A damaged rule shows no offer rather than stopping the sale.
        qWarning().noquote() << QStringLiteral("❌ Error cek promo: ") + errorText(e);
        offers.clear();
    }
    const bool hadOffers = !m_promoOffers.isEmpty();
    m_promoOffers = offers;
    if (hadOffers || !m_promoOffers.isEmpty())
        emit promoOffersChanged();
}

void PenjualanController::tolakPromo(const PromoEligibleOffer &offer)
{
    m_promoDitolak.insert(intOr(offer.rule.value(key("id")), 0), offer.entitledQty);
    cekPromo();
}

bool PenjualanController::terimaPromo(
    const PromoEligibleOffer &offer, const Row &rewardProduk, const QStringList &imeis)
{
    const double qty = offer.pendingQty;
    if (imeis.isEmpty() && !cekStokCukup(rewardProduk, qty))
        return false;
    const QVariant ruleId = offer.rule.value(key("id"));
    const qint64 produkId = intOr(rewardProduk.value(key("id")), 0);
    // A later reward of the same rule and product grows its line.
    for (Row &line : m_keranjang) {
        if (!isPromoRewardItem(line) || intOr(line.value(key("promo_rule_id")), -1) != intOr(ruleId, -2)
            || intOr(line.value(key("id")), 0) != produkId)
            continue;
        const double jumlah = num(line, "jumlah") + qty;
        line.insert(key("jumlah"), jumlah);
        line.insert(key("subtotal"), CheckoutMoney::bulat(num(line, "harga") * jumlah));
        if (!imeis.isEmpty())
            line.insert(key("imeis"), line.value(key("imeis")).toStringList() + imeis);
        hitungTotal();
        cekPromo();
        return true;
    }
    const double harga = PromoBeliTebusEngine::rewardPrice(offer.rule);
    Row line;
    line.insert(key("id"), rewardProduk.value(key("id")));
    line.insert(key("nama"), rewardProduk.value(key("nama")));
    line.insert(key("barcode"), textOr(rewardProduk.value(key("barcode")), QString()));
    line.insert(key("harga"), harga);
    line.insert(key("jumlah"), qty);
    line.insert(key("diskon"), 0.0);
    line.insert(key("subtotal"), CheckoutMoney::bulat(harga * qty));
    line.insert(key("catatan"), QString());
    line.insert(key("imeis"), imeis);
    line.insert(key("is_promo_reward"), true);
    line.insert(key("promo_rule_id"), offer.rule.value(key("id")));
    const double normal = tentukanHargaProduk(rewardProduk, 1);
    line.insert(key("promo_harga_normal"), normal);
    m_keranjang.append(line);
    hitungTotal();
    cekPromo();
    return true;
}
