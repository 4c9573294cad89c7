#pragma once

#include "escpos_builder.h"
#include "printer_role.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// One sale line handed to the thermal documents (keys as stored).
using ReceiptItem = QVariantMap;

// The store header of the documents, from the store profile.
struct InfoToko {
    QString nama;
    QString alamat;
    QString hp;
    QString footer;
    QString logo; // path of the logo image
};

// Everything the customer receipt prints; the caller hands over every value.
struct StrukRequest {
    QList<ReceiptItem> items;
    // What the kitchen slips list when not every item (the kitchen was told
    // of the rest); empty: no kitchen slip.
    std::optional<QList<ReceiptItem>> dapurItems;
    const QList<ReceiptItem> &kitchenItems() const { return dapurItems ? *dapurItems : items; }
    QString customerName;
    QString invoiceNumber;
    QString customerPhone;
    double amountPaid = 0;
    double change = 0;
    double total = 0;

    double bayarHutangLama = 0;
    double bayarTabungan = 0;
    QString catatanNota;
    double dendaSewa = 0;
    QString detailJaminan;
    double diskonFaktur = 0;
    bool forceRangkap = false;
    double hutangLama = 0;
    bool isTransaksiSewa = false;
    QString jenisJaminan;
    std::optional<QString> jenisKas; // absent prints "Tunai"; empty prints nothing
    double kembalianKeTabungan = 0;
    QString namaSalesman;
    bool onlyDapur = false;
    bool onlyKonsumen = false;
    double pajakPersen = 0;
    QList<QVariantMap> paymentDetails; // {jenis_kas, nominal}
    qint64 saldoPoin = 0; // accepted, not printed
    double serviceCharge = 0;
    std::optional<double> sisaSaldoTabungan;
    QString statusSewa;
    double totalPajak = 0;
    QString waktuAmbilSewa; // ISO-8601 texts
    QString waktuKembaliAktual;
    QString waktuKembaliRencana;
    // The sale's own date and time (a reprint); absent or invalid: now.
    QDateTime tanggal;
    // Set by the print operation on a reprint: the moment it prints again.
    QDateTime dicetakUlang;
};

// The till's thermal printing: the roles' saved printers, raw output, the
// cash drawer and every ESC/POS document of the receipt printer. Builders
// are pure (values in, bytes out); the print operations register the
// printer, build, queue one job and report by PrintFeedback. A print
// operation never throws and never waits for paper.
class PrinterHelper {
public:
    PrinterHelper() = delete;

    // --- Printers and raw output ---

    // Registers the saved printer of the role (`isLabel` forces the label
    // role). False when none is saved or registering failed.
    static bool connectToSavedPrinter(PrinterRole role = PrinterRole::Cashier, bool isLabel = false);
    // Queues the bytes for the role; true once queued (false for a USB printer).
    // `done` learns what became of them (PrinterConnectionManager::sendRaw); it
    // is not called when this returns false.
    static bool sendRawBytes(const QByteArray &bytes, PrinterRole role = PrinterRole::Cashier,
        const QString &document = {}, std::function<void(const QString &failure)> done = {});
    static void openCashDrawer();

    // --- Customer receipt, copies and kitchen slip ---

    // True once the receipt's job was handed to the printer. `done` is called
    // once with what became of the receipt: empty when it reached the
    // printer, else why it did not ("Printer tidak merespons (Kasir)"), at
    // once when it never left.
    static bool cetakStruk(const StrukRequest &request, std::function<void(const QString &failure)> done = {});

