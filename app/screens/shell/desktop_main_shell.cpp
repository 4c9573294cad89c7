/*
 * Builds the main window content: a rail of buttons on the left and one screen at a time on the
 * right. A click goes to select(), which stores the index, has updateRail() redraw the buttons and
 * has showSelected() replace the content. The index is the shared key: it is the position in
 * destinations(), the position in m_buttons and the case in showSelected(), so these three must
 * stay in step. Theme changes and the engine name read after start also end in updateRail().
 */
#include "desktop_main_shell.h"

#include "checkout_scope.h"
#include "desktop_master_data_workspace.h"
#include "desktop_page_wrapper.h"
#include "desktop_reports_workspace.h"
#include "desktop_settings_workspace.h"
#include "desktop_stok_workspace.h"
#include "helpers/theme_provider.h"
#include "screen_catalog.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Leaves room for the widest item on the rail, the engine badge at 44 pixels.
const int kRailWidth = 50;
const int kFadeMs = 180;

// Narrower than the rail, so the line stands free of both edges when centred.
QFrame *shortDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedWidth(28);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,90);"));
    return line;
}

} // namespace

// Built once and kept for the life of the program, so references into it stay valid. The third
// text is what updateRail() passes to ScreenCatalog::mayOpen(); showSelected() names its screens
// itself, so a change of screen has to be made in both places.
const QList<DesktopMainShell::Destination> &DesktopMainShell::destinations()
{
    static const QList<Destination> list = {
        { QStringLiteral("Zorvo / POS"), QStringLiteral("shopping_cart"), QStringLiteral("PenjualanLandscapePage") },
        { QStringLiteral("Riwayat Transaksi"), QStringLiteral("receipt_long"), QStringLiteral("RiwayatPenjualanPage") },
        { QStringLiteral("Produk & Data Induk"), QStringLiteral("inventory_2"),
            QStringLiteral("DesktopMasterDataWorkspace") },
        { QStringLiteral("Stok & Inventori"), QStringLiteral("warehouse"), QStringLiteral("DesktopStokWorkspace") },
        { QStringLiteral("Laporan Toko"), QStringLiteral("bar_chart"), QStringLiteral("DesktopReportsWorkspace") },
        { QStringLiteral("Pelanggan & Kasbon"), QStringLiteral("groups"), QStringLiteral("HutangPage") },
        { QStringLiteral("Akuntansi PRO"), QStringLiteral("account_balance_wallet"),
            QStringLiteral("AkuntansiHubPage") },
        { QStringLiteral("Pantau Cabang"), QStringLiteral("storefront"), QStringLiteral("PantauCabangPage") },
        { QStringLiteral("Dashboard Ringkas"), QStringLiteral("dashboard"), QStringLiteral("HomePage") },
        { QStringLiteral("Semua Menu"), QStringLiteral("grid_view"), QStringLiteral("MenuPage") },
        { QStringLiteral("Pengaturan"), QStringLiteral("settings"), QStringLiteral("DesktopSettingsWorkspace") },
    };
    return list;
}

DesktopMainShell::DesktopMainShell(const AppConfig &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("DesktopMainShell"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The rail comes first because updateRail() below works on the buttons and the engine badge
    // that buildRail() creates. In the same way m_contentLayout must exist before showSelected()
    // adds a screen to it.
    layout->addWidget(buildRail());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,90);"));
    layout->addWidget(divider);
    auto *contentArea = new QWidget(this);
    contentArea->setObjectName(QStringLiteral("shellContentArea"));
    m_contentLayout = new QVBoxLayout(contentArea);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contentArea, 1);

    updateRail();
    showSelected();
    // A change of theme recolours the rail at once.
    if (ThemeProvider *theme = LiveTheme::provider()) {
        // The mark gets its colour in buildRail() and is not touched by updateRail(), so it is
        // looked up by object name and styled again here.
        connect(theme, &ThemeProvider::changed, this, [this] {
            if (auto *mark = findChild<QToolButton *>(QStringLiteral("railAppMark")))
                mark->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 10px; border: none; }")
                                        .arg(LiveTheme::primary().name()));
            refreshUserBadge();
            updateRail();
        });
    }
    // The engine name is read once, after start.
    QTimer::singleShot(0, this, &DesktopMainShell::readEngine);
}

