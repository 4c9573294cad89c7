/*
 * Drives the branch cloud sync service against a scripted stub server and checks what it sends,
 * stores and refuses. A typical case scripts replies in m_stub, starts an asynchronous call
 * through bt::await, then compares the returned SyncResult with the recorded requests, the
 * settings, the secret store, the branch rows and the files on disk. Replies have to be scripted
 * before the call, because the service asks for them while await is waiting. The service is a
 * singleton, so init() sets its limits for each case and cleanup() puts them back. Cases that
 * leave no trace on failure are checked by listing the documents, temporary and home folders
 * afterwards.
 */
#include "branch_fixture.h"
#include "database/db_helper.h"
#include "database/schema.h"
#include "database/secret_store.h"
#include "database/sqlite_database.h"
#include "engines.h"
#include "helpers/branch_db_helper.h"
#include "repositories/sqlite/sqlite_cabang_repository.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTest>

using Done = CloudBranchSyncService::Done;

namespace {

// Every case talks to the same instance, so anything set on it, such as the limits, outlives the
// case unless cleanup() resets it.
CloudBranchSyncService &service()
{
    return CloudBranchSyncService::instance();
}

// Resolves a bare copy name, as kept in db_filepath, against the documents folder. QDir::filePath
// does not clean the result, so a name with ".." in it would lead out of the folder.
QString docsPathCloudSync(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

// Creates missing parent folders and replaces an existing file. The bytes are flushed when f goes
// out of scope, so the file is complete once the helper returns. A failed open is recorded as a
// test failure and ends this helper, not the calling test.
void writeFileCloudSync(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty bytes proves
// both that the file exists and that its content is right.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A body that is not a JSON object gives an empty object. Fields looked up in it then read as
// empty strings, so a malformed request shows up as a failed comparison in the test.
QJsonObject jsonOf(const SyncStub::Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

using Op = std::function<void(Done)>;

} // namespace
// Lets a data row carry a whole operation through addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Op)

class TstCloudSync : public zt::TestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registersOnceAndKeepsTheTokenSecret();
    void createsSlotAndNewCode();
    void plainTokenPreferenceMovesToSecretStore();
    void pairs_data();
    void pairs();
    void pairingStoresAndUnpairKeepsSwitch();
    void errorTexts_data();
    void errorTexts();
    void statuses();
    void pullWritesCopy_data();
    void pullWritesCopy();
    void aSnapshotIsCheckedAsAnImportedFile_data();
    void aSnapshotIsCheckedAsAnImportedFile();
    void refusedDownloads_data();
    void refusedDownloads();
    void noRoomForTheInflatedCopy();
    void pullWritesTheRowOnEitherEngine_data();
    void pullWritesTheRowOnEitherEngine();
    void rowPathNeverReachesTheDisk();
    void failedRowUpdateKeepsOldCopy();
    void pushUploadsCleanGzipSnapshot();
    void origin_data();
    void origin();
    void clientFailuresPassThrough();

private:
    // Pulls `body` for a branch with a copy; the pull is refused with `error`
    // and leaves the old copy, its row and the folders as they were.
    void expectRefusedPull(const QByteArray &body, const QString &error);

    // Rebuilt for each case, so scripted replies and recorded requests never carry over to the
    // next one.
    std::unique_ptr<SyncStub> m_stub;
    // Shared rather than owned outright because pullBranchSnapshot takes the repository as a
    // shared pointer along with its asynchronous work.
    std::shared_ptr<SqliteCabangRepository> m_repo;
    // Optional so that it can be made in init(), once home() is ready, and ended in cleanup()
    // before the base class takes the home folder down.
    std::optional<bt::OwnTempFolder> m_tmp;
};

void TstCloudSync::init()
{
    // Has to come first: the temporary folder on the next line is placed inside the home folder of
    // this case.
    zt::TestCase::init();
    // A temporary folder of the case's own, so leftovers can be seen.
    m_tmp.emplace(home().path());
    m_stub = std::make_unique<SyncStub>();
    bt::useStub(*m_stub);
    m_repo = std::make_shared<SqliteCabangRepository>();
    // The last value caps a snapshot at 64 * 1024 * 1024 = 67108864 bytes, well below the 256 MB
    // that the gzip bomb rows inflate to. The three before it are times in milliseconds, short
    // enough for a stuck request not to hold up the run.
    service().setLimits({ 5000, 5000, 5000, qint64(64) * 1024 * 1024 });
}

// Undoes init() roughly backwards. The branch copy is closed before its folder goes away, and the
// limits return to their defaults because the next test class uses the same service instance.
void TstCloudSync::cleanup()
{
    BranchDbHelper::closeDb();
    m_repo.reset();
    m_stub.reset();
    service().setLimits({});
    m_tmp.reset();
    zt::TestCase::cleanup();
}

// Creates two slots in a row. The first call has to register the head office before it can ask for
// a slot; the second finds the stored identity and goes straight to the slot request.
void TstCloudSync::registersOnceAndKeepsTheTokenSecret()
{
    // The blanks around the name are there to be trimmed: "  Toko Maju  " has to reach the server
    // and the settings as "Toko Maju".
    QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("  Toko Maju  "));
    m_stub->scriptJson(QStringLiteral("register_hq.php"), R"({"status":"ok","hq_id":12,"hq_token":"t-abc"})");
    m_stub->scriptJson(QStringLiteral("create_branch_slot.php"),
        R"({"status":"ok","branch_id":"B1","pairing_code":"AB12CD","qr_payload":"x"})");

    // Both rounds are answered although create_branch_slot.php was scripted once, so the stub
    // repeats its last reply when no further one is queued.
    for (int i = 0; i < 2; ++i) {
        const SyncResult r
            = bt::await([](Done d) { service().createBranchSlot(QStringLiteral(" Cabang A "), nullptr, d); });
        QVERIFY2(r.ok, qPrintable(r.error));
    }
    const auto reg = m_stub->requestsFor(QStringLiteral("register_hq.php"));
    QCOMPARE(reg.size(), 1);
    QCOMPARE(reg[0].method, QStringLiteral("POST"));
    QCOMPARE(reg[0].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(reg[0].body, QByteArray(R"({"store_name":"Toko Maju","device_id":"windows"})"));
    // Registration is the call that obtains the token, so it must go out without one.
    QVERIFY(!reg[0].hasHeader("X-HQ-Token"));

    const auto slotCalls = m_stub->requestsFor(QStringLiteral("create_branch_slot.php"));
    QCOMPARE(slotCalls.size(), 2);
    // The server gave hq_id as the number 12. It is kept and sent as the text "12", so numeric and
    // textual ids are treated alike.
    QCOMPARE(slotCalls[1].header("X-HQ-Id"), QByteArray("12"));
    QCOMPARE(slotCalls[1].header("X-HQ-Token"), QByteArray("t-abc"));
    QCOMPARE(slotCalls[1].body, QByteArray(R"({"branch_name":"Cabang A"})"));

    QSettings settings;
    QCOMPARE(settings.value(CloudBranchSyncService::kHqId).toString(), QStringLiteral("12"));
    QCOMPARE(settings.value(CloudBranchSyncService::kHqStoreName).toString(), QStringLiteral("Toko Maju"));
    // The id and the store name are plain settings, but the token may be found only in the secret
    // store. Checking both places catches a token written to the two of them.
    QVERIFY(!settings.contains(CloudBranchSyncService::kHqToken));
    QCOMPARE(SecretStore::instance().read(CloudBranchSyncService::kHqToken),
        std::optional<QString>(QStringLiteral("t-abc")));
    QVERIFY(CloudBranchSyncService::isHeadOffice());

    // Asking again when already registered is answered from what was stored: the store name comes
    // back and the count of registration requests stays at one.
    const SyncResult again = bt::await([](Done d) { service().ensureHqRegistered(nullptr, d); });
    QCOMPARE(again.value.toMap().value(QStringLiteral("store_name")).toString(), QStringLiteral("Toko Maju"));
    QCOMPARE(m_stub->requestsFor(QStringLiteral("register_hq.php")).size(), 1);
}

// A head office that is already registered gets a new pairing code with a single request and no
// registration call.
void TstCloudSync::createsSlotAndNewCode()
{
    bt::registerHeadOffice();
    m_stub->scriptJson(QStringLiteral("regenerate_pairing.php"), R"({"status":"ok","pairing_code":"ZX98YW"})");
    // The blank and the ampersand in the id would need escaping in a URL. Here the id travels in a
    // JSON body, so it has to arrive exactly as given.
    const SyncResult r
        = bt::await([](Done d) { service().regeneratePairingCode(QStringLiteral("B 1&x"), nullptr, d); });
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.value.toMap().value(QStringLiteral("pairing_code")).toString(), QStringLiteral("ZX98YW"));
    const auto calls = m_stub->requestsFor(QStringLiteral("regenerate_pairing.php"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].body, QByteArray(R"({"branch_id":"B 1&x"})"));
    QCOMPARE(calls[0].header("X-HQ-Token"), QByteArray("hq-secret"));
    QVERIFY(m_stub->requestsFor(QStringLiteral("register_hq.php")).isEmpty());
    // This is the text a branch later hands to pairBranchWithInput, where the code is read from
    // the "code" field, so the key names on both sides must stay the same.
    QCOMPARE(CloudBranchSyncService::pairPayload(QStringLiteral("ZX98YW")),
        QStringLiteral(R"({"type":"zorvooffline_sync_pair","code":"ZX98YW"})"));
}

// A token left in the plain settings is moved when the pairing state is asked for. Nothing but
// isBranch() and isHeadOffice() runs between writing the old preference and finding it gone from
// the settings and present in the secret store.
void TstCloudSync::plainTokenPreferenceMovesToSecretStore()
{
    {
        QSettings settings;
        settings.setValue(CloudBranchSyncService::kBranchId, QStringLiteral("BR-1"));
        settings.setValue(CloudBranchSyncService::kBranchToken, QStringLiteral("old-plain"));
        // Written out before the block ends, so that the separate QSettings objects used
        // afterwards see the old values.
        settings.sync();
    }
    QVERIFY(CloudBranchSyncService::isBranch());
    QVERIFY(!CloudBranchSyncService::isHeadOffice());
    QVERIFY(!QSettings().contains(CloudBranchSyncService::kBranchToken));
    QCOMPARE(SecretStore::instance().read(CloudBranchSyncService::kBranchToken),
        std::optional<QString>(QStringLiteral("old-plain")));
}

// Input that parses as a JSON object with a code yields that code; other input is taken whole.
// Either way the result is trimmed and put in upper case, so the payload code " ab12cd " and a
// typed "ab12cd" both send "AB12CD".
void TstCloudSync::pairs_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("sent");
    QTest::newRow("qr payload") << R"(  {"type":"zorvooffline_sync_pair","code":" ab12cd "} )"
                                << "AB12CD";
    // The type field does not decide anything: a payload of another type is still used for its
    // code.
    QTest::newRow("other type") << R"({"type":"lain","code":"q1w2e3"})"
                                << "Q1W2E3";
    // A code given as a JSON number is turned into its digits, 123456 becoming "123456", rather
    // than being treated as missing.
    QTest::newRow("numeric code") << R"({"code":123456})"
                                  << "123456";
    QTest::newRow("not json") << " {ab12 "
                              << "{AB12";
    // Without a "code" key the object counts as typed text, so the entire string is put in upper
    // case, its key included. The server is left to refuse it.
    QTest::newRow("object without code") << R"({"kode":"x"})"
                                         << R"({"KODE":"X"})";
    QTest::newRow("typed lower case") << " k9m2p1\n"
                                      << "K9M2P1";
}

