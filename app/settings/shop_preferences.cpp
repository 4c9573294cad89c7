/*
 * Carries the shop's own preferences through a backup file and back. On backup, current() collects
 * the keys that are set and writeInto() stores them as a table in the copy; on restore, takeFrom()
 * reads that table, optionally drops it, and apply() checks each value before it reaches the
 * preference store. The list from keys() governs all of this: what is collected, what is accepted
 * from a file and what apply() removes. File access goes through withCopyFile(), which gives each
 * job its own short-lived SQLite connection, and failures leave as DbError.
 */
#include "shop_preferences.h"

#include "database/db_error.h"
#include "print/receipt_designs.h"
#include "settings/app_settings.h"
#include "settings/store_profile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QSaveFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cmath>
#include <functional>

namespace {

// One plain connection to a file that the program's handle does not hold,
// removed again whatever happens.
void withCopyFile(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    // Qt keeps connections in a registry by name, and adding one under a name in use replaces the
    // old one, so each call makes a fresh name.
    const QString name = QStringLiteral("shop_prefs_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Kept outside the block below so that the error survives it and is thrown only after the
    // connection is removed.
    QString problem;
    {
        // The handle has to go out of scope before removeDatabase(), which otherwise finds the
        // connection still in use. Queries made by `work` must likewise end with it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            try {
                work(db);
            } catch (const DbError &e) {
                problem = e.message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty())
        throw DbError(QStringLiteral("Pengaturan toko di file backup tidak dapat diproses: ") + problem);
}

void execOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
}

// QSettings reports no error from its calls; it only records one in status(), which has to be
// asked for.
void checkShopStore(const QSettings &s, const char *what)
{
    if (s.status() != QSettings::NoError)
        throw DbError(QString::fromUtf8(what));
}

// Rp 1.000.000.000.000: no service charge comes near it.
constexpr double kMaxRupiah = 1e12;

// The text "nan" or "inf" converts to a double successfully, so the finite test is needed as well.
// The optional keeps a valid 0 apart from a value that is no number.
std::optional<double> finiteNumber(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Stricter than QVariant::toBool(), which takes a text such as "yes" as true. A store that keeps
// only text gives a flag back as "true" or "false", so both forms pass.
bool isFlag(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return true;
    const QString t = value.toString().trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("false") || t == QLatin1String("1")
        || t == QLatin1String("0");
}

// Both ends are included: with a max of 100, "0" and "100" pass, while "-1", "100.5" and "abc"
// fail.
bool inRange(const QVariant &value, double max)
{
    const std::optional<double> v = finiteNumber(value);
    return v && *v >= 0 && *v <= max;
}

// The size is tested before decoding, so an oversized block never reaches the image reader.
// Exactly 2097152 bytes still pass.
bool isLogoImage(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > ShopPreferences::kMaxLogoBytes)
        return false;
    QImage image;
    return image.loadFromData(bytes) && !image.isNull();
}

// The logo file a preference names, when it is an image file of a logo's
// size: a path that names anything else (a device, another program's file)
// is never read into a backup.
QByteArray logoBytesAt(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > ShopPreferences::kMaxLogoBytes)
        return {};
    QFile logo(path);
    if (!logo.open(QIODevice::ReadOnly))
        return {};
    // One byte over the limit is asked for on purpose: a file that grew after its size was checked
    // then comes out too long and isLogoImage() refuses it.
    const QByteArray bytes = logo.read(ShopPreferences::kMaxLogoBytes + 1);
    return isLogoImage(bytes) ? bytes : QByteArray();
}

// The same rule as the settings pages that write these keys; text keys (the
// store's name, address, footer) take any text.
bool acceptable(const ShopPreferences::Entry &e, const QString &serviceMode)
{
    // `serviceMode` matters only for the service charge's value; for every other key the answer
    // depends on the entry alone.
    const QString &k = e.key;
    const QString text = e.value.toString();
    if (k == StoreProfile::kPajak)
        return StoreProfile::isValidTax(text);
    if (k == AppSettings::kHargaTingkatMode)
        return text == QLatin1String("pelanggan") || text == QLatin1String("qty");
    if (k == AppSettings::kModePencarianPenjualan)
        return text == QLatin1String("nama") || text == QLatin1String("barcode");
    if (k == AppSettings::kServiceChargeMode)
        return text == QLatin1String("percent") || text == QLatin1String("nominal");
    if (k == AppSettings::kStokAlertMode)
        return text == QLatin1String("global") || text == QLatin1String("per_produk");
    if (k == AppSettings::kKomisiGlobal)
        return inRange(e.value, 100);
    // The same number can be right or wrong by mode: 5000 is refused as a percent but accepted as
    // an amount.
    if (k == AppSettings::kServiceChargeValue)
        return inRange(e.value, serviceMode == QLatin1String("percent") ? 100 : kMaxRupiah);
    if (k == AppSettings::kStokAlertGlobalQty)
        return inRange(e.value, 1e9);
    // A colour is a whole number that fits 32 bits. inRange() has to come first, since it
    // guarantees that finiteNumber() holds a value to dereference.
    if (k == AppSettings::kThemePrimary || k == AppSettings::kThemeSecondary || k == AppSettings::kThemeBackground)
        return inRange(e.value, double(0xFFFFFFFFu)) && *finiteNumber(e.value) == std::floor(*finiteNumber(e.value));
    // A design is picked by its index, so the count itself is already out of range and 1.5 names
    // no design.
    if (k == ReceiptTemplate::kPreference) {
        const std::optional<double> v = finiteNumber(e.value);
        return v && *v >= 0 && *v < ReceiptTemplate::designCount && *v == std::floor(*v);
    }
    if (k == AppSettings::kFiturPekerja || k == AppSettings::kFiturSalesman || k == AppSettings::kServiceChargeActive
        || k == AppSettings::kSplitPayment || k == AppSettings::kFiturImei || k == AppSettings::kFiturSewa
        || k == AppSettings::kFiturZorvoSesi || k == AppSettings::kStokAlertEnabled)
        return isFlag(e.value);
    // Judged by the bytes that came along, not by the path in the value, which apply() replaces
    // anyway.
    if (k == StoreProfile::kLogo)
        return isLogoImage(e.file);
    return e.value.typeId() == QMetaType::QString || e.value.canConvert<QString>();
}

