// Sells through the checkout controller in a loop on a local file given on
// the command line, printing the id of each sale once it is stored. The
// checkout tests kill it mid-sale.
//   checkout_crash_child <file>
// Each sale: 2 Kopi (product 1), 1 Roti (2), 1 Jasa (3, no stock), for the
// customer on 081234 (id 1), paid 1 000 from savings and the rest in two parts.
#include "checkout/penjualan_controller.h"
#include "database/sqlite_database.h"
#include "helpers/faktur_helper.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_salesman_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "settings/device_settings_service.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DeviceSettingsService::handToStore();
    if (argc < 2)
        return 2;
    try {
        auto db = SqliteDatabase::open(QString::fromLocal8Bit(argv[1]));
        Database *raw = db.get();
        DatabaseSource source = [raw]() -> Database & { return *raw; };
        auto transaksi = std::make_shared<SqliteTransaksiRepository>(source, [] { return QStringLiteral("C-0001"); });
        FakturHelper::setRepo(transaksi.get());
        PenjualanController c(std::make_shared<SqliteKasSesiRepository>(KasSesiDao(source)),
            std::make_shared<SqliteKonsumenRepository>(source), std::make_shared<SqliteSalesmanRepository>(source),
            transaksi, {});
        QObject::connect(&c, &PenjualanController::saved, [](qint64 id, const QString &) {
            std::printf("%lld\n", static_cast<long long>(id));
            std::fflush(stdout);
        });
        QObject::connect(&c, &PenjualanController::notice, [](PenjualanController::Notice kind, const QString &text) {
            if (kind == PenjualanController::Notice::Error)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        c.initIfNeeded();
        for (;;) {
            PenjualanController::TambahArgs two;
            two.jumlah = 2;
            const Row kopi = *transaksi->getProdukById(1);
            const Row roti = *transaksi->getProdukById(2);
            const Row jasa = *transaksi->getProdukById(3);
            if (!c.tambahAtauEditProduk(kopi, two) || !c.tambahAtauEditProduk(roti) || !c.tambahAtauEditProduk(jasa))
                return 4;
            c.setNoHp(QStringLiteral("081234"));
            c.setPakaiTabungan(true);
            c.setNominalTabunganText(QStringLiteral("1.000"));
            const double rest = c.total() - 1000;
            c.setSplitPayment(true,
                { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                      { QStringLiteral("nominal"), rest - 5000 } },
                    { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") },
                        { QStringLiteral("nominal"), 5000.0 } } });
            if (!c.simpanTransaksi(false))
                return 1;
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
