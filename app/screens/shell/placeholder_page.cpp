/*
 * Lays out a centred notice with a screen's name, its route and a back button that stays hidden
 * until setBackVisible() asks for it. The page never navigates by itself: a click only emits
 * backRequested().
 */
#include "placeholder_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &screenName, const QString &routeName, QWidget *parent)
    : QWidget(parent)
    , m_screenName(screenName)
    , m_routeName(routeName)
    , m_back(new QPushButton(QStringLiteral("Kembali"), this))
{
    setObjectName(QStringLiteral("placeholderPage"));
    // A dynamic property, so code holding a plain QWidget can read the name without casting.
    setProperty("screenName", screenName);

    auto *title = new QLabel(screenName, this);
    title->setObjectName(QStringLiteral("placeholderScreenName"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    title->setFont(f);

    auto *route = new QLabel(routeName, this);
    route->setObjectName(QStringLiteral("placeholderRouteName"));
    route->setAlignment(Qt::AlignCenter);
    // ScreenCatalog passes no route, so this line is hidden there instead of leaving an empty row.
    route->setVisible(!routeName.isEmpty());

    auto *note = new QLabel(QStringLiteral("Halaman ini sedang disiapkan."), this);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setAlignment(Qt::AlignCenter);

    m_back->setObjectName(QStringLiteral("placeholderBackButton"));
    // Hidden explicitly, or it would appear together with the page.
    m_back->setVisible(false);
    connect(m_back, &QPushButton::clicked, this, &PlaceholderPage::backRequested);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(route);
    layout->addWidget(note);
    layout->addSpacing(16);
    layout->addWidget(m_back, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void PlaceholderPage::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}
