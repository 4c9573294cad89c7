/*
 * Answers region questions from two text tables parsed on first use, and finds a regency's
 * districts from the cache, the web or the built-in table, in that order. getDaftarKecamatan
 * drives the search: a usable cached list is answered before the call returns, otherwise a
 * WebLookup sends up to three GETs in sequence, the province and regency replies supplying the id
 * for the next path. A step that fails or matches nothing ends the chain with the built-in list. A
 * non-empty web result is saved to QSettings, so the next call for that regency needs no network.
 */
#include "wilayah_indonesia_helper.h"

#include "wilayah_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

// One table line: the text before '=' as the key, the '|'-separated parts after it as the names.
struct Entry {
    QString key;
    QStringList names;
};

// Undoes the tables' shorthand: "K:Bogor" becomes "Kab. Bogor" and "C:Bogor" becomes "Kota Bogor".
// Keys and names both pass through here, so lookups must use the expanded form.
QString expand(const QString &name)
{
    if (name.startsWith(QLatin1String("K:")))
        return QStringLiteral("Kab. ") + name.mid(2);
    if (name.startsWith(QLatin1String("C:")))
        return QStringLiteral("Kota ") + name.mid(2);
    return name;
}

QList<Entry> parse(const char *table)
{
    QList<Entry> out;
    const QStringList lines = QString::fromUtf8(table).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        Entry e { expand(line.left(eq)), {} };
        for (const QString &n : line.mid(eq + 1).split(u'|'))
            e.names << expand(n);
        // Sorting here means a province's regencies and a regency's districts come out ascending,
        // whatever their order in the text.
        std::sort(e.names.begin(), e.names.end());
        out << e;
    }
    return out;
}

// The static is filled by the first call and shared afterwards, so callers can loop over the
// reference without parsing or copying again.
const QList<Entry> &provinces()
{
    static const QList<Entry> table = parse(wilayah_data::provinceTable());
    return table;
}

const QList<Entry> &districts()
{
    static const QList<Entry> table = parse(wilayah_data::districtTable());
    return table;
}

QNetworkAccessManager &network()
{
    static QNetworkAccessManager *nam = new QNetworkAccessManager;
    return *nam;
}

// One web lookup of a regency's districts: provinces, regencies, districts,
// each step a GET that must answer 200 with a JSON array.
struct WebLookup : std::enable_shared_from_this<WebLookup> {
    QString kabupaten;
    // Lower-case province name to match; empty when no province is known, which sends the lookup
    // to the fallback.
    QString target;
    QStringList fallback;
    QPointer<QObject> context;
    std::function<void(const QStringList &)> done;

    // Delivers the list if the context is still alive. The callback is dropped either way, so a
    // second call does nothing.
    void finish(const QStringList &list)
    {
        if (context && done)
            done(list);
        done = nullptr;
    }

