#include "sync_client_service.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/secret_store.h"
#include "formats/rupiah.h"
#include "lan_protocol.h"
#include "master_data_body.h"
#include "pulled_body.h"
#include "settings/device_settings_service.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The held bills named to the master by the last push.
const QString kAnnouncedOpenBillsKey = QStringLiteral("lan_sync_open_bills");

// The master's `message` when its body is a JSON object that has one.
QString messageOf(const QByteArray &body, const QString &fallback)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return fallback;
    const QJsonValue message = doc.object().value(QStringLiteral("message"));
    if (message.isUndefined() || message.isNull())
        return fallback;
    return message.isString() ? message.toString() : message.toVariant().toString();
}

// A debt payment this device took in while it was a master: its
// `lan_sinkron` key is "<client code>/pembayaran_hutang/<client's id>" (a code
// holds no '/'), with the row it became. Other kinds name other rows in
// `id_lokal` (a renumbered pushed sale: "<code>/penjualan/...", a `penjualan`
// id), so only this kind says a payment is not this device's own.
const QString kNotTakenInAsMaster
    = QStringLiteral("NOT EXISTS (SELECT 1 FROM lan_sinkron s WHERE s.id_lokal = h.id AND "
                     "substr(s.kunci, instr(s.kunci, '/'), 19) = '/pembayaran_hutang/')");

// Debt payments taken here on sales the master holds, not yet acknowledged
// by it. Rows this device took in as a master are not its own to send.
const QString kPendingDebtSql
    = QStringLiteral(
          "SELECT h.id, h.tanggal, h.jumlah, h.jenis_kas, p.no_faktur, p.tanggal AS sale_tanggal, "
          "p.total AS sale_total, p.bayar AS sale_bayar, b.no_faktur AS with_no_faktur, b.tanggal AS with_tanggal, "
          "b.total AS with_total, b.bayar AS with_bayar "
          "FROM pembayaran_hutang h JOIN penjualan p ON p.id = h.id_penjualan "
          "LEFT JOIN penjualan b ON b.id = h.id_penjualan_bayar WHERE p.is_synced = 1 AND h.jumlah > 0 AND "
          "NOT EXISTS (SELECT 1 FROM lan_sinkron s WHERE s.kunci = 'kirim/pembayaran_hutang/' || h.id) AND ")
    + kNotTakenInAsMaster;

// What the payments taken here on each unsent sale add to its bayar: they go
// to the master on their own once it holds the sale, so the sale goes with
// what its till took. Rows this device took in as a master are its own.
const QString kUnsentSalePaymentsSql
    = QStringLiteral(
          "SELECT h.id_penjualan, SUM(h.jumlah) FROM pembayaran_hutang h JOIN penjualan p ON p.id = h.id_penjualan "
          "WHERE p.is_synced = 0 AND h.jumlah > 0 AND "
          "NOT EXISTS (SELECT 1 FROM lan_sinkron s WHERE s.kunci = 'kirim/pembayaran_hutang/' || h.id) AND ")
    + kNotTakenInAsMaster + QStringLiteral(" GROUP BY h.id_penjualan");

// The key the master gave this device under its code (in the secret store);
// empty when none or when the store cannot be read, and the master then
// offers one anew.
QString deviceKeySecret(const QString &kup)
{
    return QStringLiteral("lan_device_key/") + kup;
}

QString storedDeviceKey(const QString &kup)
{
    try {
        const QString key = SecretStore::instance().read(deviceKeySecret(kup)).value_or(QString());
        if (!key.isEmpty())
            DeviceSettingsService::instance().setDeviceKeyProblem({});
        return key;
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: kunci perangkat tidak terbaca: ") + e.message();
        DeviceSettingsService::instance().setDeviceKeyProblem(e.message());
        return {};
    }
}

// The codes this device was given a key under, so that after a change of
// code it can still prove the sales it pushed under the earlier ones.
const QString kKeyedCodesKey = QStringLiteral("lan/kode_perangkat_berkunci");

