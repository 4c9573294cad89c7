/*
 * Passes both journal operations to an accounting service created for each call, so no service
 * state carries over. The repository is held by reference and must outlive this object.
 */
#include "sewa_journal.h"

#include "accounting/accounting_service.h"

AccountingSewaJournal::AccountingSewaJournal(BaseAkuntansiRepository &repository, DatabaseSource source)
    : m_repository(repository)
    , m_source(std::move(source))
{
}

void AccountingSewaJournal::recordReturn(
    qint64 idPenjualan, const QString &jenisKas, const QString &noFaktur, double amount, const QString &waktuKembali)
{
    AccountingService(m_repository, m_source)
        .recordReturnSewaJournal(idPenjualan, jenisKas, noFaktur, amount, waktuKembali);
}

void AccountingSewaJournal::syncAll()
{
    // Exceptions pass through to the caller.
    AccountingService(m_repository, m_source).syncTransactionsToJournal();
}
