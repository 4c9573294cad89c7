#include "ppob_order_resolver.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "ppob_api_service.h"
#include "ppob_status_poller.h"

#include <QDebug>

#include <algorithm>

namespace billpay {
namespace {

std::optional<qint64> orderId(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The service's clock and this till's may differ a little.
constexpr qint64 kOrderClockSlackSecs = 10 * 60;
// An order the service's history does not hold this long after it was
// recorded never reached it.
constexpr qint64 kNeverArrivedSecs = 30 * 60;
// The latest orders the service is asked for.
constexpr int kHistoryPage = 50;

const QString kNeverArrived
    = QStringLiteral("Pesanan tidak pernah sampai ke layanan, jadi tidak ada yang terkirim atau terbayar di layanan");

} // namespace

PpobOrderResolver::PpobOrderResolver(PpobApiService *api, PpobOrderStore store, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_store(std::move(store))
{
}

void PpobOrderResolver::run(Done done)
{
    m_done = std::move(done);
    m_findings.clear();
    try {
        m_todo = m_store.unknownOrders();
        m_known = m_store.knownTrIds();
        // Orders looked for in the history newest first: the newest record
        // takes the newest order of its target and price, so an older record
        // never takes an order a later one placed.
        std::stable_sort(m_todo.begin(), m_todo.end(), [](const PpobOrderRow &a, const PpobOrderRow &b) {
            const bool aById = a.trId > 0;
            const bool bById = b.trId > 0;
            if (aById != bById)
                return aById;
            return !aById && a.createdAt > b.createdAt;
        });
    } catch (const DbError &e) {
        qWarning().noquote() << "[PPOB] order records not read:" << e.message();
        m_todo.clear();
    }
    next();
}

void PpobOrderResolver::next()
{
    if (m_todo.isEmpty() || !m_api) {
        m_todo.clear();
        if (m_done)
            std::exchange(m_done, nullptr)(m_findings);
        return;
    }
    PpobOrderRow row = m_todo.takeFirst();
    if (row.trId > 0)
        byId(row);
    else
        inHistory(row);
}

void PpobOrderResolver::byId(PpobOrderRow row)
{
    m_api->getDetailTransaksi(row.trId, this, [this, row](const QVariantMap &result) {
        const QVariant t = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("transaksi"));
        if (PpobApiService::isSuccess(result) && t.typeId() == QMetaType::QVariantMap)
            conclude(row, t.toMap());
        else
            found(Finding::Kind::Unknown, row);
        next();
    });
}

void PpobOrderResolver::inHistory(PpobOrderRow row)
{
    QDateTime nextRecorded;
    try {
        nextRecorded = IsoDate::parse(m_store.nextSameOrderAfter(row));
    } catch (const DbError &e) {
        qWarning().noquote() << "[PPOB] order records not read:" << e.message();
        found(Finding::Kind::Unknown, row);
        next();
        return;
    }
    m_api->getRiwayatTransaksi(1, kHistoryPage, this, [this, row, nextRecorded](const QVariantMap &result) mutable {
        if (!PpobApiService::isSuccess(result)) {
            found(Finding::Kind::Unknown, row);
            next();
            return;
        }
        QList<QVariantMap> matches;
        const QDateTime recorded = IsoDate::parse(row.createdAt);
        const QString target = row.nomorTujuan.trimmed();
        const QVariantList listed
            = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("transaksi")).toList();
        // Whether the page reaches back past the time this order could have
        // been placed: then an order it lacks is not merely on a later page.
        bool reachesBack = listed.size() < kHistoryPage;
        for (const QVariant &v : listed) {
            const QVariantMap t = v.toMap();
            const QDateTime placed = IsoDate::parse(t.value(QStringLiteral("tr_tanggal")).toString());
            if (placed.isValid() && recorded.isValid() && placed.secsTo(recorded) > kOrderClockSlackSecs)
                reachesBack = true;
            const std::optional<qint64> id = orderId(t.value(QStringLiteral("tr_id")));
            // Another record's order is never this one's.
            if (id && m_known.contains(*id))
                continue;
            if (target.isEmpty()
                || (t.value(QStringLiteral("tr_no_hp")).toString().trimmed() != target
                    && t.value(QStringLiteral("tr_id_plgn")).toString().trimmed() != target))
                continue;
            const std::optional<qint64> price = orderId(t.value(QStringLiteral("tr_custom_harga")));
            if (price && *price > 0 && *price != qint64(row.harga))
                continue;
            // Only between its own record and the next order to the same
            // target at the same price: that one is the next record's.
            if (placed.isValid() && recorded.isValid() && placed.secsTo(recorded) > kOrderClockSlackSecs)
                continue;
            if (placed.isValid() && nextRecorded.isValid() && placed >= nextRecorded)
                continue;
            matches.append(t);
        }
        if (matches.isEmpty() && reachesBack && recorded.isValid()
            && recorded.secsTo(QDateTime::currentDateTime()) > kNeverArrivedSecs) {
            // Long past its time and not among the orders the service holds:
            // it never arrived there, so nothing was carried out or paid.
            row.status = QStringLiteral("gagal");
            row.pesan = kNeverArrived;
            settleAndReport(Finding::Kind::Failed, row);
            next();
            return;
        }
        if (matches.size() != 1) {
            // Not there yet, or more than one could be it: the cashier decides.
            found(Finding::Kind::Unknown, row);
            next();
            return;
        }
        const QVariantMap t = matches.first();
        if (const std::optional<qint64> id = orderId(t.value(QStringLiteral("tr_id"))); id && *id > 0) {
            row.trId = *id;
            m_known.insert(*id);
        }
        conclude(row, t);
        next();
    });
}

void PpobOrderResolver::conclude(PpobOrderRow row, const QVariantMap &t)
{
    const QString status
        = t.value(QStringLiteral("tr_status"), QStringLiteral("pending")).toString().trimmed().toLower();
    Finding::Kind kind = Finding::Kind::Unknown;
    if (status == QLatin1String("sukses") || status == QLatin1String("success")) {
        const QString serial = PpobStatusPoller::serialOf(t);
        row.status = QStringLiteral("sukses");
        row.snToken = serial.isEmpty() ? QStringLiteral("-") : serial;
        kind = Finding::Kind::Succeeded;
    } else if (status == QLatin1String("gagal") || status == QLatin1String("failed")
        || status == QLatin1String("error")) {
        const QString reason = PpobStatusPoller::reasonOf(t);
        row.status = QStringLiteral("gagal");
        row.pesan = reason.isEmpty() ? QStringLiteral("Transaksi ditolak atau dibatalkan oleh provider.") : reason;
        kind = Finding::Kind::Failed;
    } else if (row.trId > 0) {
        row.status = QStringLiteral("pending");
    }
    settleAndReport(kind, row);
}

void PpobOrderResolver::settleAndReport(Finding::Kind kind, const PpobOrderRow &row)
{
    try {
        if (!m_store.settle(row)) {
            // Another till settled this record (or its order is another
            // record's): that till tells its cashier; this one offers nothing.
            qInfo().noquote() << "[PPOB] order settled elsewhere:" << row.lineKey;
            return;
        }
    } catch (const DbError &e) {
        // Asked again at the next run; nothing is lost.
        qWarning().noquote() << "[PPOB] outcome not recorded:" << row.lineKey << e.message();
        kind = Finding::Kind::Unknown;
    }
    found(kind, row);
}

void PpobOrderResolver::found(Finding::Kind kind, const PpobOrderRow &row)
{
    Finding f;
    f.kind = kind;
    f.row = row;
    try {
        f.noFaktur = m_store.noFakturOf(row.idPenjualan);
    } catch (const DbError &e) {
        qWarning().noquote() << "[PPOB] sale of order not read:" << e.message();
    }
    m_findings.append(f);
}

} // namespace billpay
