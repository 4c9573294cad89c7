/*
 * Turns the cart into a stored sale, then prints, reports and clears the till. simpanTransaksi
 * takes the saving flag; a cart with digital lines still to order is first checked without
 * writing, then ordered line by line, and simpanSekarang does the real save at the end of that
 * chain. One repository call carries header, lines, old-debt payment and a callback for savings
 * and order records. A failed save leaves the cart in place, and a write key kept between presses
 * marks a repeat of the same sale. Once the sale is stored, printer trouble is told to the cashier
 * but no longer undoes it.
 */
#include "penjualan_controller.h"

#include "billpay/ppob_api_service.h"
#include "billpay/ppob_order_step.h"
#include "checkout/checkout_prefs.h"
#include "checkout/digital_order_runner.h"
#include "checkout/receipt_printer.h"
#include "database/db_error.h"
#include "database/mysql_database.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "helpers/faktur_helper.h"
#include "lan/lan_protocol.h"
#include "models/tabungan_request.h"
#include "models/user.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/analytics_service.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <cmath>
#include <memory>
#include <optional>

using namespace rowval;

namespace {

double saveNum(const Row &row, const char *name)
{
    return numberOr(row.value(key(name)), 0);
}

QVariant orDefault(const Row &line, const char *name, const QVariant &fallback)
{
    // A null counts as missing, so both take the fallback. A stored 0 or empty text is a real
    // value and is kept.
    const QVariant v = line.value(key(name));
    return v.isNull() || !v.isValid() ? fallback : v;
}

QVariant serialsOf(const Row &line)
{
    // Serials are joined with commas, the form detailToCartItem splits again: A1 and B2 become
    // "A1,B2". No serials give a null, not an empty text.
    const QStringList imeis = line.value(key("imeis")).toStringList();
    return imeis.isEmpty() ? QVariant() : QVariant(imeis.join(u','));
}

std::optional<qint64> signedInUserId()
{
    const auto &user = AuthService::currentUser();
    return user ? std::optional<qint64>(user->id) : std::nullopt;
}

} // namespace

// ---- members the save relies on ---------------------------------------------

double PenjualanController::nominalPakaiTabungan() const
{
    if (!m_pakaiTabungan)
        return 0;
    // Limits the typed amount to the balance: 50000 typed against 30000 saved gives 30000. The
    // inner max keeps the upper bound from dropping below the lower one on a negative balance,
    // which std::clamp does not allow.
    return std::clamp(CheckoutMoney::bacaField(m_nominalTabungan), 0.0, std::max(0.0, m_saldoTabungan));
}

double PenjualanController::komisiLine(const Row &line) const
{
    const QVariant idPekerja = line.value(key("id_pekerja"));
    // Without the worker feature, or without a whole-number worker id on the line, there is no
    // commission at all, even if a global rate is set.
    if (!m_fiturPekerja || !isInteger(idPekerja))
        return 0;
    for (const Row &p : m_daftarPekerja) {
        if (intOr(p.value(key("id")), -1) == idPekerja.toLongLong()) {
            const double own = saveNum(p, "persentase_komisi");
            // The worker's own rate wins when it is above zero, otherwise the global one applies.
            // A line of 200000 with an own rate of 0 and a global rate of 5 earns 10000.
            const double percent = own > 0 ? own : m_komisiGlobal;
            return saveNum(line, "subtotal") * percent / 100.0;
        }
    }
    return 0;
}

double PenjualanController::hitungKomisiSalesmanNominal() const
{
    if (!m_fiturSalesman || !m_idSalesman)
        return 0;
    for (const Row &s : m_daftarSalesman) {
        if (textform::integer(s.value(key("id"))) == *m_idSalesman) {
            // There is no global rate to fall back on here, unlike for workers: a salesman without
            // a rate above zero earns nothing. One missing from the list earns nothing either,
            // which is what fillCartFrom warns about after a reload.
            const double percent = textform::real(s.value(key("persentase_komisi")));
            return percent > 0 ? totalBelanjaNet() * percent / 100.0 : 0;
        }
    }
    return 0;
}

Row PenjualanController::cartItemToDetailMap(const Row &line) const
{
    // Maps the cart's keys to the stored line's keys. detailToCartItem is the way back, so a field
    // added to one belongs in the other too, or it is lost when a bill or sale is taken up again.
    Row d;
    d.insert(key("id_produk"), line.value(key("id")));
    d.insert(key("nama_produk"), line.value(key("nama")));
    d.insert(key("harga"), line.value(key("harga")));
    d.insert(key("jumlah"), line.value(key("jumlah")));
    d.insert(key("diskon"), line.value(key("diskon")));
    d.insert(key("subtotal"), line.value(key("subtotal")));
    d.insert(key("catatan"), line.value(key("catatan")));
    d.insert(key("id_pekerja"), line.value(key("id_pekerja")));
    // Worked out at the moment of saving from the worker list then loaded. simpanOpenBill
    // overwrites it with 0, so a held bill carries no commission until it is finished.
    d.insert(key("komisi_nominal"), komisiLine(line));
    d.insert(key("serial_number"), serialsOf(line));
    // Written as 1 or 0 because detailToCartItem compares the stored value with 1 when it decides
    // whether to restore the promo fields.
    d.insert(key("is_promo_reward"), isPromoRewardItem(line) ? 1 : 0);
    d.insert(key("promo_rule_id"), line.value(key("promo_rule_id")));
    d.insert(key("promo_harga_normal"), line.value(key("promo_harga_normal")));
    d.insert(key("is_digital"), orDefault(line, "is_digital", 0));
    d.insert(key("nomor_tujuan"), line.value(key("nomor_tujuan")));
    d.insert(key("sn_token"), line.value(key("sn_token")));
    d.insert(key("harga_modal"), orDefault(line, "harga_modal", 0.0));
    d.insert(key("nama_pelanggan_pln"), line.value(key("nama_pelanggan_pln")));
    d.insert(key("is_konsinyasi"), orDefault(line, "is_konsinyasi", 0));
    d.insert(key("satuan"), orDefault(line, "satuan", QStringLiteral("PCS")));
    d.insert(key("is_sewa"), orDefault(line, "is_sewa", 0));
    d.insert(key("durasi_sewa"), orDefault(line, "durasi_sewa", 1));
    d.insert(key("satuan_durasi"), orDefault(line, "satuan_durasi", QStringLiteral("Hari")));
    return d;
}

