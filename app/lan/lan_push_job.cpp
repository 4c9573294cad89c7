#include "local_server_service.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/write_key.h"
#include "lan_debt_payments.h"
#include "lan_master_routes.h"
#include "lan_protocol.h"
#include "lan_push_body.h"
#include "lan_push_store.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QThread>
#include <QTimer>
#include <memory>

namespace lan::master {

using lan::applyDebtPayments;
using lan::DebtOutcome;
using lan::DeviceIdentity;
using lan::identify;
using lan::showsAnotherDevicesCode;

// Stores a read push on the window's thread in slices, each its own unit of
// work, with the window's events between them: the master's own till saves
// between two slices and never waits for the whole push. A push cut off
// midway (its peer gone, the server stopped, a failure) keeps the slices
// stored so far; storing is idempotent, so the client's next push stores the
// rest and nothing twice. The answer says how many entries are stored.
class PushJob : public QObject {
public:
    PushJob(Answering &connection, ReadPush push)
        : QObject(&connection)
        , m_connection(connection)
        , m_push(std::move(push))
    {
        QTimer::singleShot(0, this, [this] { start(); });
    }

private:
    void start()
    {
        try {
            // Every device shares the session PIN: only the key its code was
            // given proves a push is that device's. Nothing of another's is stored.
            if (showsAnotherDevicesCode(DBHelper::database(), m_push.code, m_push.deviceKey)) {
                qWarning().noquote() << QStringLiteral("LAN sync: setoran atas nama %1 ditolak: kunci perangkat "
                                                       "tidak cocok")
                                            .arg(m_push.code);
                m_connection.answer(error(403, kWrongDeviceKey.arg(m_push.code)));
                return;
            }
            m_unknownProducts = unknownProducts(DBHelper::database(), m_push.entries);
        } catch (const std::exception &e) {
            fail(e);
            return;
        }
        step();
    }

    // The entries from the first on that are on the master now.
    int storedPrefix() const
    {
        return m_next < m_push.entries.size() ? m_push.entries[m_next].position : m_push.received;
    }

