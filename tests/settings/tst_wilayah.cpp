/*
 * Checks the region helper at two levels: its built-in tables of provinces, regencies and
 * districts, read directly, and its asynchronous district lookup, run against a local HTTP server
 * or a dead port. Which of the two the helper talks to is decided by one settings entry, so a test
 * creates a RegionsStub or calls offline() before it calls lookup(). The stub answers on the same
 * thread, while lookup() keeps the event loop running. Cached answers live in the same settings,
 * so the checks for an empty cache count on settings without entries from an earlier test.
 */
#include "settings/wilayah_indonesia_helper.h"
#include "test_case.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using W = WilayahIndonesiaHelper;

namespace {

// Keeps the order in which the names are written. QCOMPARE on string lists goes position by
// position, so an expected list has to be typed in the order the helper returns.
QStringList zt_names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromUtf8(n);
    return out;
}

// A loopback stand-in for the public regions API: answers each GET path from
// a table, 404 for anything else, and counts the requests.
class RegionsStub : public QObject {
public:
    // Building the stub is what redirects the helper: the constructor starts the server and then
    // writes its address into the settings. The entry stays there after the stub is gone, until
    // another stub or offline() replaces it.
    RegionsStub()
    {
        // Port 0 lets the system pick a free port, so test runs side by side do not collide; the
        // real number is read back below.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting clients, so the queue is
            // emptied until it returns null.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces. They are gathered for each socket until the
                    // blank line that ends the headers, and nothing is answered or counted before
                    // that.
                    buffer[s] += s->readAll();
                    if (!buffer[s].contains("\r\n\r\n"))
                        return;
                    // The request line looks like "GET /path HTTP/1.1", so the second word is the
                    // path. With fewer words value(1) gives an empty array, which ends as a 404
                    // instead of a failed index.
                    const QByteArray line = buffer[s].left(buffer[s].indexOf("\r\n"));
                    const QString path = QString::fromLatin1(line.split(' ').value(1));
                    // Counted before the table is consulted, so a request answered with 404 counts
                    // as well.
                    ++requests;
                    // Converted to UTF-8 first, because Content-Length has to be the number of
                    // bytes and not of characters.
                    const QByteArray body = routes.value(path).toUtf8();
                    const QByteArray status = routes.contains(path) ? "200 OK" : "404 Not Found";
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes the connection once the written bytes are sent, in keeping with the
                    // "Connection: close" header.
                    s->disconnectFromHost();
                });
            }
        });
        QSettings().setValue(W::kApiHostKey, QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    }

    // Puts the API's path in front, so "regencies/51.json" is served at
    // "/api-wilayah-indonesia/api/regencies/51.json". A second call for the same file replaces the
    // first answer.
    void route(const QString &file, const QString &json)
    {
        routes.insert(QStringLiteral("/api-wilayah-indonesia/api/") + file, json);
    }

    QTcpServer server;
    QHash<QString, QString> routes;
    // The sockets are children of the server and live as long as it does, so a pointer used as a
    // key here is not reused for a later connection.
    QHash<QTcpSocket *, QByteArray> buffer;
    int requests = 0;
};

// Turns the callback into a return value by running the event loop until the answer is there, for
// at most 15 seconds. An answer given before the call returns works too, as the condition is
// tested before waiting. After a timeout the result is an empty list and a warning in the log.
QStringList lookup(const QString &kab, const QString &prov)
{
    QStringList out;
    bool done = false;
    QObject context;
    W::getDaftarKecamatan(kab, prov, &context, [&](const QStringList &l) {
        out = l;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 15000))
        qWarning("lookup did not answer");
    return out;
}

