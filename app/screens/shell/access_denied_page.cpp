/*
 * Builds a page with a refusal notice and a back button, both centred between two stretches. The
 * constructor only lays things out; what depends on where the page sits is settled in showEvent(),
 * once it has its place among other widgets.
 */
#include "access_denied_page.h"

#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/page_back.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AccessDeniedPage::AccessDeniedPage(const QString &screenName, const QString &refusal, QWidget *parent)
    : QWidget(parent)
    , m_screenName(screenName)
    , m_refusal(refusal)
    , m_back(new QPushButton(QStringLiteral("Kembali"), this))
{
    setObjectName(QStringLiteral("accessDeniedPage"));
    setProperty("screenName", screenName);

    m_back->setObjectName(QStringLiteral("accessDeniedBack"));
    m_back->setIcon(Icons::icon(QStringLiteral("arrow_back"), QColor(0x42, 0x42, 0x42), 18));
    // Hidden until showEvent() has looked for a navigator, so the button does not appear where
    // there is nothing to go back to.
    m_back->setVisible(false);
    connect(m_back, &QPushButton::clicked, this, &AccessDeniedPage::backRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(PageBack::refusalNotice(refusal, this));
    layout->addSpacing(16);
    layout->addWidget(m_back, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void AccessDeniedPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pushed on its own it needs a way back; inside a workspace or the shell
    // the list beside it is the way on.
    const AppNavigator *nav = AppNavigator::of(this);
    m_back->setVisible(nav && nav->currentScreen() == this);
    // The flag is set before the toast is raised, so a show event that arrives later, or during
    // the call, does not raise a second one.
    if (!m_toldOnce) {
        m_toldOnce = true;
        AwesomeHelper::error(this, m_refusal);
    }
}