// How the settings pages name a key, for the restore's message.
QString labelOf(const QString &k)
{
    // The three theme colours share one label, which is why apply() checks for repeats. A key
    // without a label here is shown as itself.
    static const QHash<QString, QString> names {
        { StoreProfile::kPajak, QStringLiteral("Pajak Default") },
        { StoreProfile::kLogo, QStringLiteral("Logo toko") },
        { AppSettings::kHargaTingkatMode, QStringLiteral("Mode Harga Bertingkat") },
        { AppSettings::kModePencarianPenjualan, QStringLiteral("Mode Pencarian Penjualan") },
        { AppSettings::kKomisiGlobal, QStringLiteral("Komisi Global") },
        { AppSettings::kServiceChargeActive, QStringLiteral("Service Charge") },
        { AppSettings::kServiceChargeMode, QStringLiteral("Jenis Service Charge") },
        { AppSettings::kServiceChargeValue, QStringLiteral("Nilai Service Charge") },
        { AppSettings::kStokAlertMode, QStringLiteral("Mode Peringatan Stok") },
        { AppSettings::kStokAlertGlobalQty, QStringLiteral("Batas Minimal Stok (Global)") },
        { AppSettings::kThemePrimary, QStringLiteral("Warna Tema") },
        { AppSettings::kThemeSecondary, QStringLiteral("Warna Tema") },
        { AppSettings::kThemeBackground, QStringLiteral("Warna Tema") },
        { ReceiptTemplate::kPreference, QStringLiteral("Desain Struk") },
    };
    return names.value(k, k);
}

} // namespace

// Adding a key here has two effects: new backups carry it, and apply() removes it from this
// computer when the entries do not name it.
QStringList ShopPreferences::keys()
{
    QStringList k { StoreProfile::kNama, StoreProfile::kAlamat, StoreProfile::kProvinsi, StoreProfile::kKabupaten,
        StoreProfile::kKecamatan, StoreProfile::kHp, StoreProfile::kFooter, StoreProfile::kPajak, StoreProfile::kLogo,
        StoreProfile::kLegacyTelp, StoreProfile::kLegacyLogoPath };
    k += AppSettings::keys();
    k << ReceiptTemplate::kPreference;
    return k;
}

// A key that is not set is skipped rather than carried as empty, because apply() reads its absence
// as an instruction to remove it. A logo whose file cannot be used still gets an entry, with no
// bytes, so a restore keeps the logo it finds instead of removing it.
ShopPreferences::Entries ShopPreferences::current()
{
    QSettings s;
    checkShopStore(s, "Preferensi toko tidak dapat dibaca.");
    Entries out;
    for (const QString &key : keys()) {
        if (!s.contains(key))
            continue;
        Entry e { key, s.value(key), {} };
        if (key == StoreProfile::kLogo)
            e.file = logoBytesAt(e.value.toString());
        out << e;
    }
    return out;
}

