/*
 * Runs the whole application inside a test, with a signed-in admin, a controllable clock and a
 * fake link opener, and stores rental data for it. A case normally creates FixedClock first and
 * then Session, so the screens read the fixed time from the start and are gone before the clock is
 * released. Session brings the main window up and pushes screens by class name. addUnit and
 * addContract write through the same database and repository that the running application uses, so
 * the registry must already exist when they are called.
 */
#pragma once

#include "../shell/shell_fixture.h"
#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "my_app.h"
#include "platform/platform_plugins.h"
#include "platform/plugin.h"
#include "rentals/sewa_contract.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "widgets/snack_bar.h"

#include <QTest>

namespace zt_rentals {

using zt_shell::ShellSession;

// The rentals screen's clock stands at a fixed moment for as long as this lives.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &at)
        : m_at(at)
    {
        // The callback captures this and reads m_at on every call, so set() moves the time without
        // installing anything again. The object must therefore stay at one address while it is
        // installed.
        SewaContract::setClockForTesting([this] { return m_at; });
    }
    // Replaces the callback, because the old one would read a destroyed object. With two nested
    // clocks, the end of the inner one would also remove the outer one's callback.
    ~FixedClock() { SewaContract::setClockForTesting({}); }
    void set(const QDateTime &at) { m_at = at; }

private:
    QDateTime m_at;
};

// Opens every link it is asked about, unless told it cannot, and keeps them.
class FakeUrlLauncher : public UrlLauncherPlugin {
public:
    bool canOpen = true;
    // Mutable because canLaunch() is const in the interface and still has to record the question.
    mutable QList<QUrl> asked;
    QList<QUrl> launched;

    bool canLaunch(const QUrl &url) const override
    {
        asked << url;
        return canOpen;
    }
    // Reports success whatever canOpen says: a refusal comes from canLaunch() alone, so launched
    // stays empty only if the caller asks first.
    bool launch(const QUrl &url) override
    {
        launched << url;
        return true;
    }
};

class Plugins {
public:
    Plugins()
    {
        auto l = std::make_unique<FakeUrlLauncher>();
        // The raw pointer is taken before the move, after which the registry owns the launcher. It
        // stays usable as long as the registry does.
        launcher = l.get();
        registry.add(std::move(l));
        PlatformPlugins::install(&registry);
    }
    // Uninstalls before the members are destroyed, so the global pointer does not outlive the
    // registry it points to.
    ~Plugins() { PlatformPlugins::install(nullptr); }

    PluginRegistry registry;
    FakeUrlLauncher *launcher = nullptr;
};

// The application on the local file of the case's HOME, an admin signed in.
class Session {
public:
    Session()
        : session(false)
    {
        app.resize(1280, 720);
        app.show();
        ShellSession::preparePermissions();
        ShellSession::signIn(QStringLiteral("user_admin"), QStringLiteral("admin"), QStringLiteral("Pengguna admin"));
        app.pushReplacementNamed(QStringLiteral("/main"));
        ShellSession::settle();
    }

    static Database &db() { return DatabaseProvider::instance().database(); }
    static BaseTransaksiRepository &repo() { return AppRegistry::current()->get<BaseTransaksiRepository>(); }

    // Settles before reading the current screen, and returns null when that screen is not a T, so
    // callers should check the result.
    template<class T> T *push(const QString &className)
    {
        app.push(ScreenCatalog::create(className));
        ShellSession::settle();
        return qobject_cast<T *>(app.currentScreen());
    }
    QString snack() const
    {
        SnackBar *s = SnackBar::current(app.currentScreen());
        // A missing bar and a dismissed one both give an empty string, which lets a case compare
        // against "" to say that no message is showing.
        return s && !s->isDismissed() ? s->text() : QString();
    }

    // Declared before app, so it is built first and destroyed last.
    ShellSession session;
    MyApp app { AppConfig {} };
};

