/*
 * Shows a titled HTML document under a coloured bar with a back button. The constructor builds
 * only the bar and a loading label; the text is fetched and laid out on the first show, so a page
 * that is never opened does not pay for it. Going back is only signalled, and closing the page is
 * up to whoever listens.
 */
#include "document_page.h"

#include "helpers/theme_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

DocumentPage::DocumentPage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout must already be installed, as the bar adds itself to it, and calling this before
    // the body is added puts the bar on top.
    buildTitleBar(title);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("documentBody"));
    auto *loading = new QLabel(QStringLiteral("Memuat..."), m_body);
    loading->setObjectName(QStringLiteral("documentLoading"));
    loading->setAlignment(Qt::AlignCenter);
    // The first widget added to a stack becomes its current one, so the label shows until the
    // document replaces it.
    m_body->addWidget(loading);
    layout->addWidget(m_body, 1);
}

void DocumentPage::buildTitleBar(const QString &title)
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("documentTitleBar"));
    // Without this a plain child widget does not paint its palette's Window colour, and the bar
    // would show its parent's background.
    bar->setAutoFillBackground(true);
    // The same bar colour as every other page: the theme's primary.
    const ThemeData theme = ThemeProvider().themeData();
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, theme.primary);
    pal.setColor(QPalette::WindowText, theme.onPrimary);
    pal.setColor(QPalette::ButtonText, theme.onPrimary);
    bar->setPalette(pal);
    bar->setFixedHeight(56);

    auto *back = new QPushButton(QStringLiteral("←"), bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Kembali"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setFixedSize(44, 44);
    QFont backFont = back->font();
    backFont.setPointSizeF(backFont.pointSizeF() * 1.5);
    back->setFont(backFont);
    // A radius of 22 is half the button's 44 pixels, so the hover shade is a circle.
    back->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; border-radius: 22px; outline: none; }"
                                       "QPushButton:hover { background-color: rgba(255, 255, 255, 40); }")
                            .arg(theme.onPrimary.name()));
    connect(back, &QPushButton::clicked, this, &DocumentPage::backRequested);

    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("documentTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(back);
    row->addWidget(m_title, 1);
    // The cast relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);
}

QString DocumentPage::title() const
{
    return m_title->text();
}

void DocumentPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The browser doubles as the loaded mark: once it exists, later shows keep the text and the
    // reader's scroll position.
    if (!m_browser)
        loadDocument();
}

void DocumentPage::loadDocument()
{
    m_browser = new QTextBrowser(m_body);
    m_browser->setObjectName(QStringLiteral("documentText"));
    // Clicked links are not followed, so the browser never leaves this document.
    m_browser->setOpenLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->document()->setDocumentMargin(24);
    m_browser->setHtml(documentHtml());
    m_body->addWidget(m_browser);
    // Adding a widget does not change the stack's current page; this switch is what hides the
    // loading label.
    m_body->setCurrentWidget(m_browser);
    m_loading = false;
}
