#pragma once

#include "ppob_order_store.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

namespace billpay {

class PpobApiService;

// What the till shows around an order; the screens implement it with the
// waiting dialog, the failure dialog and toasts.
class PpobTillUi {
public:
    virtual ~PpobTillUi() = default;

    // Whether the screen the save was started from is still shown.
    virtual bool screenShown() const = 0;
    // The waiting dialog; done gets {outcome: sukses + sn | gagal + message | pending}.
    virtual void waitForResult(const QString &customerName, const QString &productName, qint64 trId,
        const QString &target, std::function<void(const QVariantMap &)> done)
        = 0;
    virtual void showFailure(const QString &productName, const QString &target, const QString &customerName,
        const QString &reason, std::function<void()> closed)
        = 0;
    virtual void toastError(const QString &text) = 0;
};

struct PpobOrderResult {
    enum class Kind {
        Done, // snToken set; the save goes on
        Pending, // outcome unknown: snToken is the pending mark; the save goes
                 // on without printing and says it is pending
        Refused, // the save ends, nothing is stored
    };
    Kind kind = Kind::Refused;
    QString snToken;
    QString message;

    bool proceed() const { return kind != Kind::Refused; }
    bool withdrawPrint() const { return kind == Kind::Pending; }
};

// Orders one digital cart line during a save, before anything of the sale
// is stored. The line's local order row is committed before the order goes
// out and updated with each answer, so a line key is ordered at most once: a
// line that has a serial is never ordered, one with an order id is queried
// instead, and one whose order got no answer is kept as unknown (pending)
// until PpobOrderResolver learns its outcome. A failed order ends its key: a
// new try is a new order under a new key (the caller gives the line one).
class PpobOrderStep : public QObject {
    Q_OBJECT

public:
    static const QString kPendingMark; // "PENDING (Cek Riwayat PPOB)"

    PpobOrderStep(PpobApiService *api, PpobOrderStore store, QObject *parent = nullptr);

    // line: the cart line's map (ppob_line_key, vo_id, nomor_tujuan,
    // nama_pelanggan_pln, op_produk, op_id, nama, harga, sn_token); phone: the save's phone field ("00000" when blank).
    // done runs exactly once, unless this step is destroyed first.
    void run(const QVariantMap &line, const QString &phone, PpobTillUi *ui, std::function<void(PpobOrderResult)> done);

    static bool isFreeAmount(const QString &operatorCode);
    static bool isElectricityToken(const QString &operatorCode, const QString &name);

private:
    void finishAccepted(const QVariantMap &data, PpobOrderRow row, const QVariantMap &line, PpobTillUi *ui,
        std::function<void(PpobOrderResult)> done);
    void wait(PpobOrderRow row, const QVariantMap &line, PpobTillUi *ui, std::function<void(PpobOrderResult)> done);
    PpobOrderResult pending(PpobOrderRow row);
    PpobOrderResult refused(PpobOrderRow row, const QString &message, PpobTillUi *ui, bool toast);

    QPointer<PpobApiService> m_api;
    PpobOrderStore m_store;
};

} // namespace billpay