void TstCloudSync::pairs()
{
    QFETCH(QString, input);
    QFETCH(QString, sent);
    m_stub->scriptJson(QStringLiteral("pair_branch.php"),
        R"({"status":"ok","branch_id":"BR-9","branch_token":"tok-9","branch_name":"Cabang Utara","store_name":"Toko Induk"})");
    const SyncResult r = bt::await([input](Done d) { service().pairBranchWithInput(input, nullptr, d); });
    QVERIFY2(r.ok, qPrintable(r.error));
    const auto calls = m_stub->requestsFor(QStringLiteral("pair_branch.php"));
    QCOMPARE(calls.size(), 1);
    const QJsonObject body = jsonOf(calls[0]);
    QCOMPARE(body.value(QStringLiteral("pairing_code")).toString(), sent);
    // Only the prefix is compared, since the rest of the id is not fixed by the test.
    QVERIFY(body.value(QStringLiteral("device_id")).toString().startsWith(QLatin1String("windows_")));
    // With no toko_nama in the settings the device name is the platform alone.
    // pairingStoresAndUnpairKeepsSwitch covers the form with a shop name in front.
    QCOMPARE(body.value(QStringLiteral("device_name")).toString(), QStringLiteral("windows"));
    QVERIFY(!calls[0].hasHeader("X-HQ-Token"));
}

