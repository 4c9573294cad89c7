/*
 * Runs a full page that waits for one barcode and reports it through finished(). Camera results
 * and typed lines both go through accept(), while Escape and the bar's back button go through
 * cancel(); the two meet in close(), which emits the result and leaves the page. The flag
 * m_handled stops a second code from being accepted, and m_finished stops a second result from
 * being emitted, also when the page is destroyed without close(). ScannerView only draws and
 * reports its resizes; the page places the widgets that lie on it.
 */
#include "scanner_page.h"

#include "platform/barcode_scanner.h"
#include "products_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QColor kYellow(0xfa, 0xcc, 0x15);
const QColor kAmber(0xff, 0xb3, 0x00);

// The camera area: the aiming square with its corner brackets and the
// sweeping laser line, and over it the hint, the typed-code field and the
// torch button.
class ScannerView : public QWidget {
public:
    explicit ScannerView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("scannerView"));
    }

    void setLaser(double t)
    {
        m_t = t;
        update();
    }

    // Side 0.75 of the width, centred, also where that is taller than the view.
    QRect aimSquare() const
    {
        const int s = int(width() * 0.75);
        // A view of 400 by 600 gives a side of 300 at (50, 150). One of 800 by 500 gives a side of
        // 600 and a top of -50, so the square is cut off above and below.
        return { (width() - s) / 2, (height() - s) / 2, s, s };
    }

    // Set by the page once the child widgets exist. They have no layout, so this call is what
    // places them; until it is set, a resize moves nothing.
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect sq = aimSquare();
        QPen pen(kYellow, 5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const int l = 40;
        // QRect's right() and bottom() lie one pixel inside the real edge, hence the added ones.
        // The order matters to the loop: even indexes are left corners, whose line runs right, and
        // the first two are top corners, whose line runs down.
        const QPoint corners[4] = { sq.topLeft(), sq.topRight() + QPoint(1, 0), sq.bottomLeft() + QPoint(0, 1),
            sq.bottomRight() + QPoint(1, 1) };
        for (int i = 0; i < 4; ++i) {
            const QPoint c = corners[i];
            const int dx = (i % 2 == 0) ? l : -l;
            const int dy = (i < 2) ? l : -l;
            p.drawLine(c, c + QPoint(dx, 0));
            p.drawLine(c, c + QPoint(0, dy));
        }
        QColor red(0xff, 0x17, 0x44);
        red.setAlphaF(0.8f);
        // For a square 300 high the line travels 296 pixels, so at m_t = 1 its 3 pixels end one
        // short of the lower edge.
        const QRectF laser(sq.left() + 10, sq.top() + m_t * (sq.height() - 4), sq.width() - 20, 3);
        QPainterPath path;
        path.addRoundedRect(laser, 4, 4);
        p.fillPath(path, red);
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (onResize)
            onResize();
    }

private:
    double m_t = 0;
};

} // namespace

