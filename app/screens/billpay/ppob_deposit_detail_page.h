#pragma once

#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLabel;
class QFrame;

// "Instruksi Pembayaran": what to transfer where, with a countdown of the
// two hours the service waits for the transfer.
class PpobDepositDetailPage : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 kWindowSeconds = 7200;

    explicit PpobDepositDetailPage(
        const QVariantMap &deposit, QWidget *parent = nullptr, std::function<qint64()> now = {});

    // "02 : 00 : 00": whole hours, minutes, seconds.
    static QString countdownText(qint64 seconds);
    bool isExpired() const { return m_expired; }
    bool timerRunning() const { return m_timer.isActive(); }

private:
    void calculateTimeLeft();
    void copy(const QString &text, const QString &label);
    void closeAll();

    QVariantMap m_deposit;
    std::function<qint64()> m_now;
    QTimer m_timer;
    bool m_expired = false;
    QFrame *m_counting = nullptr;
    QFrame *m_expiredBox = nullptr;
    QLabel *m_countdown = nullptr;
};
