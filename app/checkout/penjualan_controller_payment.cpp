/*
 * Works out what the customer owes and hands over at payment, and keeps the rental details that go
 * with it. siapkanPembayaran starts a payment from a clean state and proposes the return time;
 * hitungPembayaran then derives the figures from the cart and the typed fields without changing
 * anything. The values set here, such as the customer, the return time and the photo paths, are
 * members that the save reads later.
 */
#include "penjualan_controller.h"

#include "database/row_values.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

using namespace rowval;

namespace {

bool isSewaLine(const Row &line)
{
    // The flag may be a bool or a number: lines rebuilt from a stored sale carry the number, where
    // 1 alone means rental.
    const QVariant v = line.value(QStringLiteral("is_sewa"));
    return v.typeId() == QMetaType::Bool ? v.toBool() : intOr(v, 0) == 1;
}

// One unit of a rental duration, by the unit's name.
qint64 detikPerSatuan(const QString &satuan)
{
    // Matches part of the name in either letter case, so "Minggu" gives 604800 seconds. A month
    // counts as 30 days, and a name that matches nothing counts as one day.
    const QString s = satuan.toLower();
    if (s.contains(QLatin1String("jam")))
        return 3600;
    if (s.contains(QLatin1String("minggu")))
        return 7 * 86400;
    if (s.contains(QLatin1String("bulan")))
        return 30 * 86400;
    return 86400;
}

} // namespace

double PenjualanController::totalItemKeranjang() const
{
    double sum = 0;
    for (const Row &line : m_keranjang)
        sum += numberOr(line.value(QStringLiteral("jumlah")), 0);
    return sum;
}

bool PenjualanController::hasSewaInCart() const
{
    return std::any_of(m_keranjang.cbegin(), m_keranjang.cend(), isSewaLine);
}

double PenjualanController::totalInputSplit() const
{
    double sum = 0;
    for (const Row &p : m_splitPayments)
        sum += numberOr(p.value(QStringLiteral("nominal")), 0);
    return sum;
}

void PenjualanController::pilihKonsumen(const Row &konsumen)
{
    m_nama = textOr(konsumen.value(QStringLiteral("nama")), QString());
    m_saranKonsumen.clear();
    m_noHp = textOr(konsumen.value(QStringLiteral("no_hp")), QString());
    cekKonsumenByNoHp();
    m_saranKonsumen.clear();
    emit changed();
}

void PenjualanController::hideDropdownKonsumen()
{
    if (m_saranKonsumen.isEmpty())
        return;
    m_saranKonsumen.clear();
    emit changed();
}

void PenjualanController::siapkanPembayaran()
{
    m_diskonFaktur.clear();
    m_isSplitPayment = false;
    m_splitPayments.clear();
    m_bayarHutangLamaAktif = false;
    m_bayarHutangLama.clear();
    if (hasSewaInCart()) {
        const QDateTime now = QDateTime::currentDateTime();
        m_waktuAmbilSewa = now;
        qint64 longest = 0;
        for (const Row &line : m_keranjang) {
            if (!isSewaLine(line))
                continue;
            const qint64 durasi = intOr(line.value(QStringLiteral("durasi_sewa")), 1);
            const qint64 secs
                = durasi * detikPerSatuan(textOr(line.value(QStringLiteral("satuan_durasi")), QStringLiteral("Hari")));
            longest = std::max(longest, secs);
        }
        // The longest rental sets the return for the whole cart: 2 Hari (172800 s) beats 5 Jam
        // (18000 s), so it is due in two days. If no duration is above zero, one day is used.
        m_waktuKembaliRencana = now.addSecs(longest > 0 ? longest : 86400);
    }
    m_bayarIkutTotal = true;
    hitungTotal();
    m_kembalian = 0;
    emit changed();
}

PenjualanController::Pembayaran PenjualanController::hitungPembayaran() const
{
    const CheckoutMoney::Totals t = CheckoutMoney::hitung(m_keranjang, m_diskonFaktur, m_money);
    Pembayaran p;
    p.biayaLayanan = t.biayaLayanan;
    p.dasarPajak = t.dasarPajak;
    p.pajak = t.pajak;
    if (m_bayarHutangLamaAktif) {
        p.cicilan = std::max(0.0, CheckoutMoney::bacaField(m_bayarHutangLama));
        // The instalment cannot exceed the debt: with 50000 owed and 80000 typed, it becomes 50000
        // and the flag records the cut.
        if (p.cicilan > m_hutangLama) {
            p.cicilan = m_hutangLama;
            p.cicilanDipotong = true;
        }
    }
    p.total = t.total + p.cicilan;
    p.dibayar = (m_isSplitPayment ? totalInputSplit() : CheckoutMoney::bacaField(m_bayar)) + nominalPakaiTabungan();
    // Negative when the payment falls short: a sale of 100000 with an instalment of 20000 and
    // 110000 paid gives -10000.
    p.kembalian = p.dibayar - p.total;
    p.sisaSplit = std::max(0.0, p.total - totalInputSplit());
    return p;
}

QString PenjualanController::simpanFotoSewa(bool identitas, const QString &source)
{
    const QDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                          .filePath(QStringLiteral("sewa_images")));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        emit notice(Notice::Error, QStringLiteral("Gagal mengambil foto: folder tidak dapat dibuat"));
        return {};
    }
    const QString suffix = QFileInfo(source).suffix();
    const QString name = QStringLiteral("sewa_") + (identitas ? QStringLiteral("jaminan") : QStringLiteral("penyewa"))
        + QStringLiteral("_") + QString::number(QDateTime::currentMSecsSinceEpoch())
        + (suffix.isEmpty() ? QStringLiteral(".jpg") : QStringLiteral(".") + suffix);
    const QString target = folder.filePath(name);
    // QFile::copy does not overwrite an existing file. The earlier photo is removed after the new
    // one is in place, so a failed copy leaves the slot as it was.
    if (!QFile::copy(source, target)) {
        qWarning().noquote() << QStringLiteral("Gagal mengambil foto sewa: ") + source;
        emit notice(Notice::Error, QStringLiteral("Gagal mengambil foto: ") + QFileInfo(source).fileName());
        return {};
    }
    QString &slot = identitas ? m_fotoIdentitasPath : m_fotoPenyewaPath;
    if (!slot.isEmpty() && QFileInfo::exists(slot))
        QFile::remove(slot);
    slot = target;
    emit changed();
    return target;
}

void PenjualanController::setCatatanPekerja(int index, const QString &catatan, const QVariant &idPekerja)
{
    if (index < 0 || index >= m_keranjang.size())
        return;
    m_keranjang[index].insert(QStringLiteral("catatan"), catatan);
    m_keranjang[index].insert(QStringLiteral("id_pekerja"), idPekerja);
    emit changed();
}

int PenjualanController::barisProduk(qint64 idProduk) const
{
    const int merge = findMergeLine(idProduk);
    // Without a line to merge into, the last line is taken. An empty cart gives -1, an index that
    // setCatatanPekerja ignores.
    return merge >= 0 ? merge : int(m_keranjang.size()) - 1;
}
