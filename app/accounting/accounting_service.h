#pragma once

#include "database/database_source.h"
#include "repositories/base/base_akuntansi_repository.h"
#include "repositories/base/cash_type.h"

#include <QList>
#include <QString>

// The books: posting of the stored business rows into balanced vouchers, the
// rental-fine voucher, and the four statements computed from the journal
// lines. Keeps nothing between calls.
class AccountingService {
public:
    // Vouchers written by one posting run, per source kind. Fine vouchers are
    // not counted.
    struct SyncResult {
        int penjualan = 0;
        int pembelian = 0;
        int biaya = 0;
        int hutang = 0;
        int konsinyasi = 0;
        int tabungan = 0;
        int retur = 0; // sale and purchase returns
        int persediaan = 0; // stock counts and consignment goods given back
        int total() const
        {
            return penjualan + pembelian + biaya + hutang + konsinyasi + tabungan + retur + persediaan;
        }
    };

    struct BukuBesar {
        CoaModel coa;
        double saldoAwal = 0.0;
        double totalDebit = 0.0;
        double totalKredit = 0.0;
        double saldoAkhir = 0.0;
        RowTable mutasi; // the repository's lines with a `saldo_berjalan` column added
    };

    struct NeracaSaldoRow {
        CoaModel coa;
        double debit = 0.0;
        double kredit = 0.0;
    };
    struct NeracaSaldo {
        QString asOfDate;
        QList<NeracaSaldoRow> accounts;
        double totalDebit = 0.0;
        double totalKredit = 0.0;
        bool isBalanced = true;
        double selisih = 0.0;
    };

    struct SectionRow {
        CoaModel coa;
        double nominal = 0.0;
    };
    struct LabaRugi {
        QString startDate;
        QString endDate;
        QList<SectionRow> pendapatanList;
        double totalPendapatan = 0.0;
        QList<SectionRow> hppList;
        double totalHpp = 0.0;
        double labaKotor = 0.0;
        QList<SectionRow> bebanList;
        double totalBeban = 0.0;
        double labaBersih = 0.0;
    };
    struct Neraca {
        QString asOfDate;
        QList<SectionRow> asetList;
        double totalAset = 0.0;
        QList<SectionRow> liabilitasList;
        double totalLiabilitas = 0.0;
        QList<SectionRow> ekuitasList; // the current-earnings row last
        double totalEkuitas = 0.0;
        double totalLiabilitasEkuitas = 0.0;
        bool isBalanced = true;
        double selisih = 0.0;
    };

    // `source` is the handle the repository writes to: the posted rows and
    // their journals always live in the same database.
    AccountingService(BaseAkuntansiRepository &repository, DatabaseSource source);

    // Posts every source row that has no voucher yet, whatever its id or
    // the order rows were committed in; a row skipped for an unreadable date
    // or an amount of 0 is looked at again on every run. Writes in batches
    // of one transaction each; a failure throws DbError and leaves the
    // batches written before it, and a rerun goes on from there without
    // writing anything twice.
    SyncResult syncTransactionsToJournal();

    // What a rental return charged (fine and extra charge) as a voucher of
    // its own, once per sale and only after the sale's voucher. Dated by the
    // return time ("" reads the sale's return time, else today). Never
    // throws: a failure is logged, and the next posting run writes it.
    void recordReturnSewaJournal(qint64 idPenjualan, const QString &jenisKas, const QString &noFaktur, double denda,
        const QString &waktuKembali = {});

    // Dates are "yyyy-MM-dd". getBukuBesar throws "Akun tidak ditemukan" for
    // an unknown account; repository errors pass through.
    BukuBesar getBukuBesar(qint64 idCoa, const QString &startDate, const QString &endDate);
    NeracaSaldo getNeracaSaldo(const QString &asOfDate);
    LabaRugi getLaporanLabaRugi(const QString &startDate, const QString &endDate);
    Neraca getLaporanNeraca(const QString &asOfDate);

    // The cash account of a cash type, for every source kind: the shop's
    // drawer (`CashType::Drawer::of`) posts to the cash account. "Split" names
    // none: a split payment is posted part by part on the parts' accounts.
    static QString cashAccountCode(const QString &jenisKas, const CashType::Drawer &drawer = CashType::Drawer());
    // The expense account of an expense category.
    static QString expenseAccountCode(const QString &kategori);
    // Category of the expense row a consignment payout mirrors; the payout is
    // posted, the mirror is not.
    static QString mirrorExpenseCategory();

    // Vouchers per batch transaction (tests make it small).
    void setBatchSize(int vouchers) { m_batchSize = std::max(1, vouchers); }

private:
    // One run of the posting, under the locks of syncTransactionsToJournal.
    SyncResult postUnposted();

    BaseAkuntansiRepository &m_repo;
    DatabaseSource m_source;
    int m_batchSize = 2000;
};
