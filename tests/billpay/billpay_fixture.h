/*
 * Connects a client to a local scripted server and gathers the answers of its asynchronous calls.
 * BillpayFixture stores the stub's address in the settings, and Completion hands out callbacks
 * whose result a test awaits.
 */
#pragma once

#include "billpay/ppob_api_service.h"
#include "ppob_stub.h"

#include <QSettings>
#include <QTest>
#include <memory>

// A client pointed at a fresh loopback stand-in, with short time-outs.
struct BillpayFixture {
    PpobStub stub;
    billpay::PpobApiService api;

    BillpayFixture()
    {
        // api is already constructed here, so the address takes effect only if the client reads
        // the setting later.
        useOrigin(stub.origin());
        api.setTimeouts({ 400, 400, 400, 400, 400 });
    }
    static void useOrigin(const QUrl &origin)
    {
        QSettings().setValue(QStringLiteral("ppob_base_url"), origin.toString());
    }
};

// Collects the one completion of an asynchronous call.
struct Completion {
    int calls = 0;
    QVariantMap result;
    billpay::Delivery delivery = billpay::Delivery::NotSent;

    billpay::PpobApiService::Callback sink()
    {
        // The callback captures this, so the Completion must outlive the call.
        return [this](const QVariantMap &r) {
            ++calls;
            result = r;
        };
    }
    billpay::PpobApiService::DeliveryCallback deliverySink()
    {
        return [this](const QVariantMap &r, billpay::Delivery d) {
            ++calls;
            result = r;
            delivery = d;
        };
    }
    bool wait(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return calls > 0; }, ms);
    }
    QString message() const { return result.value(QStringLiteral("message")).toString(); }
};