    // Runs one step: `next` gets the array only after a 200 reply holding a JSON array, and any
    // other outcome finishes with the fallback. The steps therefore handle just the good case.
    void get(const QString &path, std::function<void(const QJsonArray &)> next)
    {
        QNetworkRequest request(QUrl(WilayahIndonesiaHelper::apiBaseUrl() + path));
        // A stalled transfer is aborted and still emits finished, with an error, so the fallback
        // is delivered. The limit applies to each request, not to the whole chain.
        request.setTransferTimeout(WilayahIndonesiaHelper::kRequestTimeoutMs);
        QNetworkReply *reply = network().get(request);
        // The handler's copy of this pointer keeps the lookup alive between requests, after the
        // caller's own pointer is gone. It requires the object to be owned by a shared_ptr.
        auto self = shared_from_this();
        QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply, next] {
            // Deferred because the reply is still emitting its signal; deleting it later also
            // frees the handler and its hold on the lookup.
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || status != 200) {
                self->finish(self->fallback);
                return;
            }
            QJsonParseError err;
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &err);
            if (err.error != QJsonParseError::NoError || !doc.isArray()) {
                self->finish(self->fallback);
                return;
            }
            next(doc.array());
        });
    }

    // Gives the id as text whether the JSON holds 11 or "11". A missing id gives an empty string,
    // which regencies treats as no match.
    static QString idOf(const QJsonObject &o)
    {
        const QJsonValue v = o.value(QLatin1String("id"));
        return v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toVariant().toString();
    }

    static QString nameOf(const QJsonValue &v) { return v.toObject().value(QLatin1String("name")).toString(); }

    void start()
    {
        auto self = shared_from_this();
        get(QStringLiteral("provinces.json"), [self](const QJsonArray &list) {
            const QJsonObject *chosen = nullptr;
            // `chosen` points into this list, so the list must stay unchanged until the id has
            // been read.
            QList<QJsonObject> objects;
            for (const QJsonValue &v : list)
                objects << v.toObject();
            if (!self->target.isEmpty()) {
                for (const QJsonObject &o : objects) {
                    if (o.value(QLatin1String("name")).toString().toLower() == self->target) {
                        chosen = &o;
                        break;
                    }
                }
                // The loose pass accepts containment in either direction and takes the first hit
                // in reply order. It must follow the exact pass, or "papua" could pick "papua
                // barat".
                if (!chosen) {
                    for (const QJsonObject &o : objects) {
                        const QString n = o.value(QLatin1String("name")).toString().toLower();
                        if (n.contains(self->target) || self->target.contains(n)) {
                            chosen = &o;
                            break;
                        }
                    }
                }
            }
            if (!chosen) {
                self->finish(self->fallback);
                return;
            }
            self->regencies(idOf(*chosen));
        });
    }

    void regencies(const QString &provinceId)
    {
        auto self = shared_from_this();
        get(QStringLiteral("regencies/") + provinceId + QStringLiteral(".json"), [self](const QJsonArray &list) {
            const QString lower = self->kabupaten.toLower();
            // "Kab. Bogor" gives full "kabupaten bogor" and bare "bogor"; "Kota Bogor" gives "kota
            // bogor" and the same bare name. Only the exact pass on the full name can tell the two
            // apart, so it goes first.
            const QString full = QString(lower).replace(QLatin1String("kab. "), QLatin1String("kabupaten ")).trimmed();
            const QString bare = QString(lower).remove(QLatin1String("kab. ")).remove(QLatin1String("kota ")).trimmed();
            QString id;
            for (const QJsonValue &v : list) {
                if (nameOf(v).toLower() == full) {
                    id = idOf(v.toObject());
                    break;
                }
            }
            if (id.isEmpty()) {
                for (const QJsonValue &v : list) {
                    if (nameOf(v).toLower().contains(bare)) {
                        id = idOf(v.toObject());
                        break;
                    }
                }
            }
            if (id.isEmpty()) {
                self->finish(self->fallback);
                return;
            }
            self->districtsOf(id);
        });
    }

    void districtsOf(const QString &regencyId)
    {
        auto self = shared_from_this();
        get(QStringLiteral("districts/") + regencyId + QStringLiteral(".json"), [self](const QJsonArray &list) {
            QStringList names;
            for (const QJsonValue &v : list)
                names << WilayahIndonesiaHelper::toTitleCase(nameOf(v).trimmed());
            std::sort(names.begin(), names.end());
            // An empty answer is not cached, so a later call asks the web again.
            if (names.isEmpty()) {
                self->finish(self->fallback);
                return;
            }
            QSettings s;
            // Stored as JSON array text, the form getDaftarKecamatan reads back.
            s.setValue(WilayahIndonesiaHelper::cacheKey(self->kabupaten),
                QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
            s.sync();
            self->finish(names);
        });
    }
};

} // namespace

QStringList WilayahIndonesiaHelper::provincesInTableOrder()
{
    QStringList out;
    for (const Entry &e : provinces())
        out << e.key;
    return out;
}

QStringList WilayahIndonesiaHelper::getDaftarProvinsi()
{
    QStringList out = provincesInTableOrder();
    std::sort(out.begin(), out.end());
    return out;
}