ScannerPage::ScannerPage(QWidget *parent)
    : QWidget(parent)
    , m_scanner(BarcodeScanner::create(
          { BarcodeScanner::Format::Ean13, BarcodeScanner::Format::Code128, BarcodeScanner::Format::QrCode }))
{
    setObjectName(QStringLiteral("scannerPage"));
    auth_ui::fillBackground(this, Qt::black);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar
        = products_ui::pageBar(QStringLiteral("Scan Barcode"), QStringLiteral("scannerBack"), this, kYellow, Qt::black);
    // The bar's back button leaves through cancel(), so the caller hears of it.
    auto *back = bar->findChild<QToolButton *>(QStringLiteral("scannerBack"));
    // Drops each connection from this button to the page, so it must come before the connect
    // below, which would otherwise be removed too.
    back->disconnect(this);
    connect(back, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { cancel(); }));
    QToolButton *flash = auth_ui::barAction(QStringLiteral("flash_on"), QStringLiteral("Flash"), Qt::black, bar);
    flash->setObjectName(QStringLiteral("scannerFlash"));
    bar->layout()->addWidget(flash);
    column->addWidget(bar);

    auto *view = new ScannerView(this);
    m_view = view;
    column->addWidget(view, 1);

    m_cameraError = new QLabel(view);
    m_cameraError->setObjectName(QStringLiteral("scannerCameraError"));
    m_cameraError->setAlignment(Qt::AlignCenter);
    m_cameraError->setWordWrap(true);
    m_cameraError->setStyleSheet(QStringLiteral("color:#bdbdbd;background:transparent;"));

    auto *hint = new QLabel(QStringLiteral("Arahkan kamera ke barcode produk"), view);
    hint->setObjectName(QStringLiteral("scannerHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:white;background:rgba(0,0,0,102);border-radius:10px;padding:8px 14px;"));

    m_input = new QLineEdit(view);
    m_input->setObjectName(QStringLiteral("scannerInput"));
    m_input->setPlaceholderText(QStringLiteral("Ketik atau scan kode, lalu tekan Enter"));
    m_input->setMinimumHeight(40);
    m_input->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:2px solid #FACC15;border-radius:10px;"
                                          "padding:0 10px;}"));

    auto *fab = new QToolButton(view);
    fab->setObjectName(QStringLiteral("scannerTorch"));
    fab->setToolTip(QStringLiteral("Flash"));
    fab->setIcon(Icons::icon(QStringLiteral("flashlight_on"), Qt::black, 26));
    fab->setIconSize(QSize(26, 26));
    fab->setFixedSize(56, 56);
    fab->setCursor(Qt::PointingHandCursor);
    fab->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:28px;}").arg(kAmber.name()));

    // The widths are fixed before adjustSize(), because the height of a wrapped label depends on
    // its width. The field sits 16 below the aiming square unless that is too low: in a view of
    // 400 by 600 it goes to y = 465, and in one of 400 by 300 the limit of height - 120 puts it at
    // 180.
    view->onResize = [view, hint, fab, this] {
        const int w = view->width();
        const int hintWidth = qMin(w - 32, 520);
        hint->setFixedWidth(hintWidth);
        hint->adjustSize();
        hint->move((w - hint->width()) / 2, 40);
        const QRect sq = view->aimSquare();
        const int fieldWidth = qMin(w - 32, 420);
        m_input->setFixedWidth(fieldWidth);
        m_input->move((w - fieldWidth) / 2, qMin(view->height() - 120, sq.bottom() + 16));
        m_cameraError->setFixedWidth(qMax(100, sq.width() - 40));
        m_cameraError->adjustSize();
        m_cameraError->move((w - m_cameraError->width()) / 2, (view->height() - m_cameraError->height()) / 2);
        fab->move(w - 20 - fab->width(), view->height() - 40 - fab->height());
    };

    // One run takes two seconds in one direction. The finished handler turns it round and starts
    // it again, so it goes on until close() calls stop(), which does not emit finished().
    m_laserAnim = new QVariantAnimation(this);
    m_laserAnim->setStartValue(0.0);
    m_laserAnim->setEndValue(1.0);
    m_laserAnim->setDuration(2000);
    connect(m_laserAnim, &QVariantAnimation::valueChanged, view,
        [view](const QVariant &v) { view->setLaser(v.toDouble()); });
    // Down and up again: the direction turns at each end.
    connect(m_laserAnim, &QVariantAnimation::finished, this, [this] {
        m_laserAnim->setDirection(m_laserAnim->direction() == QAbstractAnimation::Forward
                ? QAbstractAnimation::Backward
                : QAbstractAnimation::Forward);
        m_laserAnim->start();
    });
    m_laserAnim->start();

    connect(m_scanner.get(), &BarcodeScanner::detected, this,
        ScreenGuard::slot(this, [this](const QList<BarcodeScanner::Barcode> &codes) {
            // The camera may report again before it has stopped, so later codes are dropped here.
            // Only the first code of a batch counts; if its text is empty, the whole batch is
            // ignored.
            if (m_handled || codes.isEmpty() || codes.first().text.isEmpty())
                return;
            accept(codes.first().text);
        }));
    connect(m_scanner.get(), &BarcodeScanner::failed, this, [this](const QString &error) {
        m_cameraError->setText(error);
        m_cameraError->adjustSize();
    });
    // The bar action and the round button share this slot, so either one can undo what the other
    // switched.
    auto torch = ScreenGuard::slot(this, [this] { m_scanner->toggleTorch(); });
    connect(flash, &QToolButton::clicked, this, torch);
    connect(fab, &QToolButton::clicked, this, torch);
    connect(m_input, &QLineEdit::returnPressed, this, ScreenGuard::slot(this, [this] {
        // A keyboard-wedge scanner types the code and Enter, as a person would.
        const QString code = m_input->text().trimmed();
        // A line of nothing but spaces is empty after trimming and leaves the page waiting.
        if (!m_handled && !code.isEmpty())
            accept(code);
    }));

    // Started after the signals are connected, so that an error raised during start() still
    // reaches the label.
    m_scanner->start();
    if (!m_scanner->isRunning()) {
        // Without a camera the page still takes a typed or wedge-scanned code.
        hint->setText(QStringLiteral("Kamera tidak tersedia. Scan dengan scanner barcode atau ketik kode, "
                                     "lalu tekan Enter."));
    }
    // A wedge scanner's keys go to the widget with the focus, so the field must have it for the
    // code to arrive.
    m_input->setFocus();
}

// Emits only when close() has not run. The scanner is stopped first, so it is no longer reading
// while the caller handles the result.
ScannerPage::~ScannerPage()
{
    if (m_scanner)
        m_scanner->stop();
    // Closed some other way (the shell's own back): the caller still hears.
    if (!m_finished) {
        m_finished = true;
        emit finished(std::nullopt);
    }
}

// Returns null when `from` has no navigator; no page is made then and `done` is never called. The
// connection ends with `from`, and the pointer check keeps `done` from running once that widget is
// gone.
ScannerPage *ScannerPage::open(QWidget *from, Done done)
{
    AppNavigator *nav = AppNavigator::of(from);
    if (!nav)
        return nullptr;
    auto *page = new ScannerPage;
    QPointer<QWidget> caller(from);
    connect(page, &ScannerPage::finished, from, [caller, done = std::move(done)](const std::optional<QString> &code) {
        if (caller && done)
            done(code);
    });
    nav->push(page);
    // Asked for again after the push, since the constructor ran before the page was placed in the
    // navigator.
    page->m_input->setFocus();
    return page;
}

void ScannerPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScannerPage::accept(const QString &code)
{
    // Set before the scanner stops, so a detection that arrives in the meantime is refused.
    m_handled = true;
    m_scanner->stop();
    close(code);
}

void ScannerPage::cancel()
{
    close(std::nullopt);
}

// The single way out for a code or a cancel; a second call does nothing. The flag is set before
// the signal, so a handler that closes the page again, or the destructor, cannot emit a second
// result. The caller hears the result before the page leaves.
void ScannerPage::close(const std::optional<QString> &code)
{
    if (m_finished)
        return;
    m_finished = true;
    m_laserAnim->stop();
    emit finished(code);
    PageBack::leave(this);
}