// The codes this device pushed under before `kup`, each with its key: the
// codes it kept a key under, and those its pushed sales carry (a device
// whose code changed before the codes were noted). A code without a key
// here proves nothing and is left out.
QJsonArray earlierDevices(Database &db, const QString &kup)
{
    QStringList codes = QSettings().value(kKeyedCodesKey).toStringList();
    const RowTable sold = db.queryTable(
        QStringLiteral("SELECT DISTINCT kup_source FROM penjualan WHERE is_synced = 1 AND kup_source IS NOT NULL"));
    for (qsizetype r = 0; r < sold.rowCount(); ++r)
        codes.append(sold.cell(r, 0).toString());
    QJsonArray out;
    QSet<QString> seen { kup };
    for (const QString &code : std::as_const(codes)) {
        if (out.size() >= lan::kMaxEarlierDevices)
            break;
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        QString key;
        try {
            key = SecretStore::instance().read(deviceKeySecret(code)).value_or(QString());
        } catch (const DbError &) {
            continue;
        }
        if (!key.isEmpty())
            out.append(QJsonObject { { QStringLiteral("kup"), code }, { lan::kDeviceKeyMember, key } });
    }
    return out;
}

// Whether the key is kept for the next runs.
bool keepDeviceKey(const QString &kup, const QString &key)
{
    try {
        SecretStore::instance().write(deviceKeySecret(kup), key);
        QStringList codes = QSettings().value(kKeyedCodesKey).toStringList();
        if (!codes.contains(kup)) {
            codes.append(kup);
            QSettings().setValue(kKeyedCodesKey, codes);
        }
        DeviceSettingsService::instance().setDeviceKeyProblem({});
        return true;
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: kunci perangkat tidak tersimpan: ") + e.message();
        // Said on the client's page and checked before a payment is taken.
        DeviceSettingsService::instance().setDeviceKeyProblem(e.message());
        return false;
    }
}

// The newest customer id the master knows of: the master's own after a pull,
// or the last one this device sent. Customers above it were made here.
const QString kKnownCustomersKey = QStringLiteral("lan/konsumen_dikenal_master");

qint64 knownCustomer(Database &db)
{
    return db.scalar(QStringLiteral("SELECT id_lokal FROM lan_sinkron WHERE kunci = ?"), { kKnownCustomersKey })
        .toLongLong();
}

void setKnownCustomer(Database &db, const QVariant &id)
{
    db.exec(QStringLiteral("DELETE FROM lan_sinkron WHERE kunci = ?"), { kKnownCustomersKey });
    db.insert(QStringLiteral("lan_sinkron"),
        { { QStringLiteral("kunci"), kKnownCustomersKey }, { QStringLiteral("id_lokal"), id },
            { QStringLiteral("created_at"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs) } });
}

// The customers made here since: those with a phone number, which tells one
// customer from another on the master.
const QString kNewCustomersSql = QStringLiteral(
    "SELECT id, nama, no_hp FROM konsumen WHERE id > ? AND no_hp IS NOT NULL AND TRIM(no_hp) <> '' ORDER BY id");

QString sentKey(qint64 id)
{
    return QStringLiteral("kirim/pembayaran_hutang/") + QString::number(id);
}

QJsonValue saleRef(const QVariant &number, const QVariant &tanggal, const QVariant &total, const QVariant &bayar)
{
    QJsonObject o;
    o.insert(QStringLiteral("no_faktur"), number.toString());
    o.insert(QStringLiteral("tanggal"), tanggal.isNull() ? QJsonValue() : QJsonValue(tanggal.toString()));
    o.insert(QStringLiteral("total"), total.toDouble());
    o.insert(QStringLiteral("bayar"), bayar.toDouble());
    return o;
}

// Why the master could not be reached, in the user's words; Qt's own text
// goes to the console.
QString transportText(QNetworkReply::NetworkError error, const QString &address, quint16 port)
{
    const QString where = address + u':' + QString::number(port);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Master di %1 menolak sambungan. Pastikan Server Master sudah dinyalakan di perangkat "
                              "Master.")
            .arg(where);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Alamat Master %1 tidak ditemukan di jaringan. Periksa IP Master.").arg(address);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Master memutus sambungan sebelum menjawab. Coba lagi.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Master di %1 tidak menjawab. Coba lagi.").arg(where);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("Jaringan tidak tersedia. Pastikan perangkat ini terhubung ke WiFi/hotspot yang sama "
                              "dengan Master.");
    default:
        return QStringLiteral("Sambungan ke Master di %1 gagal (kode %2).").arg(where).arg(int(error));
    }
}

