// The till's digital items: ordering each line during a save, the orders
// whose outcome is learnt later, the digital catalogue.
#include "penjualan_controller.h"

#include "billpay/ppob_api_service.h"
#include "checkout/digital_order_runner.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"

#include <QDebug>
#include <QPointer>
#include <QUuid>

using namespace rowval;

// Orders the first digital line still without a serial, then the next; once
// none is left the sale is stored. The order goes out before anything of the
// sale is written and outside any transaction.
void PenjualanController::pesanDigitalBerikut(bool cetak)
{
    // The scan ends at the first digital line whose serial is blank. A serial of "-" counts as
    // filled, so a line whose order was answered without a serial is passed over here.
    int index = -1;
    for (int i = 0; i < m_keranjang.size() && index < 0; ++i) {
        const Row &l = m_keranjang[i];
        if (isDigital(l) && textOr(l.value(key("sn_token")), QString()).trimmed().isEmpty())
            index = i;
    }
    // End of the chain: with no line left to order, the save runs for real. It decides its
    // refusals again, since the till may have changed while an answer was awaited, and
    // selesaiSimpan then releases the saving flag.
    if (index < 0) {
        selesaiSimpan(simpanSekarang(cetak, false));
        return;
    }
    // The key is copied now because the index alone cannot prove, when the answer comes, that the
    // line found there is still the one that was ordered.
    const QString lineKey = textOr(m_keranjang[index].value(key("ppob_line_key")), QString());
    const QPointer<PenjualanController> self(this);
    m_orderRunner->run(
        m_keranjang[index], customerAtSave(false).noHp, [self, index, lineKey, cetak](billpay::PpobOrderResult r) {
            if (!self)
                return;
            if (!r.proceed()) {
                // Refused or failed: nothing of the sale is stored, and that
                // order is over: pressing again places a new one.
                if (index < self->m_keranjang.size()
                    && textOr(self->m_keranjang[index].value(key("ppob_line_key")), QString()) == lineKey)
                    self->m_keranjang[index].insert(
                        key("ppob_line_key"), QUuid::createUuid().toString(QUuid::WithoutBraces));
                // Lines ordered earlier in the same chain keep their serials in the cart, so the
                // next press skips them and takes up the ordering at this line.
                self->selesaiSimpan(false);
                return;
            }
            // The bounds test comes first, as the cart may have grown shorter meanwhile. On a
            // mismatch the serial is put on no line, so another item cannot take over the outcome
            // of this order.
            if (index >= self->m_keranjang.size()
                || textOr(self->m_keranjang[index].value(key("ppob_line_key")), QString()) != lineKey) {
                emit self->notice(Notice::Error,
                    QStringLiteral(
                        "Keranjang berubah saat pesanan digital diproses. Cek Riwayat PPOB lalu simpan lagi."));
                self->selesaiSimpan(false);
                return;
            }
            // A blank serial becomes "-": left blank, the line would be found again by the next
            // scan and ordered a second time.
            const QString sn = r.snToken.trimmed().isEmpty() ? QStringLiteral("-") : r.snToken;
            self->m_keranjang[index].insert(key("sn_token"), sn);
            // Calls itself for the next line. Once an order withdraws the print it stays
            // withdrawn: with three lines, a withdrawal on the second passes false on to the third
            // and to the final save.
            self->pesanDigitalBerikut(cetak && !r.withdrawPrint());
        });
}

// ---- digital items ----------------------------------------------------------

const QString PenjualanController::kPpobPendingText
    = QStringLiteral("Disimpan sebagai Pending. Cetak struk dari Riwayat PPOB setelah SN keluar.");

void PenjualanController::periksaPesananPpob()
{
    if (!m_orderRunner)
        return;
    const QPointer<PenjualanController> self(this);
    m_orderRunner->resolveUnknown([self](const QList<billpay::PpobOrderResolver::Finding> &findings) {
        if (self)
            self->hasilPesananPpob(findings);
    });
}

