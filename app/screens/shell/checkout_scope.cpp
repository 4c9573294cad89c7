/*
 * Ties a sales page to a checkout controller with the same lifetime. The page finds its controller
 * by walking up its parents with controllerFor(), so the scope must be an ancestor of the page and
 * the controller must exist first.
 */
#include "checkout_scope.h"

#include "checkout/penjualan_controller.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/base_salesman_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screen_catalog.h"
#include "screens/checkout/checkout_screens.h"
#include "services/app_registry.h"

#include <QVBoxLayout>

CheckoutScope::CheckoutScope(AppRegistry &registry, QWidget *parent)
    : QWidget(parent)
    , m_controller(std::make_unique<PenjualanController>(registry.shared<BaseKasSesiRepository>(),
          registry.shared<BaseKonsumenRepository>(), registry.shared<BaseSalesmanRepository>(),
          registry.shared<BaseTransaksiRepository>(), shopSettingsRefresh(registry)))
    , m_page(nullptr)
{
    setObjectName(QStringLiteral("checkoutScope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created with this scope as parent and after m_controller, so a controllerFor() lookup made
    // during the page's construction already finds it.
    m_page = ScreenCatalog::create(QStringLiteral("PenjualanLandscapePage"), this);
    layout->addWidget(m_page);
}

// Members are destroyed before QWidget deletes its children, so without this delete the controller
// would go first.
CheckoutScope::~CheckoutScope()
{
    // The page goes before the controller it reads.
    delete m_page;
}

// Starts at `widget` itself, so a scope passed in finds its own controller. A null widget goes
// straight to the registry, and the result is null when there is none.
PenjualanController *CheckoutScope::controllerFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<const CheckoutScope *>(w))
            return scope->controller();
    }
    AppRegistry *registry = AppRegistry::current();
    return registry ? &registry->get<PenjualanController>() : nullptr;
}