// Pairs with a reply that names neither the branch nor the store, then unpairs, to show which
// values are filled in, which are cleared and which survive.
void TstCloudSync::pairingStoresAndUnpairKeepsSwitch()
{
    QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("Toko Cabang"));
    CloudBranchSyncService::setAutoPush(true);
    m_stub->scriptJson(
        QStringLiteral("pair_branch.php"), R"({"status":"ok","branch_id":"BR-9","branch_token":"tok-9"})");
    const SyncResult r = bt::await([](Done d) { service().pairBranchWithInput(QStringLiteral("ab12cd"), nullptr, d); });
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(jsonOf(m_stub->requests().last()).value(QStringLiteral("device_name")).toString(),
        QStringLiteral("Toko Cabang (windows)"));
    QVariantMap info = CloudBranchSyncService::getBranchPairingInfo();
    QCOMPARE(info.value(QStringLiteral("is_paired")).toBool(), true);
    QCOMPARE(info.value(QStringLiteral("branch_id")).toString(), QStringLiteral("BR-9"));
    // The reply had no branch_name and no store_name, so the general words "Cabang" and "Pusat"
    // stand in for them.
    QCOMPARE(info.value(QStringLiteral("branch_name")).toString(), QStringLiteral("Cabang"));
    QCOMPARE(info.value(QStringLiteral("hq_name")).toString(), QStringLiteral("Pusat"));
    QVERIFY(!QSettings().contains(CloudBranchSyncService::kBranchToken));

    QSettings().setValue(CloudBranchSyncService::kBranchLastPush, QStringLiteral("01 Mar 2025, 10:00"));
    // Unpairing forgets the identity, the token and the last push time, but leaves the automatic
    // push switch as the user set it, so a device that is paired again keeps that choice.
    CloudBranchSyncService::unpairBranchLocal();
    info = CloudBranchSyncService::getBranchPairingInfo();
    QCOMPARE(info.value(QStringLiteral("is_paired")).toBool(), false);
    QCOMPARE(info.value(QStringLiteral("last_push_at")).toString(), QString());
    QCOMPARE(info.value(QStringLiteral("auto_push")).toBool(), true);
    // An empty optional means that the entry is gone from the secret store, which differs from an
    // entry holding an empty string.
    QCOMPARE(SecretStore::instance().read(CloudBranchSyncService::kBranchToken), std::optional<QString>());
}

// QtTest calls this once, before init() runs for any row. Rows therefore carry their operation as
// a function, and the pairing or registration a row needs is done inside that function, when the
// settings of the case exist.
void TstCloudSync::errorTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("error");

    const Op slot = [](Done d) { service().createBranchSlot(QStringLiteral("A"), nullptr, d); };
    const Op pair = [](Done d) { service().pairBranchWithInput(QStringLiteral("AB12CD"), nullptr, d); };
    const QString reg = QStringLiteral("register_hq.php");
    const QString pb = QStringLiteral("pair_branch.php");
    // The service puts "Exception: " in front of these texts and they are compared in full.
    // Failures of the HTTP client come without it, as clientFailuresPassThrough checks.
    QTest::newRow("not json") << reg << 502 << QByteArray("<html>Bad gateway</html>") << slot
                              << "Exception: Server mengembalikan respons tidak dikenal (502)";
    QTest::newRow("not an object") << reg << 200 << QByteArray("[1,2]") << slot
                                   << "Exception: Format respons server tidak valid";
    QTest::newRow("message") << pb << 400 << QByteArray(R"({"status":"error","message":"Kode pairing kadaluarsa"})")
                             << pair << "Exception: Kode pairing kadaluarsa";
    // HTTP 200 is not enough: the status field in the body has to be "ok" as well, otherwise the
    // server's message is reported.
    QTest::newRow("200 but not ok") << pb << 200 << QByteArray(R"({"status":"fail","message":"Kode sudah dipakai"})")
                                    << pair << "Exception: Kode sudah dipakai";
    // A null message counts as no message, so the text falls back to the HTTP status.
    QTest::newRow("no message") << pb << 403 << QByteArray(R"({"status":"error","message":null})") << pair
                                << "Exception: Permintaan gagal (403)";
    // The reply is "ok" but has no hq_token. An id without its token would be useless later, so
    // the registration is refused as a whole.
    QTest::newRow("registration incomplete") << reg << 200 << QByteArray(R"({"status":"ok","hq_id":"H"})") << slot
                                             << "Exception: Respons registrasi Pusat tidak lengkap";
    QTest::newRow("pairing incomplete") << pb << 200 << QByteArray(R"({"status":"ok","branch_id":"B"})") << pair
                                        << "Exception: Respons pairing tidak valid dari server";
    QTest::newRow("empty code") << pb << 200 << QByteArray("{}")
                                << Op([](Done d) { service().pairBranchWithInput(QStringLiteral("   "), nullptr, d); })
                                << "Exception: Kode pairing tidak boleh kosong";
    // The payload parses and has a code, but trimming leaves nothing. The check for an empty code
    // therefore has to come after the code is taken out and trimmed.
    QTest::newRow("empty code in payload") << pb << 200 << QByteArray("{}") << Op([](Done d) {
        service().pairBranchWithInput(QStringLiteral(R"({"code":"  "})"), nullptr, d);
    }) << "Exception: Kode pairing tidak boleh kosong";
    QTest::newRow("push unpaired") << QStringLiteral("push_snapshot.php") << 200 << QByteArray("{}")
                                   << Op([](Done d) { service().pushCurrentDatabase(nullptr, d); })
                                   << "Exception: Perangkat cabang belum ditautkan ke Pusat";
    // Pairing is done in the operation so that the push gets past the pairing check. Unlike the
    // upload tests, the row never opens DBHelper::database(), so there is no file to copy.
    QTest::newRow("push without local file")
        << QStringLiteral("push_snapshot.php") << 200 << QByteArray("{}") << Op([](Done d) {
               bt::pairBranch();
               service().pushCurrentDatabase(nullptr, d);
           })
        << "Exception: File database lokal tidak ditemukan";
    QTest::newRow("pull unlinked") << QStringLiteral("pull_snapshot.php") << 200 << QByteArray() << Op([](Done d) {
        service().pullBranchSnapshot(
            std::make_shared<SqliteCabangRepository>(), Row { { QStringLiteral("id"), 1 } }, nullptr, d);
    }) << "Exception: Cabang ini belum tertaut ke Cloud Sync";
    // Registers first, because a pull needs the head office's credentials, and passes a bare row
    // with just the two fields the early checks need.
    const Op pull = [](Done d) {
        bt::registerHeadOffice();
        service().pullBranchSnapshot(std::make_shared<SqliteCabangRepository>(),
            Row { { QStringLiteral("id"), 1 }, { QStringLiteral("cloud_branch_id"), QStringLiteral("B1") } }, nullptr,
            d);
    };
    // A download may well fail with a body that is not JSON, so this gives the download's own text
    // with the status, not the "unknown response" text of the JSON calls.
    QTest::newRow("pull 404 plain") << QStringLiteral("pull_snapshot.php") << 404 << QByteArray("not found") << pull
                                    << "Exception: Gagal mengunduh snapshot cabang (404)";
    QTest::newRow("pull refused with message")
        << QStringLiteral("pull_snapshot.php") << 403 << QByteArray(R"({"message":"Token Pusat salah"})") << pull
        << "Exception: Token Pusat salah";
    QTest::newRow("pull not sqlite") << QStringLiteral("pull_snapshot.php") << 200
                                     << QByteArray("this is not a database file at all") << pull
                                     << "Exception: File snapshot yang diunduh bukan database SQLite valid";
}