void offline()
{
    // A port nobody listens on: every request fails at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), since a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    QSettings().setValue(W::kApiHostKey, QStringLiteral("http://127.0.0.1:%1").arg(port));
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row.
class TstWilayah : public zt::TestCase {
    Q_OBJECT

private slots:
    void provinceTableHasTheOfficialCounts()
    {
        const QStringList provinces = W::provincesInTableOrder();
        // The table order is not alphabetical: it ends with Papua Selatan, while the sorted list
        // is a separate call further down.
        QCOMPARE(provinces.size(), 38);
        QCOMPARE(provinces.first(), QStringLiteral("Aceh"));
        QCOMPARE(provinces.last(), QStringLiteral("Papua Selatan"));
        const QStringList all = W::getDaftarKabupaten();
        QCOMPARE(all.size(), 514);
        // 416 and 98 add up to 514, so every name carries exactly one of the two prefixes.
        QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^Kab\\. "))).size(), 416);
        QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^Kota "))).size(), 98);
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 514); // no name in two lists
        const QStringList sorted = W::getDaftarProvinsi();
        QVERIFY(sorted.indexOf(QStringLiteral("DI Yogyakarta")) < sorted.indexOf(QStringLiteral("DKI Jakarta")));
    }

    void perProvinceSizes_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<int>("kab");
        QTest::addColumn<int>("kota");
        // The 38 rows add up to the 416 and 98 of the totals above. A regency moved to another
        // province leaves those totals alone but breaks two rows here.
        const QList<std::tuple<const char *, int, int>> rows = { { "Aceh", 18, 5 }, { "Sumatera Utara", 25, 8 },
            { "Sumatera Barat", 12, 7 }, { "Riau", 10, 2 }, { "Kepulauan Riau", 5, 2 }, { "Jambi", 9, 2 },
            { "Sumatera Selatan", 13, 4 }, { "Kepulauan Bangka Belitung", 6, 1 }, { "Bengkulu", 9, 1 },
            { "Lampung", 13, 2 }, { "DKI Jakarta", 1, 5 }, { "Banten", 4, 4 }, { "Jawa Barat", 18, 9 },
            { "Jawa Tengah", 29, 6 }, { "DI Yogyakarta", 4, 1 }, { "Jawa Timur", 29, 9 }, { "Bali", 8, 1 },
            { "Nusa Tenggara Barat", 8, 2 }, { "Nusa Tenggara Timur", 21, 1 }, { "Kalimantan Barat", 12, 2 },
            { "Kalimantan Tengah", 13, 1 }, { "Kalimantan Selatan", 11, 2 }, { "Kalimantan Timur", 7, 3 },
            { "Kalimantan Utara", 4, 1 }, { "Sulawesi Utara", 11, 4 }, { "Gorontalo", 5, 1 },
            { "Sulawesi Tengah", 12, 1 }, { "Sulawesi Barat", 6, 0 }, { "Sulawesi Selatan", 21, 3 },
            { "Sulawesi Tenggara", 15, 2 }, { "Maluku", 9, 2 }, { "Maluku Utara", 8, 2 }, { "Papua", 8, 1 },
            { "Papua Barat", 7, 0 }, { "Papua Barat Daya", 5, 1 }, { "Papua Tengah", 8, 0 },
            { "Papua Pegunungan", 8, 0 }, { "Papua Selatan", 4, 0 } };
        for (const auto &[p, kab, kota] : rows)
            QTest::newRow(p) << QString::fromLatin1(p) << kab << kota;
    }

    void perProvinceSizes()
    {
        QFETCH(QString, province);
        QFETCH(int, kab);
        QFETCH(int, kota);
        const QStringList list = W::getDaftarKabupaten(province);
        QCOMPARE(list.filter(QRegularExpression(QStringLiteral("^Kab\\. "))).size(), kab);
        QCOMPARE(list.filter(QRegularExpression(QStringLiteral("^Kota "))).size(), kota);
        QStringList sorted = list;
        // The plain sort compares character codes, which puts each "Kab." before each "Kota"
        // because a comes before o. The helper's own order must agree with that.
        sorted.sort();
        QCOMPARE(list, sorted);
    }

    void listsGivenInFull_data()
    {
        // The lists are fetched while the table is being filled, so the test itself merely
        // compares two columns.
        QTest::addColumn<QStringList>("got");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("DKI Jakarta") << W::getDaftarKabupaten(QStringLiteral("DKI Jakarta"))
                                     << zt_names({ "Kab. Kepulauan Seribu", "Kota Jakarta Barat", "Kota Jakarta Pusat",
                                            "Kota Jakarta Selatan", "Kota Jakarta Timur", "Kota Jakarta Utara" });
        QTest::newRow("DI Yogyakarta") << W::getDaftarKabupaten(QStringLiteral("DI Yogyakarta"))
                                       << zt_names({ "Kab. Bantul", "Kab. Gunungkidul", "Kab. Kulon Progo",
                                              "Kab. Sleman", "Kota Yogyakarta" });
        QTest::newRow("Papua Selatan") << W::getDaftarKabupaten(QStringLiteral("Papua Selatan"))
                                       << zt_names({ "Kab. Asmat", "Kab. Boven Digoel", "Kab. Mappi", "Kab. Merauke" });
        // From here on the rows read the built-in district table directly, without the lookup, its
        // cache or the web.
        QTest::newRow("Jakarta Pusat") << W::builtInKecamatan(QStringLiteral("Kota Jakarta Pusat"))
                                       << zt_names({ "Cempaka Putih", "Gambir", "Johar Baru", "Kemayoran", "Menteng",
                                              "Sawah Besar", "Senen", "Tanah Abang" });
        QTest::newRow("Surakarta") << W::builtInKecamatan(QStringLiteral("Kota Surakarta"))
                                   << zt_names({ "Banjarsari", "Jebres", "Laweyan", "Pasar Kliwon", "Serengan" });
        QTest::newRow("Denpasar") << W::builtInKecamatan(QStringLiteral(
            "Kota Denpasar")) << zt_names({ "Denpasar Barat", "Denpasar Selatan", "Denpasar Timur", "Denpasar Utara" });
    }

    void listsGivenInFull()
    {
        QFETCH(QStringList, got);
        QFETCH(QStringList, expected);
        QCOMPARE(got, expected);
    }

    void districtTableCounts()
    {
        const QStringList keys = W::districtTableKeys();
        // Has to come before the loop: a failed QCOMPARE leaves the test, so sizes[i] below cannot
        // run past its 23 entries.
        QCOMPARE(keys.size(), 23);
        // Matched to the keys by position. A new table entry needs its size at the same place
        // here, and the key count and the total of 302 change with it.
        const QList<int> sizes = { 8, 10, 8, 10, 6, 30, 12, 11, 6, 13, 7, 16, 5, 14, 17, 17, 31, 5, 18, 21, 18, 15, 4 };
        int total = 0;
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(W::builtInKecamatan(keys[i]).size(), sizes[i]);
            // Every key is a regency of the province table.
            QVERIFY2(W::findProvinsiByKabupaten(keys[i]).has_value(), qPrintable(keys[i]));
            total += sizes[i];
        }
        QCOMPARE(total, 302);
    }

    // Pins down how the province argument is read: blanks around it are dropped, but its case
    // counts. A text that matches no province, an empty text and no value at all give the full
    // list of 514 instead of an empty one. Jawa Barat gives 27, its 18 "Kab." and 9 "Kota" names.
    void regencyLookups_data()
    {
        QTest::addColumn<std::optional<QString>>("province");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("Jawa Barat") << std::optional<QString>(QStringLiteral("Jawa Barat")) << 27
                                    << QStringLiteral("Kab. Bandung") << QStringLiteral("Kota Tasikmalaya");
        QTest::newRow("blanks around") << std::optional<QString>(QStringLiteral("  Jawa Barat ")) << 27
                                       << QStringLiteral("Kab. Bandung") << QStringLiteral("Kota Tasikmalaya");
        // The full list starts with "Kab. Aceh Barat" and ends with "Kota Yogyakarta", so it is
        // sorted as a whole and not strung together province by province.
        QTest::newRow("lower case") << std::optional<QString>(QStringLiteral("jawa barat")) << 514
                                    << QStringLiteral("Kab. Aceh Barat") << QStringLiteral("Kota Yogyakarta");
        QTest::newRow("empty") << std::optional<QString>(QString()) << 514 << QStringLiteral("Kab. Aceh Barat")
                               << QStringLiteral("Kota Yogyakarta");
        QTest::newRow("none") << std::optional<QString>() << 514 << QStringLiteral("Kab. Aceh Barat")
                              << QStringLiteral("Kota Yogyakarta");
    }

    void regencyLookups()
    {
        QFETCH(std::optional<QString>, province);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList list = W::getDaftarKabupaten(province);
        QCOMPARE(list.size(), count);
        QCOMPARE(list.first(), first);
        QCOMPARE(list.last(), last);
    }

    // Unlike the province argument of getDaftarKabupaten(), a regency name is found in any case as
    // well as with blanks around it. An unknown name gives no value.
    void provinceOfRegency()
    {
        QCOMPARE(W::findProvinsiByKabupaten(QStringLiteral("  kota bandung ")),
            std::optional<QString>(QStringLiteral("Jawa Barat")));
        QCOMPARE(W::findProvinsiByKabupaten(QStringLiteral("Kab. Merauke")),
            std::optional<QString>(QStringLiteral("Papua Selatan")));
        QCOMPARE(W::findProvinsiByKabupaten(QStringLiteral("Kota Atlantis")), std::nullopt);
    }

    // Only a blank starts a new word: the letter after a hyphen becomes small, and a roman II
    // turns into "Ii". Double blanks are kept, so the text keeps its length.
    void titleCase_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("hyphen") << QStringLiteral("ALANG-ALANG LEBAR") << QStringLiteral("Alang-alang Lebar");
        QTest::newRow("double blank") << QStringLiteral("ilir  barat") << QStringLiteral("Ilir  Barat");
        QTest::newRow("roman") << QStringLiteral("SEBERANG ULU II") << QStringLiteral("Seberang Ulu Ii");
    }

    void titleCase()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(W::toTitleCase(in), out);
    }

    void emptyRegencyAsksNothing()
    {
        // The stub is there to count: had the lookup gone to the web, the request would show up in
        // its counter.
        RegionsStub stub;
        QCOMPARE(lookup(QStringLiteral("   "), QString()), QStringList());
        QCOMPARE(stub.requests, 0);
        QVERIFY(QSettings().allKeys().filter(W::kCachePrefix).isEmpty());
    }

    void offlineFallsBackToTheBuiltInList()
    {
        offline();
        QCOMPARE(
            lookup(QStringLiteral("Kota Denpasar"), QString()), W::builtInKecamatan(QStringLiteral("Kota Denpasar")));
        // The province table knows this regency, yet with no web answer and no districts built in
        // for it the result is an empty list.
        QCOMPARE(lookup(QStringLiteral("Kab. Merauke"), QString()), QStringList());
        // The fallback must not be stored, or it would pass for a web answer in later lookups.
        QVERIFY(QSettings().allKeys().filter(W::kCachePrefix).isEmpty());
    }

    void webAnswerIsTitledSortedCachedAndReused()
    {
        {
            RegionsStub stub;
            // The lookup has to walk three levels, each giving the id for the next: BALI is 51,
            // KOTA DENPASAR in regencies/51.json is 5171, and districts/5171.json holds the names.
            // That makes the three requests counted below. No province is passed, so the helper
            // has to work out Bali from the regency.
            stub.route(QStringLiteral("provinces.json"),
                QStringLiteral(R"([{"id":"11","name":"ACEH"},{"id":"51","name":"BALI"}])"));
            stub.route(QStringLiteral("regencies/51.json"),
                QStringLiteral(R"([{"id":"5103","name":"KABUPATEN BADUNG"},{"id":"5171","name":"KOTA DENPASAR"}])"));
            // Two districts, in capitals and out of order, while the built-in list has four. The
            // result therefore shows both the clean-up and which source it came from.
            stub.route(QStringLiteral("districts/5171.json"),
                QStringLiteral(R"([{"id":"1","name":"DENPASAR UTARA"},{"id":"2","name":"DENPASAR BARAT"}])"));
            const QStringList got = lookup(QStringLiteral("Kota Denpasar"), QString());
            QCOMPARE(got, (zt_names({ "Denpasar Barat", "Denpasar Utara" })));
            QCOMPARE(stub.requests, 3);
            // The key is written out in full here, which fixes its form: a prefix and the regency
            // name in small letters. Changing it would orphan entries already stored.
            const QString cached = QSettings().value(QStringLiteral("wilayah_kec_cache_kota denpasar")).toString();
            QCOMPARE(QJsonDocument::fromJson(cached.toUtf8()).array().toVariantList().size(), 2);
        }
        // The stub went away with the block above, and the host now points at a dead port. Getting
        // two names and not the built-in four means that the cache answered.
        offline();
        QCOMPARE(
            lookup(QStringLiteral("Kota Denpasar"), QString()), (zt_names({ "Denpasar Barat", "Denpasar Utara" })));
    }

    // Sets a trap at two levels. PAPUA BARAT stands before PAPUA and also contains the word, but
    // has no regencies route here. KABUPATEN JAYAPURA stands before KOTA JAYAPURA and shares its
    // bare name. Taking the first loose match would give "Sentani" or nothing; the full name leads
    // to 9471 and "Abepura".
    void fullNameWinsOverAnEarlierBareMatch()
    {
        RegionsStub stub;
        stub.route(QStringLiteral("provinces.json"),
            QStringLiteral(R"([{"id":"91","name":"PAPUA BARAT"},{"id":"94","name":"PAPUA"}])"));
        stub.route(QStringLiteral("regencies/94.json"),
            QStringLiteral(R"([{"id":"9403","name":"KABUPATEN JAYAPURA"},{"id":"9471","name":"KOTA JAYAPURA"}])"));
        stub.route(QStringLiteral("districts/9471.json"), QStringLiteral(R"([{"id":"1","name":"ABEPURA"}])"));
        stub.route(QStringLiteral("districts/9403.json"), QStringLiteral(R"([{"id":"1","name":"SENTANI"}])"));
        QCOMPARE(lookup(QStringLiteral("Kota Jayapura"), QStringLiteral("Papua")), zt_names({ "Abepura" }));
    }

    void unreadableCacheIsIgnored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << QStringLiteral("Gambir, Senen");
        QTest::newRow("empty array") << QStringLiteral("[]");
        // Valid JSON, but not an array, so a check for parse errors alone would let it through.
        QTest::newRow("object") << QStringLiteral("{\"a\":1}");
    }

    void unreadableCacheIsIgnored()
    {
        QFETCH(QString, stored);
        // With the web out of reach, the built-in list is the one source left once the stored text
        // is rejected.
        offline();
        QSettings().setValue(W::cacheKey(QStringLiteral("Kota Surakarta")), stored);
        QCOMPARE(
            lookup(QStringLiteral("Kota Surakarta"), QString()), W::builtInKecamatan(QStringLiteral("Kota Surakarta")));
    }

    // With no province given and none found for the name, there is nothing to choose a regencies
    // list by. The one request counted is the provinces list, and the answer is empty.
    void unknownRegencyWithoutProvinceAsksOnlyForProvinces()
    {
        RegionsStub stub;
        stub.route(QStringLiteral("provinces.json"), QStringLiteral(R"([{"id":"11","name":"ACEH"}])"));
        QCOMPARE(lookup(QStringLiteral("Kota Atlantis"), QString()), QStringList());
        QCOMPARE(stub.requests, 1);
    }
};

ZORVO_TEST(TstWilayah)
#include "tst_wilayah.moc"
