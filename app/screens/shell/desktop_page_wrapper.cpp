/*
 * Puts a page into a one-row layout as the wrapper's child, either filling the row or held to a
 * maximum width between two stretches.
 */
#include "desktop_page_wrapper.h"

#include <QHBoxLayout>

DesktopPageWrapper::DesktopPageWrapper(
    QWidget *page, qreal maxWidth, const QMargins &spacing, bool fullWidth, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_maxWidth(maxWidth)
    , m_spacing(spacing)
    , m_fullWidth(fullWidth)
{
    setObjectName(QStringLiteral("desktopPageWrapper"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(spacing);
    layout->setSpacing(0);
    page->setParent(this);
    if (fullWidth) {
        layout->addWidget(page);
        return;
    }
    page->setMaximumWidth(int(maxWidth));
    page->setSizePolicy(QSizePolicy::Expanding, page->sizePolicy().verticalPolicy());
    layout->addStretch(1);
    // At 1000 to 1 the page takes nearly all the width until it reaches its maximum; the side
    // stretches share what is left.
    layout->addWidget(page, 1000);
    layout->addStretch(1);
}