// What the cashier must know, and do, about orders whose outcome was learnt
// only now (after a till stopped mid-order, or one saved as pending).
void PenjualanController::hasilPesananPpob(const QList<billpay::PpobOrderResolver::Finding> &findings)
{
    using Kind = billpay::PpobOrderResolver::Finding::Kind;
    // One text per finding, gathered into a single dialog at the end, so several late outcomes do
    // not open several dialogs.
    QStringList lines;
    for (const auto &f : findings) {
        const billpay::PpobOrderRow &o = f.row;
        QString nama = textOr(o.baris.value(key("nama")), QString());
        if (nama.isEmpty())
            nama = QStringLiteral("Produk Digital");
        const QString what = QStringLiteral("• ") + nama + QStringLiteral(" ke ") + o.nomorTujuan + QStringLiteral(" (")
            + Rupiah::format(o.harga) + QStringLiteral("): ");
        const QString sale = QStringLiteral("Penjualan ") + f.noFaktur;
        switch (f.kind) {
        case Kind::Succeeded:
            if (!f.noFaktur.isEmpty()) {
                lines << what + QStringLiteral("BERHASIL, SN ") + o.snToken + QStringLiteral(". ") + sale
                        + QStringLiteral(" sudah diperbarui; cetak struk dari Riwayat PPOB.");
            } else {
                // Ordered and carried out, but the sale never got stored:
                // the line comes back with its serial and is never ordered again.
                Row line = o.baris;
                // The mark has to be set before tambahProdukDigital, which turns away a row that
                // isDigital does not accept.
                line.insert(key("is_digital"), 1);
                line.insert(key("id"), intOr(line.value(key("id")), -1));
                line.insert(key("sn_token"), o.snToken);
                // Under its old key the line joins the keys handed to saleStored when the sale is
                // at last saved, which ties this order to that sale.
                line.insert(key("ppob_line_key"), o.lineKey);
                const bool back = !line.isEmpty() && tambahProdukDigital(line);
                lines << what + QStringLiteral("BERHASIL, SN ") + o.snToken
                        + (back ? QStringLiteral(", tetapi penjualannya belum tersimpan. Barisnya sudah dimasukkan ke "
                                                 "keranjang dan tidak dipesan lagi: terima pembayaran pelanggan lalu "
                                                 "simpan.")
                                : QStringLiteral(", tetapi penjualannya belum tersimpan. Tagih ")
                                    + Rupiah::format(o.harga)
                                    + QStringLiteral(" ke pelanggan dan catat penjualannya tanpa memesan lagi."));
            }
            break;
        case Kind::Failed:
            // An empty noFaktur means no sale was stored, so there is nothing to give back. With a
            // number the sale is on the books, and the cashier is told to refund it and delete it.
            lines << what + QStringLiteral("GAGAL di layanan (") + o.pesan + QStringLiteral("). ")
                    + (f.noFaktur.isEmpty() ? QStringLiteral("Penjualannya tidak tercatat; tidak ada yang ditagih.")
                                            : sale
                                + QStringLiteral(" sudah tercatat: kembalikan uang pelanggan lalu hapus penjualan "
                                                 "itu dari Riwayat Penjualan."));
            break;
        case Kind::Unknown:
            lines << what
                    + (f.noFaktur.isEmpty()
                            ? QStringLiteral("hasilnya belum diketahui dan penjualannya belum tersimpan. Jangan "
                                             "dipesan ulang; cek Riwayat PPOB. Pesanan ini dicek lagi saat halaman "
                                             "Penjualan dibuka.")
                            : QStringLiteral("hasilnya belum diketahui; ") + sale
                                + QStringLiteral(" tercatat Pending sampai SN keluar."));
            break;
        }
    }
    if (!lines.isEmpty())
        emit dialogRequested(QStringLiteral("Pesanan PPOB yang Belum Selesai"), lines.join(u'\n'));
}

bool PenjualanController::tambahProdukDigital(const Row &line)
{
    if (!isDigital(line))
        return false;
    // The quantity is fixed at one whatever the row says, and a row without a readable price goes
    // in at 0.
    TambahArgs a;
    a.jumlah = 1;
    a.hargaBaru = numberOr(line.value(key("harga")), 0);
    return tambahAtauEditProduk(line, a);
}

void PenjualanController::loadPpobKatalog()
{
    if (!m_ppobApi)
        return;
    std::optional<QString> token;
    try {
        token = billpay::PpobApiService::getToken();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PenjualanController] Gagal load PPOB: ") + errorText(e);
        return;
    }
    // Without a token the list is emptied, as for a shop that is signed out. A token that could
    // not be read, handled above, leaves the earlier list on screen instead.
    if (!token || token->isEmpty()) {
        m_ppobVoucher.clear();
        qDebug().noquote() << QStringLiteral("[PenjualanController] Skip load PPOB karena belum login");
        return;
    }
    m_ppobApi->getKatalogLangsung(this, [this](const QVariantMap &r) {
        if (!billpay::PpobApiService::isSuccess(r)) {
            qWarning().noquote() << QStringLiteral("[PenjualanController] Gagal load PPOB: ")
                    + r.value(key("message")).toString();
            return;
        }
        // The list is built aside and swapped in whole, so an answer that failed keeps the earlier
        // vouchers. An answer lacking the expected keys reads as an empty list.
        Rows vouchers;
        for (const QVariant &v : r.value(key("data")).toMap().value(key("voucher")).toList())
            vouchers.append(v.toMap());
        m_ppobVoucher = vouchers;
        qDebug().noquote() << QStringLiteral("[PenjualanController] Berhasil load  produk digital PPOB");
    });
}

void PenjualanController::clearPpobCache()
{
    m_ppobVoucher.clear();
    m_hasilDigital.clear();
    // A digital line can no longer be ordered once the shop signed out.
    const qsizetype before = m_keranjang.size();
    m_keranjang.removeIf([](const Row &line) { return isDigital(line); });
    // Promos are checked again when a digital line really went, since the cart they were judged on
    // has changed. The total below is worked out either way.
    if (m_keranjang.size() != before) {
        if (m_keranjang.isEmpty())
            m_promoDitolak.clear();
        cekPromo();
    }
    hitungTotal();
}
