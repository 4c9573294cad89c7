#pragma once

#include "base_kas_sesi_repository.h"
#include "repositories/dao/kas_sesi_dao.h"

// Cash shifts over the database handle, shared by both engines: the shift rows
// go through a KasSesiDao, the cash figures are read from the sales, debt
// payments, expenses and returns of the same handle.
class SqlKasSesiRepository : public BaseKasSesiRepository {
public:
    explicit SqlKasSesiRepository(KasSesiDao dao);

    std::optional<KasSesi> getActiveSession(qint64 userId) override;
    std::optional<KasSesi> openSessionOfDevice(const QString &kup) override;
    std::optional<qint64> clockSkewSeconds() override;
    qint64 openSession(const KasSesi &session, const QList<KasSesiPembayaran> &saldoAwal) override;
    void closeSession(qint64 id, const QList<KasSesiPembayaran> &saldoAkhir, const QString &keterangan,
        const QString &waktuTutup) override;
    std::optional<KasSesi> getSessionById(qint64 id) override;
    QList<KasSesi> getAllSessions(const QString &startDate, const QString &endDate) override;
    QVariantMap calculateExpectedBalances(qint64 id, const QString &waktuBuka) override;
    QList<QVariantMap> getSessionTransactions(qint64 id) override;

protected:
    KasSesiDao &dao() { return m_dao; }

private:
    std::optional<KasSesi> withPayments(std::optional<KasSesi> session);
    // Each cash type's system figure at the close (float and the shift's
    // movements), worked out in the close's transaction; LimitRefused when
    // one differs from what the page showed.
    QList<KasSesiPembayaran> checkedFigures(
        Database &d, qint64 id, const QList<KasSesiPembayaran> &shown, const QString &waktuTutup);

    KasSesiDao m_dao;
};