// Runs the operation of the row and compares the exact text. The head office check looks only at
// registration rows, because the pull rows register one themselves and would fail it.
void TstCloudSync::errorTexts()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Op, op);
    QFETCH(QString, error);
    // Scripted for every row, also for those that are refused before a request goes out; there the
    // reply simply stays unused.
    m_stub->script(path, { status, "application/json", body, {} });
    const SyncResult r = bt::await(op);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, error);
    // A refused registration or pairing stores nothing.
    QVERIFY(!CloudBranchSyncService::isHeadOffice() || path != QLatin1String("register_hq.php"));
    if (path == QLatin1String("pair_branch.php"))
        QVERIFY(!CloudBranchSyncService::isBranch());
}

// Walks through the states of the status list: not registered, a null list, a mixed list and a
// value of the wrong type.
void TstCloudSync::statuses()
{
    // Never registered: no call at all.
    SyncResult r = bt::await([](Done d) { service().fetchBranchStatuses(nullptr, d); });
    QVERIFY(r.ok);
    QVERIFY(r.value.toMap().isEmpty());
    QVERIFY(m_stub->requests().isEmpty());

    bt::registerHeadOffice();
    // The three replies are queued and handed out in this order, one to each of the three fetches
    // below. A null list counts as empty and is no error.
    m_stub->scriptJson(QStringLiteral("list_snapshots.php"), R"({"status":"ok","branches":null})");
    m_stub->scriptJson(QStringLiteral("list_snapshots.php"),
        R"({"status":"ok","branches":[{"branch_id":"B1","status":"waiting"},7,{"branch_id":""},)"
        R"({"branch_id":"B1","status":"paired","last_push_at_iso":"2025-03-05T07:30:00Z"},{"branch_id":2,"status":"x"}]})");
    m_stub->scriptJson(QStringLiteral("list_snapshots.php"), R"({"status":"ok","branches":{"a":1}})");
    r = bt::await([](Done d) { service().fetchBranchStatuses(nullptr, d); });
    QVERIFY(r.ok);
    QVERIFY(r.value.toMap().isEmpty());
    r = bt::await([](Done d) { service().fetchBranchStatuses(nullptr, d); });
    QVERIFY(r.ok);
    const QVariantMap map = r.value.toMap();
    // Of the five entries, 7 is no object and the empty id is unusable, so both are skipped. The
    // numeric id 2 becomes the key "2", and the two B1 entries share one key. QVariantMap sorts
    // its keys, hence "2" before "B1".
    QCOMPARE(map.keys(), QStringList({ QStringLiteral("2"), QStringLiteral("B1") }));
    // B1 was listed as "waiting" and then as "paired"; the later entry wins.
    QCOMPARE(
        map.value(QStringLiteral("B1")).toMap().value(QStringLiteral("status")).toString(), QStringLiteral("paired"));
    // The third reply has an object where the list belongs. That is refused, so a changed format
    // is not mistaken for having no branches.
    r = bt::await([](Done d) { service().fetchBranchStatuses(nullptr, d); });
    QVERIFY(!r.ok);

    const auto calls = m_stub->requestsFor(QStringLiteral("list_snapshots.php"));
    QCOMPARE(calls[0].method, QStringLiteral("GET"));
    QCOMPARE(calls[0].query.queryItemValue(QStringLiteral("hq_id")), QStringLiteral("HQ-1"));
    QCOMPARE(calls[0].header("X-HQ-Token"), QByteArray("hq-secret"));
}

void TstCloudSync::pullWritesCopy_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QByteArray>("lastPush");
    QTest::addColumn<QString>("cloudId");
    QTest::newRow("gzip with push time") << true << QByteArray("2025-03-05 14:30:00") << "B 1";
    QTest::newRow("plain without push time") << false << QByteArray() << "B 1";
    // Put into the URL unescaped, this id would split into branch_id=B and a second hq_id=9, with
    // the rest lost as a fragment. It has to arrive as one value.
    QTest::newRow("id with query delimiters") << false << QByteArray() << "B&hq_id=9#x";
}

namespace {

// A branch database of one shop: its identity, as its schema version says.
QByteArray shopSnapshot(const QString &dir, const QString &identity, int version)
{
    const QString path = QDir(dir).filePath(QStringLiteral("snapshot.db"));
    writeFileCloudSync(path, bt::branchDatabase(dir, 3, 1000));
    {
        // Opened in a block of its own so that the database is closed, and its file complete,
        // before the bytes are read back.
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path);
        db->exec(QStringLiteral("CREATE TABLE lan_sinkron (id INTEGER PRIMARY KEY, kunci TEXT UNIQUE, id_lokal "
                                "INTEGER, created_at TEXT)"));
        // The identity is carried by the key itself: for "aa11" the row reads
        // "toko/identitas/aa11". Two files with the same key count as the same shop.
        db->exec(QStringLiteral("INSERT INTO lan_sinkron (kunci) VALUES (?)"),
            { QString(QStringLiteral("toko/identitas/") + identity) });
        db->setUserVersion(version);
    }
    const QByteArray bytes = readFile(path);
    // Removed at once, so the home folder holds no extra file when the pull is checked and the
    // next call can use the same name.
    QFile::remove(path);
    return bytes;
}

} // namespace

