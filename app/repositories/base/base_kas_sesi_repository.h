#pragma once

#include "models/kas_sesi.h"

#include <QHash>
#include <QVariantMap>
#include <optional>

// Cash shifts: opening, closing, the expected cash and the movements of a
// shift. Every failure throws DbError.
class BaseKasSesiRepository {
public:
    virtual ~BaseKasSesiRepository() = default;

    virtual std::optional<KasSesi> getActiveSession(qint64 userId) = 0;
    // The newest shift still open that was opened under this device code,
    // read where the shop's shifts live (the server on the server engine).
    virtual std::optional<KasSesi> openSessionOfDevice(const QString &kup) = 0;
    // How many seconds this PC's clock is ahead of the shop server's (behind:
    // negative); none on the local file, whose clock is this PC's. Shifts and
    // the money they take are dated by this PC's clock.
    virtual std::optional<qint64> clockSkewSeconds() = 0;
    virtual qint64 openSession(const KasSesi &session, const QList<KasSesiPembayaran> &saldoAwal) = 0;
    virtual void closeSession(
        qint64 id, const QList<KasSesiPembayaran> &saldoAkhir, const QString &keterangan, const QString &waktuTutup)
        = 0;
    virtual std::optional<KasSesi> getSessionById(qint64 id) = 0;
    virtual QList<KasSesi> getAllSessions(const QString &startDate, const QString &endDate) = 0;
    // Net money per cash type during the shift, without the opening float.
    virtual QVariantMap calculateExpectedBalances(qint64 id, const QString &waktuBuka) = 0;
    virtual QList<QVariantMap> getSessionTransactions(qint64 id) = 0;
};