QJsonArray rowsJson(const Rows &rows)
{
    QJsonArray out;
    for (const Row &row : rows)
        out.append(QJsonObject::fromVariantMap(row));
    return out;
}

// What the master made of this device's pushed sales, taken into its copy:
// a held bill the master no longer holds (paid or let go there) leaves this
// device without giving its stock back (the pulled stock already counts it);
// a credit sale or rental takes the master's debt and rental state, plus the
// payments taken here that the master has not had yet. A master of an
// earlier version sends nothing of it.
void applyPushedSales(Database &db, const QJsonValue &member)
{
    if (!member.isArray())
        return;
    const QString kup = DeviceSettingsService::instance().getKup();
    QHash<QString, QJsonObject> onMaster;
    for (const QJsonValue &v : member.toArray()) {
        const QJsonObject o = v.toObject();
        onMaster.insert(o.value(QStringLiteral("no_faktur")).toString() + u'|'
                + o.value(QStringLiteral("tanggal")).toVariant().toString(),
            o);
    }
    QHash<qint64, double> unsent;
    {
        const RowTable pending = db.queryTable(
            QStringLiteral("SELECT h.id_penjualan, SUM(h.jumlah) FROM pembayaran_hutang h WHERE h.id IN "
                           "(SELECT id FROM (")
            + kPendingDebtSql + QStringLiteral(")) GROUP BY h.id_penjualan"));
        for (qsizetype r = 0; r < pending.rowCount(); ++r)
            unsent.insert(pending.cell(r, 0).toLongLong(), pending.cell(r, 1).toDouble());
    }
    const RowTable local = db.queryTable(
        QStringLiteral("SELECT id, no_faktur, tanggal, status FROM penjualan WHERE is_synced = 1 AND "
                       "kup_source = ? AND (status = 'pending' OR is_hutang = 1 OR COALESCE(is_transaksi_sewa, 0) = 1 "
                       "OR id IN (SELECT id_penjualan FROM pembayaran_hutang))"),
        { kup });
    for (qsizetype r = 0; r < local.rowCount(); ++r) {
        const QVariant id = local.cell(r, 0);
        const QString key = lan::prefixedFaktur(kup, local.cell(r, 1)) + u'|' + local.cell(r, 2).toString();
        const auto found = onMaster.constFind(key);
        if (local.cell(r, 3).toString() == QLatin1String("pending")) {
            if (found != onMaster.cend() && found->value(QStringLiteral("status")).toString() == u"pending")
                continue;
            db.exec(QStringLiteral("DELETE FROM penjualan_pembayaran WHERE id_penjualan = ?"), { id });
            db.exec(QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"), { id });
            db.exec(QStringLiteral("DELETE FROM penjualan WHERE id = ?"), { id });
            continue;
        }
        if (found == onMaster.cend())
            continue;
        // The master's total holds what it added (a rental's fine).
        const double total = found->value(QStringLiteral("total")).toDouble();
        const double bayar = found->value(QStringLiteral("bayar")).toDouble() + unsent.value(id.toLongLong());
        db.exec(QStringLiteral("UPDATE penjualan SET total = ?, bayar = ?, is_hutang = ?, status_sewa = ?, "
                               "waktu_kembali_aktual = ?, denda_sewa = ? WHERE id = ?"),
            { total, bayar, bayar + 0.5 < total ? 1 : 0, found->value(QStringLiteral("status_sewa")).toVariant(),
                found->value(QStringLiteral("waktu_kembali_aktual")).toVariant(),
                found->value(QStringLiteral("denda_sewa")).toVariant(), id });
    }
}

} // namespace

SyncClientService::SyncClientService(const QString &address, const QString &pin, DatabaseSource db, quint16 port)
    : m_address(address.trimmed())
    , m_token(pin.trimmed().toUpper())
    , m_db(std::move(db))
    , m_port(port)
{
}

