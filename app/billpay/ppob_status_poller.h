#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace billpay {

class PpobApiService;

// Polls one order's status: a check a second, at most 25 in a series. The
// next check is timed only after the previous answer, so checks never
// overlap; stop() or the poller's end drops any answer still on its way.
class PpobStatusPoller : public QObject {
    Q_OBJECT

public:
    static constexpr int kAttempts = 25;
    static constexpr int kIntervalMs = 1000;

    PpobStatusPoller(PpobApiService *api, qint64 trId, QObject *parent = nullptr);

    void setIntervalMs(int ms) { m_intervalMs = ms; }
    // Starts a fresh series of attempts (also "Tunggu Lagi").
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    int seconds() const { return m_seconds; }
    int checksSent() const { return m_checksSent; }

    // The serial of a finished order: sn, else tr_opsi's sn.
    static QString serialOf(const QVariantMap &transaksi);
    // The reason of a failed order: alasan_gagal, else tr_opsi's gg.
    static QString reasonOf(const QVariantMap &transaksi);

signals:
    void progress(int seconds);
    void succeeded(const QString &serial);
    void failed(const QString &reason);
    // The series ended without a final status.
    void queued();

private:
    void tick();
    void answer(const QVariantMap &result);

    QPointer<PpobApiService> m_api;
    qint64 m_trId;
    QTimer m_timer;
    int m_intervalMs = kIntervalMs;
    int m_seconds = 0;
    int m_checksSent = 0;
    bool m_running = false;
    quint64 m_series = 0; // answers of an older series are dropped
};

} // namespace billpay