// A snapshot from the cloud is checked as a file imported by hand: one of a
// shop another branch holds is refused (it would be counted twice), and so is
// one from a newer version; the branch keeps the copy it had.
void TstCloudSync::aSnapshotIsCheckedAsAnImportedFile_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("refusal"); // empty: taken
    // The test gives "Cabang B" a copy with identity aa11, so a snapshot with aa11 pulled for
    // "Cabang A" would be the same shop twice.
    QTest::newRow("another branch's shop")
        << QStringLiteral("aa11") << schema::kVersion << QStringLiteral("toko yang sama dengan cabang \"Cabang B\"");
    // One above the version this program knows. The identity is new, so the version alone is the
    // reason for the refusal.
    QTest::newRow("a newer version") << QStringLiteral("cc33") << schema::kVersion + 1
                                     << QStringLiteral("versi aplikasi yang lebih baru");
    QTest::newRow("its own shop") << QStringLiteral("cc33") << schema::kVersion << QString();
}

void TstCloudSync::aSnapshotIsCheckedAsAnImportedFile()
{
    QFETCH(QString, identity);
    QFETCH(int, version);
    QFETCH(QString, refusal);
    bt::registerHeadOffice();
    const qint64 other = m_repo->insertCabang({ { QStringLiteral("nama_cabang"), QStringLiteral("Cabang B") },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") } });
    // The file name contains the row's id, which exists only after the insert. The row is
    // therefore inserted first and given its path afterwards.
    const QString otherName = QStringLiteral("cabang_%1_1000.db").arg(other);
    writeFileCloudSync(docsPathCloudSync(otherName), shopSnapshot(home().path(), QStringLiteral("aa11"), 1));
    m_repo->updateCabang(other, { { QStringLiteral("db_filepath"), otherName } });
    const qint64 id = m_repo->insertCabang({ { QStringLiteral("nama_cabang"), QStringLiteral("Cabang A") },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") },
        { QStringLiteral("sync_mode"), QStringLiteral("cloud") },
        { QStringLiteral("cloud_branch_id"), QStringLiteral("BR-7") } });
    m_stub->script(QStringLiteral("pull_snapshot.php"),
        SyncStub::Reply { 200, "application/octet-stream", shopSnapshot(home().path(), identity, version), {} });

    const Row row = *m_repo->getCabangById(id);
    const SyncResult r = bt::await([this, row](Done d) { service().pullBranchSnapshot(m_repo, row, nullptr, d); });
    if (refusal.isEmpty()) {
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(m_repo->getCabangById(id)->value(QStringLiteral("db_filepath")).toString(), r.value.toString());
        return;
    }
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(refusal), qPrintable(r.error));
    // This branch had no copy before, so after a refusal its path must still be empty and the
    // documents folder must hold the other branch's file alone.
    QVERIFY(m_repo->getCabangById(id)->value(QStringLiteral("db_filepath")).toString().isEmpty());
    QCOMPARE(bt::documents(), QStringList { otherName });
}

// Follows a successful pull to its end: the new copy is written, the row points to it and the old
// copy is removed.
void TstCloudSync::pullWritesCopy()
{
    QFETCH(bool, compressed);
    QFETCH(QByteArray, lastPush);
    QFETCH(QString, cloudId);
    bt::registerHeadOffice();
    const QByteArray db = bt::branchDatabase(home().path(), 3, 1000);
    // The same bytes go out packed or plain, with the same content type, so the service has to
    // tell them apart by their content.
    SyncStub::Reply reply { 200, "application/octet-stream", compressed ? bt::gzip(db) : db, {} };
    if (!lastPush.isEmpty())
        reply.headers.append({ "X-Last-Push-At", lastPush });
    m_stub->script(QStringLiteral("pull_snapshot.php"), reply);

    const qint64 id = m_repo->insertCabang({ { QStringLiteral("nama_cabang"), QStringLiteral("Cabang A") },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") },
        { QStringLiteral("sync_mode"), QStringLiteral("cloud") }, { QStringLiteral("cloud_branch_id"), cloudId },
        { QStringLiteral("db_filepath"), QStringLiteral("cabang_%1_1000.db").arg(0) } });
    // The insert used 0 as a placeholder in the path; now that the id is known, the row gets the
    // name its old copy really has.
    const QString oldName = QStringLiteral("cabang_%1_1000.db").arg(id);
    m_repo->updateCabang(id, { { QStringLiteral("db_filepath"), oldName } });
    writeFileCloudSync(docsPathCloudSync(oldName), bt::branchDatabase(home().path(), 1, 5));
    BranchDbHelper::initDb(oldName); // the open copy is closed before the new one is written

    const Row row = *m_repo->getCabangById(id);
    const SyncResult r = bt::await([this, row](Done d) { service().pullBranchSnapshot(m_repo, row, nullptr, d); });
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString name = r.value.toString();
    QVERIFY(BranchDbHelper::isCopyFileName(name));
    QVERIFY(name.startsWith(QStringLiteral("cabang_%1_").arg(id)));
    // The copy must match the database byte for byte, which for the gzip row means that it was
    // stored unpacked.
    QCOMPARE(readFile(docsPathCloudSync(name)), db);
    QVERIFY(!QFile::exists(docsPathCloudSync(oldName)));
    QVERIFY(!BranchDbHelper::isOpen());
    QCOMPARE(bt::documents(), QStringList { name });

    const Row after = *m_repo->getCabangById(id);
    QCOMPARE(after.value(QStringLiteral("db_filepath")).toString(), name);
    const QString imported = after.value(QStringLiteral("terakhir_import")).toString();
    QCOMPARE(imported, CloudBranchSyncService::dateText(QDateTime::currentDateTime()));
    // The push time reported by the server is stored as sent. Without the header, the import time
    // is used for both columns.
    QCOMPARE(after.value(QStringLiteral("last_cloud_sync")).toString(),
        lastPush.isEmpty() ? imported : QString::fromUtf8(lastPush));

    const auto calls = m_stub->requestsFor(QStringLiteral("pull_snapshot.php"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].query.queryItemValue(QStringLiteral("branch_id"), QUrl::FullyDecoded), cloudId);
    // With the id "B&hq_id=9#x", an hq_id item in the query would mean that the id had broken out
    // of its own value. The real head office id travels in a header.
    QVERIFY(!calls[0].query.hasQueryItem(QStringLiteral("hq_id")));
    QCOMPARE(calls[0].header("X-HQ-Id"), QByteArray("HQ-1"));
}

// Runs before init(), so its scratch files go to the temporary folder of the process and not to
// the one owned by the case. Each row is a body that must leave everything as it was.
void TstCloudSync::refusedDownloads_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    const QString notDb = QStringLiteral("Exception: File snapshot yang diunduh bukan database SQLite valid");
    QByteArray db = bt::branchDatabase(QDir::tempPath(), 400, 1000);
    // Makes sure that half the file still holds the header and whole pages, so the truncated row
    // fails for its missing part and not for a missing header.
    QVERIFY(db.size() > 8192);
    // SQLite's signature is 16 bytes long, this text and a closing zero byte. The length 15 leaves
    // out the zero, so the file falls one byte short of a valid header.
    QByteArray header15("SQLite format 3", 15);
    QTest::newRow("not sqlite") << QByteArray("PK\x03\x04 zip archive, not a database") << notDb;
    QTest::newRow("gzip of text") << bt::gzip("hello, this is no database") << notDb;
    QTest::newRow("15 bytes of header") << header15 << notDb;
    QTest::newRow("truncated file") << db.left(db.size() / 2) << notDb;
    // Long enough to be a file, but its sixteenth byte is 0x7f where the signature needs a zero.
    QTest::newRow("header then garbage") << header15 + QByteArray(4096, '\x7f') << notDb;
    QByteArray gz = bt::gzip(db);
    // A gzip stream ends in eight bytes of checksum and length. Cutting off twelve removes these
    // and the last four bytes of packed data, so the stream cannot finish properly.
    QTest::newRow("truncated gzip") << gz.left(gz.size() - 12) << notDb;
    // 256 MB of zeros in a few hundred kilobytes: no database header, so
    // refused after its first bytes, before anything is written.
    QTest::newRow("gzip bomb") << bt::gzip(QByteArray(256 * 1024 * 1024, '\0')) << notDb;
    // The same behind a real database: inflated no further than the size its
    // header states (the cap here is 64 MB).
    QTest::newRow("gzip bomb behind a database")
        << bt::gzip(db + QByteArray(256 * 1024 * 1024, '\0'))
        << "Exception: Isi snapshot cabang lebih besar dari ukuran database di dalamnya; snapshot ditolak.";
    // A view where the sales table belongs.
    QByteArray withView;
    {
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("view_copy.db"));
        QFile::remove(path);
        {
            std::unique_ptr<SqliteDatabase> v = SqliteDatabase::open(path);
            v->exec(QStringLiteral("CREATE TABLE produk (id INTEGER PRIMARY KEY)"));
            // The recursion has no end, so reading this view as if it were the sales table would
            // never return. It has to be found in the schema and refused before anything is
            // queried from it.
            v->exec(QStringLiteral("CREATE VIEW penjualan AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL "
                                   "SELECT x + 1 FROM r) SELECT x AS id FROM r"));
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        withView = f.readAll();
        f.close();
        QFile::remove(path);
    }
    QTest::newRow("view for penjualan") << bt::gzip(withView)
                                        << "Exception: File database cabang ditolak: berisi view, trigger atau tabel "
                                           "virtual (view penjualan). Hanya salinan database Zorvo dengan tabel biasa "
                                           "yang diterima.";
}