bool SyncClientService::isValidAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 253)
        return false;
    for (const QChar c : address) {
        if (c.isSpace())
            return false;
    }
    QHostAddress ip;
    if (ip.setAddress(address))
        return ip.protocol() == QAbstractSocket::IPv4Protocol;
    // A host name: dot-separated labels of letters, digits and inner hyphens,
    // not all digits (that would be a mistyped address).
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    if (digitsAndDots.match(address).hasMatch())
        return false;
    const QStringList labels = address.split(u'.');
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

QUrl SyncClientService::url(const QString &path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(m_address);
    u.setPort(m_port);
    u.setPath(QStringLiteral("/api/sync") + path);
    return u;
}

SyncClientService::Answer SyncClientService::send(
    const QString &path, const QByteArray *postBody, int timeoutMs, qsizetype maxReply)
{
    if (!isValidAddress(m_address))
        throw DbError(QStringLiteral("Alamat IP Master tidak valid: ") + m_address.left(60));
    const QUrl target = url(path);
    if (!target.isValid())
        throw DbError(QStringLiteral("Alamat IP Master tidak valid: ") + m_address.left(60));

    QNetworkAccessManager manager;
    // Shop traffic stays on the shop's network, token included.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(target);
    request.setRawHeader(lan::kTokenHeader.toLatin1(), m_token.toUtf8());
    request.setRawHeader(lan::kDeviceHeader.toLatin1(), DeviceSettingsService::instance().getKup().toUtf8());
    if (!postBody && m_askColumns)
        request.setRawHeader(lan::kFormHeader.toLatin1(), lan::kColumnsForm);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nullptr;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = manager.post(request, *postBody);
    } else {
        reply = manager.get(request);
    }
    QPointer<QNetworkReply> guard(reply);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > maxReply || total > maxReply) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();

    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError networkError = reply->error();
    const bool failed = networkError != QNetworkReply::NoError;
    if (failed && answer.status == 0)
        qWarning().noquote() << QStringLiteral("LAN sync: Master tidak terjangkau: ") + reply->errorString();
    const QString transport = transportText(networkError, m_address, m_port);
    if (!tooLarge && !timedOut)
        answer.body = reply->readAll();
    // A body cut off before the length its head announced (the link or the
    // master gone midway) is no answer, whatever its status said.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool cutOff = !tooLarge && !timedOut
        && ((announced.isValid() && answer.body.size() < announced.toLongLong())
            || (answer.status != 0 && failed && networkError < QNetworkReply::ContentAccessDenied));
    reply->deleteLater();
    if (cutOff)
        throw DbError(QStringLiteral("Jawaban Master terputus sebelum selesai. Periksa jaringan, lalu coba lagi."));
    if (timedOut)
        throw DbError(QStringLiteral("Waktu habis menunggu jawaban Master (") + QString::number(timeoutMs / 1000)
            + QStringLiteral(" detik)."));
    if (tooLarge)
        throw DbError(QStringLiteral("Jawaban Master terlalu besar."));
    if (answer.status == 0 && failed)
        throw DbError(QStringLiteral("Tidak dapat terhubung ke Master: ") + transport);
    return answer;
}

