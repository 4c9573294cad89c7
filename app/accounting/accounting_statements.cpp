/*
 * Computes the account ledger, trial balance, profit and loss and balance sheet from debit and
 * credit sums that the repository reads for a date or period. Nothing is written back; each report
 * is built afresh in a local struct and returned. The profit and loss arithmetic sits in one
 * helper, which the balance sheet also runs to turn revenue and cost balances into an equity row.
 * The ledger and trial balance take their sign from the account's normal side, the other two from
 * its type.
 */
#include "accounting_service.h"

#include "database/db_error.h"
#include "posting_support.h"

#include <cmath>

namespace {

// Ignores case; any value other than DEBIT, even an empty one, counts as credit-normal.
bool isDebitNormal(const CoaModel &a)
{
    return a.saldoNormal.toUpper() == QLatin1String("DEBIT");
}

} // namespace

// Starts from the opening balance and adds the lines in the order the repository returns them, so
// the running column is only meaningful in that order. With no lines the closing balance equals
// the opening one.
AccountingService::BukuBesar AccountingService::getBukuBesar(
    qint64 idCoa, const QString &startDate, const QString &endDate)
{
    const std::optional<CoaModel> coa = m_repo.getCoaById(idCoa);
    if (!coa)
        throw DbError(QStringLiteral("Akun tidak ditemukan"));
    using posting::number;
    const bool debitNormal = isDebitNormal(*coa);
    BukuBesar b;
    b.coa = *coa;
    const BaseAkuntansiRepository::SaldoAwal opening = m_repo.getSaldoAwalCoa(idCoa, startDate);
    // Positive means a balance on the account's normal side: debit 500 and credit 200 open at 300
    // for a debit-normal account, at -300 for a credit-normal one.
    b.saldoAwal = debitNormal ? opening.debit - opening.kredit : opening.kredit - opening.debit;
    double running = b.saldoAwal;
    b.mutasi = m_repo.getBukuBesarMutasiTable(idCoa, endDate, startDate);
    const int debitColumn = b.mutasi.columnIndex(key("debit"));
    const int kreditColumn = b.mutasi.columnIndex(key("kredit"));
    const int runningColumn = b.mutasi.addColumn(QStringLiteral("saldo_berjalan"));
    for (qsizetype i = 0; i < b.mutasi.rowCount(); ++i) {
        const double d = number(b.mutasi.cell(i, debitColumn));
        const double k = number(b.mutasi.cell(i, kreditColumn));
        running += debitNormal ? d - k : k - d;
        b.mutasi.setCell(i, runningColumn, running);
        b.totalDebit += d;
        b.totalKredit += k;
    }
    b.saldoAkhir = running;
    return b;
}

AccountingService::NeracaSaldo AccountingService::getNeracaSaldo(const QString &asOfDate)
{
    NeracaSaldo n;
    n.asOfDate = asOfDate;
    const QHash<qint64, BaseAkuntansiRepository::SaldoAwal> sums = m_repo.getSaldoPerCoa(asOfDate);
    for (const CoaModel &a : m_repo.getAllCoa()) {
        if (!a.id)
            continue;
        const BaseAkuntansiRepository::SaldoAwal s = sums.value(*a.id);
        // Tests the two sides, not the net, so an account whose debits and credits cancel out
        // stays listed with 0.
        if (s.debit <= 0 && s.kredit <= 0)
            continue;
        NeracaSaldoRow row;
        row.coa = a;
        const double net = isDebitNormal(a) ? s.debit - s.kredit : s.kredit - s.debit;
        // A negative net moves to the opposite column, keeping both columns free of negatives: a
        // debit-normal account with debit 100 and credit 150 nets -50 and shows 50 under credit.
        const bool onDebit = isDebitNormal(a) == (net >= 0);
        (onDebit ? row.debit : row.kredit) = std::abs(net);
        n.totalDebit += row.debit;
        n.totalKredit += row.kredit;
        n.accounts.append(row);
    }
    n.selisih = std::abs(n.totalDebit - n.totalKredit);
    // Differences below one currency unit pass as rounding: 0.4 is balanced, 1.0 is not.
    n.isBalanced = n.selisih < 1;
    return n;
}

