#include "penjualan_controller.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "helpers/faktur_helper.h"
#include "repositories/base/base_transaksi_repository.h"

#include <QDebug>

using namespace rowval;

// Held bills and stored sales taken up again at the till.

namespace {

double storedNum(const Row &row, const char *name)
{
    return numberOr(row.value(key(name)), 0);
}

// Clears the busy flag on every way out of a load or a hold.
struct BusyFlag {
    bool &flag;
    PenjualanController *owner;
    ~BusyFlag()
    {
        flag = false;
        emit owner->changed();
    }
};

} // namespace

bool PenjualanController::simpanOpenBill()
{
    if (m_isSaving || m_isLoading)
        return false;
    if (m_keranjang.isEmpty()) {
        emit notice(Notice::Warning, QStringLiteral("Keranjang masih kosong"));
        return false;
    }
    // A held bill keeps no order of its own: a digital line not yet ordered
    // could be ordered twice or never.
    const bool digitalToOrder = std::any_of(m_keranjang.cbegin(), m_keranjang.cend(),
        [](const Row &l) { return isDigital(l) && textOr(l.value(key("sn_token")), QString()).trimmed().isEmpty(); });
    if (digitalToOrder) {
        emit notice(Notice::Error,
            QStringLiteral(
                "Produk digital tidak bisa disimpan sebagai bill. Selesaikan pembayaran atau hapus dari keranjang."));
        return false;
    }
    if (m_nama.trimmed().isEmpty()) {
        emit notice(Notice::Warning, QStringLiteral("Nama Pelanggan wajib diisi untuk Simpan Bill"));
        return false;
    }
    m_isLoading = true;
    emit changed();
    BusyFlag busy { m_isLoading, this };

    const QDateTime now = QDateTime::currentDateTime();
    const Customer who = customerAtSave(true);
    SavedSale stored;
    try {
        const QString noFaktur = FakturHelper::generateFaktur(who.nama, who.noHp);
        SaleToSave bill;
        double lineSum = 0;
        for (const Row &line : m_keranjang) {
            lineSum += storedNum(line, "subtotal");
            Row d = cartItemToDetailMap(line);
            d.insert(key("komisi_nominal"), 0.0);
            bill.lines.append(d);
        }
        Row &h = bill.header;
        h.insert(key("no_faktur"), noFaktur);
        h.insert(key("tanggal"), IsoDate::toText(now));
        // What the table pays when the bill is taken up again: its lines
        // with the service charge and tax on them (the invoice discount is
        // typed at payment, it is not kept with the bill).
        const CheckoutMoney::Totals pays = CheckoutMoney::hitung(m_keranjang, QString(), m_money);
        h.insert(key("subtotal"), lineSum);
        h.insert(key("biaya_layanan"), pays.biayaLayanan);
        h.insert(key("pajak_nominal"), CheckoutMoney::bulat(pays.pajak));
        h.insert(key("total"), pays.total);
        h.insert(key("bayar"), 0.0);
        h.insert(key("kembalian"), 0.0);
        h.insert(key("nama"), who.nama);
        h.insert(key("no_hp"), who.noHp);
        h.insert(key("is_hutang"), 0);
        h.insert(key("status"), QStringLiteral("pending"));
        h.insert(key("catatan_nota"), m_catatanNota);
        h.insert(key("jenis_kas"), m_jenisKas);
        bill.replacesOpenBill = m_openBillId;
        if (m_openBillId) {
            bill.replacesStatus = m_openBillStatus;
            bill.replacesBayar = m_openBillBayar;
        }
        if (m_openBillId)
            qDebug().noquote() << QStringLiteral("[PenjualanController] Updating Open Bill ID: ")
                    + QString::number(*m_openBillId);
        stored = m_transaksiRepo->simpanOpenBillLengkap(bill);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error simpanOpenBill: ") + errorText(e);
        if (dynamic_cast<const LimitRefused *>(&e))
            emit notice(Notice::Error, errorText(e));
        else
            emit notice(Notice::Error, QStringLiteral("Gagal menyimpan bill: ") + errorText(e));
        return false;
    }
    const QSet<qint64> moved = soldProducts();
    resetAfterSave(false);
    emit notice(Notice::Warning, QStringLiteral("Bill berhasil disimpan (Pending)"));
    emit saved(stored.id, stored.noFaktur);
    takeSoldStock(moved, stored.stockLeft);
    return true;
}

void PenjualanController::batalOpenBill(qint64 idPenjualan)
{
    m_transaksiRepo->batalOpenBill(idPenjualan);
    if (m_openBillId == idPenjualan)
        m_openBillId.reset();
}

