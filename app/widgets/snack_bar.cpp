/*
 * Shows a short message over the bottom centre of a host window, with an optional action button.
 * The static show() finds the host, dismisses the bars already on it, then builds and raises the
 * new one, which watches the host's resizes to keep its place. The timer, the buttons and a
 * replacement all end in dismiss(), which hides the bar at once but leaves its deletion to the
 * event loop. A dismissed bar can therefore still be a child of the host, and the dismissed flag
 * tells it from a live one.
 */
#include "snack_bar.h"

#include "widgets/awesome_helper.h"
#include "widgets/screen_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kMaxWidth = 640;
constexpr int kSideMargin = 16;
constexpr int kBottomMargin = 16;
} // namespace

SnackBar *SnackBar::show(QWidget *context, const QString &text, const Options &options)
{
    QWidget *host = AwesomeHelper::toastHost(context);
    if (!host)
        return nullptr;
    // dismiss() only schedules the deletion, so the pointers in this list stay valid through the
    // loop.
    for (SnackBar *previous : host->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly))
        previous->dismiss();
    auto *bar = new SnackBar(host, text, options);
    // The static show() overloads hide QWidget::show() in this class, so the base version has to
    // be named.
    bar->QFrame::show();
    bar->raise();
    return bar;
}

SnackBar *SnackBar::show(QWidget *context, const QString &text)
{
    return show(context, text, Options {});
}

SnackBar *SnackBar::current(QWidget *context)
{
    QWidget *host = AwesomeHelper::toastHost(context);
    if (!host)
        return nullptr;
    const auto bars = host->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly);
    // Searched from the end, since raise() puts a bar last among the host's children; dismissed
    // bars awaiting deletion are passed over.
    for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
        if (!(*it)->isDismissed())
            return *it;
    }
    return nullptr;
}

SnackBar::SnackBar(QWidget *host, const QString &text, const Options &options)
    : QFrame(host)
    , m_background(options.background)
    , m_durationMs(options.durationMs)
{
    setObjectName(QStringLiteral("snackBar"));
    // HexArgb keeps the alpha channel, so a translucent background works; the default name() would
    // drop it.
    setStyleSheet(QStringLiteral("QFrame#snackBar { background: %1; border-radius: 8px; }")
                      .arg(m_background.name(QColor::HexArgb)));

    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("snackBarText"));
    // Plain text shows a message holding something like "<b>" as it is written, instead of reading
    // it as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: white;"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->addWidget(m_text, 1);

    if (!options.actionText.isEmpty()) {
        m_action = new QPushButton(options.actionText, this);
        m_action->setObjectName(QStringLiteral("snackBarAction"));
        m_action->setFlat(true);
        m_action->setCursor(Qt::PointingHandCursor);
        m_action->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 6px; }")
                .arg(options.actionColor.name()));
        // The bar goes away first; an error of the action is shown over the
        // same window.
        auto guarded = ScreenGuard::slot(
            host,
            [action = options.action] {
                // The action is optional, and calling an empty std::function throws. It was
                // captured by copy because the options are only a reference, gone by the time of a
                // click.
                if (action)
                    action();
            },
            {}, "SnackBar action");
        connect(m_action, &QPushButton::clicked, this, [this, guarded]() mutable {
            dismiss();
            guarded();
        });
        row->addWidget(m_action);
    }
    // Zero or a negative duration starts no timer, so the bar needs a button of its own to close
    // it.
    if (m_durationMs <= 0) {
        auto *close = new QPushButton(QStringLiteral("✕"), this);
        close->setObjectName(QStringLiteral("snackBarDismiss"));
        close->setToolTip(QStringLiteral("Tutup"));
        close->setFlat(true);
        close->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 6px; }"));
        connect(close, &QPushButton::clicked, this, &SnackBar::dismiss);
        row->addWidget(close);
    }

    host->installEventFilter(this);
    // Placed only after the text and buttons are in the layout, as the bar's height is taken from
    // them.
    place();
    if (m_durationMs > 0) {
        m_timer.setSingleShot(true);
        // The default coarse timer may be off by about 5 %, or 200 ms on 4000 ms.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
        m_timer.start(m_durationMs);
    }
}

QString SnackBar::text() const
{
    return m_text->text();
}

QString SnackBar::actionText() const
{
    return m_action ? m_action->text() : QString();
}

void SnackBar::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_timer.stop();
    hide();
    deleteLater();
}

void SnackBar::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // A host 1000 wide leaves 968, capped to 640, so x is 180. A host 400 wide gives 368 at x 16.
    // The minimum of 200 below wins once the host is narrower than 232, and the side margins
    // shrink.
    const int width = qMin(kMaxWidth, host->width() - 2 * kSideMargin);
    setFixedWidth(qMax(200, width));
    // The width has to be fixed first: the wrapped text's height depends on it, and the position
    // below uses that height.
    adjustSize();
    move((host->width() - this->width()) / 2, host->height() - height() - kBottomMargin);
}

// A toast on the same host stands above a shown snack bar; the host's layout
// request tells it to take its place again.
void SnackBar::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Posted, not sent, so the host handles it after this event is done; the event queue owns and
    // deletes the event.
    if (parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

void SnackBar::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    // place() changes only the bar's geometry, so it causes no further host resize. The event is
    // passed on below, and the host still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}