namespace {

using Sums = QHash<qint64, BaseAkuntansiRepository::SaldoAwal>;

// Type names must match exactly, including case; accounts of other types are left out. The dates
// are only copied into the result, so the caller must pass sums already limited to that period.
AccountingService::LabaRugi labaRugiOf(
    const QList<CoaModel> &accounts, const Sums &sums, const QString &startDate, const QString &endDate)
{
    AccountingService::LabaRugi l;
    l.startDate = startDate;
    l.endDate = endDate;
    for (const CoaModel &a : accounts) {
        QList<AccountingService::SectionRow> *list = nullptr;
        double *total = nullptr;
        if (a.tipe == QLatin1String("PENDAPATAN")) {
            list = &l.pendapatanList;
            total = &l.totalPendapatan;
        } else if (a.tipe == QLatin1String("HPP")) {
            list = &l.hppList;
            total = &l.totalHpp;
        } else if (a.tipe == QLatin1String("BEBAN")) {
            list = &l.bebanList;
            total = &l.totalBeban;
        }
        if (!a.id || !list)
            continue;
        const BaseAkuntansiRepository::SaldoAwal s = sums.value(*a.id);
        // Revenue counts credit minus debit, costs the reverse, whatever the account's own normal
        // side says.
        const double nominal = list == &l.pendapatanList ? s.kredit - s.debit : s.debit - s.kredit;
        if (std::abs(nominal) > 0.001) {
            list->append({ a, nominal });
            *total += nominal;
        }
    }
    l.labaKotor = l.totalPendapatan - l.totalHpp;
    l.labaBersih = l.totalPendapatan - l.totalHpp - l.totalBeban;
    return l;
}

} // namespace

AccountingService::LabaRugi AccountingService::getLaporanLabaRugi(const QString &startDate, const QString &endDate)
{
    // The repository takes the end date first, then the start.
    const Sums sums = m_repo.getSaldoPerCoa(endDate, startDate);
    return labaRugiOf(m_repo.getAllCoa(), sums, startDate, endDate);
}

AccountingService::Neraca AccountingService::getLaporanNeraca(const QString &asOfDate)
{
    Neraca n;
    n.asOfDate = asOfDate;
    const QList<CoaModel> accounts = m_repo.getAllCoa();
    const Sums sums = m_repo.getSaldoPerCoa(asOfDate);
    // The earnings count from 2000 on; with no older lines (the usual case)
    // those are the sums just read, so the journal is read once.
    const bool older = !m_repo.getJurnalList(QString(), QStringLiteral("1999-12-31"), QString(), 1).isEmpty();
    const Sums since2000 = older ? m_repo.getSaldoPerCoa(asOfDate, QStringLiteral("2000-01-01")) : sums;
    const double earnings = labaRugiOf(accounts, since2000, QStringLiteral("2000-01-01"), asOfDate).labaBersih;
    for (const CoaModel &a : accounts) {
        QList<SectionRow> *list = nullptr;
        double *total = nullptr;
        if (a.tipe == QLatin1String("ASET")) {
            list = &n.asetList;
            total = &n.totalAset;
        } else if (a.tipe == QLatin1String("KEWAJIBAN")) {
            list = &n.liabilitasList;
            total = &n.totalLiabilitas;
        } else if (a.tipe == QLatin1String("EKUITAS")) {
            list = &n.ekuitasList;
            total = &n.totalEkuitas;
        }
        if (!a.id || !list)
            continue;
        const BaseAkuntansiRepository::SaldoAwal s = sums.value(*a.id);
        // An equity account with a debit balance comes out negative and lowers the total: owner
        // drawings of 200 add -200.
        const double nominal = list == &n.asetList ? s.debit - s.kredit : s.kredit - s.debit;
        if (std::abs(nominal) > 0.001) {
            list->append({ a, nominal });
            *total += nominal;
        }
    }
    // Revenue and cost accounts fall in none of the three sections, so their net must enter here
    // or the sides would differ by it: a cash sale of 100 raises assets by 100 and is matched by
    // this row. A loss enters as a negative amount.
    if (std::abs(earnings) > 0.001) {
        CoaModel current;
        current.kodeAkun = QStringLiteral("3-1003");
        current.namaAkun = QStringLiteral("Laba Periode Berjalan");
        current.tipe = QStringLiteral("EKUITAS");
        current.saldoNormal = QStringLiteral("KREDIT");
        n.ekuitasList.append({ current, earnings });
        n.totalEkuitas += earnings;
    }
    n.totalLiabilitasEkuitas = n.totalLiabilitas + n.totalEkuitas;
    n.selisih = std::abs(n.totalAset - n.totalLiabilitasEkuitas);
    n.isBalanced = n.selisih < 1;
    return n;
}