// Reads the sale and its lines in full before anything of the till changes:
// a failed read leaves the cart, the fields and openBillId as they were.
bool PenjualanController::fillCartFrom(qint64 id, bool restoreDiscount)
{
    const auto row = m_transaksiRepo->getPenjualanById(id);
    if (!row)
        return false;
    const Rows details = m_transaksiRepo->getPenjualanDetail(id);
    Rows cart;
    cart.reserve(details.size());
    for (const Row &d : details)
        cart.append(detailToCartItem(d));

    clearCartState();
    m_keranjang = cart;
    // Saving it again puts back what it took, also of lines removed since.
    for (const Row &line : cart) {
        if (const qint64 id = intOr(line.value(key("id")), 0); id > 0 && !isDigital(line))
            m_produkAsal.insert(id);
    }
    if (restoreDiscount) {
        // A finished sale reloaded: its kitchen order went out when it was saved.
        for (const Row &item : receiptItems(cart))
            m_dapurSudah[kitchenKey(item)] += numberOr(item.value(key("jumlah")), 0);
    }
    m_openBillId = id;
    m_openBillStatus = textOr(row->value(key("status")), QString());
    m_openBillBayar = numberOr(row->value(key("bayar")), 0);
    m_catatanNota = textOr(row->value(key("catatan_nota")), QString());
    std::optional<double> diskonAsal;
    if (restoreDiscount && row->contains(key("diskon_nominal")) && !row->value(key("diskon_nominal")).isNull()) {
        // The payment sheet takes the invoice discount afresh, so the till
        // never shows one it would not charge: the old one is gone from the
        // totals, and said so, to be typed again at payment if it still holds.
        const double diskon = storedNum(*row, "diskon_nominal");
        m_diskonFaktur.clear();
        if (diskon > 0)
            diskonAsal = diskon;
    }
    setNama(textOr(row->value(key("nama")), QString()));
    m_noHp = textOr(row->value(key("no_hp")), QString());
    // The sale's salesman stays with it, and his commission with him.
    QString salesmanGone;
    if (const QVariant salesman = row->value(key("id_salesman"));
        restoreDiscount && isInteger(salesman) && salesman.toLongLong() > 0) {
        m_idSalesman = salesman.toLongLong();
        const bool listed = std::any_of(m_daftarSalesman.cbegin(), m_daftarSalesman.cend(),
            [&](const Row &r) { return textform::integer(r.value(key("id"))) == *m_idSalesman; });
        if (!m_fiturSalesman || !listed)
            salesmanGone = QStringLiteral("Salesman transaksi asal tidak aktif lagi, jadi komisinya tidak dihitung "
                                          "saat transaksi ini disimpan ulang.");
    }
    cekKonsumenByNoHp();
    hitungTotal();
    cekPromo();
    if (!salesmanGone.isEmpty())
        emit notice(Notice::Warning, salesmanGone);
    if (diskonAsal)
        emit notice(Notice::Warning,
            QStringLiteral("Diskon faktur ") + Rupiah::format(*diskonAsal)
                + QStringLiteral(" dari transaksi asal tidak ikut dimuat. Masukkan lagi di pembayaran bila masih "
                                 "berlaku."));
    return true;
}

bool PenjualanController::loadOpenBill(qint64 idOpenBill)
{
    if (m_isSaving)
        return false;
    m_isLoading = true;
    emit changed();
    BusyFlag busy { m_isLoading, this };
    try {
        return fillCartFrom(idOpenBill, false);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error loading open bill: ") + errorText(e);
        emit notice(Notice::Error, QStringLiteral("Gagal memuat bill: ") + errorText(e));
        return false;
    }
}

bool PenjualanController::reloadTransaksi(qint64 idPenjualan)
{
    if (m_isSaving)
        return false;
    // Saving a reloaded sale voids the old one.
    if (!mayReloadAndVoid()) {
        emit notice(Notice::Error, QStringLiteral("Anda tidak memiliki izin untuk fitur ini."));
        return false;
    }
    m_isLoading = true;
    emit changed();
    BusyFlag busy { m_isLoading, this };
    try {
        // Saving the reload replaces the sale: where the sale may not be
        // deleted it may not be reloaded either, for the same reason.
        if (const QString refused = m_transaksiRepo->deleteRefusal(idPenjualan); !refused.isEmpty()) {
            emit notice(Notice::Error, refused);
            return false;
        }
        if (!fillCartFrom(idPenjualan, true))
            return false;
        qDebug().noquote() << QStringLiteral("[PenjualanController] Transaksi reloaded: ")
                + QString::number(idPenjualan);
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error reloading transaksi: ") + errorText(e);
        return false;
    }
}
