#pragma once

#include "base_transaksi_repository.h"
#include "database/database_source.h"

#include <QHash>
#include <QStringList>

// The sales repository over the database handle, shared by both engines; the
// engine classes override only what differs.
class SqlTransaksiRepository : public BaseTransaksiRepository {
public:
    explicit SqlTransaksiRepository(DatabaseSource source);

    qint64 simpanPenjualan(Row &header, Rows &lines) override;
    void simpanSplitPayment(qint64 idPenjualan, const Rows &entries) override;
    int countFakturByPrefix(const QString &table, const QString &prefix) override;
    void insertKonsumenIfNotExist(const QString &nama, const QString &noHp) override;
    SavedSale simpanPenjualanLengkap(SaleToSave &sale) override;
    SavedSale simpanOpenBillLengkap(SaleToSave &sale) override;

    void reduceStockFromSale(qint64 idPenjualan, const QString &noFaktur, const Rows &items) override;
    int syncMissingStock() override;
    RowTable previewMissingStock() override;

    qint64 simpanOpenBill(Row &header, Rows &lines) override;
    Rows getOpenBills() override;
    void batalOpenBill(qint64 idPenjualan) override;
    void bayarCicilan(
        qint64 idPenjualan, const QString &jenisKas, double jumlah, const QString &writeKey = {}) override;
    void bayarHutangLama(
        const QString &noHp, const QString &jenisKas, double jumlah, const QString &writeKey = {}) override;
    Rows getHutangByNoHp(const QString &noHp) override;

    Rows getRiwayatPenjualan(const QString &keyword, const RiwayatFilter &filter = {}) override;
    RowTable getRiwayatTable(const QString &keyword, const RiwayatFilter &filter = {}) override;
    std::optional<Row> getPenjualanById(qint64 id) override;
    Rows getPenjualanDetail(qint64 idPenjualan) override;
    Rows getPembayaranPenjualan(qint64 idPenjualan) override;
    bool deletePenjualan(qint64 id) override;
    QString deleteRefusal(qint64 id) override;

    Rows loadProdukForZorvo(std::optional<qint64> kategoriId) override;
    RowTable loadProdukTableForZorvo(std::optional<qint64> kategoriId) override;
    RowTable loadStokProduk() override;
    RowTable loadStokProduk(const QList<qint64> &ids) override;
    Rows loadKategori() override;
    std::optional<Row> getProdukById(qint64 id) override;
    QStringList getAvailableImeis(qint64 idProduk) override;
    Rows getAllPekerjaAktif() override;
    Rows getJenisKas(bool onlyActive = true) override;
    Rows getJenisKasList(bool onlyActive = true) override;
    qint64 insertJenisKas(const QString &nama) override;
    void updateJenisKas(qint64 id, const QString &nama) override;
    void setJenisKasActive(qint64 id, bool active) override;
    void setDefaultJenisKasById(qint64 id) override;
    std::optional<qint64> getDefaultJenisKasId() override;
    QString getDefaultJenisKasName() override;

    Rows getDaftarSewa(const QString &status, const QDateTime &startDate = {}, const QDateTime &endDate = {}) override;
    int countActiveSewa() override;
    Rows getUnitSewaMasterList() override;
    Row perpanjangSewa(const PerpanjangSewaInput &input) override;
    void prosesPengembalianSewa(const PengembalianSewaInput &input) override;

protected:
    Database &db() { return m_source(); }