    void step()
    {
        if (!m_connection.peerConnected()) {
            announce(m_stored > 0); // cut off: the slices stored so far stay
            return;
        }
        Database &db = DBHelper::database();
        // Never inside a unit of work of the till's (one waiting in an event
        // loop of its own): a slice would join it and go with its rollback.
        if (db.transactionDepth() > 0) {
            QTimer::singleShot(5, this, [this] { step(); });
            return;
        }
        const size_t first = m_next;
        const int storedBefore = m_stored;
        const qsizetype refusedBefore = m_refused.size();
        bool done = false;
        bool full = false;
        try {
            QElapsedTimer clock;
            clock.start();
            SqliteTransaksiRepository sales(localDatabaseSource());
            Transaction unit(db);
            // At least one sale a slice, so that every slice makes progress.
            while (m_next < m_push.entries.size()) {
                Entry &entry = m_push.entries[m_next];
                // A sale the master's limits refuse (one it cannot take as
                // it came) is named and left unsent on the client; the rest
                // of the push goes on. Any other failure stops the slice.
                try {
                    QList<QPair<QString, double>> past;
                    if (db.transaction([&] { return storeEntry(db, sales, entry, m_unknownProducts, past); })) {
                        ++m_stored;
                        for (const auto &[name, left] : std::as_const(past))
                            m_pastStock.insert(name, left);
                    }
                } catch (const LimitRefused &refused) {
                    m_refused.append({ entry.position, entry.sale.header.value(QStringLiteral("no_faktur")).toString(),
                        refused.message() });
                }
                ++m_next;
                // The answer names every refusal: past so many, the rest
                // waits for the next push.
                if (m_refused.size() >= lan::kMaxNamedInReply) {
                    full = true;
                    break;
                }
                if (clock.elapsed() >= m_sliceMs)
                    break;
            }
            done = full || m_next == m_push.entries.size();
            if (done) {
                m_device = identify(db, m_push.code, m_push.deviceKey);
                // Another device's held bills are not this one's to let go.
                if (m_push.openBills && m_device.state != DeviceIdentity::State::Wrong)
                    m_closed = closeReleasedBills(db, m_push.code, *m_push.openBills);
                m_customers = addClientCustomers(db, m_push.customers);
                // After the sales, which the payments may be made on.
                m_debt = applyDebtPayments(db, m_push.code, m_device, m_push.debtPayments,
                    lan::provenCodes(db, m_push.code, m_push.earlierCodes));
            }
            unit.commit();
        } catch (const std::exception &e) {
            m_next = first;
            m_stored = storedBefore;
            m_refused.resize(refusedBefore);
            m_debt = {};
            m_device = {};
            fail(e);
            return;
        }
        if (!done) {
            QTimer::singleShot(0, this, [this] { step(); });
            return;
        }
        qInfo().noquote() << QStringLiteral("LAN sync: %1 transaksi baru dari %2 (%3 diterima, %4 bill ditutup, "
                                            "%5 pembayaran hutang baru)")
                                 .arg(m_stored)
                                 .arg(m_push.code)
                                 .arg(m_push.received)
                                 .arg(m_closed)
                                 .arg(m_debt.applied.size());
        announce(m_stored > 0 || !m_debt.applied.isEmpty() || m_customers > 0);
        QJsonObject extra;
        extra.insert(lan::kNewMember, m_stored);
        if (!m_push.customers.isEmpty())
            extra.insert(lan::kCustomersMember, m_customers);
        extra.insert(lan::kAlreadyHeldMember, int(m_next) - m_stored - int(m_refused.size()));
        if (!m_device.offeredKey.isEmpty())
            extra.insert(lan::kDeviceKeyMember, m_device.offeredKey);
        addRefused(extra);
        if (!m_pastStock.isEmpty()) {
            // One line per product, however many sales took it: the answer stays small.
            QJsonArray past;
            for (auto it = m_pastStock.cbegin(); it != m_pastStock.cend() && past.size() < lan::kMaxNamedInReply; ++it)
                past.append(QJsonObject {
                    { QStringLiteral("produk"), it.key().left(80) }, { QStringLiteral("stok"), it.value() } });
            extra.insert(lan::kPastStockMember, past);
            QStringList named;
            for (auto it = m_pastStock.cbegin(); it != m_pastStock.cend(); ++it)
                named.append(it.key() + QStringLiteral(" ") + QString::number(it.value(), 'f', 0));
            qWarning().noquote() << QStringLiteral("LAN sync: penjualan dari %1 sudah terjadi dan disimpan melewati "
                                                   "stok Master: %2")
                                        .arg(m_push.code, named.join(QStringLiteral(", ")));
        }
        for (const Refused &r : std::as_const(m_refused))
            qWarning().noquote()
                << QStringLiteral("LAN sync: transaksi %1 dari %2 ditolak: %3").arg(r.noFaktur, m_push.code, r.reason);
        noteOnMaster();
        if (m_push.namesDebtPayments) {
            QJsonObject debt;
            const auto ids = [](const QList<qint64> &list) {
                QJsonArray a;
                for (const qint64 id : list)
                    a.append(double(id));
                return a;
            };
            debt.insert(QStringLiteral("applied"), ids(m_debt.applied));
            debt.insert(QStringLiteral("held"), ids(m_debt.held));
            QJsonArray refused;
            for (const auto &r : std::as_const(m_debt.refused))
                refused.append(
                    QJsonObject { { QStringLiteral("id"), double(r.first) }, { QStringLiteral("reason"), r.second } });
            debt.insert(QStringLiteral("refused"), refused);
            QJsonArray kept;
            for (const auto &k : std::as_const(m_debt.kept))
                kept.append(QJsonObject { { QStringLiteral("id"), double(k.clientId) },
                    { QStringLiteral("nominal"), k.nominal }, { QStringLiteral("tabungan"), k.savings },
                    { QStringLiteral("no_faktur"), k.noFaktur.left(80) } });
            debt.insert(QStringLiteral("kept"), kept);
            extra.insert(lan::kDebtPaymentsMember, debt);
        }
        m_connection.answer(json(200,
            lan::pushReplyBody(QStringLiteral("success"),
                QString::number(m_push.received) + QStringLiteral(" transaksi berhasil disinkronisasi"), storedPrefix(),
                extra)));
    }

    // Once per push that stored something: the master's till reads its
    // products again.
    void announce(bool stored)
    {
        if (!stored || m_announced)
            return;
        m_announced = true;
        emit LocalServerService::instance().pushStored();
    }

