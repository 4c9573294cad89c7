#pragma once

#include "database/database_source.h"

#include <QString>

class BaseAkuntansiRepository;

// The books side of a rental return or extension, behind an interface so the
// writes can be tested with a recording stand-in.
class SewaJournal {
public:
    virtual ~SewaJournal() = default;
    // The money a return charges beyond the contract (fine and extra charge),
    // posted once per sale. Never throws.
    virtual void recordReturn(qint64 idPenjualan, const QString &jenisKas, const QString &noFaktur, double amount,
        const QString &waktuKembali)
        = 0;
    // Brings the books up to date after an extension. May throw.
    virtual void syncAll() = 0;
};

// The real one: AccountingService over the chosen engine's accounting
// repository.
class AccountingSewaJournal : public SewaJournal {
public:
    AccountingSewaJournal(BaseAkuntansiRepository &repository, DatabaseSource source);
    void recordReturn(qint64 idPenjualan, const QString &jenisKas, const QString &noFaktur, double amount,
        const QString &waktuKembali) override;
    void syncAll() override;

private:
    BaseAkuntansiRepository &m_repository;
    DatabaseSource m_source;
};