QWidget *DesktopMainShell::buildRail()
{
    auto *rail = new QFrame(this);
    rail->setObjectName(QStringLiteral("shellRail"));
    rail->setFixedWidth(kRailWidth);
    // QColor lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    rail->setStyleSheet(dark ? QStringLiteral("#shellRail { background: #1E1E1E; }")
                             : QStringLiteral("#shellRail { background: #FAFAFA; }"));
    auto *layout = new QVBoxLayout(rail);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(6);

    auto *mark = new QToolButton(rail);
    mark->setObjectName(QStringLiteral("railAppMark"));
    mark->setToolTip(QStringLiteral("Zorvo Offline Pro Desktop"));
    mark->setIcon(Icons::icon(QStringLiteral("point_of_sale"), Qt::white, 24));
    mark->setIconSize(QSize(24, 24));
    mark->setFixedSize(38, 38);
    mark->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 10px; border: none; }")
                            .arg(LiveTheme::primary().name()));
    // A second way to destination 0, the sales screen, besides its own button.
    connect(mark, &QToolButton::clicked, this, [this] { select(0); });
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    layout->addWidget(shortDivider(rail), 0, Qt::AlignHCenter);

    // Destinations 0 to 9 scroll when the window is too low, without a bar.
    auto *scroll = new QScrollArea(rail);
    scroll->setObjectName(QStringLiteral("railScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clears the background of the scroll area and of the widgets within it, so the colour of the
    // rail shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *column = new QWidget(scroll);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(4);
    for (int i = 0; i <= 9; ++i)
        columnLayout->addWidget(buildDestinationButton(i), 0, Qt::AlignHCenter);
    columnLayout->addStretch();
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);

    layout->addWidget(shortDivider(rail), 0, Qt::AlignHCenter);
    m_engineBadge = new QToolButton(rail);
    m_engineBadge->setObjectName(QStringLiteral("railEngineBadge"));
    m_engineBadge->setFixedWidth(44);
    // Leads to destination 10, the settings, like the button placed right below it.
    connect(m_engineBadge, &QToolButton::clicked, this, [this] { select(10); });
    layout->addWidget(m_engineBadge, 0, Qt::AlignHCenter);
    layout->addWidget(buildDestinationButton(10), 0, Qt::AlignHCenter);

    m_userBadge = new QLabel(rail);
    m_userBadge->setObjectName(QStringLiteral("railUserBadge"));
    m_userBadge->setFixedSize(32, 32);
    m_userBadge->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_userBadge, 0, Qt::AlignHCenter);
    // Needs m_userBadge, so it comes after the label is made.
    refreshUserBadge();
    return rail;
}

// Makes the button for one position in destinations() and records it in m_buttons. The index must
// be valid, as at() does not accept one outside the list. Colours and checked state are left to
// updateRail().
QToolButton *DesktopMainShell::buildDestinationButton(int index)
{
    const Destination &d = destinations().at(index);
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("railDestination%1").arg(index));
    button->setToolTip(d.label);
    // The icon name is kept on the button because updateRail() draws the icon anew in another
    // colour with each change of state.
    button->setProperty("destinationIcon", d.icon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(22, 22));
    connect(button, &QToolButton::clicked, this, [this, index] { select(index); });
    // The list grows to fit the index: building 10 after 0 to 9 takes it from 10 to 11 entries.
    // Building in rising order without gaps matters, because a skipped index would leave a null
    // pointer that updateRail() then uses.
    if (m_buttons.size() <= index)
        m_buttons.resize(index + 1);
    m_buttons[index] = button;
    return button;
}

// Runs from the event loop after the constructor has returned. Until then m_engineName holds its
// default "sqlite", and that is what the badge shows.
void DesktopMainShell::readEngine()
{
    m_engineName = AppRegistry::storedEngine();
    updateRail();
}

void DesktopMainShell::refreshUserBadge()
{
    const auto &user = AuthService::currentUser();
    const QString fullName = user ? user->fullName : QString();
    // "budi" gives "B". No user, or a user with an empty name, gives "Z".
    const QString letter = fullName.isEmpty() ? QStringLiteral("Z") : fullName.left(1).toUpper();
    m_userBadge->setText(letter);
    m_userBadge->setToolTip(user ? fullName : QStringLiteral("Admin Zorvo"));
    m_userBadge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 16px; font-weight: bold;")
                                   .arg(LiveTheme::primary().name()));
}

// Sets every button and the engine badge from the present index, rights, theme colour and engine
// name, so it can be called after a change to any of them. An index outside the list simply leaves
// no button lit.
void DesktopMainShell::updateRail()
{
    const QColor primary = LiveTheme::primary();
    const QColor muted(0x90, 0x90, 0x90);
    for (int i = 0; i < m_buttons.size(); ++i) {
        QToolButton *b = m_buttons.at(i);
        const bool on = i == m_selectedIndex;
        b->setChecked(on);
        // A destination whose own screen the user may not open says so; the
        // workspaces mark their entries themselves.
        const Destination &d = destinations().at(i);
        // Asked anew on each call, so the marks follow the rights as they stand at that moment. A
        // locked button stays enabled, and a click still goes to select().
        const bool locked = !ScreenCatalog::mayOpen(d.screen);
        b->setProperty("locked", locked);
        b->setToolTip(locked ? QString(d.label + QStringLiteral(" (Akses terbatas)")) : d.label);
        // Being selected wins over being locked: the icon takes the primary colour when selected,
        // else light grey when locked, else the darker grey.
        b->setIcon(Icons::icon(
            b->property("destinationIcon").toString(), on ? primary : (locked ? QColor(0xC8, 0xC8, 0xC8) : muted), 22));
        QColor tint = primary;
        // 36 of 255 is about 14 percent, a light wash of the primary colour behind the icon.
        tint.setAlpha(36);
        b->setStyleSheet(on ? QStringLiteral("QToolButton { background: rgba(%1,%2,%3,%4); border-radius: 10px; "
                                             "border: none; }")
                                  .arg(tint.red())
                                  .arg(tint.green())
                                  .arg(tint.blue())
                                  .arg(tint.alpha())
                            : QStringLiteral("QToolButton { background: transparent; border: none; }"));
    }
    // Every name other than exactly "mysql" gets the SQLite text and the teal colour, while the
    // tooltip shows the stored name itself in capitals.
    const bool mysql = m_engineName == QLatin1String("mysql");
    m_engineBadge->setText(mysql ? QStringLiteral("MySQL") : QStringLiteral("SQLite"));
    m_engineBadge->setToolTip(QStringLiteral("Mesin Database: ") + m_engineName.toUpper());
    m_engineBadge->setProperty("badgeColor", mysql ? QStringLiteral("blue") : QStringLiteral("teal"));
    const QString colour = mysql ? QStringLiteral("#1E88E5") : QStringLiteral("#00897B");
    m_engineBadge->setStyleSheet(QStringLiteral("QToolButton { color: white; background: %1; border-radius: 6px; "
                                                "border: none; font-size: 9px; font-weight: bold; padding: 2px; }")
                                     .arg(colour));
}

