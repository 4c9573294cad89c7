#pragma once

#include "database/database_source.h"
#include "models/kas_sesi.h"

#include <QHash>
#include <optional>

// Reads and writes of cash shifts on the local file, whatever engine the shop
// runs on. Database errors reach the caller.
class KasSesiDao {
public:
    // The shared local handle (DatabaseProvider) unless a test hands in another.
    explicit KasSesiDao(DatabaseSource source = {});

    qint64 insertSession(const KasSesi &session);
    void insertSessionPayment(const KasSesiPembayaran &payment);
    // The user's newest open shift; given a device code, only one that
    // device opened or one of an older version, which names no device.
    std::optional<KasSesi> getActiveSession(qint64 userId, const std::optional<QString> &kup = std::nullopt);
    std::optional<KasSesi> getSessionById(qint64 id);
    // The newest open shift that this device code opened, whoever runs it.
    std::optional<KasSesi> openSessionOfDevice(const QString &kup);
    // Shifts opened from the start day to the end day ("yyyy-MM-dd"), both included.
    QList<KasSesi> getAllSessions(const QString &startDate, const QString &endDate);
    QList<KasSesiPembayaran> getSessionPayments(qint64 idKasSesi);
    // The figure rows of every shift getAllSessions lists for the period, by
    // shift id, in one read.
    QHash<qint64, QList<KasSesiPembayaran>> getSessionPaymentsOf(const QString &startDate, const QString &endDate);
    void closeSession(qint64 id, const QString &waktuTutup, const QString &keterangan);
    // Writes the figure into the row of its shift and cash type, or adds it.
    void updateSessionPayment(const KasSesiPembayaran &payment);

    Database &database() { return m_source(); }

private:
    DatabaseSource m_source;
};
