#include "shop_preferences.h"

#include "database/db_error.h"
#include "print/receipt_designs.h"
#include "settings/app_settings.h"
#include "settings/store_profile.h"

#include <QDebug>
#include <QFile>
#include <QMetaType>
#include <QSaveFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

namespace {

// One plain connection to a file that the program's handle does not hold,
// removed again whatever happens.
void withCopyFile(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    const QString name = QStringLiteral("shop_prefs_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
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

void checkShopStore(const QSettings &s, const char *what)
{
    if (s.status() != QSettings::NoError)
        throw DbError(QString::fromUtf8(what));
}

} // namespace

QStringList ShopPreferences::keys()
{
    QStringList k { StoreProfile::kNama, StoreProfile::kAlamat, StoreProfile::kProvinsi, StoreProfile::kKabupaten,
        StoreProfile::kKecamatan, StoreProfile::kHp, StoreProfile::kFooter, StoreProfile::kPajak, StoreProfile::kLogo,
        StoreProfile::kLegacyTelp, StoreProfile::kLegacyLogoPath };
    k += AppSettings::keys();
    k << ReceiptTemplate::kPreference;
    return k;
}

ShopPreferences::Entries ShopPreferences::current()
{
    QSettings s;
    checkShopStore(s, "Preferensi toko tidak dapat dibaca.");
    Entries out;
    for (const QString &key : keys()) {
        if (!s.contains(key))
            continue;
        Entry e { key, s.value(key), {} };
        if (key == StoreProfile::kLogo) {
            QFile logo(e.value.toString());
            if (logo.open(QIODevice::ReadOnly))
                e.file = logo.readAll();
        }
        out << e;
    }
    return out;
}

void ShopPreferences::writeInto(const QString &path, const Entries &entries)
{
    withCopyFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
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
            q.bindValue(1, QString::fromLatin1(e.value.metaType().name()));
            q.bindValue(2, e.value.toString());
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
                QVariant typed = value;
                if (typed.convert(type))
                    value = typed;
            }
            entries << Entry { key, value, q.value(3).toByteArray() };
        }
        q.finish();
        if (drop)
            execOrThrow(q, QStringLiteral("DROP TABLE ") + kTable);
        out = entries;
    });
    return out;
}

void ShopPreferences::apply(const Entries &entries)
{
    QSettings s;
    checkShopStore(s, "Preferensi toko tidak dapat dibaca.");
    QStringList absent = keys();
    for (const Entry &e : entries) {
        absent.removeAll(e.key);
        QVariant value = e.value;
        if (e.key == StoreProfile::kLogo && !e.file.isEmpty()) {
            // The path of another computer means nothing here: the logo goes
            // where the store profile page keeps it.
            const QString target = StoreProfile::logoFilePath();
            QSaveFile out(target);
            if (!out.open(QIODevice::WriteOnly) || out.write(e.file) != e.file.size() || !out.commit())
                throw DbError(QStringLiteral("Logo toko tidak dapat disimpan: ") + out.errorString());
            value = target;
        }
        s.setValue(e.key, value);
    }
    for (const QString &key : absent)
        s.remove(key);
    s.sync();
    checkShopStore(s, "Preferensi toko tidak dapat disimpan.");
}