void DesktopMainShell::select(int index)
{
    // m_content is a QPointer and turns null if the screen was destroyed, so choosing the same
    // destination then builds it again.
    if (index == m_selectedIndex && m_content)
        return;
    // Stored before the two calls below, as both read the index from the member and not from an
    // argument.
    m_selectedIndex = index;
    updateRail();
    showSelected();
}

void DesktopMainShell::showSelected()
{
    // The old screen goes with all its state; the new one fades in.
    if (m_content) {
        // Hidden at once so that it takes no room in the layout beside the new screen.
        // deleteLater() waits for the event loop, so a handler of the old screen that led here can
        // still finish.
        m_content->hide();
        m_content->deleteLater();
    }
    // `content` is what goes into the layout and `screen` is the destination's own widget. They
    // are the same unless a page wrapper or a checkout scope stands around the screen.
    QWidget *screen = nullptr;
    QWidget *content = nullptr;
    // Creates the named screen and puts it in a page wrapper, setting both variables for the code
    // after the switch.
    auto framed = [&](const QString &name, qreal maxWidth, const QMargins &spacing, bool fullWidth) {
        screen = ScreenCatalog::create(name);
        content = new DesktopPageWrapper(screen, maxWidth, spacing, fullWidth);
    };
    const QMargins centred(20, 16, 20, 16);
    switch (m_selectedIndex) {
    case 0: {
        AppRegistry *registry = AppRegistry::current();
        // CheckoutScope needs a registry for its repositories. Without one the sales page is
        // created bare, and has no scope above it to supply a controller.
        if (registry) {
            auto *scope = new CheckoutScope(*registry);
            screen = scope->page();
            content = scope;
        } else {
            screen = content = ScreenCatalog::create(QStringLiteral("PenjualanLandscapePage"));
        }
        break;
    }
    case 1:
        framed(QStringLiteral("RiwayatPenjualanPage"), 0, QMargins(20, 20, 20, 20), true);
        break;
    case 2:
        screen = content = new DesktopMasterDataWorkspace;
        break;
    case 3:
        screen = content = new DesktopStokWorkspace;
        break;
    case 4:
        screen = content = new DesktopReportsWorkspace;
        break;
    case 5:
        framed(QStringLiteral("HutangPage"), 960, centred, false);
        break;
    case 6:
        screen = content = ScreenCatalog::create(QStringLiteral("AkuntansiHubPage"));
        break;
    case 7:
        framed(QStringLiteral("PantauCabangPage"), 0, QMargins(20, 20, 20, 20), true);
        break;
    case 8:
        framed(QStringLiteral("HomePage"), 1080, centred, false);
        break;
    case 9:
        framed(QStringLiteral("MenuPage"), 1000, centred, false);
        break;
    case 10:
        screen = content = new DesktopSettingsWorkspace;
        break;
    // Gives even an unknown index, such as 11 or -1, a widget, because the code below uses
    // `content` without a null check.
    default: {
        auto *label = new QLabel(QStringLiteral("Halaman tidak ditemukan"));
        label->setObjectName(QStringLiteral("shellNotFound"));
        label->setAlignment(Qt::AlignCenter);
        screen = content = label;
        break;
    }
    }
    // The screens above are made without a parent; adding one to the layout hands it to the
    // content area, which then owns it.
    m_contentLayout->addWidget(content);
    m_content = content;
    m_screen = screen;

    auto *effect = new QGraphicsOpacityEffect(content);
    // Set before the widget is first painted, so the screen does not flash at full strength ahead
    // of the fade.
    effect->setOpacity(0.0);
    content->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", content);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Removing the effect also deletes it, and the screen is then painted directly again instead
    // of through the effect. With `content` as context the connection ends with the screen, so
    // leaving in the middle of a fade does not call into a deleted widget.
    connect(fade, &QPropertyAnimation::finished, content, [content] { content->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
