#pragma once

#include "billpay/ppob_order_resolver.h"
#include "billpay/ppob_order_step.h"
#include "database/database.h"
#include "database/database_source.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace billpay {
class PpobApiService;
} // namespace billpay

// Orders one digital cart line while a sale is saved, before anything of the
// sale is stored. The till's screen supplies the real one; tests a fake.
class DigitalOrderRunner {
public:
    virtual ~DigitalOrderRunner() = default;
    // done runs once with the order's outcome (unless the runner is gone).
    virtual void run(const Row &line, const QString &phone, std::function<void(billpay::PpobOrderResult)> done) = 0;
    // Inside the sale's transaction: the orders of these line keys belong to
    // that sale.
    virtual void saleStored(const QStringList &lineKeys, qint64 idPenjualan)
    {
        Q_UNUSED(lineKeys)
        Q_UNUSED(idPenjualan)
    }
    // Learns the outcome of every order not known yet; done runs once.
    virtual void resolveUnknown(std::function<void(const QList<billpay::PpobOrderResolver::Finding> &)> done)
    {
        done({});
    }
};

// The order through the bill-payment service, with its local order record
// in source and the dialogs of ui (which must outlive the runner).
class PpobDigitalOrderRunner : public DigitalOrderRunner {
public:
    PpobDigitalOrderRunner(billpay::PpobApiService *api, DatabaseSource source, billpay::PpobTillUi *ui);

    void run(const Row &line, const QString &phone, std::function<void(billpay::PpobOrderResult)> done) override;
    void saleStored(const QStringList &lineKeys, qint64 idPenjualan) override;
    void resolveUnknown(std::function<void(const QList<billpay::PpobOrderResolver::Finding> &)> done) override;

private:
    QPointer<billpay::PpobApiService> m_api;
    DatabaseSource m_source;
    billpay::PpobTillUi *m_ui;
    QObject m_steps; // the orders in flight end with the runner (and its ui)
};