void TstCloudSync::refusedDownloads()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    expectRefusedPull(body, error);
}

// A snapshot whose inflated copy would leave the disk without room for the
// shop's own database is refused before a byte of it is written.
void TstCloudSync::noRoomForTheInflatedCopy()
{
    QByteArray db = bt::branchDatabase(QDir::tempPath(), 400, 1000);
    // Starts from the limits set in init() and changes the reserve alone, so the size cap and the
    // times stay as they were.
    CloudBranchSyncService::Limits limits = service().limits();
    // As if the disk were a terabyte short of its reserve: no copy fits, however
    // the free space moves while other tests run.
    limits.freeSpaceReserve = QStorageInfo(QDir::tempPath()).bytesAvailable() + (qint64(1) << 40);
    service().setLimits(limits);
    // The expected text stops before the size, with a trailing blank. That blank tells
    // expectRefusedPull to compare the beginning only.
    expectRefusedPull(
        bt::gzip(db), QStringLiteral("Exception: Ruang penyimpanan tidak cukup untuk salinan cabang (perlu "));
}

void TstCloudSync::expectRefusedPull(const QByteArray &body, const QString &error)
{
    bt::registerHeadOffice();
    m_stub->script(QStringLiteral("pull_snapshot.php"), { 200, "application/octet-stream", body, {} });
    // The name has to match the id of the row, so 1 is assumed here and confirmed after the insert
    // into the fresh table.
    const QString oldName = QStringLiteral("cabang_1_500.db");
    const qint64 id = m_repo->insertCabang({ { QStringLiteral("nama_cabang"), QStringLiteral("Cabang A") },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") },
        { QStringLiteral("sync_mode"), QStringLiteral("cloud") },
        { QStringLiteral("cloud_branch_id"), QStringLiteral("B1") }, { QStringLiteral("db_filepath"), oldName },
        { QStringLiteral("terakhir_import"), QStringLiteral("x") } });
    QCOMPARE(id, 1);
    const QByteArray oldBytes = bt::branchDatabase(home().path(), 1, 5);
    writeFileCloudSync(docsPathCloudSync(oldName), oldBytes);
    // Taken after the old copy and the test's own files are in place, so a difference later can
    // only come from the pull.
    const QStringList homeBefore = QDir(home().path()).entryList(QDir::Files);

    const Row row = *m_repo->getCabangById(id);
    // Waits up to 30 seconds, since some bodies unpack to a great deal of data before they are
    // refused.
    const SyncResult r
        = bt::await([this, row](Done d) { service().pullBranchSnapshot(m_repo, row, nullptr, d); }, 30000);
    QVERIFY(!r.ok);
    if (error.endsWith(u' ')) // the free space changes while the test runs
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
    else
        QCOMPARE(r.error, error);
    QCOMPARE(bt::documents(), QStringList { oldName });
    QCOMPARE(readFile(docsPathCloudSync(oldName)), oldBytes);
    QCOMPARE(m_repo->getCabangById(id)->value(QStringLiteral("db_filepath")).toString(), oldName);
    QCOMPARE(m_repo->getCabangById(id)->value(QStringLiteral("terakhir_import")).toString(), QStringLiteral("x"));
    // The download and any partly unpacked file have to be gone from the temporary folder,
    // whatever point the refusal came at.
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(home().path()).entryList(QDir::Files), homeBefore);
}

void TstCloudSync::pullWritesTheRowOnEitherEngine_data()
{
    zt::addEngineColumn();
    zt::addEngineRows();
}