// No value, a blank one or an unknown name falls through to the full list. The match is
// case-sensitive.
QStringList WilayahIndonesiaHelper::getDaftarKabupaten(const std::optional<QString> &provinsi)
{
    if (provinsi) {
        const QString key = provinsi->trimmed();
        if (!key.isEmpty()) {
            for (const Entry &e : provinces()) {
                if (e.key == key)
                    return e.names;
            }
        }
    }
    QStringList all;
    for (const Entry &e : provinces())
        all << e.names;
    std::sort(all.begin(), all.end());
    return all;
}

// Whole names are compared: "kab. bogor" finds "Kab. Bogor", but "Bogor" alone does not.
std::optional<QString> WilayahIndonesiaHelper::findProvinsiByKabupaten(const QString &kabupaten)
{
    const QString wanted = kabupaten.trimmed();
    for (const Entry &e : provinces()) {
        for (const QString &n : e.names) {
            if (n.compare(wanted, Qt::CaseInsensitive) == 0)
                return e.key;
        }
    }
    return std::nullopt;
}

QStringList WilayahIndonesiaHelper::builtInKecamatan(const QString &kabupaten)
{
    for (const Entry &e : districts()) {
        if (e.key == kabupaten)
            return e.names;
    }
    return {};
}

QStringList WilayahIndonesiaHelper::districtTableKeys()
{
    QStringList out;
    for (const Entry &e : districts())
        out << e.key;
    return out;
}

// Trimming and lower-casing let " Kab. Bogor" and "kab. bogor" share one cache entry.
QString WilayahIndonesiaHelper::cacheKey(const QString &kabupaten)
{
    return kCachePrefix + kabupaten.trimmed().toLower();
}

// Trailing slashes of the saved host are removed so the path joins with exactly one. The result
// ends in '/', so callers append paths without a leading one.
QString WilayahIndonesiaHelper::apiBaseUrl()
{
    QString host = QSettings().value(kApiHostKey, QStringLiteral("https://www.emsifa.com")).toString().trimmed();
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + QStringLiteral("/api-wilayah-indonesia/api/");
}

QString WilayahIndonesiaHelper::toTitleCase(const QString &text)
{
    // Empty parts are kept, so double blanks survive the join. Only blanks separate words:
    // "BOGOR-UTARA" becomes "Bogor-utara".
    QStringList words = text.split(u' ');
    for (QString &w : words) {
        if (!w.isEmpty())
            w = w.left(1).toUpper() + w.mid(1).toLower();
    }
    return words.join(u' ');
}

void WilayahIndonesiaHelper::getDaftarKecamatan(
    const QString &kabupaten, const QString &provinsi, QObject *context, std::function<void(const QStringList &)> done)
{
    QPointer<QObject> guard(context);
    // A null guard alone cannot tell "no context given" from "context destroyed", so hadContext
    // records which it was.
    auto answer = [guard, hadContext = context != nullptr, done](const QStringList &list) {
        if ((!hadContext || guard) && done)
            done(list);
    };
    const QString kab = kabupaten.trimmed();
    if (kab.isEmpty()) {
        answer({});
        return;
    }
    const QString cached = QSettings().value(cacheKey(kab)).toString();
    if (!cached.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(cached.toUtf8());
        // A cached value that is not an array, or is an empty one, is ignored and the web is
        // asked.
        if (doc.isArray()) {
            QStringList list;
            for (const QJsonValue &v : doc.array())
                list << v.toVariant().toString();
            if (!list.isEmpty()) {
                answer(list);
                return;
            }
        }
    }
    auto lookup = std::make_shared<WebLookup>();
    lookup->kabupaten = kab;
    lookup->fallback = builtInKecamatan(kab);
    QString target = provinsi.trimmed().toLower();
    // Without a given province the table supplies it from the regency's name.
    if (target.isEmpty())
        target = findProvinsiByKabupaten(kab).value_or(QString()).toLower();
    lookup->target = target;
    lookup->context = context;
    lookup->done = [answer](const QStringList &list) { answer(list); };
    // finish needs a live context, so a caller that gave none gets the long-lived network manager.
    if (!context)
        lookup->context = &network();
    lookup->start();
}