int SyncClientService::unsentCount()
{
    return int(m_db().scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")).toLongLong());
}

int SyncClientService::unsentPaymentCount()
{
    return int(
        m_db().scalar(QStringLiteral("SELECT COUNT(*) FROM (") + kPendingDebtSql + QStringLiteral(")")).toLongLong());
}

void SyncClientService::pullMasterData()
{
    // The pull renumbers products to the master's ids; sales not yet sent
    // would then point at other products.
    const auto refuseUnsent = [this] {
        if (const int unsent = unsentCount(); unsent > 0)
            throw DbError(QStringLiteral("Setor transaksi dulu: masih ada ") + QString::number(unsent)
                + QStringLiteral(" transaksi yang belum dikirim ke Master."));
    };
    refuseUnsent();

    const Answer answer = send(QStringLiteral("/master-data"), nullptr, kPullTimeoutMs, lan::kMaxMasterDataReply);
    if (answer.status != 200)
        throw DbError(messageOf(
            answer.body, QStringLiteral("Gagal menarik data dari Master: HTTP ") + QString::number(answer.status)));

    Database &db = m_db();
    lan::RowChecker checker(db);
    db.transaction([&] {
        // The till may have sold while the master answered.
        refuseUnsent();
        // Customers made here that the master was not sent yet stay, under
        // new ids; they go with the next push.
        const RowTable unsentCustomers = db.queryTable(kNewCustomersSql, { knownCustomer(db) });
        for (const lan::MasterTable &t : lan::masterTables())
            db.remove(t.name);
        // Read as it is stored: a body refused halfway leaves nothing, as
        // the transaction goes.
        const QJsonObject rest = lan::storePulledBody(db, checker, answer.body);
        applyPushedSales(db, rest.value(lan::kPushedSalesMember));
        setKnownCustomer(db, db.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM konsumen")));
        for (qsizetype r = 0; r < unsentCustomers.rowCount(); ++r)
            db.insert(QStringLiteral("konsumen"),
                { { QStringLiteral("nama"), unsentCustomers.cell(r, 1) },
                    { QStringLiteral("no_hp"), unsentCustomers.cell(r, 2) },
                    { QStringLiteral("created_at"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs) } },
                Database::Conflict::Ignore);
    });
    checker.logDropped(QStringLiteral("master data"));
}

void SyncClientService::readNewCustomers()
{
    Database &db = m_db();
    m_customers = {};
    m_lastCustomer = {};
    const RowTable rows = db.queryTable(kNewCustomersSql, { knownCustomer(db) });
    for (qsizetype r = 0; r < rows.rowCount() && r < lan::kMaxEntries; ++r) {
        m_customers.append(QJsonObject { { QStringLiteral("nama"), rows.cell(r, 1).toString().left(200) },
            { QStringLiteral("no_hp"), rows.cell(r, 2).toString().trimmed().left(30) } });
        m_lastCustomer = rows.cell(r, 0);
    }
}

int SyncClientService::pushTransactions()
{
    m_summary = {};
    m_deviceKey.reset();
    readNewCustomers();
    const QString kup = DeviceSettingsService::instance().getKup();
    Database &db = m_db();
    const RowTable sales = db.queryTable(QStringLiteral("SELECT * FROM penjualan WHERE is_synced = 0"));
    // Every push names the bills this device still holds, so the master
    // drops the ones finished or cancelled here. A bill closed since the
    // last push is news even without a sale to send.
    QStringList openBills;
    const RowTable held
        = db.queryTable(QStringLiteral("SELECT no_faktur FROM penjualan WHERE status = 'pending' ORDER BY id"));
    for (qsizetype r = 0; r < held.rowCount(); ++r)
        openBills.append(held.cell(r, 0).toString());
    const QStringList announced = QSettings().value(kAnnouncedOpenBillsKey).toStringList();
    const bool released
        = std::any_of(announced.cbegin(), announced.cend(), [&](const QString &n) { return !openBills.contains(n); });
    if (sales.isEmpty()) {
        if (unsentPaymentCount() > 0) {
            pushDebtPayments(kup, openBills);
            QSettings().setValue(kAnnouncedOpenBillsKey, openBills);
        } else if (released || !m_customers.isEmpty()
            || !DeviceSettingsService::instance().deviceKeyProblem().isEmpty()) {
            // A device without a key it could keep asks for one again.
            if (const PartAnswer answer = sendPart(kup, {}, openBills); !answer.failure.isEmpty())
                throw DbError(answer.failure);
            QSettings().setValue(kAnnouncedOpenBillsKey, openBills);
        }
        return 0;
    }
    const int idColumn = sales.columnIndex(QStringLiteral("id"));
    const int bayarColumn = sales.columnIndex(QStringLiteral("bayar"));
    const int totalColumn = sales.columnIndex(QStringLiteral("total"));
    const int kembalianColumn = sales.columnIndex(QStringLiteral("kembalian"));
    const int hutangColumn = sales.columnIndex(QStringLiteral("is_hutang"));
    QHash<qint64, double> paidSince;
    {
        const RowTable later = db.queryTable(kUnsentSalePaymentsSql);
        for (qsizetype r = 0; r < later.rowCount(); ++r)
            paidSince.insert(later.cell(r, 0).toLongLong(), later.cell(r, 1).toDouble());
    }
    // Sent in parts of a size any master takes: a device that has not pushed
    // for months still gets its sales across, and what the master says it
    // holds stays marked sent, also of a part it stored only in part.
    int sent = 0;
    for (qsizetype first = 0; first < sales.rowCount();) {
        const qsizetype last = std::min(sales.rowCount(), first + m_batchSize);
        QJsonArray entries;
        QVariantList ids;
        for (qsizetype r = first; r < last; ++r) {
            const QVariant id = sales.cell(r, idColumn);
            ids.append(id);
            QJsonObject header;
            for (int c = 0; c < sales.columnCount(); ++c)
                header.insert(sales.columns().at(c), QJsonValue::fromVariant(sales.cell(r, c)));
            if (const double later = paidSince.value(id.toLongLong()); later > 0 && bayarColumn >= 0) {
                const double atTill = std::max(0.0, sales.cell(r, bayarColumn).toDouble() - later);
                header.insert(QStringLiteral("bayar"), atTill);
                if (kembalianColumn >= 0)
                    header.insert(QStringLiteral("kembalian"), 0.0);
                if (hutangColumn >= 0 && totalColumn >= 0)
                    header.insert(
                        QStringLiteral("is_hutang"), atTill + 0.5 < sales.cell(r, totalColumn).toDouble() ? 1 : 0);
            }
            QJsonObject entry;
            entry.insert(QStringLiteral("header"), header);
            entry.insert(QStringLiteral("details"),
                rowsJson(db.query(QStringLiteral("SELECT * FROM penjualan_detail WHERE id_penjualan = ?"), { id })));
            entry.insert(QStringLiteral("payments"),
                rowsJson(
                    db.query(QStringLiteral("SELECT * FROM penjualan_pembayaran WHERE id_penjualan = ?"), { id })));
            entries.append(entry);
        }
        PartAnswer answer;
        try {
            answer = sendPart(kup, entries, openBills);
        } catch (const DbError &e) {
            if (sent == 0)
                throw;
            throw DbError(e.message() + QStringLiteral(" (") + QString::number(sent)
                + QStringLiteral(" transaksi sebelumnya sudah terkirim)"));
        }
        // A refused sale stays unsent here and is named; those after it went.
        QSet<int> refused;
        for (const auto &[index, reason] : std::as_const(answer.refused)) {
            if (index < 0 || index >= answer.stored || refused.contains(index))
                continue;
            refused.insert(index);
            const QJsonObject header = entries.at(index).toObject().value(QStringLiteral("header")).toObject();
            m_summary.salesRefused.append(
                header.value(QStringLiteral("no_faktur")).toString().left(80) + QStringLiteral(": ") + reason);
        }
        m_summary.pastStock += answer.pastStock;
        db.transaction([&] {
            for (int i = 0; i < answer.stored; ++i) {
                if (!refused.contains(i))
                    db.exec(QStringLiteral("UPDATE penjualan SET is_synced = 1 WHERE id = ?"), { ids.at(i) });
            }
        });
        sent += answer.stored - int(refused.size());
        m_summary.sent = sent;
        if (answer.newCount >= 0 && answer.heldCount >= 0) {
            m_summary.newOnMaster += answer.newCount;
            m_summary.alreadyOnMaster += answer.heldCount;
        } else {
            m_summary.countsKnown = false;
        }
        if (answer.failure.isEmpty() && answer.stored == 0)
            answer.failure = QStringLiteral("Master tidak menyimpan transaksi. Coba setor ulang.");
        if (!answer.failure.isEmpty()) {
            if (sent == 0)
                throw DbError(answer.failure);
            throw DbError(answer.failure + QStringLiteral(" (") + QString::number(sent)
                + QStringLiteral(" transaksi sebelumnya sudah terkirim)"));
        }
        // The master may have taken only the first part: the rest goes next.
        first += answer.stored;
        if (m_pushProgress)
            m_pushProgress(int(first), int(sales.rowCount()));
    }
    // Payments follow their sales, which the master holds now.
    if (unsentPaymentCount() > 0) {
        try {
            pushDebtPayments(kup, openBills);
        } catch (const DbError &e) {
            throw DbError(e.message() + QStringLiteral(" (") + QString::number(sent)
                + QStringLiteral(
                    " transaksi sudah terkirim; pembayaran cicilan dikirim ulang pada setoran berikutnya)"));
        }
    }
    QSettings().setValue(kAnnouncedOpenBillsKey, openBills);
    return sent;
}

void SyncClientService::pushDebtPayments(const QString &kup, const QStringList &openBills)
{
    Database &db = m_db();
    const RowTable rows = db.queryTable(kPendingDebtSql + QStringLiteral(" ORDER BY h.id"));
    if (rows.isEmpty())
        return;
    const auto cell
        = [&](qsizetype r, const char *column) { return rows.cell(r, rows.columnIndex(QString::fromLatin1(column))); };
    QJsonArray payments;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        QJsonObject p;
        p.insert(QStringLiteral("id"), double(cell(r, "id").toLongLong()));
        p.insert(QStringLiteral("tanggal"), cell(r, "tanggal").toString());
        p.insert(QStringLiteral("jumlah"), cell(r, "jumlah").toDouble());
        p.insert(QStringLiteral("jenis_kas"), cell(r, "jenis_kas").toString());
        p.insert(QStringLiteral("sale"),
            saleRef(cell(r, "no_faktur"), cell(r, "sale_tanggal"), cell(r, "sale_total"), cell(r, "sale_bayar")));
        if (!cell(r, "with_no_faktur").isNull())
            p.insert(QStringLiteral("paid_with"),
                saleRef(
                    cell(r, "with_no_faktur"), cell(r, "with_tanggal"), cell(r, "with_total"), cell(r, "with_bayar")));
        payments.append(p);
    }
    PartAnswer answer = sendPart(kup, {}, openBills, &payments);
    // A device the master names for the first time shows its new key back
    // at once, so that its payments go with this push.
    if (answer.failure.isEmpty() && answer.newDeviceKey)
        answer = sendPart(kup, {}, openBills, &payments);
    if (!answer.failure.isEmpty())
        throw DbError(answer.failure);
    if (answer.debt.isEmpty()) {
        // An earlier master reads no payments: they wait for its update.
        m_summary.paymentsNotTaken = int(payments.size());
        return;
    }
    QSet<qint64> asked;
    for (const QJsonValue &p : std::as_const(payments))
        asked.insert(qint64(p.toObject().value(QStringLiteral("id")).toDouble()));
    const auto ids = [&](const QString &member) {
        QList<qint64> out;
        for (const QJsonValue &v : answer.debt.value(member).toArray()) {
            const qint64 id = qint64(v.toDouble());
            if (asked.contains(id))
                out.append(id);
        }
        return out;
    };
    const QList<qint64> applied = ids(QStringLiteral("applied"));
    const QList<qint64> held = ids(QStringLiteral("held"));
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    db.transaction([&] {
        for (const QList<qint64> *list : { &applied, &held }) {
            for (const qint64 id : *list)
                db.insert(QStringLiteral("lan_sinkron"),
                    { { QStringLiteral("kunci"), sentKey(id) }, { QStringLiteral("created_at"), now } },
                    Database::Conflict::Ignore);
        }
    });
    m_summary.paymentsApplied = int(applied.size());
    m_summary.paymentsAlreadyOnMaster = int(held.size());
    for (const QJsonValue &v : answer.debt.value(QStringLiteral("kept")).toArray()) {
        const QJsonObject o = v.toObject();
        if (!asked.contains(qint64(o.value(QStringLiteral("id")).toDouble())))
            continue;
        m_summary.paymentsKept.append(
            QStringLiteral("Rp %1 dari pembayaran %2 melebihi sisa hutang di Master dan disimpan sebagai tabungan "
                           "pelanggan (saldo Rp %3) untuk dikembalikan")
                .arg(Rupiah::number(o.value(QStringLiteral("nominal")).toDouble()),
                    o.value(QStringLiteral("no_faktur")).toString().left(80),
                    Rupiah::number(o.value(QStringLiteral("tabungan")).toDouble())));
    }
    for (const QJsonValue &v : answer.debt.value(QStringLiteral("refused")).toArray()) {
        const QJsonObject o = v.toObject();
        if (!asked.contains(qint64(o.value(QStringLiteral("id")).toDouble())))
            continue;
        m_summary.paymentsRefused.append(o.value(QStringLiteral("reason")).toString().left(200));
    }
}

SyncClientService::PartAnswer SyncClientService::sendPart(
    const QString &kup, const QJsonArray &entries, const QStringList &openBills, const QJsonArray *debtPayments)
{
    QJsonObject root;
    root.insert(QStringLiteral("client_kup"), kup);
    root.insert(QStringLiteral("transactions"), entries);
    root.insert(QStringLiteral("open_bills"), QJsonArray::fromStringList(openBills));
    // Read once per call of the service: the system's keychain may be slow.
    if (!m_deviceKey)
        m_deviceKey = storedDeviceKey(kup);
    if (!m_deviceKey->isEmpty())
        root.insert(lan::kDeviceKeyMember, *m_deviceKey);
    if (debtPayments) {
        root.insert(QStringLiteral("debt_payments"), *debtPayments);
        if (const QJsonArray earlier = earlierDevices(m_db(), kup); !earlier.isEmpty())
            root.insert(lan::kEarlierDevicesMember, earlier);
    }
    if (!m_customers.isEmpty())
        root.insert(lan::kCustomersMember, m_customers);
    const QByteArray body = QJsonDocument(root).toJson(QJsonDocument::Compact);

    const Answer answer = send(QStringLiteral("/transactions"), &body, kPushTimeoutMs, lan::kMaxPushReply);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parseError);
    const QJsonObject reply = doc.object();
    // A master of an earlier version does not say how many it holds: all
    // on success, none otherwise.
    const QJsonValue stored = reply.value(lan::kStoredMember);
    const auto held = [&](qsizetype all) {
        if (!stored.isDouble())
            return int(all);
        return int(std::clamp<double>(std::floor(stored.toDouble()), 0, double(entries.size())));
    };
    PartAnswer part;
    // Said on a failure too: the refused ones among those held stay unsent.
    for (const QJsonValue &v : reply.value(lan::kRefusedMember).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue index = o.value(QStringLiteral("index"));
        if (index.isDouble())
            part.refused.append({ index.toInt(-1), o.value(QStringLiteral("reason")).toString().left(200) });
    }
    if (answer.status != 200) {
        part.stored = held(0);
        part.failure = messageOf(
            answer.body, QStringLiteral("Gagal mengirim transaksi: HTTP ") + QString::number(answer.status));
        return part;
    }
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw DbError(QStringLiteral("Jawaban Master tidak dapat dibaca: ") + parseError.errorString());
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
        part.stored = held(0);
        part.failure = reply.value(QStringLiteral("message")).toVariant().toString();
        return part;
    }
    part.stored = held(entries.size());
    if (!m_customers.isEmpty() && reply.value(lan::kCustomersMember).isDouble()) {
        // The master added those it lacked: they are its now.
        setKnownCustomer(m_db(), m_lastCustomer);
        m_summary.customersSent += int(m_customers.size());
        m_customers = {};
    }
    if (const QJsonValue key = reply.value(lan::kDeviceKeyMember);
        key.isString() && !key.toString().isEmpty() && key.toString().size() <= 128) {
        // Shown back, an offered key binds this device's code on the master
        // for good: one this device could not keep is never shown, or its
        // next runs, sending none, would be refused. The master offers
        // another with the next push.
        if (keepDeviceKey(kup, key.toString())) {
            m_deviceKey = key.toString();
            part.newDeviceKey = true;
        }
    }
    for (const QJsonValue &v : reply.value(lan::kPastStockMember).toArray()) {
        const QJsonObject o = v.toObject();
        part.pastStock.append(o.value(QStringLiteral("produk")).toString().left(80) + QStringLiteral(": ")
            + QString::number(o.value(QStringLiteral("stok")).toDouble(), 'f', 0));
    }
    const QJsonValue fresh = reply.value(lan::kNewMember);
    const QJsonValue already = reply.value(lan::kAlreadyHeldMember);
    if (fresh.isDouble() && already.isDouble()) {
        part.newCount = std::max(0, fresh.toInt());
        part.heldCount = std::max(0, already.toInt());
    }
    if (debtPayments)
        part.debt = reply.value(lan::kDebtPaymentsMember).toObject();
    return part;
}
