#include "ppob_order_resolver.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "ppob_api_service.h"
#include "ppob_status_poller.h"

#include <QDebug>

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
    m_api->getRiwayatTransaksi(1, 20, this, [this, row](const QVariantMap &result) mutable {
        QList<QVariantMap> matches;
        const QDateTime recorded = IsoDate::parse(row.createdAt);
        for (const QVariant &v :
            result.value(QStringLiteral("data")).toMap().value(QStringLiteral("transaksi")).toList()) {
            const QVariantMap t = v.toMap();
            const std::optional<qint64> id = orderId(t.value(QStringLiteral("tr_id")));
            if (id && m_known.contains(*id))
                continue;
            const QString target = row.nomorTujuan.trimmed();
            if (target.isEmpty()
                || (t.value(QStringLiteral("tr_no_hp")).toString().trimmed() != target
                    && t.value(QStringLiteral("tr_id_plgn")).toString().trimmed() != target))
                continue;
            const std::optional<qint64> price = orderId(t.value(QStringLiteral("tr_custom_harga")));
            if (price && *price > 0 && *price != qint64(row.harga))
                continue;
            const QDateTime placed = IsoDate::parse(t.value(QStringLiteral("tr_tanggal")).toString());
            if (placed.isValid() && recorded.isValid() && placed.secsTo(recorded) > kOrderClockSlackSecs)
                continue;
            matches.append(t);
        }
        if (!PpobApiService::isSuccess(result) || matches.size() != 1) {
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
    try {
        m_store.settle(row);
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