Row PenjualanController::detailToCartItem(const Row &d)
{
    // Rebuilds a cart line from a stored one. The commission is not copied, as it is worked out
    // again on saving, and ppob_line_key is not among the stored fields, so a reloaded digital
    // line has no order key.
    Row c;
    c.insert(key("id"), d.value(key("id_produk")));
    c.insert(key("nama"), d.value(key("nama_produk")));
    c.insert(key("harga"), saveNum(d, "harga"));
    c.insert(key("jumlah"), saveNum(d, "jumlah"));
    c.insert(key("diskon"), saveNum(d, "diskon"));
    c.insert(key("subtotal"), saveNum(d, "subtotal"));
    c.insert(key("catatan"), textOr(d.value(key("catatan")), QString()));
    c.insert(key("satuan"), textOr(d.value(key("satuan")), QStringLiteral("PCS")));
    c.insert(key("id_pekerja"), d.value(key("id_pekerja")));
    const QString serials = textOr(d.value(key("serial_number")), QString());
    QStringList imeis;
    if (!serials.isEmpty()) {
        // Parts are trimmed and blank ones dropped, so "A1, ,B2" gives two serials. A serial that
        // held a comma itself would come back as two.
        for (const QString &s : serials.split(u','))
            if (!s.trimmed().isEmpty())
                imeis.append(s.trimmed());
    }
    c.insert(key("imeis"), imeis);
    c.insert(key("is_digital"), intOr(d.value(key("is_digital")), 0));
    c.insert(key("nomor_tujuan"), d.value(key("nomor_tujuan")));
    c.insert(key("sn_token"), d.value(key("sn_token")));
    c.insert(key("harga_modal"), saveNum(d, "harga_modal"));
    c.insert(key("nama_pelanggan_pln"), d.value(key("nama_pelanggan_pln")));
    c.insert(key("is_konsinyasi"), intOr(d.value(key("is_konsinyasi")), 0));
    c.insert(key("is_sewa"), intOr(d.value(key("is_sewa")), 0));
    c.insert(key("durasi_sewa"), intOr(d.value(key("durasi_sewa")), 1));
    c.insert(key("satuan_durasi"), textOr(d.value(key("satuan_durasi")), QStringLiteral("Hari")));
    // The promo keys are added to reward lines alone; an ordinary line does not get them, not even
    // with a zero value.
    if (intOr(d.value(key("is_promo_reward")), 0) == 1) {
        c.insert(key("is_promo_reward"), true);
        c.insert(key("promo_rule_id"), d.value(key("promo_rule_id")));
        c.insert(key("promo_harga_normal"), d.value(key("promo_harga_normal")));
    }
    return c;
}

