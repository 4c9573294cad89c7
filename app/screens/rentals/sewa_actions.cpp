/*
 * Turns one rental contract row into a WhatsApp reminder or a reprinted slip. The reminder builds
 * a chat link from the row and opens it through the platform's launcher, with a toast when that
 * cannot be done. The reprint asks isBuktiPengembalian() which slip applies, and the matching
 * builder copies the row's values into a printer request. The row is only read.
 */
#include "sewa_actions.h"

#include "database/row_values.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "rentals/sewa_contract.h"
#include "rentals/sewa_reminder.h"
#include "rentals/sewa_status.h"
#include "widgets/snack_bar.h"

namespace {

// The fallback replaces a null value only; a stored empty string comes back empty.
QString textOr(const Row &row, const char *key, const QString &fallback = {})
{
    const QVariant v = row.value(QLatin1String(key));
    return v.isNull() ? fallback : v.toString();
}

double amount(const Row &row, const char *key)
{
    return rowval::textform::real(row.value(QLatin1String(key)));
}

// The short message near the bottom of the window.
void actionToast(QWidget *parent, const QString &text)
{
    if (parent)
        SnackBar::show(parent, text);
}

} // namespace

// Ends in a toast when the row yields no number, or when there is no launcher or it cannot open
// the link. A null parent just means no toast.
void kirimWaPengingat(QWidget *parent, const Row &contract)
{
    const std::optional<QString> number = SewaReminder::waNumber(contract.value(QStringLiteral("no_hp")));
    if (!number) {
        actionToast(parent, QStringLiteral("Nomor HP penyewa tidak tersedia"));
        return;
    }
    const QUrl url = SewaReminder::chatLink(*number, SewaReminder::message(contract, SewaReminder::shopName()));
    UrlLauncherPlugin *launcher = PlatformPlugins::get<UrlLauncherPlugin>();
    if (launcher && launcher->canLaunch(url)) {
        launcher->launch(url);
        return;
    }
    actionToast(parent, QStringLiteral("Gagal membuka WhatsApp"));
}

void cetakUlangKontrak(QWidget *, const Row &contract)
{
    if (SewaActions::isBuktiPengembalian(contract))
        PrinterHelper::cetakBuktiPengembalianSewa(SewaActions::buktiPengembalianUlang(contract));
    else
        PrinterHelper::cetakStruk(SewaActions::strukUlang(contract));
}

namespace SewaActions {

bool isBuktiPengembalian(const Row &contract)
{
    return SewaStatus::state(contract) == QLatin1String("selesai");
}

PrinterHelper::PengembalianSlip buktiPengembalianUlang(const Row &contract)
{
    PrinterHelper::PengembalianSlip slip;
    slip.catatan = textOr(contract, "catatan_nota");
    slip.items = SewaContract::extractItems(contract);
    // The cash type that took the money at the return; the sale's own only
    // for a return stored without its payments.
    slip.jenisKas = textOr(contract, "kas_pengembalian");
    // Tests for empty text rather than null, so a blank value falls back too; Tunai is used when
    // the sale's own type is null.
    if (slip.jenisKas.isEmpty())
        slip.jenisKas = textOr(contract, "jenis_kas", QStringLiteral("Tunai"));
    slip.penjualan = contract;
    // What was taken at the return: the charges stand on the contract's
    // lines, the rest of it paid the rent still owed.
    double charged = 0;
    // A charge line is a rental line without a product: is_sewa is 1 and id_produk is 0. Other
    // lines are left out of the sum.
    for (const ReceiptItem &item : std::as_const(slip.items)) {
        if (rowval::textform::real(item.value(QStringLiteral("is_sewa"))) == 1
            && rowval::textform::real(item.value(QStringLiteral("id_produk"))) == 0)
            charged += rowval::textform::real(item.value(QStringLiteral("subtotal")));
    }
    // With 150000 paid at the return and 50000 of charges, 100000 went to the rent. Charges above
    // the payment would give a negative rest, so it stops at 0.
    slip.sisaSewa = std::max(0.0, amount(contract, "bayar_pengembalian") - charged);
    slip.denda = amount(contract, "denda_sewa");
    return slip;
}

StrukRequest strukUlang(const Row &contract)
{
    StrukRequest r;
    r.items = SewaContract::extractItems(contract);
    r.customerName = textOr(contract, "nama");
    r.invoiceNumber = textOr(contract, "no_faktur", QStringLiteral("-"));
    r.customerPhone = textOr(contract, "no_hp");
    r.amountPaid = amount(contract, "bayar");
    r.change = amount(contract, "kembalian");
    r.total = amount(contract, "total");
    r.catatanNota = textOr(contract, "catatan_nota");
    r.totalPajak = amount(contract, "pajak_nominal");
    r.serviceCharge = amount(contract, "biaya_layanan");
    r.diskonFaktur = amount(contract, "diskon_nominal");
    const QVariant kas = contract.value(QStringLiteral("jenis_kas"));
    // A null type leaves the request's own default in place instead of overwriting it with empty
    // text.
    if (!kas.isNull())
        r.jenisKas = kas.toString();
    r.isTransaksiSewa = true;
    r.waktuAmbilSewa = textOr(contract, "waktu_ambil_sewa");
    r.waktuKembaliRencana = textOr(contract, "waktu_kembali_rencana");
    r.waktuKembaliAktual = textOr(contract, "waktu_kembali_aktual");
    r.jenisJaminan = textOr(contract, "jenis_jaminan");
    r.detailJaminan = textOr(contract, "detail_jaminan");
    // The state is worked out by SewaStatus, the same source isBuktiPengembalian() uses, so the
    // slip and the choice of slip agree.
    r.statusSewa = SewaStatus::state(contract);
    r.dendaSewa = amount(contract, "denda_sewa");
    return r;
}

} // namespace SewaActions