// A rental unit: a product marked is_sewa.
inline qint64 addUnit(const QString &nama, double stock, double harga, const QString &satuan = QStringLiteral("Hari"))
{
    return Session::db().insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), harga },
            { QStringLiteral("harga_modal"), 0.0 }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), stock }, { QStringLiteral("is_sewa"), 1 },
            { QStringLiteral("satuan_durasi_sewa"), satuan }, { QStringLiteral("denda_per_satuan"), 10000.0 } });
}

// The defaults describe a running, fully paid contract for two tents over three days. Designated
// initialisers must name the fields in the order declared here.
struct Contract {
    QString noFaktur;
    QString nama = QStringLiteral("Budi");
    QString noHp = QStringLiteral("081234567");
    QVariant due; // waktu_kembali_rencana; null: none
    QVariant status = QStringLiteral("aktif");
    double total = 300000;
    double bayar = 300000;
    // 0 means no product: the sale line is stored with that id and the stock adjustment in
    // addContract() is skipped.
    qint64 unit = 0;
    QString unitName = QStringLiteral("Tenda Dome");
    QString serial;
    QString satuanDurasi = QStringLiteral("Hari");
};

// A rental sale stored through the sales repository, as the till stores it.
inline qint64 addContract(const Contract &c)
{
    // The debt flag allows 0.1 for rounding: 100000 paid of 300000 is below 299999.9 and gives 1,
    // while 300000 paid gives 0.
    SaleToSave sale;
    sale.header = { { QStringLiteral("no_faktur"), c.noFaktur }, { QStringLiteral("tanggal"), IsoDate::now() },
        { QStringLiteral("total"), c.total }, { QStringLiteral("subtotal"), c.total },
        { QStringLiteral("bayar"), c.bayar }, { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("nama"), c.nama },
        { QStringLiteral("no_hp"), c.noHp }, { QStringLiteral("is_hutang"), c.bayar < c.total - 0.1 ? 1 : 0 },
        { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") },
        { QStringLiteral("status"), QStringLiteral("completed") }, { QStringLiteral("is_transaksi_sewa"), 1 },
        { QStringLiteral("status_sewa"), c.status },
        { QStringLiteral("waktu_ambil_sewa"), QStringLiteral("2026-03-04T09:00:00.000") },
        { QStringLiteral("waktu_kembali_rencana"), c.due }, { QStringLiteral("jenis_jaminan"), QStringLiteral("KTP") },
        { QStringLiteral("detail_jaminan"), QStringLiteral("3201") } };
    // One line of two units at half the total each, so 2 x 150000 matches a subtotal of 300000.
    sale.lines = { { { QStringLiteral("id_produk"), c.unit }, { QStringLiteral("nama_produk"), c.unitName },
        { QStringLiteral("harga"), c.total / 2 }, { QStringLiteral("jumlah"), 2.0 },
        { QStringLiteral("satuan"), QStringLiteral("Unit") }, { QStringLiteral("diskon"), 0.0 },
        { QStringLiteral("subtotal"), c.total }, { QStringLiteral("serial_number"), c.serial },
        { QStringLiteral("harga_modal"), 0.0 }, { QStringLiteral("is_sewa"), 1 },
        { QStringLiteral("durasi_sewa"), 3.0 }, { QStringLiteral("satuan_durasi"), c.satuanDurasi } } };
    // The store refuses renting out more than is in stock: a unit set up
    // with fewer than the contract's two gets what the contract takes.
    if (c.unit > 0)
        Session::db().exec(QStringLiteral("UPDATE produk SET current_stock = 2 WHERE id = ? AND use_stock = 1 "
                                          "AND COALESCE(current_stock, 0) < 2"),
            { c.unit });
    // Has to follow the stock update above: a unit added with stock 1 is raised to 2 first, while
    // one with 5 is left alone.
    return Session::repo().simpanPenjualanLengkap(sale).id;
}

} // namespace zt_rentals
