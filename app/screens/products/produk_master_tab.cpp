/*
 * Builds a coloured header with action buttons and a three-tab bar above a stack that holds one
 * page at a time. A tab change reaches showTab, which discards the page on show and builds the
 * next one. The QPointers to the physical and rental lists turn null once their page is deleted,
 * and the add and import buttons test them before passing the click on. The rental tab depends on
 * a stored setting: while it is off, a card offers to turn it on, and enableSewaDirectly then
 * swaps that card for the list.
 */
#include "produk_master_tab.h"

#include "products_ui.h"
#include "produk_page.h"
#include "screens/shell/screen_catalog.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The icon is set a second time here so that its pixmap and the button's icon size agree: 24 by
// default, 26 for the add button.
QToolButton *barButton(
    const QString &objectName, const QString &icon, const QString &tip, QWidget *parent, int size = 24)
{
    QToolButton *b = auth_ui::barAction(icon, tip, Qt::white, parent);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, Qt::white, size));
    b->setIconSize(QSize(size, size));
    return b;
}

// The add button's opacity goes from 0.4 to 1.0 and back, a second each way.
void pulse(QWidget *button)
{
    // The button takes ownership of the effect and is the parent of the animation group, so both
    // go away with it and nothing has to stop the endless loop.
    auto *effect = new QGraphicsOpacityEffect(button);
    effect->setOpacity(1.0);
    button->setGraphicsEffect(effect);
    auto *group = new QSequentialAnimationGroup(button);
    // Each leg starts at the value where the other ends, so neither the turn at 1.0 nor the
    // restart at 0.4 makes the opacity jump.
    for (const auto &[from, to] : { std::pair { 0.4, 1.0 }, std::pair { 1.0, 0.4 } }) {
        auto *a = new QPropertyAnimation(effect, "opacity", group);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(1000);
        a->setEasingCurve(QEasingCurve::InOutQuad);
        group->addAnimation(a);
    }
    group->setLoopCount(-1);
    group->start();
}

} // namespace

ProdukMasterTab::ProdukMasterTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("produkMasterTab"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("produkMasterHead"));
    // The frame paints the palette's Window colour only with this switched on; the colour set
    // below would otherwise not show.
    head->setAutoFillBackground(true);
    QPalette pal = head->palette();
    pal.setColor(QPalette::Window, LiveTheme::primary());
    head->setPalette(pal);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(0);
    QFrame *bar = auth_ui::topBar(QStringLiteral("Master Produk"), LiveTheme::primary(), Qt::white, head);
    bar->setObjectName(QStringLiteral("produkMasterBar"));
    // The cast is unchecked: it relies on auth_ui::topBar laying its bar out with a QHBoxLayout.
    auto *barRow = static_cast<QHBoxLayout *>(bar->layout());
    QToolButton *katalog = barButton(QStringLiteral("produkKatalogHarga"), QStringLiteral("menu_book"),
        QStringLiteral("Buat Katalog Harga WA"), bar);
    QToolButton *add = barButton(
        QStringLiteral("produkAdd"), QStringLiteral("add_circle_outline"), QStringLiteral("Tambah Produk"), bar, 26);
    m_import = barButton(
        QStringLiteral("produkImport"), QStringLiteral("upload"), QStringLiteral("Import Produk (CSV/Excel)"), bar);
    // Stays hidden until checkPermissionsAndSettings has looked up the import grant.
    m_import->hide();
    barRow->addWidget(katalog);
    barRow->addWidget(add);
    barRow->addWidget(m_import);
    pulse(add);
    headColumn->addWidget(bar);

    m_tabBar = new QTabBar(head);
    m_tabBar->setObjectName(QStringLiteral("produkMasterTabs"));
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->addTab(QStringLiteral("Produk Toko (Fisik)"));
    m_tabBar->addTab(QStringLiteral("Produk Sewa"));
    m_tabBar->addTab(QStringLiteral("Produk Digital (PPOB)"));
    // An alpha of 153 out of 255 draws the unselected titles in white at 60 percent. They carry a
    // transparent border as thick as the selected tab's white one, so selecting a tab doesn't
    // shift its text.
    m_tabBar->setStyleSheet(
        QStringLiteral("QTabBar::tab{background:transparent;color:rgba(255,255,255,153);padding:10px 16px;"
                       "border:none;border-bottom:3px solid transparent;}"
                       "QTabBar::tab:selected{color:white;border-bottom:3px solid white;font-weight:bold;}"));
    headColumn->addWidget(m_tabBar, 0, Qt::AlignLeft);
    column->addWidget(head);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("produkMasterStack"));
    column->addWidget(m_stack, 1);

    connect(katalog, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        // Without a navigator around this widget the click does nothing.
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(QStringLiteral("KatalogHargaPage")));
    }));
    connect(add, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { handleAddButton(); }));
    connect(m_import, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { triggerImport(); }));
    // Connected only after the tabs were added: QTabBar already emits currentChanged for the first
    // one, when m_stack did not exist yet. That is why tab 0 is shown by hand below.
    connect(m_tabBar, &QTabBar::currentChanged, this, ScreenGuard::slot(this, [this](int i) { showTab(i); }));

    // Has to run after m_import is created, since it sets that button's visibility, and before a
    // rental tab can be built, since showTab reads m_sewaAktif.
    checkPermissionsAndSettings();
    showTab(0);
}