    void fail(const std::exception &e)
    {
        announce(m_stored > 0);
        qWarning().noquote() << QStringLiteral("LAN sync: transaksi dari ") + m_push.code + QStringLiteral(" gagal: ")
                + errorText(e)
                + QStringLiteral(" (%1 dari %2 sudah tersimpan)").arg(storedPrefix()).arg(m_push.received);
        // The refused ones among the entries held so far stay unsent there.
        QJsonObject extra;
        addRefused(extra);
        m_connection.answer(json(500, lan::pushReplyBody(QStringLiteral("error"), kPushFailed, storedPrefix(), extra)));
    }

    // Said where the master's people see it, as well as to the device.
    void noteOnMaster()
    {
        QStringList lines;
        if (!m_pastStock.isEmpty()) {
            QStringList named;
            for (auto it = m_pastStock.cbegin(); it != m_pastStock.cend() && named.size() < 5; ++it)
                named.append(it.key() + QStringLiteral(" ") + QString::number(it.value(), 'f', 0));
            lines << QStringLiteral(
                "Penjualan dari perangkat %1 sudah terjadi dan disimpan walau stok di Master kurang; "
                "stok sekarang minus: %2. Periksa stok.")
                         .arg(m_push.code, named.join(QStringLiteral(", ")));
        }
        if (!m_refused.isEmpty())
            lines << QStringLiteral("%1 transaksi dari perangkat %2 ditolak: %3 (%4)")
                         .arg(m_refused.size())
                         .arg(m_push.code, m_refused.first().noFaktur.left(80), m_refused.first().reason.left(200));
        if (lines.isEmpty())
            return;
        LocalServerService &server = LocalServerService::instance();
        server.m_lastPushNote = lines.join(u'\n');
        emit server.pushNoted(server.m_lastPushNote);
    }

    void addRefused(QJsonObject &extra) const
    {
        if (m_refused.isEmpty())
            return;
        QJsonArray refused;
        for (const Refused &r : std::as_const(m_refused))
            refused.append(QJsonObject { { QStringLiteral("index"), r.position },
                { QStringLiteral("no_faktur"), r.noFaktur.left(80) },
                { QStringLiteral("reason"), r.reason.left(200) } });
        extra.insert(lan::kRefusedMember, refused);
    }

    Answering &m_connection;
    ReadPush m_push;
    const int m_sliceMs = LocalServerService::instance().limits().storeSliceMs;
    size_t m_next = 0;
    int m_stored = 0;
    int m_closed = 0;
    DebtOutcome m_debt;
    DeviceIdentity m_device;
    bool m_announced = false;
    struct Refused {
        int position;
        QString noFaktur;
        QString reason;
    };
    QList<Refused> m_refused;
    QMap<QString, double> m_pastStock; // product → the master's stock after the push
    QSet<qint64> m_unknownProducts;
    int m_customers = 0;
};

} // namespace lan::master

void LocalServerService::transactions(const QHttpServerRequest &request, lan::master::Answering &connection)
{
    using namespace lan::master;
    const QByteArray contentType = header(request, QStringLiteral("Content-Type")).toLower();
    if (!contentType.contains("application/json")) {
        connection.answer(error(415, QStringLiteral("Content-Type wajib application/json")));
        return;
    }
    const QByteArray body = request.body();
    if (body.size() > lan::kMaxPushBody) {
        connection.answer(error(413, kTooLarge));
        return;
    }
    std::optional<lan::RowChecker> checker;
    try {
        checker.emplace(DBHelper::database());
        checker->keepOnly({ QStringLiteral("penjualan"), QStringLiteral("penjualan_detail") });
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: transaksi gagal: ") + errorText(e);
        connection.answer(error(500, kPushFailed));
        return;
    }
    connection.startWork();
    auto read = std::make_shared<ReadPush>();
    QThread *reader = QThread::create([read, body, checker = *checker] { *read = readPush(body, checker); });
    // Gone with the connection: nothing is stored for a peer that left meanwhile.
    connect(reader, &QThread::finished, &connection, [&connection, read] {
        if (read->refusal)
            connection.answer(*read->refusal);
        else
            new PushJob(connection, std::move(*read));
    });
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start();
}
