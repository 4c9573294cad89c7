#pragma once

#include "../shell/shell_fixture.h"
#include "database/database_provider.h"
#include "my_app.h"
#include "page_load_ui.h"
#include "sales_history/sale_outputs.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QTest>

namespace zt_history {

using zt_shell::ShellSession;

// The application on the local file with a user of `role` signed in.
class Session {
public:
    // Permissions and the sign-in are prepared before the main screen is pushed, so that screen
    // already starts with the user's role. An empty role skips the sign-in and leaves the
    // application without a user from here.
    explicit Session(const QString &role = QStringLiteral("admin"))
        : session(false)
    {
        app.resize(1280, 720);
        app.show();
        ShellSession::preparePermissions();
        if (!role.isEmpty())
            ShellSession::signIn(QStringLiteral("user_") + role, role, QStringLiteral("Pengguna ") + role);
        app.pushReplacementNamed(QStringLiteral("/main"));
        ShellSession::settle();
    }

    static Database &db() { return DatabaseProvider::instance().database(); }

    template<class T> T *push(QWidget *screen)
    {
        // Settles first and then waits for the page's load, so the caller gets a screen with its
        // data in place. The result is null when the screen on top is not a T, which tests should
        // check before using it.
        app.push(screen);
        ShellSession::settle();
        zt::ui::loaded(app.currentScreen());
        return qobject_cast<T *>(app.currentScreen());
    }
    template<class T> T *push(const QString &className) { return push<T>(ScreenCatalog::create(className)); }
    QString toast() const
    {
        // Looks on the current screen only; an empty string means that no toast is showing there.
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(app.currentScreen()));
        return t ? t->message() : QString();
    }

    // Declared before app, so it is built first and destroyed after the application's windows are
    // gone.
    ShellSession session;
    MyApp app { AppConfig {} };
};

// Outputs that record what the screens sent; printing answers `printed`.
class FakeOutputs : public SaleOutputs {
public:
    // Installs itself for the whole process, and the destructor removes whatever is installed, so
    // keep one instance at a time.
    FakeOutputs() { SaleOutputs::install(this); }
    ~FakeOutputs() override { SaleOutputs::install(nullptr); }

    // Set to false to play a failed print; the request is recorded in receipts either way.
    bool printed = true;
    QList<StrukRequest> receipts;
    // One entry per call, each holding the lines of that call.
    QList<QList<QVariantMap>> cupLabels;
    QString imagePath;
    QString imageError;

    bool printReceipt(const StrukRequest &r) override
    {
        receipts << r;
        return printed;
    }
    void printCupLabels(const QList<QVariantMap> &lines, const QString &, const QString &, const QString &) override
    {
        cupLabels << lines;
    }
    QString receiptImage(const ReceiptImageRequest &) override
    {
        // A text in imageError makes the call throw, so a test can follow the screen's error path;
        // otherwise imagePath is returned.
        if (!imageError.isEmpty())
            throw std::runtime_error(imageError.toStdString());
        return imagePath;
    }
    QByteArray receiptPdf(const StrukPdfRequest &) override { return QByteArrayLiteral("%PDF-1.4 test"); }
};

// A sale row with its header values; `values` override the defaults.
inline qint64 addSale(Database &d, const Row &values)
{
    Row r { { QStringLiteral("no_faktur"), QStringLiteral("INV-X") },
        { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:00:00.000") }, { QStringLiteral("total"), 10000.0 },
        { QStringLiteral("bayar"), 10000.0 }, { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("status"), QStringLiteral("completed") } };
    // Inserting under an existing key replaces the default, and other keys become extra columns.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        r.insert(it.key(), it.value());
    return d.insert(QStringLiteral("penjualan"), r);
}

inline qint64 addLine(
    Database &d, qint64 idPenjualan, const QString &nama, double jumlah, double harga, const Row &extra = {})
{
    // The subtotal is worked out from quantity and price, 2 at 5,000 giving 10,000, but extra is
    // applied afterwards and may replace it.
    Row r { { QStringLiteral("id_penjualan"), idPenjualan }, { QStringLiteral("nama_produk"), nama },
        { QStringLiteral("jumlah"), jumlah }, { QStringLiteral("harga"), harga },
        { QStringLiteral("subtotal"), jumlah * harga } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return d.insert(QStringLiteral("penjualan_detail"), r);
}

// A sale marked as debt, where bayar is the part already paid. Status and kembalian keep the
// defaults of addSale().
inline qint64 creditSale(Database &d, const QString &noFaktur, const QString &noHp, const QString &tanggal,
    double total, double bayar, const QString &nama = QStringLiteral("Budi"))
{
    return addSale(d,
        { { QStringLiteral("no_faktur"), noFaktur }, { QStringLiteral("no_hp"), noHp },
            { QStringLiteral("nama"), nama }, { QStringLiteral("tanggal"), tanggal },
            { QStringLiteral("total"), total }, { QStringLiteral("bayar"), bayar },
            { QStringLiteral("is_hutang"), 1 } });
}

} // namespace zt_history