QVariant PenjualanController::encodeFotoSewaPaths() const
{
    const QString identitas = m_fotoIdentitasPath.trimmed();
    const QString penyewa = m_fotoPenyewaPath.trimmed();
    // With neither photo the column gets a null. With one, both names are still written and the
    // missing path is an empty text.
    if (identitas.isEmpty() && penyewa.isEmpty())
        return {};
    QJsonObject o;
    o.insert(key("identitas"), identitas);
    o.insert(key("penyewa"), penyewa);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void PenjualanController::hapusFotoSewa(bool identitas)
{
    (identitas ? m_fotoIdentitasPath : m_fotoPenyewaPath).clear();
    emit changed();
}

QString PenjualanController::receiptName(const Row &line)
{
    // A free item is no mistake of the till: the paper says it is the gift.
    QString nama = textOr(line.value(key("nama")), QString());
    // A reward with a subtotal above zero was bought at the promo price and gets the one suffix;
    // at zero it was a gift and gets the other. The suffix is also part of the kitchen key, so a
    // reward and the same product at full price are counted apart.
    if (isPromoRewardItem(line))
        nama += numberOr(line.value(key("subtotal")), 0) > 0 ? QStringLiteral(" (Tebus Promo)")
                                                             : QStringLiteral(" (Gratis Promo)");
    return nama;
}

Rows PenjualanController::receiptItems(const Rows &cart) const
{
    // fillCartFrom builds its record of what the kitchen has been told from these rows as well.
    // Name, unit and note must therefore come out the same in both uses, or kitchenItems would
    // take old items for new ones.
    Rows items;
    for (const Row &line : cart) {
        Row r;
        r.insert(key("nama_produk"), receiptName(line));
        r.insert(key("barcode"), orDefault(line, "barcode", QString()));
        r.insert(key("jumlah"), line.value(key("jumlah")));
        r.insert(key("harga"), line.value(key("harga")));
        r.insert(key("diskon"), orDefault(line, "diskon", 0.0));
        r.insert(key("subtotal"), line.value(key("subtotal")));
        r.insert(key("catatan"), line.value(key("catatan")));
        // Stays null when the feature is off, the line has no worker, or the worker is no longer
        // in the loaded list.
        QVariant pekerja;
        if (m_fiturPekerja && !line.value(key("id_pekerja")).isNull()) {
            for (const Row &p : m_daftarPekerja)
                if (p.value(key("id")) == line.value(key("id_pekerja")))
                    pekerja = p.value(key("nama"));
        }
        r.insert(key("nama_pekerja"), pekerja);
        r.insert(key("satuan"), orDefault(line, "satuan", QStringLiteral("PCS")));
        r.insert(key("is_digital"), orDefault(line, "is_digital", 0));
        r.insert(key("op_produk"), orDefault(line, "op_produk", QString()));
        r.insert(key("nomor_tujuan"), line.value(key("nomor_tujuan")));
        r.insert(key("sn_token"), line.value(key("sn_token")));
        r.insert(key("is_sewa"), orDefault(line, "is_sewa", 0));
        r.insert(key("durasi_sewa"), orDefault(line, "durasi_sewa", 1));
        r.insert(key("satuan_durasi"), orDefault(line, "satuan_durasi", QStringLiteral("Hari")));
        r.insert(key("serial_number"), serialsOf(line));
        items.append(r);
    }
    return items;
}

// One order line as the kitchen reads it: the product, its unit and note.
QString PenjualanController::kitchenKey(const Row &item)
{
    // The separator keeps the three parts apart, so text moving from the end of one part to the
    // start of the next cannot produce the same key. The note is trimmed, so stray spaces around
    // it do not make a new order.
    return item.value(QStringLiteral("nama_produk")).toString() + QChar(0x1f)
        + item.value(QStringLiteral("satuan")).toString() + QChar(0x1f)
        + item.value(QStringLiteral("catatan")).toString().trimmed();
}

Rows PenjualanController::kitchenItems(const Rows &items) const
{
    // Nothing told before means a fresh sale, and the kitchen gets the whole list.
    if (m_dapurSudah.isEmpty())
        return items;
    // Works on a copy, since the quantities are used up below while the member must keep what was
    // really told.
    QHash<QString, double> told = m_dapurSudah;
    Rows fresh;
    for (const Row &item : items) {
        double &already = told[kitchenKey(item)];
        const double qty = numberOr(item.value(key("jumlah")), 0);
        // Lines with the same key share one told quantity. With 3 told and lines of 2 and 4, the
        // first adds -1 and leaves 1, the second adds 3, which is the 6 now ordered less the 3
        // told. A reduced or removed item is not reported.
        const double added = qty - already;
        already = std::max(0.0, already - qty);
        // The small margin keeps rounding left over from fractional quantities from printing as an
        // extra order.
        if (added <= 1e-9)
            continue;
        Row r = item;
        r.insert(key("jumlah"), added);
        fresh.append(r);
    }
    return fresh;
}

PenjualanController::Customer PenjualanController::customerAtSave(bool trimName) const
{
    Customer c;
    c.noHp = m_noHp.trimmed().isEmpty() ? QStringLiteral("00000") : m_noHp;
    c.nama = m_nama.trimmed().isEmpty() ? QStringLiteral("guest") : (trimName ? m_nama.trimmed() : m_nama);
    c.guest = c.noHp.trimmed() == QLatin1String("00000") || c.nama.trimmed().compare(u"guest", Qt::CaseInsensitive) == 0
        || c.nama.trimmed().isEmpty();
    return c;
}

bool PenjualanController::mayReloadAndVoid()
{
    return PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("reload"))
        && PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("void"));
}

// ---- saving a sale ----------------------------------------------------------

bool PenjualanController::simpanTransaksi(bool cetak)
{
    // A second press while a save or a digital order is under way does nothing, so the same cart
    // is not sent twice.
    if (m_isSaving)
        return false;
    m_isSaving = true;
    // Reset before the work starts because this value is what the call returns: if a digital order
    // answers later, the caller must not see the result of the previous sale.
    m_lastSaveStored = false;
    emit changed();

    // A line with a serial (or the pending mark) was ordered before: a retry
    // of a failed store or a reloaded sale never orders it again.
    const bool toOrder = std::any_of(m_keranjang.cbegin(), m_keranjang.cend(),
        [](const Row &l) { return isDigital(l) && textOr(l.value(key("sn_token")), QString()).trimmed().isEmpty(); });
    if (!toOrder) {
        selesaiSimpan(simpanSekarang(cetak, false));
        return m_lastSaveStored;
    }
    // Every refusal comes before the order: a refused sale orders nothing.
    if (!simpanSekarang(cetak, true)) {
        // The refusal has already been shown by simpanSekarang. What is left is to release the
        // flag, without which the till would refuse further saves and loads.
        selesaiSimpan(false);
        return false;
    }
    if (!m_orderRunner) {
        emit notice(Notice::Error, QStringLiteral("Produk digital tidak dapat dipesan dari layar ini."));
        selesaiSimpan(false);
        return false;
    }
    pesanDigitalBerikut(cetak);
    // True here means the whole chain ended within the call. If an order answers later this
    // returns false while the save goes on, and the saved signal tells the outcome.
    return m_lastSaveStored;
}

void PenjualanController::selesaiSimpan(bool stored)
{
    // The way out of a save: the result is set before changed goes out, so a listener reads it
    // together with the released flag. An exit that skipped this would leave m_isSaving set.
    m_lastSaveStored = stored;
    m_isSaving = false;
    emit changed();
}