    struct ReceiptOptions {
        bool isArsipCopy = false;
        bool tampilkanBarcode = false;
    };
    static void buildNotaKonsumenBytes(EscPosBuilder &b, const StrukRequest &r, const InfoToko &toko,
        const QString &date, const QString &time, const ReceiptOptions &options);
    static void buildNotaDapurBytes(EscPosBuilder &b, const QString &catatanNota, const QList<ReceiptItem> &items,
        const QString &time, const QString &customerName, const QString &invoiceNumber, const QString &date);
    static void buildPemisahSobekanBytes(EscPosBuilder &b);
    // The whole job of the receipt printer: receipt and copies, as the
    // settings ask. `autoCut`, `cutMode` and the copy settings are read by
    // cetakStruk and passed in.
    struct CopySettings {
        bool cetakRangkap = false;
        QString formatRangkap = QStringLiteral("dapur");
        int jumlahCopyLengkap = 2;
        bool autoCut = false;
        EscPosBuilder::CutMode cutMode = EscPosBuilder::CutMode::Full;
        bool tampilkanBarcode = false;
    };
    static QByteArray buildMainJob(
        Paper paper, const StrukRequest &r, const InfoToko &toko, const QDateTime &now, const CopySettings &settings);
    static QByteArray buildKitchenJob(
        Paper paper, const StrukRequest &r, const QDateTime &now, const CopySettings &settings);
    static CopySettings readCopySettings();

    // left + spaces + right, at least one space.
    static QString formatKananKiri(const QString &left, const QString &right, int width);
    static InfoToko getInfoToko();

    // --- Stock slips ---

    static void cetakStokMenipis(const QList<QVariantMap> &items, const QString &userName, double defaultThreshold);
    static void cetakDaftarKulakan(const QList<QVariantMap> &items, const QString &supplierName);

    struct SlipFrame {
        Paper paper = Paper::Mm58;
        bool autoCut = false;
        EscPosBuilder::CutMode cutMode = EscPosBuilder::CutMode::Full;
        InfoToko toko;
        QDateTime now;
    };
    static SlipFrame readSlipFrame();
    static QByteArray buildStokMenipisBytes(
        const SlipFrame &f, const QList<QVariantMap> &items, const QString &userName, double defaultThreshold);
    static QByteArray buildDaftarKulakanBytes(
        const SlipFrame &f, const QList<QVariantMap> &items, const QString &supplierName);

    // --- Savings and rental slips ---

    struct TabunganSlip {
        QString catatan;
        QString jenis; // "TARIK" in any case is a withdrawal
        QString metode;
        QString namaPelanggan;
        QString noHp;
        double nominal = 0;
        double saldoAwal = 0;
        double saldoAkhir = 0;
        QString tanggal; // empty: now as "dd/MM/yyyy HH:mm"
    };
    static void cetakBuktiTabungan(const TabunganSlip &slip);
    static QByteArray buildBuktiTabunganBytes(const SlipFrame &f, const TabunganSlip &slip);

    struct PengembalianSlip {
        QString catatan;
        // The contract's lines: units, and the lines without a product that
        // a return charged (listed as charges, never as units).
        QList<ReceiptItem> items;
        QString jenisKas;
        QVariantMap penjualan; // the contract's sale row
        double sisaSewa = 0; // the rest of the rent paid at the return
        double denda = 0; // the fine, when the lines do not carry it yet
        // The extra charge of the return (damage, a lost unit), when the
        // lines do not carry it yet.
        double biayaTambahan = 0;
        QString labelBiayaTambahan;
    };
    static void cetakBuktiPengembalianSewa(const PengembalianSlip &slip);
    static QByteArray buildBuktiPengembalianBytes(const SlipFrame &f, const PengembalianSlip &slip);

    struct PerpanjanganSlip {
        QString catatan;
        QString jatuhTempoBaru;
        QString jenisKas;
        QString labelBiayaTambahan;
        QString namaPenyewa;
        QString namaUnit;
        double bayarTabungan = 0;
        double bayarTunai = 0;
        double biayaTambahan = 0;
        double biayaPerpanjangan = 0;
        double durasiTambah = 0;
        QString noFakturPerpanjangan;
        QString noFakturKontrak;
        QString noHp;
        QString satuanDurasi;
        std::optional<double> saldoTabungan;
    };
    static void cetakBuktiPerpanjanganSewa(const PerpanjanganSlip &slip);
    static QByteArray buildBuktiPerpanjanganBytes(const SlipFrame &f, const PerpanjanganSlip &slip);

    // Shared by the documents of the receipt printer.
    static void storeHeader(EscPosBuilder &b, const InfoToko &toko, bool withLogo, const QString &phonePrefix);
    static void documentEnd(EscPosBuilder &b, bool autoCut, EscPosBuilder::CutMode mode);
    static QImage loadLogo(const QString &path, Paper paper);
};
