/*
 * Shows a waiting screen, opens the local database once the page is first shown, then swaps in
 * either the next page or the reason for the failure. The first showEvent queues openDatabase on
 * the event loop, and that call adds the outcome to the same stack and sets the state.
 * stateChanged comes last, after the stack and the error text are in place.
 */
#include "startup_page.h"

#include "helpers/db_helper.h"
#include "screens/placeholder_page.h"
#include "widgets/circular_progress.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

StartupPage::StartupPage(const AppConfig &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("startupPage"));
    // A stacked layout makes the first widget added its current one, so the waiting screen needs
    // no explicit selection.
    m_stack->addWidget(buildWaiting());
}

void StartupPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, so the flag keeps the database step
    // to one run per page.
    if (m_started)
        return;
    m_started = true;
    // The open blocks the event loop for a moment on a first start: let the
    // waiting screen reach the window before it begins.
    QTimer::singleShot(0, this, [this] {
        // repaint() paints at once, while update() would only queue a paint that has to wait until
        // the blocking open returns.
        repaint();
        openDatabase();
    });
}

QWidget *StartupPage::buildWaiting()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("startupWaiting"));
    auto *indicator = new CircularProgress(page);
    auto *label = new QLabel(QStringLiteral("Menyiapkan data lokal..."), page);
    label->setObjectName(QStringLiteral("startupWaitingText"));
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

QWidget *StartupPage::buildFailed()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("startupFailed"));
    auto *title = new QLabel(QStringLiteral("Database lokal tidak dapat dibuka"), page);
    title->setObjectName(QStringLiteral("startupFailedTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    m_error = new QLabel(page);
    m_error->setObjectName(QStringLiteral("startupErrorText"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(m_error);
    layout->addStretch();
    return page;
}

QString StartupPage::errorText() const
{
    // The label exists only after buildFailed has run, so until then the text is empty.
    return m_error ? m_error->text() : QString();
}

void StartupPage::openDatabase()
{
    // Runs from the event loop: nothing may escape.
    try {
        DBHelper::database();
        // What follows the database wait is the sign-in wrapper.
        auto *next = new PlaceholderPage(QStringLiteral("AuthWrapper"), QString(), this);
        m_stack->addWidget(next);
        m_stack->setCurrentWidget(next);
        m_state = State::Ready;
    } catch (const std::exception &e) {
        // buildFailed must come first because it creates the m_error label that is filled in
        // below.
        QWidget *failed = buildFailed();
        const auto *db = dynamic_cast<const DbError *>(&e);
        m_error->setText(db ? db->message() : QString::fromUtf8(e.what()));
        m_stack->addWidget(failed);
        m_stack->setCurrentWidget(failed);
        m_state = State::Failed;
    }
    emit stateChanged(m_state);
}
