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
