/*
 * Builds a landing page with two cards, one for product categories and one for units, each showing
 * a count and opening its own list screen when clicked. The constructor has to build both cards
 * first, because buildHubCard fills the label pointers that showCounts writes to. loadCounts reads
 * the two numbers from the repositories and hands over to showCounts, which turns the stored
 * counts and loading flag into text. The numbers are read again when a page opened from a card is
 * destroyed, so changes made there appear on return.
 */
#include "kategori_satuan_hub_page.h"

#include "database/row_values.h"
#include "products_ui.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_satuan_repository.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

KategoriSatuanHubPage::KategoriSatuanHubPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kategoriSatuanHubPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(products_ui::pageBar(
        QStringLiteral("Kategori & Satuan Produk"), QStringLiteral("hubBack"), this, LiveTheme::primary()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 20, 16, 16);
    body->setSpacing(12);
    QLabel *heading = auth_ui::heading(QStringLiteral("Kategori & Satuan"), this, 1.3);
    heading->setObjectName(QStringLiteral("hubHeading"));
    body->addWidget(heading);
    body->addWidget(buildHubCard(QStringLiteral("hubKategori"), QStringLiteral("category"), QColor(0xf4, 0x51, 0x1e),
        QStringLiteral("Daftar Kategori Produk"), QStringLiteral("KategoriPage"), &m_kategoriText));
    body->addWidget(buildHubCard(QStringLiteral("hubSatuan"), QStringLiteral("scale"), products_ui::kTeal,
        QStringLiteral("Daftar Satuan Produk"), QStringLiteral("SatuanPage"), &m_satuanText));
    body->addStretch(1);
    column->addLayout(body, 1);
    // Runs while m_loading is still true, so both subtitles start with "Memuat..." before
    // loadCounts replaces it.
    showCounts();
    loadCounts();
}

// Hands the still empty subtitle label back through `subtitle`, which must not be null; showCounts
// fills in the text later. `screen` is the name passed to ScreenCatalog when the card is clicked.
QWidget *KategoriSatuanHubPage::buildHubCard(const QString &objectName, const QString &icon, const QColor &accent,
    const QString &title, const QString &screen, QLabel **subtitle)
{
    auto *card = new QPushButton(this);
    card->setObjectName(objectName);
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumHeight(84);
    card->setStyleSheet(QStringLiteral("QPushButton#%1{background:white;border:1px solid #e0e0e0;border-radius:14px;"
                                       "text-align:left;}QPushButton#%1:focus{border:2px solid %2;}")
                            .arg(objectName, LiveTheme::primary().name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    QColor bg = accent;
    // The badge background is the icon's own colour at 15 % opacity.
    bg.setAlphaF(0.15f);
    row->addWidget(auth_ui::badge(icon, bg, accent, 48, card));
    auto *texts = new QVBoxLayout;
    auto *t = new QLabel(title, card);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    texts->addWidget(t);
    auto *sub = new QLabel(card);
    sub->setObjectName(objectName + QStringLiteral("Subtitle"));
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color:#757575;"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(card);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 24));
    row->addWidget(chevron);
    *subtitle = sub;
    connect(card, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, screen] {
        // Checked before the page is created, so a click without a navigator does nothing and
        // leaves no page behind without an owner.
        AppNavigator *nav = AppNavigator::of(this);
        if (!nav)
            return;
        QWidget *page = ScreenCatalog::create(screen);
        // Reads null once this hub is being torn down, so a page destroyed along with it triggers
        // no refresh.
        QPointer<KategoriSatuanHubPage> self(this);
        connect(page, &QObject::destroyed, this, [self] {
            if (self)
                ScreenGuard::run(self, [&] { self->loadCounts(); });
        });
        nav->push(page);
    }));
    return card;
}

void KategoriSatuanHubPage::loadCounts()
{
    // The members are assigned only after both reads have succeeded. If either one throws, the
    // previous pair stays, which is 0 and 0 before the first success.
    try {
        // Every category, not the first page of them.
        int kategori = 0;
        for (const Row &r : AppRegistry::current()->get<BaseKategoriRepository>().searchCategories(QString())) {
            // Flags of 1, 0 and 1 give a count of 2.
            if (rowval::intOr(r.value(QStringLiteral("is_active")), 0) == 1)
                ++kategori;
        }
        const int satuan = AppRegistry::current()->get<BaseSatuanRepository>().getSatuanCount();
        m_kategoriCount = kategori;
        m_satuanCount = satuan;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Gagal memuat jumlah kategori/satuan: ") + QString::fromUtf8(e.what());
    }
    // Cleared after a logged failure as well, so the subtitles don't stay on "Memuat...".
    m_loading = false;
    showCounts();
}

// Needs both labels to exist. With m_kategoriCount at 5 the first subtitle begins "5 Kategori
// Tersedia • ".
void KategoriSatuanHubPage::showCounts()
{
    const QString sep = QStringLiteral(" • ");
    m_kategoriText->setText((m_loading ? QStringLiteral("Memuat...")
                                       : QString::number(m_kategoriCount) + QStringLiteral(" Kategori Tersedia"))
        + sep + QStringLiteral("Kelompokkan produk berdasarkan jenis atau varian"));
    m_satuanText->setText(
        (m_loading ? QStringLiteral("Memuat...") : QString::number(m_satuanCount) + QStringLiteral(" Satuan Tersedia"))
        + sep + QStringLiteral("Kelola satuan jual & beli (PCS, KG, DUS, BUNGKUS, dll)"));
}
