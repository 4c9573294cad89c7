#include "digital_order_runner.h"

#include "billpay/ppob_api_service.h"

PpobDigitalOrderRunner::PpobDigitalOrderRunner(
    billpay::PpobApiService *api, DatabaseSource source, billpay::PpobTillUi *ui)
    : m_api(api)
    , m_source(std::move(source))
    , m_ui(ui)
{
}

void PpobDigitalOrderRunner::run(
    const Row &line, const QString &phone, std::function<void(billpay::PpobOrderResult)> done)
{
    // One step per order; it lives until its answer is in.
    auto *step = new billpay::PpobOrderStep(m_api.data(), billpay::PpobOrderStore(m_source), &m_steps);
    step->run(line, phone, m_ui, [step, done = std::move(done)](billpay::PpobOrderResult r) {
        step->deleteLater();
        done(std::move(r));
    });
}

void PpobDigitalOrderRunner::saleStored(const QStringList &lineKeys, qint64 idPenjualan)
{
    billpay::PpobOrderStore(m_source).linkSale(lineKeys, idPenjualan);
}

void PpobDigitalOrderRunner::resolveUnknown(
    std::function<void(const QList<billpay::PpobOrderResolver::Finding> &)> done)
{
    auto *resolver = new billpay::PpobOrderResolver(m_api.data(), billpay::PpobOrderStore(m_source), &m_steps);
    resolver->run([resolver, done = std::move(done)](const QList<billpay::PpobOrderResolver::Finding> &findings) {
        resolver->deleteLater();
        done(findings);
    });
}
