/*
 * Asks the service for one order's status again and again until a final answer comes or the
 * attempts run out. A single-shot timer fires a check, and the answer to that check arms the timer
 * for the next one. Starting and stopping both raise a series number that each request captures,
 * which is how a late answer is recognised and ignored.
 */
#include "ppob_status_poller.h"

#include "ppob_api_service.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace billpay {
namespace {

// tr_opsi is expected as JSON text; a value that already arrives as a map, or text that is no
// object, gives an empty string.
QString fromOpsi(const QVariantMap &transaksi, const QString &member)
{
    const QVariant opsi = transaksi.value(QStringLiteral("tr_opsi"));
    if (opsi.typeId() != QMetaType::QString || opsi.toString().isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(opsi.toString().toUtf8());
    if (!doc.isObject() || !doc.object().contains(member))
        return {};
    return doc.object().value(member).toVariant().toString().trimmed();
}

} // namespace

PpobStatusPoller::PpobStatusPoller(PpobApiService *api, qint64 trId, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_trId(trId)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PpobStatusPoller::tick);
}

void PpobStatusPoller::start()
{
    // m_checksSent is not reset here, so it counts over all series while m_seconds starts again
    // from 0.
    ++m_series;
    m_seconds = 0;
    m_running = true;
    m_timer.start(m_intervalMs);
}

void PpobStatusPoller::stop()
{
    ++m_series;
    m_running = false;
    m_timer.stop();
}

QString PpobStatusPoller::serialOf(const QVariantMap &transaksi)
{
    const QString sn = transaksi.value(QStringLiteral("sn")).toString().trimmed();
    return sn.isEmpty() ? fromOpsi(transaksi, QStringLiteral("sn")) : sn;
}

QString PpobStatusPoller::reasonOf(const QVariantMap &transaksi)
{
    const QString reason = transaksi.value(QStringLiteral("alasan_gagal")).toString().trimmed();
    return reason.isEmpty() ? fromOpsi(transaksi, QStringLiteral("gg")) : reason;
}

void PpobStatusPoller::tick()
{
    if (!m_running || !m_api)
        return;
    // This counts checks, not clock time: with slow answers, 10 here can stand for well over ten
    // seconds.
    ++m_seconds;
    ++m_checksSent;
    emit progress(m_seconds);
    const quint64 series = m_series;
    m_api->getDetailTransaksi(m_trId, this, [this, series](const QVariantMap &result) {
        if (series == m_series)
            answer(result);
    });
}

void PpobStatusPoller::answer(const QVariantMap &result)
{
    const QVariant transaksi = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("transaksi"));
    if (PpobApiService::isSuccess(result) && transaksi.typeId() == QMetaType::QVariantMap) {
        const QVariantMap t = transaksi.toMap();
        const QString status
            = t.value(QStringLiteral("tr_status"), QStringLiteral("pending")).toString().trimmed().toLower();
        if (status == QLatin1String("sukses") || status == QLatin1String("success")) {
            // Stopped before the signal, so a slot that calls start() is not undone afterwards.
            stop();
            emit succeeded(serialOf(t));
            return;
        }
        if (status == QLatin1String("gagal") || status == QLatin1String("failed") || status == QLatin1String("error")) {
            stop();
            emit failed(reasonOf(t));
            return;
        }
    }
    // A failed call or an unknown status lands here too and uses up an attempt like a pending
    // answer does.
    if (m_seconds >= kAttempts) {
        m_running = false;
        emit queued();
        return;
    }
    m_timer.start(m_intervalMs);
}

} // namespace billpay
