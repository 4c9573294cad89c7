#pragma once

#include "database/database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The debt payments a LAN client pushes and the key that tells its device
// from the others, as the master applies them to its own books.
namespace lan {

// A sale as a client names it: its number there and its time. The total and
// bayar it claims are read but never trusted: the master's own figures decide.
struct SaleRef {
    QString noFaktur;
    QVariant tanggal;
};

// An instalment or old-debt payment the client took (a `pembayaran_hutang`
// row of its own), to be applied once to the master's copy of the sale. The
// values stay as received; the master checks them against its own rows.
struct DebtPayment {
    qint64 clientId = 0;
    QString tanggal;
    double jumlah = 0;
    QString jenisKas;
    SaleRef sale;
    std::optional<SaleRef> paidWith; // the sale that carried an old-debt payment
};

// What became of the debt payments of one push.
struct DebtOutcome {
    QList<qint64> applied; // new on the master
    QList<qint64> held; // the master had them already
    QList<QPair<qint64, QString>> refused; // with the reason
    // Of the applied ones, the part beyond what was still owed, kept as the
    // customer's savings: the payment, that part, the savings now, the sale.
    struct Kept {
        qint64 clientId;
        double nominal;
        double savings;
        QString noFaktur;
    };
    QList<Kept> kept;
};

// A device's identity on this master. Every device shares the session PIN,
// so the code in a body says nothing: the master gives each code a key of
// its own on its first push, and from the push that shows that key on, only
// pushes with it act as that device. Keys are kept as hashes in `lan_sinkron`:
// "perangkat/<code>/<hash>" once shown back, "perangkat-baru/<code>/<hash>"
// while offered.
struct DeviceIdentity {
    enum class State { Known, New, Wrong };
    State state = State::New;
    QString offeredKey; // for the answer: the key this device is to keep
};

// Who sent a push: the device its key shows, a new one (offered a key now),
// or one showing a key that is not its code's.
DeviceIdentity identify(Database &db, const QString &code, const QString &shownKey);

// Whether a push under `code` shows another key than the one its device
// holds (or none): such a push is not that device's, and nothing of it is
// stored. Reads only.
bool showsAnotherDevicesCode(Database &db, const QString &code, const QString &shownKey);

// A code the pushing device held before a change of code, with the key the
// master gave it under that code.
struct EarlierCode {
    QString code;
    QString key;
};

// Of the earlier codes a push names, those whose key this master gave that
// very code: the sales pushed under them are this device's too. Reads only.
QStringList provenCodes(Database &db, const QString &code, const QList<EarlierCode> &earlier);

// Applies each payment once, by the master's own rules and figures, on sales
// pushed under `code` or one of `earlierCodes` (proven by provenCodes).
DebtOutcome applyDebtPayments(Database &db, const QString &code, const DeviceIdentity &device,
    const std::vector<DebtPayment> &payments, const QStringList &earlierCodes = {});

// The key of a renumbered sale: its number as the client pushed it (with
// the code in front) and its time; the row it became is `id_lokal`.
QString renumberedKey(const QString &code, const QString &number, const QVariant &tanggal);

} // namespace lan