// Runs one pull for each engine row, with the branch table in that engine while the snapshot
// itself remains an SQLite file in the documents folder.
void TstCloudSync::pullWritesTheRowOnEitherEngine()
{
    QFETCH(QString, engine);
    auto db = ZT_OPEN_ENGINE(engine);
    Database *handle = db.get();
    // The repository reaches the database through a plain pointer and does not own it, so db has
    // to live until the pull has finished.
    auto repo = std::make_shared<SqlCabangRepository>([handle]() -> Database & { return *handle; });
    bt::registerHeadOffice();
    const QByteArray snapshot = bt::branchDatabase(home().path(), 2, 10);
    // The header name is in lower case here and in mixed case in pullWritesCopy. Both must be
    // recognised, as HTTP header names ignore case.
    m_stub->script(QStringLiteral("pull_snapshot.php"),
        { 200, "application/octet-stream", bt::gzip(snapshot), { { "x-last-push-at", "2025-03-05T07:30:00Z" } } });
    const qint64 id = repo->insertCabang({ { QStringLiteral("nama_cabang"), QStringLiteral("Cabang Server") },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") },
        { QStringLiteral("sync_mode"), QStringLiteral("cloud") },
        { QStringLiteral("cloud_branch_id"), QStringLiteral("S1") } });
    const Row row = *repo->getCabangById(id);
    const SyncResult r = bt::await([repo, row](Done d) { service().pullBranchSnapshot(repo, row, nullptr, d); });
    QVERIFY2(r.ok, qPrintable(r.error));
    const Row after = *repo->getCabangById(id);
    QCOMPARE(after.value(QStringLiteral("db_filepath")).toString(), r.value.toString());
    QCOMPARE(after.value(QStringLiteral("last_cloud_sync")).toString(), QStringLiteral("2025-03-05T07:30:00Z"));
    QCOMPARE(readFile(docsPathCloudSync(r.value.toString())), snapshot);
}

// A successful pull removes the row's previous copy. Here the row names "../x", which is no copy,
// so the file it leads to must be neither overwritten nor deleted.
void TstCloudSync::rowPathNeverReachesTheDisk()
{
    bt::registerHeadOffice();
    m_stub->script(QStringLiteral("pull_snapshot.php"),
        { 200, "application/octet-stream", bt::branchDatabase(home().path(), 1, 10), {} });
    // A row pointing outside the documents folder: the file there is left alone.
    const QString outside = QDir(home().documentsPath()).filePath(QStringLiteral("../x"));
    writeFileCloudSync(outside, "keep me");
    const qint64 id = m_repo->insertCabang({ { QStringLiteral("nama_cabang"), QStringLiteral("C") },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") },
        { QStringLiteral("cloud_branch_id"), QStringLiteral("B1") },
        { QStringLiteral("db_filepath"), QStringLiteral("../x") } });
    const Row row = *m_repo->getCabangById(id);
    const SyncResult r = bt::await([this, row](Done d) { service().pullBranchSnapshot(m_repo, row, nullptr, d); });
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(readFile(outside), QByteArray("keep me"));
    QCOMPARE(bt::documents(), QStringList { r.value.toString() });
    // Opening is held to the same rule as pulling: a name that leads out of the folder is refused
    // with an error.
    QVERIFY_THROWS_EXCEPTION(DbError, BranchDbHelper::initDb(QStringLiteral("../x")));
}

void TstCloudSync::failedRowUpdateKeepsOldCopy()
{
    // A repository whose update fails: the new file stays, the old copy too.
    class FailingRepo final : public SqlCabangRepository {
    public:
        FailingRepo()
            : SqlCabangRepository(localDatabaseSource())
        {
        }
        // Throws at the point where the new file is written but not yet recorded. This shows the
        // order that matters: write the file, update the row, and only then delete the old copy.
        void updateCabang(qint64, const QVariantMap &) override { throw DbError(QStringLiteral("disk penuh")); }
    };
    bt::registerHeadOffice();
    const QByteArray db = bt::branchDatabase(home().path(), 1, 10);
    m_stub->script(QStringLiteral("pull_snapshot.php"), { 200, "application/octet-stream", db, {} });
    const QString oldName = QStringLiteral("cabang_4_100.db");
    writeFileCloudSync(docsPathCloudSync(oldName), "old");
    // Built by hand, since the failing repository is never asked to store it. The id 4 matches the
    // one in the old file's name.
    const Row row { { QStringLiteral("id"), 4 }, { QStringLiteral("cloud_branch_id"), QStringLiteral("B1") },
        { QStringLiteral("db_filepath"), oldName } };
    const SyncResult r
        = bt::await([row](Done d) { service().pullBranchSnapshot(std::make_shared<FailingRepo>(), row, nullptr, d); });
    QVERIFY(!r.ok);
    // The repository's own text is passed on, without the "Exception: " prefix.
    QCOMPARE(r.error, QStringLiteral("disk penuh"));
    const QStringList docs = bt::documents();
    // The old copy and the new one. Had the old file been deleted before the update, the row would
    // now point to nothing.
    QCOMPARE(docs.size(), 2);
    QVERIFY(docs.contains(oldName));
}

