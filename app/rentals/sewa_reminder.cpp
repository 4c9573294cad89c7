/*
 * Builds the WhatsApp text for one rental contract and the link that opens a chat with it.
 * message() reads the contract row, lets kindOf() pick one of three layouts from the contract's
 * state and the duration units of its rental lines, and joins the collected lines with newlines.
 * waNumber() and chatLink() are separate steps: the number has to be normalised first, because
 * chatLink() puts it into the URL as given. No state is kept between calls, and only shopName()
 * reads anything beyond its arguments.
 */
#include "sewa_reminder.h"

#include "database/row_values.h"
#include "sewa_contract.h"
#include "sewa_status.h"

#include <QSettings>

namespace SewaReminder {

namespace {

// The fallback replaces a null value only. An empty string in the row is returned as it is, so
// callers that care about blank text test for it themselves.
QString textOr(const Row &row, const char *key, const QString &fallback)
{
    const QVariant v = row.value(QLatin1String(key));
    return v.isNull() ? fallback : v.toString();
}

// What the renter still owes: the contract and its open extensions.
double outstanding(const Row &contract)
{
    const double sisa = rowval::textform::real(contract.value(QStringLiteral("total")))
        - rowval::textform::real(contract.value(QStringLiteral("bayar")));
    // The contract's own rest is cut off at 0 before the extensions are added, so an overpayment
    // does not hide an extension debt: total 100000, bayar 120000 and sisa_perpanjangan 50000 give
    // 50000, not 30000.
    return (sisa > 0 ? sisa : 0.0) + rowval::textform::real(contract.value(QStringLiteral("sisa_perpanjangan")));
}

QString itemText(const Rows &lines)
{
    QStringList out;
    for (const Row &line : lines)
        out.append(QStringLiteral("\u2022 ") + SewaStatus::lineText(line));
    return out.join(QLatin1Char('\n'));
}

// Sums price times quantity over the lines, with a missing quantity counting as 1. The duration is
// left out on purpose of the result, which is the price of a single period: harga 500000 with
// jumlah 2 gives 1000000 whatever durasi_sewa says.
double nextTariff(const Rows &lines)
{
    double sum = 0;
    for (const Row &line : lines) {
        const QVariant jumlah = line.value(QStringLiteral("jumlah"));
        sum += rowval::textform::real(line.value(QStringLiteral("harga")))
            * (jumlah.isNull() ? 1.0 : rowval::textform::real(jumlah));
    }
    return sum;
}

QString bold(const QString &text)
{
    return QLatin1Char('*') + text + QLatin1Char('*');
}

} // namespace

std::optional<QString> waNumber(const QVariant &noHp)
{
    const QString raw = noHp.isNull() ? QString() : noHp.toString().trimmed();
    // The placeholder has to be caught before the digits are rewritten; after that step "00000"
    // would have become "620000" and look like a number.
    if (raw.isEmpty() || raw == QLatin1String("00000"))
        return std::nullopt;
    QString digits;
    for (const QChar c : raw) {
        // Compared with the ASCII range because QChar::isDigit() also accepts digits of other
        // scripts, which do not belong in the link.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // "0812-3456" has become "08123456" by now and leaves as "628123456"; "+62 812" is already
    // "62812" and passes both tests unchanged.
    if (digits.startsWith(QLatin1Char('0')))
        return QStringLiteral("62") + digits.mid(1);
    if (!digits.startsWith(QLatin1String("62")))
        return QStringLiteral("62") + digits;
    return digits;
}

bool isRoomRental(const Row &contract)
{
    for (const Row &line : SewaStatus::rentalLines(contract)) {
        QVariant unit = line.value(QStringLiteral("satuan_durasi"));
        // The unit on the line wins and the master's unit is used only when the line has null, so
        // an empty string on the line does not fall back. One line by "bulan" or "malam" is enough
        // to make the whole contract a room rental.
        if (unit.isNull())
            unit = line.value(QStringLiteral("satuan_durasi_master"));
        const QString u = unit.isNull() ? QString() : unit.toString().toLower();
        if (u == QLatin1String("bulan") || u == QLatin1String("malam"))
            return true;
    }
    return false;
}

Kind kindOf(const Row &contract)
{
    // Tested before the unit, so a finished room contract gets the return receipt and not another
    // bill. Every other state, "perpanjangan" included, is sorted by its duration units.
    if (SewaStatus::state(contract) == QLatin1String("selesai"))
        return Kind::BuktiPengembalian;
    return isRoomRental(contract) ? Kind::PengingatKamar : Kind::InformasiKontrak;
}

QString shopName()
{
    // A default QSettings finds its store through the organisation and application names set on
    // QCoreApplication, so those must be set before this is called.
    const QSettings settings;
    const QVariant v = settings.value(QStringLiteral("toko_nama"));
    return v.isNull() ? QStringLiteral("Toko Kami") : v.toString();
}

QString message(const Row &contract, const QString &shop)
{
    const QString renter = textOr(contract, "nama", QStringLiteral("Pelanggan"));
    const QString invoice = textOr(contract, "no_faktur", QStringLiteral("-"));
    const Rows lines = SewaStatus::rentalLines(contract);
    const QString items = itemText(lines);
    const double sisa = outstanding(contract);
    // Each entry becomes one line of the message and an empty QString becomes a blank line.
    // `items` is a single entry that already holds one line per rented unit.
    QStringList m;
    m << QStringLiteral("Halo Kak ") + bold(renter) + QLatin1Char(',');
    switch (kindOf(contract)) {
    case Kind::BuktiPengembalian:
        m << QStringLiteral("Terima kasih telah menyewa di ") + bold(shop) + QLatin1Char('.') << QString()
          << QStringLiteral("\U0001F4CB *BUKTI PENGEMBALIAN SEWA*") << QStringLiteral("No. Faktur: ") + bold(invoice)
          << QStringLiteral("Unit Sewa:") << items
          << QStringLiteral("Waktu Kembali: ")
                + bold(SewaStatus::formatDateTime(contract.value(QStringLiteral("waktu_kembali_aktual"))))
          << QStringLiteral("Status: *SELESAI & JAMINAN DIKEMBALIKAN*") << QString()
          << QStringLiteral("Sampai jumpa di penyewaan berikutnya! \U0001F64F");
        break;
    case Kind::PengingatKamar: {
        m << QStringLiteral("Kami dari ") + bold(shop)
                + QStringLiteral(" ingin mengingatkan jadwal tagihan kamar / kost Anda:")
          << QString() << QStringLiteral("\U0001F3E0 *PENGINGAT SEWA KAMAR / KOST*")
          << QStringLiteral("No. Kontrak: ") + bold(invoice) << QStringLiteral("Kamar / Unit:") << items
          << QStringLiteral("Jatuh Tempo: ")
                + bold(SewaStatus::formatDateTime(contract.value(QStringLiteral("waktu_kembali_rencana"))));
        const double tarif = nextTariff(lines);
        // A tariff of 0 means no price is known from the lines, so the row is left out instead of
        // announcing a free period.
        if (tarif > 0)
            m << QStringLiteral("Tarif Periode Berikutnya: ") + bold(SewaStatus::rupiah(tarif));
        // Any rest above 0 is shown as a debt; the paid wording appears only when both the
        // contract and its extensions leave nothing.
        m << (sisa > 0 ? QStringLiteral("Sisa Tagihan Belum Lunas: ") + bold(SewaStatus::rupiah(sisa))
                       : QStringLiteral("Status Periode Berjalan: *LUNAS*"))
          << QString()
          << QStringLiteral(
                 "Mohon konfirmasi apabila ingin memperpanjang sewa atau check-out. Terima kasih! \U0001F64F");
        break;
    }
    case Kind::InformasiKontrak: {
        // A null detail and an empty one are treated alike here: neither prints a pair of brackets
        // after the guarantee type.
        const QString detail = textOr(contract, "detail_jaminan", QString());
        m << QStringLiteral("Kami dari ") + bold(shop)
                + QStringLiteral(" ingin menginformasikan rincian kontrak sewa Anda:")
          << QString() << QStringLiteral("\U0001F4CB *INFORMASI KONTRAK SEWA*")
          << QStringLiteral("No. Faktur: ") + bold(invoice) << QStringLiteral("Unit Disewa:") << items
          << QStringLiteral("Batas Waktu Kembali: ")
                + bold(SewaStatus::formatDateTime(contract.value(QStringLiteral("waktu_kembali_rencana"))))
          << QStringLiteral("Jaminan: ") + bold(textOr(contract, "jenis_jaminan", QStringLiteral("-")))
                + QLatin1Char(' ') + (detail.isEmpty() ? QString() : QLatin1Char('(') + detail + QLatin1Char(')'))
          << (sisa > 0 ? QStringLiteral("Sisa Tagihan Belum Lunas: ") + bold(SewaStatus::rupiah(sisa))
                       : QStringLiteral("Status Pembayaran: *LUNAS*"))
          << QString()
          << QStringLiteral("Mohon konfirmasi apabila ingin memperpanjang masa sewa atau melakukan pengembalian "
                            "unit. Terima kasih! \U0001F64F");
        break;
    }
    }
    return m.join(QLatin1Char('\n'));
}

QUrl chatLink(const QString &number, const QString &message)
{
    // Encoded as a URI component: only letters, digits and -_.!~*'() stay as they are.
    const QByteArray text = QUrl::toPercentEncoding(message, QByteArrayLiteral("!*'()"));
    // The message is already percent-encoded, so the URL is built with fromEncoded(), which takes
    // the escapes as they are. A line break travels as %0A and an "&" in a name as %26, which
    // keeps it from ending the text parameter.
    return QUrl::fromEncoded(
        QByteArrayLiteral("https://wa.me/") + number.toLatin1() + "?text=" + text, QUrl::StrictMode);
}

} // namespace SewaReminder
