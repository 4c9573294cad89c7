#pragma once

#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"
#include "helpers/import_helper.h"
#include "helpers/points_helper.h"
#include "helpers/points_rule_engine.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "repositories/base/base_auth_repository.h"
#include "repositories/base/base_poin_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "repositories/base/base_promo_beli_tebus_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "test_case.h"
#include "ui_driver_ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <memory>

namespace zt_shell {

// Every static holder points into `r`. The sign-in wrapper hands
// AuthService a sign-in repository of its own (for the same engine), so a
// check made behind it leaves that one out.
inline bool holdersPointInto(AppRegistry &r, bool includeAuth = true)
{
    return &FakturHelper::repo() == &r.get<BaseTransaksiRepository>()
        && &ImportHelper::repo() == &r.get<BaseProdukRepository>()
        && &PointsHelper::repo() == &r.get<BasePoinRepository>()
        && &PointsRuleEngine::repo() == &r.get<BasePoinRepository>()
        && &PromoBeliTebusHelper::repo() == &r.get<BasePromoBeliTebusRepository>()
        && (!includeAuth || &AuthService::authRepo() == &r.get<BaseAuthRepository>()) && AuditLogger::isInitialized();
}

// On the fresh HOME of a zt::TestCase: a registry for the engine (when asked),
// the permission catalogue with the cashier defaults, and nobody signed in.
// Goes before the case ends, so nothing points into its registry afterwards.
class ShellSession {
public:
    explicit ShellSession(bool withRegistry = true)
    {
        if (withRegistry) {
            registry = std::make_unique<AppRegistry>(QStringLiteral("sqlite"));
            preparePermissions();
        }
    }

    ~ShellSession()
    {
        closeDialogs();
        AuthService::resetForTests();
        registry.reset();
        AuditLogger::resetForTests();
        PermissionService::clearCache();
        settle();
    }

    static void preparePermissions()
    {
        PermissionService::initializeDefaultPermissions();
        PermissionService::clearCache();
        settle();
    }

    // Adds an active user on the engine of the sign-in repository and signs
    // them in; false when the sign-in fails.
    static bool signIn(const QString &username, const QString &role, const QString &fullName)
    {
        AuthService::authRepo().insertUser(
            { { QStringLiteral("username"), username }, { QStringLiteral("full_name"), fullName },
                { QStringLiteral("role"), role }, { QStringLiteral("pin"), QStringLiteral("4321") },
                { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        const bool ok = AuthService::loginWithUsernameAndPIN(username, QStringLiteral("4321"));
        settle();
        return ok;
    }

    // Runs what the event loop has queued: first-frame timers, notifications,
    // deferred deletions.
    static void settle() { zt::ui::settle(); }

    // The top-level dialog with that object name that is shown, or null.
    template<class T = QDialog> static T *openDialog(const QString &name) { return zt::ui::topLevel<T>(name); }

    static void closeDialogs()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w)) {
                d->hide();
                d->deleteLater();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<AppRegistry> registry;
};

} // namespace zt_shell
