#pragma once

#include "ppob_order_store.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace billpay {

class PpobApiService;

// Learns what became of the orders whose outcome this till does not know
// (sent without an answer, or accepted and still pending), also those a
// till that stopped left behind: each is asked about by its own order id,
// or, where the answer carrying the id was lost, looked for among the
// service's latest orders (same target and price, placed after it was
// recorded and before the next order to them was, not one a record already
// owns); one long past its time that the service never received ends as
// failed (nothing was carried out). Every look-up has a time-out. Nothing is
// ordered again. An
// outcome it learns is written to the order record and to the sale line that
// stored the order as pending.
class PpobOrderResolver : public QObject {
    Q_OBJECT

public:
    struct Finding {
        enum class Kind { Succeeded, Failed, Unknown };
        Kind kind = Kind::Unknown;
        PpobOrderRow row; // as now recorded
        QString noFaktur; // the sale that stored it, "" when none did
    };
    using Done = std::function<void(const QList<Finding> &)>;

    PpobOrderResolver(PpobApiService *api, PpobOrderStore store, QObject *parent = nullptr);

    // Asks about every unknown order, one after another; done runs once,
    // with one finding per order asked about.
    void run(Done done);

private:
    void next();
    void byId(PpobOrderRow row);
    void inHistory(PpobOrderRow row);
    void conclude(PpobOrderRow row, const QVariantMap &transaksi);
    // Writes what was learnt (once, by one till) and reports it.
    void settleAndReport(Finding::Kind kind, const PpobOrderRow &row);
    void found(Finding::Kind kind, const PpobOrderRow &row);

    QPointer<PpobApiService> m_api;
    PpobOrderStore m_store;
    QList<PpobOrderRow> m_todo;
    QList<Finding> m_findings;
    QSet<qint64> m_known;
    Done m_done;
};

} // namespace billpay