void ProdukMasterTab::checkPermissionsAndSettings()
{
    m_canImport = PermissionService::hasPermission(QStringLiteral("produk"), QStringLiteral("import"));
    // A shop with no stored value counts as having rentals off. The value is read here and kept in
    // m_sewaAktif, so a later change of the setting elsewhere does not reach this widget.
    m_sewaAktif = QSettings().value(QStringLiteral("toko_fitur_sewa"), false).toBool();
    m_import->setVisible(m_canImport);
}

void ProdukMasterTab::showTab(int index)
{
    // Removing a page from the stack does not delete it. The deletion is deferred because this can
    // run inside a click on that very page: the enable button of the rental card leads back here
    // through enableSewaDirectly.
    if (m_shown) {
        m_stack->removeWidget(m_shown);
        m_shown->deleteLater();
    }
    QWidget *page = nullptr;
    if (index == 0) {
        page = m_fisik = new ProdukPage(false, m_stack);
    } else if (index == 1) {
        // The cast gives both branches the common type QWidget*. With rentals off, m_sewa is not
        // assigned, so it doesn't point to the card.
        page = m_sewaAktif ? static_cast<QWidget *>(m_sewa = new ProdukPage(true, m_stack)) : rentalOffView();
    } else {
        page = ScreenCatalog::create(QStringLiteral("PpobKatalogTab"), m_stack);
    }
    m_shown = page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

QWidget *ProdukMasterTab::rentalOffView()
{
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("produkSewaOff"));
    // The holder grows with the viewport, which lets the two stretches centre the card vertically;
    // when the window is too low, the card scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("produkSewaOffHolder"));
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    QFrame *c = auth_ui::card(holder, 420);
    c->setObjectName(QStringLiteral("produkSewaOffCard"));
    c->setFixedWidth(420);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    col->addWidget(
        auth_ui::badge(QStringLiteral("autorenew"), products_ui::kDeepPurple, Qt::white, 64, c), 0, Qt::AlignHCenter);
    QLabel *title = auth_ui::heading(QStringLiteral("Modul Produk Sewa & Rental"), c, 1.2);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Fitur Sewa & Rental belum diaktifkan di Pengaturan Aplikasi. Aktifkan "
                                           "sekarang untuk mulai mengelola unit sewa Anda."),
        c);
    text->setObjectName(QStringLiteral("produkSewaOffText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:#757575;"));
    col->addWidget(text);
    QPushButton *enable
        = auth_ui::mainButton(QStringLiteral("Aktifkan Fitur Sewa Sekarang"), products_ui::kDeepPurple, Qt::white, c);
    enable->setObjectName(QStringLiteral("produkSewaAktifkan"));
    enable->setIcon(Icons::icon(QStringLiteral("check"), Qt::white));
    col->addWidget(enable);
    connect(enable, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { enableSewaDirectly(); }));
    outer->addWidget(c, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

void ProdukMasterTab::enableSewaDirectly()
{
    QSettings().setValue(QStringLiteral("toko_fitur_sewa"), true);
    // Must be set before showTab(1), which reads it to choose between the card and the list. The
    // page is rebuilt only if the rental tab is the current one.
    m_sewaAktif = true;
    if (m_tabBar->currentIndex() == 1)
        showTab(1);
}

void ProdukMasterTab::handleAddButton()
{
    if (m_tabBar->currentIndex() == 1) {
        // Adding a rental unit while the feature is off turns it on first. The tab is rebuilt
        // within that call, so m_sewa already points to the new list when the form is opened.
        if (!m_sewaAktif)
            enableSewaDirectly();
        if (m_sewa)
            m_sewa->showFormTambahProduk();
        return;
    }
    // Covers the other two tabs. On the digital one this pointer is null once the physical list
    // has been deleted, and the click has no effect.
    if (m_fisik)
        m_fisik->showFormTambahProduk();
}

void ProdukMasterTab::triggerImport()
{
    // Import goes through the physical list's page, which hands its own copy of the import grant
    // to the dialog.
    if (m_fisik)
        m_fisik->showImportDialog();
}