// checkOnly: decides every refusal and stops before the first write.
bool PenjualanController::simpanSekarang(bool cetak, bool checkOnly)
{
    // Every refusal is decided before anything is written: a refused sale
    // leaves the database and the cart as they were.
    checkActiveSession();
    // Judged after checkActiveSession has run, not on what the till knew earlier. Where shifts are
    // in use, a sale without an open session is refused, as its session_id would be null.
    if (m_fiturShift && !m_sessionId) {
        emit notice(Notice::Error, QStringLiteral("Gagal! Sesi zorvo belum dibuka. Harap buka kas di Beranda."));
        emit shiftRefused();
        return false;
    }
    if (m_keranjang.isEmpty()) {
        emit notice(Notice::Warning, QStringLiteral("Keranjang masih kosong"));
        return false;
    }
    // An unreadable or negative invoice discount is never saved as no discount.
    if (const TypedNumber::Reading d = CheckoutMoney::bacaDiskon(m_diskonFaktur); !d.ok()) {
        emit notice(Notice::Error, QStringLiteral("Diskon Faktur: ") + d.error);
        return false;
    }

    qDebug().noquote() << QStringLiteral("[PenjualanController] simpanTransaksi() mulai...");
    const QDateTime now = QDateTime::currentDateTime();
    const Customer who = customerAtSave(false);

    // What was handed over, without savings: the sum of the split rows, or the single typed field.
    double paidInput = 0;
    if (m_isSplitPayment) {
        for (const Row &p : m_splitPayments)
            paidInput += saveNum(p, "nominal");
    } else {
        paidInput = CheckoutMoney::bacaField(m_bayar);
    }
    const QString jenisKas = m_isSplitPayment ? QStringLiteral("Split") : m_jenisKas;
    // A guest has no savings to draw on, so a value left in the field counts as 0.
    const double savingsUsed = who.guest ? 0 : nominalPakaiTabungan();
    const double tendered = paidInput + savingsUsed;
    const CheckoutMoney::Totals t = CheckoutMoney::hitung(m_keranjang, m_diskonFaktur, m_money);
    const double total = t.total; // whole rupiah before anything is compared with it
    const double storedTax = std::max(0.0, t.pajak);
    double oldDebt = 0;
    // The typed amount is held to the debt known at the till and needs a real phone number, as the
    // debt is booked under it. The next step rounds it and lifts a negative entry to 0.
    if (m_bayarHutangLamaAktif && m_hutangLama > 0 && who.noHp != QLatin1String("00000"))
        oldDebt = std::min(CheckoutMoney::bacaField(m_bayarHutangLama), m_hutangLama);
    oldDebt = std::max(0.0, CheckoutMoney::bulat(oldDebt));
    // The money handed over pays the sale first, then the old debt as far as
    // it reaches; what it does not reach stays owed. So the drawer expects
    // exactly what was handed over, and nothing is booked as paid that was not.
    const double oldDebtAsked = oldDebt;
    // With a total of 80000, 100000 handed over and 50000 asked for the old debt, 20000 is left
    // for it. The asked amount is kept aside so the closing message can tell the difference.
    oldDebt = std::min(oldDebt, std::max(0.0, CheckoutMoney::bulat(tendered - total)));
    const bool short_ = tendered < total + oldDebt - CheckoutMoney::kToleransi;
    // Reads the flag as the payment code does: a bool as it is, anything else as rental when it
    // equals 1.
    const bool sewa = std::any_of(m_keranjang.cbegin(), m_keranjang.cend(), [](const Row &l) {
        const QVariant v = l.value(QStringLiteral("is_sewa"));
        return v.typeId() == QMetaType::Bool ? v.toBool() : intOr(v, 0) == 1;
    });

    if (sewa && who.guest) {
        emit notice(Notice::Error, QStringLiteral("Transaksi Sewa WAJIB mengisi Nama & No. HP Penyewa!"));
        return false;
    }
    if (who.guest && short_) {
        emit notice(Notice::Error, QStringLiteral("Konsumen Guest (Tanpa Nama/HP) TIDAK BOLEH Hutang!"));
        return false;
    }
    // The part that pays this sale, held to its total: 100000 handed over for 80000 stores 80000.
    // Old debt and change are kept out of it, so the credit test below looks at the sale alone.
    const double storedPaid = std::min(tendered, total);
    const bool onCredit = storedPaid < total - CheckoutMoney::kToleransi;
    if (onCredit && !PermissionService::hasPermission(QStringLiteral("hutang"), QStringLiteral("allow_credit_sale"))) {
        emit notice(Notice::Error, QStringLiteral("Anda tidak memiliki izin untuk penjualan hutang."));
        return false;
    }

    // Savings kept on this device's own file never reach the master: a push
    // carries sales and debt payments, not savings movements.
    if (!who.guest
        && (savingsUsed > 0 || (m_kembalianKeTabungan && tendered - (total + oldDebt) > CheckoutMoney::kToleransi))) {
        // Asked before the first write, both for savings spent and for change put into savings. An
        // empty text means there is no refusal.
        if (const QString refusal = lan::clientRefusal(QStringLiteral("Pembayaran dengan tabungan pelanggan"));
            !refusal.isEmpty()) {
            emit notice(Notice::Error, refusal);
            return false;
        }
    }

    SavedSale stored;
    QVariant sisaSaldo;
    double change = 0;
    double changeToSavings = 0;
    Rows receiptCopy;
    Row header; // as stored: the receipt's rental texts come from it
    try {
        if (oldDebt > 0) {
            // The debt may have been paid elsewhere since the phone was typed.
            const double outstanding = m_konsumenRepo->getHutangLama(who.noHp);
            // The figure read just now decides, not the one the till has held since the phone was
            // typed. The half-cent margin lets rounding pass.
            if (oldDebt > outstanding + 0.005) {
                emit notice(Notice::Error,
                    QStringLiteral("Pembayaran hutang lama melebihi sisa hutang (Rp ") + Rupiah::number(outstanding)
                        + QStringLiteral(")."));
                return false;
            }
        }
        // The dry run ends here, after the last check that can refuse and before anything is
        // written. A new refusal has to go above this point, or a digital item could be ordered
        // for a sale that is then turned down.
        if (checkOnly)
            return true;

        // What remains after sale and old debt: 150000 for a sale of 100000 and a debt of 20000
        // leaves 30000. Sent to savings, the whole of it moves there and change becomes 0, so it
        // is not also paid out of the drawer.
        change = std::max(0.0, tendered - (total + oldDebt));
        if (m_kembalianKeTabungan && change > 0 && !who.guest) {
            changeToSavings = change;
            change = 0;
        }

        Rows lines;
        for (const Row &line : m_keranjang)
            lines.append(cartItemToDetailMap(line));
        // siapkanPembayaran sets both times when the cart holds a rental. If they were not set,
        // the rental runs from now for one day.
        const QDateTime ambil = m_waktuAmbilSewa.isValid() ? m_waktuAmbilSewa : now;
        const QDateTime kembali = m_waktuKembaliRencana.isValid() ? m_waktuKembaliRencana : now.addSecs(86400);

        SaleToSave sale;
        // The store numbers it inside the sale's unit of work.
        sale.fakturPrefix = FakturHelper::prefix(who.nama, who.noHp);
        // A reference into the sale, so each insert fills the header that is stored. The write key
        // below is made from it and has to wait until the money fields are in.
        Row &h = sale.header;
        h.insert(key("tanggal"), IsoDate::toText(now));
        h.insert(key("total"), total);
        h.insert(key("bayar"), storedPaid);
        h.insert(key("kembalian"), change > 0 ? change : 0.0);
        h.insert(key("nama"), who.nama);
        h.insert(key("no_hp"), who.noHp);
        h.insert(key("is_hutang"), onCredit ? 1 : 0);
        h.insert(key("catatan_nota"), m_catatanNota);
        h.insert(key("jenis_kas"), jenisKas);
        h.insert(key("status"), QStringLiteral("completed"));
        h.insert(key("session_id"), m_sessionId ? QVariant(*m_sessionId) : QVariant());
        h.insert(key("id_salesman"), m_idSalesman ? QVariant(*m_idSalesman) : QVariant());
        h.insert(key("komisi_salesman_nominal"), hitungKomisiSalesmanNominal());
        h.insert(key("subtotal"), t.lineSum);
        h.insert(key("diskon_nominal"), t.diskonFaktur);
        h.insert(key("pajak_nominal"), storedTax);
        h.insert(key("biaya_layanan"), t.biayaLayanan);
        h.insert(key("is_transaksi_sewa"), sewa ? 1 : 0);
        // The rental columns get values for a rental and nulls otherwise, so deposit details left
        // on the till do not end up on an ordinary sale.
        h.insert(key("waktu_ambil_sewa"), sewa ? QVariant(IsoDate::toText(ambil)) : QVariant());
        h.insert(key("waktu_kembali_rencana"), sewa ? QVariant(IsoDate::toText(kembali)) : QVariant());
        h.insert(key("jenis_jaminan"), sewa ? QVariant(m_jenisJaminan) : QVariant());
        h.insert(key("detail_jaminan"), sewa ? QVariant(m_detailJaminan.trimmed()) : QVariant());
        h.insert(key("foto_jaminan_path"), sewa ? encodeFotoSewaPaths() : QVariant());
        h.insert(key("status_sewa"), sewa ? QVariant(QStringLiteral("aktif")) : QVariant());
        h.insert(key("denda_sewa"), 0.0);
        h.insert(key("bayar_tabungan"), savingsUsed);
        h.insert(key("kembalian_ke_tabungan"), changeToSavings);
        sale.lines = lines;
        if (m_isSplitPayment)
            sale.splitPayments = m_splitPayments;
        sale.replacesOpenBill = m_openBillId;
        // Status and payment go along as they were when the bill was taken up, not as they may
        // stand in the database now.
        if (m_openBillId) {
            sale.replacesStatus = m_openBillStatus;
            sale.replacesBayar = m_openBillBayar;
        }
        // A customer who is not yet registered is marked to be added with the sale; a guest is
        // not.
        sale.tambahKonsumen = !m_isKonsumenTerdaftar && !who.guest;
        sale.hutangLamaNoHp = who.noHp;
        sale.hutangLamaJumlah = oldDebt;
        sale.writeKey = saveKeyFor(h);
        receiptCopy = m_keranjang;
        // Taken after the last insert, so the receipt's rental texts are the stored ones.
        header = h;

        const bool movesSavings = !who.guest && (savingsUsed > 0 || changeToSavings > 0);
        std::optional<qint64> savingsCustomer;
        std::function<void(const SavedSale &)> storeSavings;
        if (movesSavings) {
            // Captures local values by reference, so it has to run before this block is left. It
            // is called through alsoStore with the stored sale, because the savings movements need
            // its id and number.
            storeSavings = [&, this](const SavedSale &s) {
                std::optional<qint64> id = m_idKonsumen;
                // A customer added by this very sale has no id at the till yet and is looked up by
                // phone. The id is noted in savingsCustomer, which is what makes the new balance
                // get read afterwards.
                if (!id && who.noHp != QLatin1String("00000")) {
                    const Rows found = m_konsumenRepo->getKonsumenByNoHp(who.noHp);
                    if (!found.isEmpty())
                        id = intOr(found.first().value(key("id")), 0);
                }
                if (!id)
                    return;
                savingsCustomer = id;
                if (savingsUsed > 0) {
                    PakaiTabunganRequest r;
                    r.idKonsumen = *id;
                    r.idPenjualan = s.id;
                    r.nominal = savingsUsed;
                    r.sessionId = m_sessionId;
                    r.catatan = QStringLiteral("Bayar Faktur ") + s.noFaktur;
                    r.createdBy = signedInUserId();
                    m_konsumenRepo->pakaiTabunganBelanja(r);
                }
                if (changeToSavings > 0) {
                    SetorTabunganRequest r;
                    r.idKonsumen = *id;
                    r.nominal = changeToSavings;
                    r.jenis = QStringLiteral("KEMBALIAN");
                    r.jenisKas = jenisKas;
                    r.catatan = QStringLiteral("Kembalian Faktur ") + s.noFaktur;
                    r.createdBy = signedInUserId();
                    r.idPenjualan = s.id;
                    r.sessionId = m_sessionId;
                    m_konsumenRepo->setorTabungan(r);
                }
            };
        }
        // The digital orders' records name the sale in its own transaction,
        // so a till that stops never takes a stored sale for a missing one.
        QStringList orderKeys;
        for (const Row &line : m_keranjang) {
            const QString k = textOr(line.value(key("ppob_line_key")), QString());
            // Lines without an order key are left out, such as digital lines reloaded from a
            // stored sale, which come back without one.
            if (isDigital(line) && !k.isEmpty())
                orderKeys << k;
        }
        DigitalOrderRunner *const runner = m_orderRunner;
        // The callback is set when there are savings to move or orders to tie to the sale;
        // otherwise it stays empty.
        if (storeSavings || (runner && !orderKeys.isEmpty())) {
            sale.alsoStore = [&storeSavings, &orderKeys, runner](const SavedSale &s) {
                if (storeSavings)
                    storeSavings(s);
                if (runner && !orderKeys.isEmpty())
                    runner->saleStored(orderKeys, s.id);
            };
        }
        if (m_openBillId)
            qDebug().noquote() << QStringLiteral("[PenjualanController] Finalisasi Open Bill ID: ")
                    + QString::number(*m_openBillId);
        stored = m_transaksiRepo->simpanPenjualanLengkap(sale);
        if (savingsCustomer) {
            // Has its own catch because the sale is stored by now. If a failed balance read
            // reached the outer catch, the cashier would be told that the sale had failed. Without
            // it the receipt gets a null balance.
            try {
                sisaSaldo = m_konsumenRepo->getSaldoTabungan(*savingsCustomer);
            } catch (const std::exception &e) {
                qWarning().noquote() << QStringLiteral("⚠️ Error membaca saldo tabungan: ") + errorText(e);
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error simpanTransaksi: ") + errorText(e);
        // Tested before the other errors, since here the sale does exist: the till is cleared and
        // the stored id and number are announced, but no receipt is printed and no new stock
        // figures are at hand.
        if (const auto *done = dynamic_cast<const AlreadyStored *>(&e)) {
            // An earlier press stored this sale; its answer was lost.
            emit notice(Notice::Success, errorText(e));
            m_saveKey.clear();
            const QSet<qint64> moved = soldProducts();
            resetAfterSave(true);
            emit saved(done->id(), done->referensi());
            takeSoldStock(moved, {});
            return true;
        }
        // Nothing of the sale is stored; the cart stays for another try.
        if (isServerOutage(e)) {
            // Said plainly and kept on screen until read: a toast of the
            // driver's text read as if the sale might have gone through.
            const bool unsure = outageMayHaveStored(e);
            // Two cases: the connection may have dropped while the sale was being committed, or
            // certainly before. In the first the cashier is told to look at the history before
            // paying again.
            emit notice(Notice::Error,
                unsure ? QStringLiteral("Koneksi ke server MySQL terputus: transaksi belum pasti tersimpan.")
                       : QStringLiteral("Transaksi TIDAK tersimpan: koneksi ke server MySQL terputus."));
            emit dialogRequested(QStringLiteral("Transaksi Belum Tersimpan"),
                (unsure ? QStringLiteral("Koneksi ke server MySQL terputus saat transaksi disimpan, jadi belum "
                                         "pasti tersimpan. Barang masih ada di keranjang. Cek Riwayat Penjualan "
                                         "sebelum menekan Bayar lagi, agar tidak tercatat dua kali.")
                        : QStringLiteral("Koneksi ke server MySQL terputus, jadi transaksi ini TIDAK tersimpan. "
                                         "Barang masih ada di keranjang. Periksa jaringan dan server MySQL, lalu "
                                         "tekan Bayar lagi."))
                    + QStringLiteral("\n\nRincian: ") + errorText(e));
            // The cart and the write key are both kept, so pressing again with nothing changed
            // sends the same key.
            return false;
        }
        // Another till took the bill or the stock: said as it is, and the
        // cart's tiles show the figures that refused it.
        if (dynamic_cast<const LimitRefused *>(&e)) {
            emit notice(Notice::Error, errorText(e));
            refreshProdukKeranjang();
        } else
            emit notice(Notice::Error, QStringLiteral("Terjadi kesalahan: ") + errorText(e));
        return false;
    }

    // Committed: the held bill it replaced is gone.
    m_openBillId.reset();
    // The key has served its sale. Kept, it would be used again for a later sale with the same
    // lines, customer and money, which would then pass for a repeat of this one.
    m_saveKey.clear();
    qDebug().noquote() << QStringLiteral("✅ Stock reduced successfully for sale ") + stored.noFaktur;
    // The sale is stored, so a failure to count it is logged and goes no further.
    try {
        AnalyticsService::instance().trackEvent(QStringLiteral("transaksi_sukses"));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Error usage event: ") + errorText(e);
    }

    // A digital order still pending prints from the bill-payment history
    // once its serial is out.
    const bool pendingDigital = std::any_of(receiptCopy.cbegin(), receiptCopy.cend(), [](const Row &l) {
        // Looks for the pending mark among the serials. Such a line holds back the receipt for the
        // whole sale, not just for itself.
        return isDigital(l) && l.value(key("sn_token")).toString() == billpay::PpobOrderStep::kPendingMark;
    });
    // The closing message tells what became of the receipt: printed, or why
    // not. A receipt on its way may answer only later.
    QString savedText = onCredit ? QStringLiteral("Faktur dicatat sebagai HUTANG baru")
                                 : QStringLiteral("Transaksi berhasil disimpan");
    // Old debt paid short: the cashier tells the customer what she still owes.
    const bool debtShort = oldDebt < oldDebtAsked - CheckoutMoney::kToleransi;
    // With 50000 owed and asked but 20000 left after the sale, the message names 20000 paid and
    // 30000 still owed.
    if (debtShort)
        savedText += QStringLiteral(". Hutang lama terbayar Rp ") + Rupiah::number(oldDebt)
            + QStringLiteral(", sisa hutang lama Rp ") + Rupiah::number(std::max(0.0, m_hutangLama - oldDebt));
    // A stored sale saved again: what changes hands is said, not left to the drawer.
    const QString edit = CheckoutMoney::editText(stored.editCash, stored.editSavings);
    if (!edit.isEmpty())
        savedText += QStringLiteral(". ") + edit;
    struct ReceiptWatch {
        bool closed = false; // the closing message is out
        std::optional<QString> failure; // known outcome
    };
    // Shared with the printer's callback, which may run after this function has returned, when a
    // local variable would be gone.
    const auto watch = std::make_shared<ReceiptWatch>();
    const bool warn = onCredit || debtShort || !edit.isEmpty();
    // Takes the text by value and guards the controller with a QPointer, for an answer that comes
    // after the till page has been closed. An empty failure means the receipt was printed.
    const auto tellReceipt = [self = QPointer<PenjualanController>(this), savedText, warn](const QString &failure) {
        if (!self)
            return;
        if (!failure.isEmpty())
            emit self->notice(Notice::Warning, savedText + QStringLiteral(". Struk tidak dicetak: ") + failure);
        else if (warn)
            emit self->notice(Notice::Warning, savedText);
        else
            emit self->notice(Notice::Success, QStringLiteral("Transaksi berhasil disimpan & dicetak"));
    };
    const bool printing = cetak && !pendingDigital;
    // Without a printer the outcome is known beforehand: the reason is noted, the printing below
    // is skipped, and the closing message names it.
    if (printing && (!m_printer || CheckoutPrefs::text(QStringLiteral("printer_address")).isEmpty()))
        watch->failure = QStringLiteral("Printer belum dipilih.");
    if (printing && !watch->failure) {
        StrukPenjualan s;
        s.items = receiptItems(receiptCopy);
        // Filled in when the kitchen was told of something before, so it gets the difference
        // alone. This has to happen before resetAfterSave, which clears the record the difference
        // is made from.
        if (!m_dapurSudah.isEmpty())
            s.itemsDapur = kitchenItems(s.items);
        s.namaPelanggan = who.nama;
        s.noFaktur = stored.noFaktur;
        s.noHp = who.noHp;
        // The receipt shows what was handed over, savings included, not the stored bayar that
        // stops at the total. Change and the old-debt payment then add up on paper.
        s.bayar = tendered;
        s.kembalian = change;
        s.total = total;
        s.hutangLama = m_hutangLama;
        s.pajakPersen = m_money.pajakPersen;
        // Worked out from the taxed base and the rate: a base of 50000 at 10 percent gives 5000.
        s.totalPajak = t.dasarPajak * m_money.pajakPersen / 100.0;
        s.catatanNota = m_catatanNota;
        s.saldoPoin = m_saldoPoin;
        if (m_isSplitPayment)
            s.paymentDetails = m_splitPayments;
        s.serviceCharge = t.biayaLayanan;
        s.bayarHutangLama = oldDebt;
        if (m_fiturSalesman && m_idSalesman) {
            for (const Row &r : m_daftarSalesman) {
                if (textform::integer(r.value(key("id"))) == *m_idSalesman) {
                    s.namaSalesman = r.value(key("nama"));
                    break;
                }
            }
        }
        s.jenisKas = jenisKas;
        s.diskonFaktur = t.diskonFaktur;
        s.isTransaksiSewa = sewa;
        if (sewa) {
            s.waktuAmbilSewa = header.value(key("waktu_ambil_sewa"));
            s.waktuKembaliRencana = header.value(key("waktu_kembali_rencana"));
            s.jenisJaminan = header.value(key("jenis_jaminan"));
            s.detailJaminan = header.value(key("detail_jaminan"));
            s.statusSewa = header.value(key("status_sewa"));
        }
        s.bayarTabungan = savingsUsed;
        s.kembalianKeTabungan = changeToSavings;
        s.sisaSaldoTabungan = sisaSaldo;
        try {
            // The printer may answer within this call or later. An early answer is kept for the
            // closing message below; a late one finds that message gone and speaks for itself.
            m_printer->cetakStruk(s, [watch, tellReceipt](const QString &failure) {
                if (watch->closed)
                    tellReceipt(failure);
                else
                    watch->failure = failure;
            });
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("❌ Gagal cetak: ") + errorText(e);
            watch->failure = QStringLiteral("Gagal mencetak: ") + errorText(e);
        }
    }

    // Set once the print call is over and before the closing notice. An unset failure means no
    // answer yet, so the notice says the sale is stored and nothing of printing; an empty one
    // means it was printed.
    watch->closed = true;
    if (pendingDigital)
        // Stored, but whether the customer got what was paid for is not known.
        emit notice(Notice::Warning,
            (warn ? savedText + QStringLiteral(". ") : QString()) + PenjualanController::kPpobPendingText);
    else if (printing && watch->failure)
        tellReceipt(*watch->failure);
    else if (warn)
        emit notice(Notice::Warning, savedText);
    else
        emit notice(Notice::Success, savedText);
    qDebug().noquote() << QStringLiteral("[PenjualanController] Transaksi selesai ✅");

    // What the sale moved, before the cart is cleared: the products it sold
    // and, for a stored sale saved again, the ones the old sale put back.
    const QSet<qint64> moved = soldProducts();
    // Clears the till before saved goes out, so listeners find it ready for the next sale. The
    // members the receipt was built from are gone after this.
    resetAfterSave(true);
    emit saved(stored.id, stored.noFaktur);

    takeSoldStock(moved, stored.stockLeft);
    loadJenisKas();
    // The settings are read again so that a change made meanwhile applies from the next sale on.
    // If the workers cannot be loaded, the earlier list stays in use.
    m_fiturPekerja = CheckoutPrefs::flag(QStringLiteral("toko_fitur_pekerja"));
    m_komisiGlobal = CheckoutPrefs::number(QStringLiteral("toko_komisi_global"), 0);
    if (m_fiturPekerja) {
        try {
            m_daftarPekerja = m_transaksiRepo->getAllPekerjaAktif();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("⚠️ Error memuat pekerja: ") + errorText(e);
        }
    }
    loadPpobKatalog();
    return true;
}

QString PenjualanController::saveKeyFor(const Row &header)
{
    // The same sale pressed again: the same lines, customer, money and bill.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each value ends with a separator, so "1" and "23" do not hash like "12" and "3". A missing
    // value still adds its separator and keeps its place.
    auto add = [&hash](const QVariant &v) { hash.addData(QString(v.toString() + u'\x1f').toUtf8()); };
    for (const Row &line : m_keranjang) {
        for (const char *k : { "id", "jumlah", "harga", "diskon", "subtotal", "is_digital", "sn_token" })
            add(line.value(key(k)));
    }
    // The sale's date and time are left out on purpose: they differ at each press and would make a
    // retry look like a new sale.
    for (const char *k : { "nama", "no_hp", "total", "bayar", "jenis_kas", "is_hutang", "bayar_tabungan" })
        add(header.value(key(k)));
    add(m_openBillId ? QVariant(*m_openBillId) : QVariant());
    const QByteArray made = hash.result();
    // An unchanged sale gets the key it had, while any difference in the hashed values, the order
    // of the lines included, makes a new one. Emptying m_saveKey is enough to force a new key,
    // whatever fingerprint is still held.
    if (m_saveKey.isEmpty() || made != m_saveKeyFor) {
        m_saveKey = WriteKey::make();
        m_saveKeyFor = made;
    }
    return m_saveKey;
}

void PenjualanController::clearCartState()
{
    // Also the first step of fillCartFrom, which sets the cart, the original products and the
    // kitchen record afterwards. Customer, payment fields and the open bill id are left alone
    // here, so callers deal with those themselves.
    m_keranjang.clear();
    m_produkAsal.clear();
    m_promoDitolak.clear();
    m_promoOffers.clear();
    m_hasilDigital.clear();
    m_hasilProduk.clear();
    m_dapurSudah.clear();
}

void PenjualanController::resetAfterSave(bool fullSale)
{
    clearCartState();
    m_bayar.clear();
    m_bayarIkutTotal = false;
    m_diskonFaktur.clear();
    m_catatanNota.clear();
    // The till holds no stored bill any more, so the next save makes a new sale and replaces
    // nothing.
    m_openBillId.reset();
    // Clearing the phone and name runs their look-ups, as the cashier's
    // clearing would.
    setNama(QString());
    setNoHp(QString());
    // Holding a bill passes false and leaves the rental, salesman and savings fields as they are;
    // a finished sale clears them too.
    if (fullSale) {
        m_detailJaminan.clear();
        m_jenisJaminan = QStringLiteral("KTP Asli");
        m_waktuAmbilSewa = {};
        m_waktuKembaliRencana = {};
        // The path is dropped but the file stays on disk, because the stored rental refers to it.
        m_fotoIdentitasPath.clear();
        m_fotoPenyewaPath.clear();
        m_idSalesman.reset();
        resetTabunganState();
        refreshSewaStatus();
        m_hutangLama = 0;
        m_levelHarga = 1;
        resetPointsData();
    }
    // Comes last so that the total is worked out from the emptied cart and the cleared fields.
    hitungTotal();
}
