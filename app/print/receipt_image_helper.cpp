/*
 * Turns a sale into a PNG file in the temporary folder and later clears old ones away. The request
 * and the stored shop settings are merged into ReceiptData, the stored design renders that to an
 * image, and the image is written under a name claimed beforehand. The clean-up recognises files
 * by the same name pattern, so the two must change together.
 */
#include "receipt_image_helper.h"

#include "print_values.h"
#include "receipt_designs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSettings>

#include <stdexcept>

namespace {

QString pref(const QSettings &s, const QString &key, const QString &absent)
{
    return s.contains(key) ? s.value(key).toString() : absent;
}

} // namespace

ReceiptData ReceiptImageHelper::receiptData(const ReceiptImageRequest &r)
{
    const QSettings s;
    ReceiptData d;
    d.noFaktur = r.noFaktur;
    d.tanggal = ReceiptText::tanggal(r.tanggal);
    d.namaPelanggan = PrintValues::customerShown(r.namaPelanggan);
    d.noHpPelanggan = PrintValues::customerShown(r.noHpPelanggan);
    d.catatanNota = r.catatanNota;
    d.items = r.items;
    d.total = r.total;
    d.bayar = r.bayar;
    d.kembalian = r.kembalian;
    d.sisaHutang = r.sisaHutang;
    d.diskon = r.diskon;
    d.biayaLayanan = r.biayaLayanan;
    d.pajak = r.pajak;
    d.namaSalesman = r.namaSalesman;
    d.jenisKas = r.jenisKas;
    d.namaToko = pref(s, QStringLiteral("toko_nama"), QStringLiteral("Nama Toko"));
    d.alamatToko = pref(s, QStringLiteral("toko_alamat"), QString());
    d.hpToko = pref(s, QStringLiteral("toko_hp"), QString());
    d.footerToko = pref(s, QStringLiteral("toko_footer"), QString());
    // With no stored logo the field keeps ReceiptData's own default, so an absent key is not
    // turned into an empty path.
    if (s.contains(QStringLiteral("toko_logo")))
        d.logoToko = s.value(QStringLiteral("toko_logo")).toString();
    return d;
}

QString ReceiptImageHelper::folder()
{
    return QDir::tempPath();
}

QString ReceiptImageHelper::generateReceiptImage(
    const ReceiptImageRequest &request, qreal devicePixelRatio, int maxWidth)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    const ReceiptTemplate design(ReceiptTemplate::storedDesign(), receiptData(request));
    // Rendering comes before a name is claimed, so a failure here leaves no empty file behind.
    const QImage image = design.buildImage(dpr, maxWidth);

    // Two images in the same millisecond must not share a file: the later
    // one takes the next free millisecond. The name is claimed by creating
    // the file exclusively.
    static qint64 last = 0;
    // If the last image used 5000 and the clock still reads 5000, this one starts at 5001.
    qint64 ms = std::max(QDateTime::currentMSecsSinceEpoch(), last + 1);
    const QString dir = folder();
    QString path;
    for (int attempt = 0; attempt < 1000; ++attempt, ++ms) {
        path = dir + QStringLiteral("/struk_") + QString::number(ms) + QStringLiteral(".png");
        QFile claim(path);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // An empty path after the loop means that 1000 names in a row could not be created, as
        // when the folder is not writable.
        path.clear();
    }
    if (path.isEmpty())
        throw std::runtime_error("Gambar struk tidak dapat disimpan.");
    last = ms;
    // The claimed file is still empty; QSaveFile replaces it only on commit, and a failure removes
    // the claim again.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        QFile::remove(path);
        throw std::runtime_error("Gambar struk tidak dapat disimpan.");
    }
    return path;
}

int ReceiptImageHelper::removeStaleImages(const QDateTime &now)
{
    int removed = 0;
    const QDir dir(folder());
    const QDateTime limit = now.addDays(-1);
    for (const QFileInfo &info : dir.entryInfoList({ QStringLiteral("struk_*.png") }, QDir::Files)) {
        // Skips the six characters of "struk_". A name whose remainder is not a number is left
        // alone, and age is judged by the file's modification time, not by that number.
        const QString digits = info.completeBaseName().mid(6);
        bool ok = false;
        digits.toLongLong(&ok);
        if (ok && info.lastModified().toUTC() < limit && QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
