/*
 * Reads and writes the shop's profile in the preferences and prepares its receipt logo. read()
 * takes every key as an optional, and the small getters turn those into usable values with their
 * fallbacks. save() sends the tax to the shop through ShopWidePreferences first and only then
 * writes this PC's keys one by one. processLogo() only makes the picture and logoFilePath() only
 * names its place; storing the path is left to setLogo() or save().
 */
#include "store_profile.h"

#include "database/db_error.h"
#include "formats/typed_number.h"
#include "print/escpos_builder.h"
#include "shop_wide_preferences.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

namespace {

// Keeps a key that was never written apart from one stored as empty text; phone() depends on the
// difference.
std::optional<QString> text(const QSettings &s, const QString &key)
{
    if (!s.contains(key))
        return std::nullopt;
    return s.value(key).toString();
}

void check(const QSettings &s)
{
    if (s.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Preferensi tidak dapat ditulis: ") + s.fileName());
}

void put(QSettings &s, const QString &key, const QString &value)
{
    // Nothing but a blank line of reasoning
    s.setValue(key, value);
    s.sync();
    check(s);
}

// A row counts as white when every channel of every pixel is at least 250, so faint noise does not
// stop the cut. Reads pixels as 32-bit values, so the image must have such a format.
bool nearWhite(const QImage &img, int y)
{
    const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
        if (qRed(line[x]) < 250 || qGreen(line[x]) < 250 || qBlue(line[x]) < 250)
            return false;
    }
    return true;
}

} // namespace

StoreProfile StoreProfile::read()
{
    QSettings s;
    if (s.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Preferensi tidak dapat dibaca: ") + s.fileName());
    StoreProfile p;
    p.nama = text(s, kNama);
    p.alamat = text(s, kAlamat);
    p.provinsi = text(s, kProvinsi);
    p.kabupaten = text(s, kKabupaten);
    p.kecamatan = text(s, kKecamatan);
    p.hp = text(s, kHp);
    p.footer = text(s, kFooter);
    p.pajak = text(s, kPajak);
    p.logo = text(s, kLogo);
    p.legacyTelp = text(s, kLegacyTelp);
    p.legacyLogoPath = text(s, kLegacyLogoPath);
    return p;
}

double StoreProfile::taxPercent() const
{
    if (!pajak)
        return 0;
    return TypedNumber::percent(*pajak).valueOr(0);
}

double StoreProfile::storedTaxPercent()
{
    StoreProfile p;
    p.pajak = text(QSettings(), kPajak);
    return p.taxPercent();
}

QString StoreProfile::phone() const
{
    // A number cleared on the page is stored as empty text and still wins here, so the older key
    // does not come back.
    if (hp)
        return *hp;
    return legacyTelp.value_or(QString());
}

QString StoreProfile::alamatLengkap() const
{
    QStringList parts;
    for (const auto *v : { &alamat, &kecamatan, &kabupaten, &provinsi }) {
        const QString t = v->value_or(QString()).trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts.isEmpty() ? QStringLiteral("Alamat belum diatur") : parts.join(QStringLiteral(", "));
}

void StoreProfile::save(const Form &form)
{
    // Stored as the till reads it: "12,5" becomes "12.5".
    const TypedNumber::Reading reading = TypedNumber::percent(form.pajak);
    // A text that does not read as a percentage is kept trimmed, not refused; taxPercent() then
    // counts it as 0.
    const QString pajak = reading.ok() ? TypedNumber::percentText(*reading.value) : form.pajak.trimmed();
    // The shop's first: a server that refuses leaves this PC as it was.
    ShopWidePreferences::store({ { kPajak, pajak } });
    QSettings s;
    put(s, kNama, form.nama.trimmed());
    put(s, kAlamat, form.alamat.trimmed());
    put(s, kProvinsi, form.provinsi.trimmed());
    put(s, kKabupaten, form.kabupaten.trimmed());
    put(s, kKecamatan, form.kecamatan.trimmed());
    put(s, kHp, form.hp.trimmed());
    put(s, kFooter, form.footer.trimmed());
    put(s, kPajak, pajak);
    // Without a path in the form the stored logo stays; clearing it is the work of removeLogo().
    if (form.logo)
        put(s, kLogo, *form.logo);
    s.setValue(QStringLiteral("toko_fitur_salesman"), form.fiturSalesman);
    s.setValue(QStringLiteral("toko_fitur_zorvo_sesi"), form.fiturZorvoSesi);
    s.sync();
    check(s);
}

void StoreProfile::setLogo(const QString &path)
{
    QSettings s;
    put(s, kLogo, path);
}

void StoreProfile::removeLogo()
{
    QSettings s;
    s.remove(kLogo);
    s.sync();
    check(s);
}

bool StoreProfile::isValidTax(const QString &text)
{
    return !text.trimmed().isEmpty() && TypedNumber::percent(text).ok();
}

QImage StoreProfile::processLogo(const QImage &source)
{
    if (source.isNull() || source.width() <= 0)
        throw DbError(QStringLiteral("Gambar kosong"));
    // Keeps the proportions: a 400 by 100 source becomes 192 by 48. A very wide, flat one would
    // round to 0 rows, hence the minimum of 1.
    const int height = std::max(1, int(std::lround(double(kLogoWidth) * source.height() / source.width())));
    // Onto white first: a transparent background would otherwise read as
    // black in the luma step and print as a solid block.
    QImage img = EscPosBuilder::flattenOnWhite(source).scaled(
        kLogoWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int keep = img.height();
    while (keep > 0 && nearWhite(img, keep - 1))
        --keep;
    // When every row is white, `keep` reaches 0 and the image stays at full height, since an empty
    // one could not be used.
    if (keep > 0 && keep < img.height())
        img = img.copy(0, 0, img.width(), keep);
    QImage out(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Pure red gives about 76 and prints black; yellow gives about 226 and becomes white.
            const double luma = 0.299 * qRed(in[x]) + 0.587 * qGreen(in[x]) + 0.114 * qBlue(in[x]);
            dst[x] = luma < 160 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return out;
}

QString StoreProfile::logoFilePath()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw DbError(QStringLiteral("Folder Dokumen tidak ditemukan"));
    // The folder may be known to the system without existing yet, and a file cannot be written
    // into it until it does.
    QDir().mkpath(docs);
    return QDir(docs).filePath(kLogoFileName);
}
