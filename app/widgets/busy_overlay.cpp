/*
 * Covers a window with a dimmed mask and a spinner, and keeps user input from reaching that window
 * meanwhile. The static calls find the window of whatever widget they are given and reuse the
 * overlay that is already its child, so a window holds one overlay that is shown and hidden.
 * Blocking is done in eventFilter(), installed on the host for its size and on the application for
 * input. The look comes from one process-wide style, which is read again at each show().
 */
#include "busy_overlay.h"

#include "circular_progress.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

struct StyleState {
    BusyOverlayStyle style;
    bool configured = false;
};

StyleState &styleState()
{
    // Built on first use, so style() gives the defaults even before configLoading() has run.
    static StyleState state;
    return state;
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

void BusyOverlay::configLoading()
{
    StyleState &s = styleState();
    // Starting from a fresh style also puts the mask colour, which is not set below, back to its
    // default.
    s.style = BusyOverlayStyle {};
    s.style.indicator = BusyOverlayStyle::Indicator::Circular;
    s.style.dark = true;
    s.style.blocksInput = true;
    s.configured = true;
}

bool BusyOverlay::isConfigured()
{
    return styleState().configured;
}

const BusyOverlayStyle &BusyOverlay::style()
{
    return styleState().style;
}

void BusyOverlay::resetForTests()
{
    styleState() = StyleState {};
}

BusyOverlay::BusyOverlay(QWidget *host)
    : QWidget(host)
    , m_host(host)
    , m_indicator(new CircularProgress(this))
    , m_label(new QLabel(this))
{
    // of() finds the overlay by this name; if the two differed, each show() would stack another
    // overlay on the window.
    setObjectName(QStringLiteral("busyOverlay"));
    m_label->setObjectName(QStringLiteral("busyOverlayText"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_indicator, 0, Qt::AlignHCenter);
    layout->addWidget(m_label);
    layout->addStretch();
    applyStyle();
    host->installEventFilter(this);
    // A filter on the host sees the host's own events but not those sent to its children. The
    // application filter sees them before delivery, whichever widget they are for.
    qApp->installEventFilter(this);
    hide();
}

BusyOverlay *BusyOverlay::of(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *host = context->window();
    return host->findChild<BusyOverlay *>(QStringLiteral("busyOverlay"), Qt::FindDirectChildrenOnly);
}

BusyOverlay *BusyOverlay::show(QWidget *context, const QString &text)
{
    if (!context)
        return nullptr;
    BusyOverlay *overlay = of(context);
    if (!overlay)
        overlay = new BusyOverlay(context->window());
    overlay->applyStyle();
    overlay->setText(text);
    overlay->coverHost();
    // Qualified because the static show() of this class hides the one from QWidget.
    overlay->QWidget::show();
    overlay->raise();
    overlay->setFocus(Qt::OtherFocusReason);
    return overlay;
}

// The overlay takes the focus in show(), so the earlier focus widget is given it back afterwards;
// the QPointer turns null if that widget is destroyed in between. repaint() draws at once, where
// update() would wait for an event loop that is about to be held up.
BusyOverlay *BusyOverlay::showNow(QWidget *context, const QString &text)
{
    const QPointer<QWidget> focus = QApplication::focusWidget();
    BusyOverlay *overlay = show(context, text);
    if (overlay && focus)
        focus->setFocus(Qt::OtherFocusReason);
    if (overlay)
        overlay->repaint();
    return overlay;
}

// The overlay is hidden and kept for the next show(). Once hidden it fails the visibility test in
// isInputForHost(), and input flows again.
void BusyOverlay::dismiss(QWidget *context)
{
    if (BusyOverlay *overlay = of(context))
        overlay->hide();
}

QString BusyOverlay::text() const
{
    return m_label->text();
}

void BusyOverlay::setText(const QString &text)
{
    m_label->setText(text);
    // A hidden label takes no room in the layout, which leaves the spinner centred alone.
    m_label->setVisible(!text.isEmpty());
}

void BusyOverlay::applyStyle()
{
    const BusyOverlayStyle &s = style();
    const QColor fore = s.dark ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21);
    m_indicator->setColor(fore);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, fore);
    m_label->setPalette(p);
}

void BusyOverlay::coverHost()
{
    setGeometry(m_host->rect());
}

bool BusyOverlay::isInputForHost(QObject *watched, QEvent *event) const
{
    if (!isVisible() || !style().blocksInput || !isUserInput(event->type()))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Comparing windows lets a dialog opened above the host keep working: its widgets report the
    // dialog as their window. Objects that are not widgets pass as well.
    return widget && widget->window() == m_host;
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        coverHost();
    // Swallows every click and key meant for the window while shown, also
    // those that would reach the overlay itself.
    if (isInputForHost(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), style().maskColor);
}