void ShopPreferences::writeInto(const QString &path, const Entries &entries)
{
    withCopyFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // Starting from an empty table means rows of an earlier write cannot clash with the
        // primary key. A key that occurs twice in `entries` still fails at the second insert.
        execOrThrow(q, QStringLiteral("DROP TABLE IF EXISTS ") + kTable);
        execOrThrow(q,
            QStringLiteral("CREATE TABLE ") + kTable
                + QStringLiteral(" (kunci TEXT PRIMARY KEY, tipe TEXT NOT NULL, nilai TEXT, berkas BLOB)"));
        if (!q.prepare(QStringLiteral("INSERT INTO ") + kTable
                + QStringLiteral(" (kunci, tipe, nilai, berkas) VALUES (?, ?, ?, ?)")))
            throw DbError(q.lastError().text());
        for (const Entry &e : entries) {
            // Every value of these keys is a text, a number or a flag: kept as
            // text with its type, so a store that keeps types gets them back.
            q.bindValue(0, e.key);
            // A flag, for example, becomes tipe "bool" and nilai "true"; takeFrom() uses the
            // type's name to turn the text back.
            q.bindValue(1, QString::fromLatin1(e.value.metaType().name()));
            q.bindValue(2, e.value.toString());
            // An entry without a file gets a NULL of the blob's type, which takeFrom() reads back
            // as an empty array.
            q.bindValue(3, e.file.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(e.file));
            if (!q.exec())
                throw DbError(q.lastError().text());
        }
    });
}

std::optional<ShopPreferences::Entries> ShopPreferences::takeFrom(const QString &path, bool drop)
{
    std::optional<Entries> out;
    withCopyFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?")))
            throw DbError(q.lastError().text());
        q.bindValue(0, kTable);
        if (!q.exec() || !q.next())
            throw DbError(q.lastError().text());
        // Leaves `out` as nullopt. A table that exists but holds no rows gives an empty list
        // instead, and apply() would answer that by removing the shop's keys.
        if (q.value(0).toInt() == 0)
            return;
        Entries entries;
        const QStringList known = keys();
        execOrThrow(q, QStringLiteral("SELECT kunci, tipe, nilai, berkas FROM ") + kTable);
        while (q.next()) {
            const QString key = q.value(0).toString();
            // A file is outside input: only the shop's own keys are taken.
            if (!known.contains(key))
                continue;
            QVariant value(q.value(2).toString());
            const QMetaType type = QMetaType::fromName(q.value(1).toString().toLatin1());
            if (type.isValid() && type.id() != QMetaType::QString) {
                // Converted on a copy because a failed convert() spoils the variant. With tipe
                // "int" and nilai "abc" the entry keeps the text "abc", and acceptable() judges
                // that.
                QVariant typed = value;
                if (typed.convert(type))
                    value = typed;
            }
            entries << Entry { key, value, q.value(3).toByteArray() };
        }
        // SQLite refuses to drop a table while a SELECT on it is still active, so the query is
        // closed first.
        q.finish();
        if (drop)
            execOrThrow(q, QStringLiteral("DROP TABLE ") + kTable);
        out = entries;
    });
    return out;
}

QStringList ShopPreferences::apply(const Entries &entries)
{
    QSettings s;
    checkShopStore(s, "Preferensi toko tidak dapat dibaca.");
    // The service charge's value is read by the mode it will have.
    QString serviceMode = s.value(AppSettings::kServiceChargeMode, QStringLiteral("percent")).toString();
    // A pass of its own, because the entries may come in any order. If the value 5000 comes before
    // the mode "nominal", a single pass would test it as a percent and refuse it.
    for (const Entry &e : entries) {
        if (e.key == AppSettings::kServiceChargeMode && acceptable(e, serviceMode))
            serviceMode = e.value.toString();
    }
    const QStringList known = keys();
    // Starts with every known key; each key met below is taken out, whether its value is accepted
    // or refused. What remains was not in the entries and is removed at the end.
    QStringList absent = known;
    QStringList left;
    // Taking the key out of `absent` is what keeps the present value: without it the refused key
    // would be removed as missing.
    auto leave = [&](const QString &key) {
        absent.removeAll(key);
        const QString label = labelOf(key);
        if (!left.contains(label))
            left << label;
    };
    for (const Entry &e : entries) {
        // A path of another computer is never taken from a file.
        if (!known.contains(e.key) || e.key == StoreProfile::kLegacyLogoPath)
            continue;
        if (!acceptable(e, serviceMode)) {
            leave(e.key);
            continue;
        }
        absent.removeAll(e.key);
        QVariant value = e.value;
        if (e.key == StoreProfile::kLogo) {
            // The path of another computer means nothing here: the logo goes
            // where the store profile page keeps it.
            const QString target = StoreProfile::logoFilePath();
            QSaveFile out(target);
            // QSaveFile writes to a temporary file and replaces the target only at commit(), so a
            // failed write leaves the old logo whole. The preference is set after that, once the
            // file is there.
            if (!out.open(QIODevice::WriteOnly) || out.write(e.file) != e.file.size() || !out.commit())
                throw DbError(QStringLiteral("Logo toko tidak dapat disimpan: ") + out.errorString());
            value = target;
        }
        s.setValue(e.key, value);
    }
    // Never taken from a file, so never removed by one either.
    absent.removeAll(StoreProfile::kLegacyLogoPath);
    for (const QString &key : absent)
        s.remove(key);
    // Changes are held in memory until a sync, so a write error can show in status() only after
    // this call.
    s.sync();
    checkShopStore(s, "Preferensi toko tidak dapat disimpan.");
    return left;
}
