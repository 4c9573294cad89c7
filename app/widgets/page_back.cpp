#include "page_back.h"

#include "widgets/app_navigator.h"
#include "widgets/screen_guard.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>

namespace {

// Shows the arrow whenever its page is shown, as the page's place says.
class ArrowPlace : public QObject {
public:
    ArrowPlace(QAbstractButton *back, QWidget *page)
        : QObject(page)
        , m_back(back)
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_back)
            m_back->setVisible(PageBack::pushed(static_cast<QWidget *>(watched)));
        return false;
    }

private:
    QPointer<QAbstractButton> m_back;
};

} // namespace

namespace PageBack {

bool pushed(const QWidget *page)
{
    const AppNavigator *nav = AppNavigator::of(page);
    return nav && nav->currentScreen() == page;
}

void attach(QAbstractButton *back, QWidget *page)
{
    back->hide();
    new ArrowPlace(back, page);
    QObject::connect(back, &QAbstractButton::clicked, page, ScreenGuard::slot(page, [page] { leave(page); }));
}

void leave(QWidget *page)
{
    if (AppNavigator *nav = AppNavigator::of(page); nav && nav->currentScreen() == page)
        nav->pop();
}

void turnBack(QWidget *page, const QString &refusal)
{
    if (pushed(page)) {
        leave(page);
        return;
    }
    // Every part of the page goes: hidden and disabled, so no button or
    // shortcut of it is left to use.
    for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        child->setEnabled(false);
        child->hide();
    }
    auto *notice = new QLabel(refusal, page);
    notice->setObjectName(QStringLiteral("pageRefusal"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color:#616161;font-size:15px;padding:24px;"));
    if (auto *box = qobject_cast<QBoxLayout *>(page->layout()))
        box->addWidget(notice, 1);
    else if (QLayout *layout = page->layout())
        layout->addWidget(notice);
    else
        notice->setGeometry(page->rect());
    notice->show();
}

} // namespace PageBack
