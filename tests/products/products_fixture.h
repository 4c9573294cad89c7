/*
 * Sets up the running application for the product tests and fills its database. A Session prepares
 * permissions, signs a user in when a role is given and opens the main screen; push then puts a
 * product screen on top and hands it back typed. The free functions write straight to the database
 * that Session::db returns, so a test usually adds its rows before it pushes the screen that reads
 * them.
 */
#pragma once

#include "../shell/shell_fixture.h"
#include "database/database_provider.h"
#include "my_app.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_satuan_repository.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QTest>

namespace zt_products {

using zt_shell::ShellSession;

// The application on the local file with a signed-in user (or nobody for an
// empty role), ready to push the product screens.
class Session {
public:
    explicit Session(const QString &role = QStringLiteral("admin"))
        : session(false)
    {
        app.resize(1280, 720);
        app.show();
        ShellSession::preparePermissions();
        // With an empty role this is skipped and signedIn keeps its initial false.
        if (!role.isEmpty())
            signedIn = ShellSession::signIn(QStringLiteral("user_") + role, role, QStringLiteral("Pengguna ") + role);
        app.pushReplacementNamed(QStringLiteral("/main"));
        ShellSession::settle();
    }

    static Database &db() { return DatabaseProvider::instance().database(); }
    static AppRegistry &registry() { return *AppRegistry::current(); }

    template<class T> T *push(const QString &className)
    {
        app.push(ScreenCatalog::create(className));
        ShellSession::settle();
        // Null when the screen on top is not a T, so callers check the result before using it.
        return qobject_cast<T *>(app.currentScreen());
    }
    // Looks at the current screen's toast host and gives an empty string when there is no toast.
    // Toasts inside a dialog are read through that dialog's own host.
    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(app.currentScreen()));
        return t ? t->message() : QString();
    }

    // Declared before app, so it is built first and destroyed last: the application lives entirely
    // within the session.
    ShellSession session;
    MyApp app { AppConfig {} };
    bool signedIn = false;
};

// Grants the cashier role exactly these "module.action" permissions.
inline void grantToCashier(const QStringList &keys)
{
    // Holds true or false for each permission of the role, so those missing from keys are taken
    // away. A key that matches no permission is ignored.
    QMap<qint64, bool> grants;
    for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
        grants.insert(p.id, keys.contains(p.module + u'.' + p.action));
    PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
    PermissionService::clearCache();
}

inline qint64 addProduk(const Row &values)
{
    Row r { { QStringLiteral("nama"), QStringLiteral("Produk") }, { QStringLiteral("harga_jual"), 10000 },
        { QStringLiteral("harga_modal"), 7000.0 }, { QStringLiteral("kategori_id"), 1 },
        { QStringLiteral("satuan_id"), 1 }, { QStringLiteral("is_sewa"), 0 } };
    // A given value replaces the default of the same name, and a column without a default, such as
    // is_active, is added.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        r.insert(it.key(), it.value());
    return Session::db().insert(QStringLiteral("produk"), r);
}

inline qint64 addKategori(const QString &nama, int active = 1)
{
    return Session::db().insert(QStringLiteral("kategori_produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("is_active"), active } });
}

// A sale of `jumlah` of the product on `tanggal`.
inline qint64 addSale(qint64 produkId, const QString &nama, double jumlah, const QString &tanggal,
    const QString &status = QStringLiteral("completed"), double subtotal = -1)
{
    // Shared by all calls in the process, so invoice numbers do not repeat: INV-T1, INV-T2 and so
    // on.
    static int n = 0;
    Database &d = Session::db();
    const qint64 id = d.insert(QStringLiteral("penjualan"),
        { { QStringLiteral("no_faktur"), QStringLiteral("INV-T%1").arg(++n) }, { QStringLiteral("tanggal"), tanggal },
            { QStringLiteral("total"), 0.0 }, { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("status"), status } });
    // A negative subtotal means 1000 per piece, so a jumlah of 3 gives 3000; an explicit 0 is
    // kept. The sale's own total stays 0 either way.
    d.insert(QStringLiteral("penjualan_detail"),
        { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), produkId },
            { QStringLiteral("nama_produk"), nama }, { QStringLiteral("jumlah"), jumlah },
            { QStringLiteral("harga"), 1000.0 },
            { QStringLiteral("subtotal"), subtotal < 0 ? jumlah * 1000 : subtotal } });
    return id;
}

// An unknown id gives an empty row, whose values read as 0 or empty text.
inline Row produkRow(qint64 id)
{
    return Session::db().queryOne(QStringLiteral("SELECT * FROM produk WHERE id = ?"), { id }).value_or(Row {});
}

} // namespace zt_products
