#pragma once

#include <QVariantList>
#include <QWidget>
#include <functional>

class QTabWidget;
class QVBoxLayout;

namespace billpay {
class PpobApiService;
}

// "Riwayat PPOB": the agent's orders and deposits, 20 a page, each tab loaded
// on its own; a pending deposit can be cancelled at the service.
class PpobRiwayatPage : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 kDepositLifetimeSeconds = 7200;

    explicit PpobRiwayatPage(QWidget *parent = nullptr, billpay::PpobApiService *api = nullptr);

    // Seconds since the Unix epoch; tests pin it.
    void setClock(std::function<qint64()> now);

    // A pending deposit past its deadline shows as expired.
    static QString effectiveDepositStatus(const QVariantMap &deposit, qint64 nowSeconds);
    // The order's target: the customer or meter id for electricity, else the phone.
    static QString orderTarget(const QVariantMap &order);

private:
    struct Tab {
        bool orders = true;
        bool loading = true;
        QVariantList rows;
        int currentPage = 1;
        int totalPages = 1;
        bool pageInFlight = false;
        QVBoxLayout *list = nullptr;
    };
    void fetch(Tab &tab, bool loadMore);
    void draw(Tab &tab);
    QWidget *orderCard(const QVariantMap &row, int index, QWidget *parent);
    QWidget *depositCard(const QVariantMap &row, int index, QWidget *parent);
    void cancelDeposit(qint64 deId);
    void localCancelNote();

    billpay::PpobApiService *m_api;
    std::function<qint64()> m_now;
    QTabWidget *m_tabs;
    Tab m_trx;
    Tab m_dep;
};