    // Keys the engine adds to a sale header before it is stored.
    virtual void prepareHeader(Row &header) { Q_UNUSED(header) }
    // Highest stored sequence of the prefix plus one. Inside a transaction it
    // also keeps other writers from taking the same number until the end.
    virtual int nextSequence(Database &d, const QString &table, const QString &prefix);
    // Whether a sale already carries this number; inside a transaction the
    // server engine also holds what it read until the end.
    virtual bool fakturTaken(Database &d, const QString &number);
    // Whether a free-text search also looks at the phone number.
    virtual bool searchesPhoneNumber() const { return true; }
    // The history's statement and its arguments.
    QString riwayatSql(Database &d, const QString &keyword, const RiwayatFilter &filter, QVariantList &args,
        const QString &columns = QStringLiteral("*")) const;
    // Whether a failed storing transaction may simply run again: the server
    // gives way to one of two tills that wait on each other's locks.
    virtual bool retryable(const DbError &error) const
    {
        Q_UNUSED(error)
        return false;
    }
    // SQL for the moment a serial number is sold; "?" binds the local time.
    virtual QString serialSoldAtSql() const { return QStringLiteral("?"); }
    // Whether the sale's id is written into the caller's line maps (the local
    // file's way) or only into copies that are stored (the server's way).
    virtual bool writesSaleIdIntoCallerLines() const { return true; }

private:
    // Runs a unit that takes an invoice number; when it is the outermost
    // transaction and the engine says so, a lost lock race runs it again.
    template<typename F> decltype(auto) storing(Database &d, F &&work);
    qint64 insertSale(Database &d, Row &header, Rows &lines, bool markSerials);
    qint64 insertHeader(Database &d, Row &header, const QString &fakturPrefix = {});
    // The sale's lines in one statement; `costs`: the cost the lines of a
    // product are stored with (readStockOut), except rented units.
    void insertLines(Database &d, qint64 id, Rows &lines, bool markSerials, const QHash<qint64, double> &costs);
    void assignInvoiceNumber(Database &d, Row &header);
    void insertSplitParts(Database &d, qint64 idPenjualan, const Rows &entries);
    // `refusePastStock`: a product that refuses selling past its stock is
    // checked against the stock stored now, read under its row lock.
    // `pastStock`: where the products taken below their stock are named.
    void stockOut(Database &d, qint64 idPenjualan, const QString &noFaktur, const Rows &items,
        bool refusePastStock = false, QList<QPair<QString, double>> *pastStock = nullptr);
    // stockOut in two steps, so a sale's lines are written after the
    // products' locked read with the cost their goods leave at: the read
    // (and refusal), then the movements and stock, which also set the cost
    // of lines stored already when `linesStored`.
    struct StockOut;
    StockOut readStockOut(
        Database &d, const Rows &items, bool refusePastStock, QList<QPair<QString, double>> *pastStock);
    // `left`: the stock each product read is left with once moved.
    void writeStockOut(Database &d, const StockOut &out, qint64 idPenjualan, const QString &noFaktur, bool linesStored,
        QHash<qint64, double> *left = nullptr);
    // The held bill (or reloaded sale) a save replaces, locked and compared
    // with what the page read: another till may have taken it.
    void claimReplaced(Database &d, const SaleToSave &sale);
    void cancelOpenBill(Database &d, qint64 idPenjualan);
    // `paidWith`: the sale carrying the payment; its own row is no old debt.
    void payOldDebt(Database &d, const QString &noHp, const QString &jenisKas, double jumlah,
        std::optional<qint64> paidWith = std::nullopt);
    // How a put-back is labelled in the stock ledger.
    struct PutBackLabels {
        QString referensi;
        QString noFaktur; // empty: the sale's own number
        QString keterangan; // followed by " #<id>"
    };
    void putBackStockOf(Database &d, const Row &sale, const PutBackLabels &labels);
    // Takes a held bill or a reloaded sale out before its replacement is
    // stored: its stock back (under `labels`), its serials, savings, old
    // debt paid along, payment parts, lines and row.
    void removeReplaced(Database &d, qint64 idPenjualan, const PutBackLabels &labels);
    // A finished sale reloaded for editing, as it was before the save: where
    // and when its money was taken and how much per cash type.
    struct EditedSale {
        qint64 id = 0;
        QString noFaktur;
        QVariant sessionId, createdBy, tanggal;
        QList<std::pair<QString, double>> took;
    };
    std::optional<EditedSale> readEdited(Database &d, qint64 idPenjualan);
    // What a sale's save put into each cash type: the sale with its parts
    // and change, old debt paid along, change kept as savings.
    QList<std::pair<QString, double>> tookBy(Database &d, qint64 idPenjualan);
    // SavedSale::editCash and editSavings of an edit, once all is stored.
    void tellEdit(Database &d, const EditedSale &old, SavedSale &saved);
    // After the replacement is stored: it keeps the original's shift, user
    // and time, and each cash type's difference is a `penjualan_edit_kas`
    // pair, kept by the original's shift and moved in the editing one.
    void keepEditedMoney(Database &d, const EditedSale &old, const SavedSale &saved, const Row &header);
    QString deleteRefusalOf(Database &d, const Row &sale);
    void reverseSavingsOf(Database &d, qint64 idPenjualan, const QString &why);
    void freeSerialsOf(Database &d, qint64 idPenjualan);
    // The cash type money is booked under: the one named when it exists,
    // otherwise the shop's default.
    QString resolveJenisKas(Database &d, const QString &name);
    // `returnKas`: the cash types that took each returned contract's money
    // at its return, by sale id.
    Row buildSewaRow(const Row &sale, const Rows &lines, const QHash<qint64, QStringList> &returnKas);

    DatabaseSource m_source;
};