// Pushes a small shop database and takes the upload apart: its headers, its form parts, and what
// the unpacked file contains and leaves out.
void TstCloudSync::pushUploadsCleanGzipSnapshot()
{
    // The slashes and dots test two paths: the id has to stay unchanged in the header and the form
    // field, but must not reach the file name as it is.
    bt::pairBranch(QStringLiteral("BR/../7"), QStringLiteral("br-secret"));
    SqliteDatabase &local = DBHelper::database();
    local.exec(QStringLiteral("INSERT INTO users (username, full_name, pin, role, created_at) VALUES ('kasir9', "
                              "'Kasir', 'pin-hash-kasir9', 'zorvo', '2025-01-01T00:00:00')"));
    local.exec(QStringLiteral("INSERT INTO penjualan (no_faktur, tanggal, total, bayar, status) VALUES ('F-1', "
                              "'2025-03-01T10:00:00', 5000, 5000, 'completed')"));
    m_stub->scriptJson(QStringLiteral("push_snapshot.php"), R"({"status":"ok","last_push_at":"2025-03-05 10:00:00"})");
    const SyncResult r = bt::await([](Done d) { service().pushCurrentDatabase(nullptr, d); });
    QVERIFY2(r.ok, qPrintable(r.error));
    const auto calls = m_stub->requestsFor(QStringLiteral("push_snapshot.php"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].method, QStringLiteral("POST"));
    QCOMPARE(calls[0].header("X-Branch-Id"), QByteArray("BR/../7"));
    QCOMPARE(calls[0].header("X-Branch-Token"), QByteArray("br-secret"));
    QVERIFY(calls[0].header("Content-Type").startsWith("multipart/form-data"));
    const QList<FormPart> parts = formParts(calls[0]);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].disposition, QByteArray(R"(form-data; name="branch_id")"));
    QCOMPARE(parts[0].body, QByteArray("BR/../7"));
    // Each of the four characters in "/../" becomes an underscore, so "BR/../7" turns into
    // "BR____7".
    QVERIFY(parts[1].disposition.startsWith(R"(form-data; name="snapshot"; filename="push_BR____7_)"));
    QVERIFY(parts[1].disposition.endsWith(R"(.db.gz")"));
    QCOMPARE(parts[1].contentType, QByteArray("application/octet-stream"));
    // The two bytes that open a gzip stream.
    QVERIFY(parts[1].body.startsWith("\x1f\x8b"));

    const QVariantMap result = r.value.toMap();
    QCOMPARE(result.value(QStringLiteral("size_bytes")).toLongLong(), qint64(parts[1].body.size()));
    const QByteArray raw = bt::gunzip(parts[1].body);
    QCOMPARE(result.value(QStringLiteral("raw_size_bytes")).toLongLong(), qint64(raw.size()));
    QCOMPARE(result.value(QStringLiteral("server_time")).toString(), QStringLiteral("2025-03-05 10:00:00"));
    QCOMPARE(QSettings().value(CloudBranchSyncService::kBranchLastPush).toString(),
        result.value(QStringLiteral("last_push_at")).toString());
    // Searched in the raw bytes and not by query, because deleted SQLite rows can linger in free
    // pages. Emptying the table would not be enough to pass.
    QVERIFY(!raw.contains("pin-hash-kasir9"));
    QVERIFY(!raw.contains("kasir9"));

    // Kept in the home folder, since the temporary folder has to be empty at the end of the case.
    const QString received = QDir(home().path()).filePath(QStringLiteral("received.db"));
    writeFileCloudSync(received, raw);
    {
        std::unique_ptr<SqliteDatabase> copy = SqliteDatabase::openReadOnly(received);
        // The tables left out still exist, or the query would fail, but hold no rows. The schema
        // of the upload thus stays complete.
        for (const QString &table : CloudBranchSyncService::tablesLeftOut())
            QCOMPARE(copy->query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
                         .first()
                         .value(QStringLiteral("n"))
                         .toInt(),
                0);
        QCOMPARE(copy->query(QStringLiteral("SELECT no_faktur FROM penjualan"))
                     .first()
                     .value(QStringLiteral("no_faktur"))
                     .toString(),
            QStringLiteral("F-1"));
    }
    // The shop's own users are untouched, and the upload file is gone.
    QVERIFY(
        local.query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).first().value(QStringLiteral("n")).toInt() >= 1);
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// An address is usable with https on any host, or with plain http on the machine itself. A path,
// credentials or another scheme rule it out even where the host is fine.
void TstCloudSync::origin_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("usable");
    QTest::newRow("not set up in this build") << QString() << false;
    QTest::newRow("https") << "https://sync.example.id" << true;
    QTest::newRow("loopback http") << "http://127.0.0.1:8080" << true;
    QTest::newRow("localhost http") << "http://localhost:9" << true;
    QTest::newRow("remote http") << "http://sync.example.id" << false;
    QTest::newRow("with a path") << "https://sync.example.id/other" << false;
    QTest::newRow("with credentials") << "https://u:p@sync.example.id" << false;
    QTest::newRow("ftp") << "ftp://sync.example.id" << false;
}

void TstCloudSync::origin()
{
    QFETCH(QString, configured);
    QFETCH(bool, usable);
    // Replaces the stub's address set in init(), so an unusable value leaves the service with
    // nowhere to send.
    QSettings().setValue(CloudBranchSyncService::kBaseUrl, configured);
    QCOMPARE(CloudBranchSyncService::origin().isValid(), usable);
    if (usable)
        return;
    const SyncResult r = bt::await([](Done d) { service().pairBranchWithInput(QStringLiteral("AB12CD"), nullptr, d); });
    QVERIFY(!r.ok);
    QCOMPARE(r.error,
        configured.isEmpty() ? QStringLiteral("Layanan Cloud Sync cabang belum diatur di versi program ini. Hubungi "
                                              "penyedia program Anda untuk alamat layanannya.")
                             : QStringLiteral("Alamat layanan Cloud Sync tidak sah"));
    QCOMPARE(CloudBranchSyncService::isSetUp(), !configured.isEmpty());
    QVERIFY(m_stub->requests().isEmpty());
}

// Failures that come from the connection, not from a server's answer, have to reach the user in
// the client's own words.
void TstCloudSync::clientFailuresPassThrough()
{
    // No answer within the time-out: the client's own text, no prefix.
    service().setLimits({ 1000, 1000, 1000, qint64(64) * 1024 * 1024 });
    // The reply would be a success but is held back for 2500 ms, beyond the 1000 ms limit. The
    // limit appears in the message as 1 second, and the late "ok" must not pair the branch.
    m_stub->script(QStringLiteral("pair_branch.php"), { 200, "application/json", R"({"status":"ok"})", {}, 2500 });
    SyncResult r = bt::await([](Done d) { service().pairBranchWithInput(QStringLiteral("AB12CD"), nullptr, d); });
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("Waktu tunggu koneksi habis (1 detik)"));
    QVERIFY(!CloudBranchSyncService::isBranch());

    // Nobody listening.
    QTcpServer closed;
    // Port 0 lets the system choose a free one. Closing the listener right away gives a port where
    // a connection is turned down.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QSettings().setValue(CloudBranchSyncService::kBaseUrl, QStringLiteral("http://127.0.0.1:%1").arg(port));
    r = bt::await([](Done d) { service().pairBranchWithInput(QStringLiteral("AB12CD"), nullptr, d); });
    QVERIFY(!r.ok);
    // The wording may depend on the platform, so the test asks only that there is a text and that
    // it lacks the service's prefix.
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!r.error.startsWith(QLatin1String("Exception: ")));
}

// Registers the class with the test runner. The moc include after it is needed because a class
// with Q_OBJECT is declared in this source file and not in a header.
ZORVO_TEST(TstCloudSync)
#include "tst_cloud_sync.moc"
