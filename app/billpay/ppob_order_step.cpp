/*
 * Places the order for one digital product line of a sale and hands the outcome (Done, Pending or
 * Refused) to a callback. run first looks up what is recorded under the line's key, and sends a
 * new order only when that record neither settles the matter nor leaves an order open. The row is
 * stored as sent before the request leaves, then rewritten as answers arrive, so the store always
 * lags behind rather than misses an order. An accepted answer passes through finishAccepted, and
 * one with an id but no serial yet goes on to wait while the till's screen is shown.
 */
#include "ppob_order_step.h"

#include "database/db_error.h"
#include "models/digital_line_marks.h"
#include "ppob_api_service.h"

#include <QDebug>
#include <QRegularExpression>

namespace billpay {
namespace {

// These words are stored in the order row's status. The resolver writes "pending", "sukses" and
// "gagal" as its own literals, so a change here must be made there too.
const QString kStatusSent = QStringLiteral("terkirim");
const QString kStatusPending = QStringLiteral("pending");
const QString kStatusDone = QStringLiteral("sukses");
const QString kStatusFailed = QStringLiteral("gagal");

QString text(const QVariantMap &m, const char *key)
{
    return m.value(QString::fromLatin1(key)).toString();
}

// Parsing the text form accepts an id sent as a JSON number or as a quoted string. Missing or
// non-numeric input gives nullopt, which callers turn into 0, meaning no id.
std::optional<qint64> wholeNumber(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Writes the row; an answer already in hand is not lost when the write fails.
void keep(PpobOrderStore &store, const PpobOrderRow &row)
{
    try {
        store.save(row);
    } catch (const DbError &e) {
        // The row was stored earlier on each path that leads here, so a failed write leaves it
        // with its previous status, such as "terkirim".
        qWarning().noquote() << "[PPOB] order row not updated:" << row.lineKey << e.message();
    }
}

} // namespace

const QString PpobOrderStep::kPendingMark = DigitalLineMarks::pending();

PpobOrderStep::PpobOrderStep(PpobApiService *api, PpobOrderStore store, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_store(std::move(store))
{
}

bool PpobOrderStep::isFreeAmount(const QString &operatorCode)
{
    const QString op = operatorCode.toLower();
    return op == QLatin1String("uang_digital_bebas_nominal") || op.contains(QLatin1String("bebas"));
}

// The product name is a second chance when the code says nothing: "pln_token_20" matches by code,
// and "Token PLN 20.000" matches by name under any code.
bool PpobOrderStep::isElectricityToken(const QString &operatorCode, const QString &name)
{
    const QString op = operatorCode.toLower();
    return op == QLatin1String("token_pln")
        || (op.contains(QLatin1String("pln")) && op.contains(QLatin1String("token")))
        || name.toLower().contains(QLatin1String("token pln"));
}

PpobOrderResult PpobOrderStep::pending(PpobOrderRow row)
{
    // Without an order id the service never said it took the order: still
    // "sent". Either way the outcome is looked up later, never re-ordered.
    row.status = row.trId > 0 ? kStatusPending : kStatusSent;
    row.snToken = kPendingMark;
    keep(m_store, row);
    return { PpobOrderResult::Kind::Pending, kPendingMark, {} };
}

// Once "gagal" is stored, a later run with the same key stops at the recorded failure. The toast
// is left out when the caller shows the message itself.
PpobOrderResult PpobOrderStep::refused(PpobOrderRow row, const QString &message, PpobTillUi *ui, bool toast)
{
    row.status = kStatusFailed;
    row.pesan = message;
    keep(m_store, row);
    if (ui && toast)
        ui->toastError(QStringLiteral("Transaksi PPOB Gagal: ") + message);
    return { PpobOrderResult::Kind::Refused, {}, message };
}

// The callback may run before this returns, since recorded and refused cases answer at once. A ui
// that is not null must stay alive until the request and any waiting have ended.
void PpobOrderStep::run(
    const QVariantMap &line, const QString &phone, PpobTillUi *ui, std::function<void(PpobOrderResult)> done)
{
    // A line that already carries a serial (a reloaded sale, a retried save)
    // was ordered before.
    const QString existing = text(line, "sn_token").trimmed();
    if (!existing.isEmpty()) {
        done({ PpobOrderResult::Kind::Done, existing, {} });
        return;
    }
    // The key is the only link to an earlier attempt; without it a repeated save could not be
    // recognised.
    const QString lineKey = text(line, "ppob_line_key");
    if (lineKey.isEmpty() || !m_api) {
        const QString message = QStringLiteral("Data produk digital tidak lengkap, hapus lalu tambahkan lagi.");
        if (ui)
            ui->toastError(QStringLiteral("Transaksi PPOB Gagal: ") + message);
        done({ PpobOrderResult::Kind::Refused, {}, message });
        return;
    }

    std::optional<PpobOrderRow> known;
    // An unreadable record might be an order already sent, so the line is refused rather than
    // ordered blindly.
    try {
        known = m_store.find(lineKey);
    } catch (const DbError &e) {
        if (ui)
            ui->toastError(QStringLiteral("Transaksi PPOB Gagal: ") + e.message());
        done({ PpobOrderResult::Kind::Refused, {}, e.message() });
        return;
    }
    if (known && known->status == kStatusDone && !known->snToken.isEmpty()) {
        done({ PpobOrderResult::Kind::Done, known->snToken, {} });
        return;
    }
    if (known && known->status == kStatusFailed) {
        // That order is over; trying again is a new order under a new key.
        const QString message
            = known->pesan.isEmpty() ? QStringLiteral("Pesanan sebelumnya gagal, tekan Simpan lagi.") : known->pesan;
        if (ui)
            ui->toastError(QStringLiteral("Transaksi PPOB Gagal: ") + message);
        done({ PpobOrderResult::Kind::Refused, {}, message });
        return;
    }
    if (known && known->trId > 0) {
        // Accepted before: follow that order rather than placing another.
        if (ui && ui->screenShown())
            wait(*known, line, ui, std::move(done));
        else
            done(pending(*known));
        return;
    }
    // Tested after the id check, because an order with an id can be followed on screen and this
    // one has none to ask about.
    if (known && known->unknown()) {
        // Sent without an answer: the service may have carried it out.
        done(pending(*known));
        return;
    }

    const qint64 voId = wholeNumber(line.value(QStringLiteral("vo_id"))).value_or(0);
    QString target = text(line, "nomor_tujuan").trimmed();
    if (target.isEmpty())
        target = phone;
    const double price = line.value(QStringLiteral("harga")).toDouble();
    QString op = text(line, "op_produk");
    if (!line.contains(QStringLiteral("op_produk")) || line.value(QStringLiteral("op_produk")).isNull())
        op = text(line, "op_id");
    op = op.toLower();
    const bool freeAmount = isFreeAmount(op);
    const bool pln = isElectricityToken(op, text(line, "nama"));
    const QString customerName = text(line, "nama_pelanggan_pln");
    std::optional<double> nominal;
    // For free-amount products the customer name field carries the amount: "50000" gives a nominal
    // of 50000, and text that is not a number leaves it unset.
    if (freeAmount) {
        bool ok = false;
        const double amount = customerName.trimmed().toDouble(&ok);
        if (ok)
            nominal = amount;
    }
    // What the customer pays covers what is sent.
    if (nominal && *nominal > price) {
        // Nothing is recorded yet, so the key stays usable once the price is corrected. With a
        // nominal of 50000, a price of 50000 passes and 49000 stops here.
        const QString message = QStringLiteral("Harga jual lebih kecil dari nominal yang akan dikirim.");
        if (ui)
            ui->toastError(QStringLiteral("Transaksi PPOB Gagal: ") + message);
        done({ PpobOrderResult::Kind::Refused, {}, message });
        return;
    }
    if (pln)
        target.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    const QString phoneTrimmed = phone.trimmed();
    // For a token, phone "0812" and meter "123" are sent as they are, while an empty phone or
    // "00000" sends "123" in both places. Other products send the target as the phone number.
    const QString phoneSent
        = pln ? (phoneTrimmed != QLatin1String("00000") && !phoneTrimmed.isEmpty() ? phoneTrimmed : target) : target;
    const QString idSent = pln ? target : customerName;

    PpobOrderRow row = known.value_or(PpobOrderRow {});
    row.lineKey = lineKey;
    row.voId = voId;
    row.nomorTujuan = target;
    row.harga = price;
    // Leftovers of an earlier record are cleared so that its id or serial is not taken for this
    // order's.
    row.trId = 0;
    row.snToken.clear();
    row.pesan.clear();
    row.baris = line;
    try {
        // Recorded before it goes out: a till that stops now still knows it.
        row.status = kStatusSent;
        m_store.save(row);
    } catch (const DbError &e) {
        // Unlike in keep, a failed write stops the order here: sent without a record, it could not
        // be found again.
        if (ui)
            ui->toastError(QStringLiteral("Transaksi PPOB Gagal: ") + e.message());
        done({ PpobOrderResult::Kind::Refused, {}, e.message() });
        return;
    }

    QVariantMap waitLine = line;
    waitLine.insert(QStringLiteral("nomor_tujuan"), target);
    waitLine.insert(QStringLiteral("ppob_free_amount"), freeAmount);
    m_api->beliProduk(voId, phoneSent, idSent, nominal, price, this,
        [this, row, waitLine, ui, done](const QVariantMap &result, Delivery delivery) mutable {
            // With no id in the row, pending stores this as "terkirim". A request that never left
            // falls through to the refusal below instead.
            if (delivery == Delivery::NoAnswer) {
                done(pending(row));
                return;
            }
            if (!PpobApiService::isSuccess(result)) {
                QString message = result.value(QStringLiteral("message")).toString();
                if (message.isEmpty())
                    message = QStringLiteral("Kesalahan tidak diketahui");
                done(refused(row, message, ui, true));
                return;
            }
            finishAccepted(result.value(QStringLiteral("data")).toMap(), row, waitLine, ui, std::move(done));
        });
}

void PpobOrderStep::finishAccepted(const QVariantMap &data, PpobOrderRow row, const QVariantMap &line, PpobTillUi *ui,
    std::function<void(PpobOrderResult)> done)
{
    row.trId = wholeNumber(data.value(QStringLiteral("tr_id"))).value_or(0);
    const QVariant sn
        = data.contains(QStringLiteral("sn")) ? data.value(QStringLiteral("sn")) : data.value(QStringLiteral("token"));
    const QString serial = sn.toString().trimmed();
    // A dash counts as no serial yet, so such an order is followed by its id.
    if (!serial.isEmpty() && serial != QLatin1String("-")) {
        row.status = kStatusDone;
        row.snToken = serial;
        keep(m_store, row);
        done({ PpobOrderResult::Kind::Done, serial, {} });
        return;
    }
    if (row.trId < 1) {
        // Accepted with nothing to follow up.
        row.status = kStatusDone;
        // The dash also keeps the serial non-empty, which run requires before it accepts a
        // recorded success.
        row.snToken = QStringLiteral("-");
        keep(m_store, row);
        done({ PpobOrderResult::Kind::Done, row.snToken, {} });
        return;
    }
    // Stored before waiting, so the id survives if the till stops meanwhile.
    row.status = kStatusPending;
    keep(m_store, row);
    if (!ui || !ui->screenShown()) {
        done(pending(row));
        return;
    }
    wait(row, line, ui, std::move(done));
}

void PpobOrderStep::wait(
    PpobOrderRow row, const QVariantMap &line, PpobTillUi *ui, std::function<void(PpobOrderResult)> done)
{
    // An order resumed from run lacks the flag, so the operator code is checked again.
    const bool freeAmount = line.value(QStringLiteral("ppob_free_amount")).toBool()
        || isFreeAmount(text(line, "op_produk").isEmpty() ? text(line, "op_id") : text(line, "op_produk"));
    const QString customer = freeAmount ? QString() : text(line, "nama_pelanggan_pln").trimmed();
    QString product = text(line, "nama");
    if (product.isEmpty())
        product = QStringLiteral("Produk Digital");
    const QString target = row.nomorTujuan;
    // The screen may answer after this object is gone; the callback is then dropped and the row
    // stays pending.
    QPointer<PpobOrderStep> self(this);
    ui->waitForResult(customer, product, row.trId, target,
        [self, row, ui, done, product, target, customer](const QVariantMap &outcome) mutable {
            if (!self)
                return;
            const QString kind = outcome.value(QStringLiteral("outcome")).toString();
            if (kind == QLatin1String("sukses")) {
                QString serial = outcome.value(QStringLiteral("sn")).toString().trimmed();
                if (serial.isEmpty())
                    serial = QStringLiteral("-");
                row.status = kStatusDone;
                row.snToken = serial;
                keep(self->m_store, row);
                done({ PpobOrderResult::Kind::Done, serial, {} });
                return;
            }
            if (kind == QLatin1String("gagal")) {
                QString message = outcome.value(QStringLiteral("message")).toString();
                if (message.isEmpty())
                    message = QStringLiteral("Transaksi gagal diproses oleh server/provider.");
                const PpobOrderResult result = self->refused(row, message, ui, false);
                // The screen may have closed during the wait. While it is shown, the result is
                // handed on only through the failure display's callback.
                if (ui->screenShown())
                    ui->showFailure(product, target, customer, message, [done, result] { done(result); });
                else
                    done(result);
                return;
            }
            // Other outcomes, including a missing one, leave the accepted order pending, not
            // failed.
            done(self->pending(row));
        });
}

} // namespace billpay
