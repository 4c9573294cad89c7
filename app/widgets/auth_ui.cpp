#include "auth_ui.h"

#include "helpers/theme_provider.h"
#include "widgets/circular_progress.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace auth_ui {

namespace {

void drawGlyph(QPainter &p, Glyph glyph, const QColor &color, qreal s)
{
    QPen pen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const auto r = [s](qreal x, qreal y, qreal w, qreal h) { return QRectF(x * s, y * s, w * s, h * s); };
    const auto pt = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
    switch (glyph) {
    case Glyph::Person:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r(0.32, 0.1, 0.36, 0.36));
        p.drawPie(r(0.14, 0.52, 0.72, 0.76), 0, 180 * 16);
        break;
    case Glyph::Lock:
        p.drawArc(r(0.3, 0.1, 0.4, 0.5), 0, 180 * 16);
        p.drawLine(pt(0.3, 0.35), pt(0.3, 0.45));
        p.drawLine(pt(0.7, 0.35), pt(0.7, 0.45));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(r(0.2, 0.45, 0.6, 0.45), s * 0.06, s * 0.06);
        break;
    case Glyph::Store:
        p.drawRect(r(0.18, 0.45, 0.64, 0.42));
        p.setBrush(color);
        p.drawPolygon(QPolygonF({ pt(0.1, 0.45), pt(0.22, 0.15), pt(0.78, 0.15), pt(0.9, 0.45) }));
        p.drawRect(r(0.42, 0.62, 0.16, 0.25));
        break;
    case Glyph::Shield: {
        QPainterPath path;
        path.moveTo(pt(0.5, 0.08));
        path.lineTo(pt(0.85, 0.22));
        path.cubicTo(pt(0.85, 0.6), pt(0.7, 0.8), pt(0.5, 0.92));
        path.cubicTo(pt(0.3, 0.8), pt(0.15, 0.6), pt(0.15, 0.22));
        path.closeSubpath();
        p.drawPath(path);
        p.drawPolyline(QPolygonF({ pt(0.35, 0.5), pt(0.47, 0.62), pt(0.67, 0.4) }));
        break;
    }
    case Glyph::Key:
        p.drawEllipse(r(0.1, 0.3, 0.36, 0.36));
        p.drawLine(pt(0.46, 0.48), pt(0.9, 0.48));
        p.drawLine(pt(0.78, 0.48), pt(0.78, 0.64));
        p.drawLine(pt(0.66, 0.48), pt(0.66, 0.6));
        break;
    case Glyph::Network:
        p.drawEllipse(r(0.1, 0.1, 0.8, 0.8));
        p.drawEllipse(r(0.32, 0.1, 0.36, 0.8));
        p.drawLine(pt(0.1, 0.5), pt(0.9, 0.5));
        break;
    case Glyph::Server:
        p.drawRoundedRect(r(0.12, 0.12, 0.76, 0.32), s * 0.05, s * 0.05);
        p.drawRoundedRect(r(0.12, 0.56, 0.76, 0.32), s * 0.05, s * 0.05);
        p.setBrush(color);
        p.drawEllipse(r(0.24, 0.24, 0.08, 0.08));
        p.drawEllipse(r(0.24, 0.68, 0.08, 0.08));
        break;
    case Glyph::Settings: {
        p.setPen(QPen(color, s * 0.14, Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(pt(0.5, 0.5));
            p.rotate(i * 45);
            p.drawLine(QPointF(0, s * 0.26), QPointF(0, s * 0.42));
            p.restore();
        }
        p.setPen(pen);
        p.drawEllipse(r(0.27, 0.27, 0.46, 0.46));
        p.drawEllipse(r(0.42, 0.42, 0.16, 0.16));
        break;
    }
    case Glyph::Eye:
    case Glyph::EyeOff: {
        QPainterPath path;
        path.moveTo(pt(0.06, 0.5));
        path.quadTo(pt(0.5, 0.05), pt(0.94, 0.5));
        path.quadTo(pt(0.5, 0.95), pt(0.06, 0.5));
        p.drawPath(path);
        p.setBrush(color);
        p.drawEllipse(r(0.38, 0.38, 0.24, 0.24));
        if (glyph == Glyph::EyeOff)
            p.drawLine(pt(0.15, 0.85), pt(0.85, 0.15));
        break;
    }
    case Glyph::Check:
        p.setPen(QPen(color, s * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ pt(0.18, 0.52), pt(0.4, 0.74), pt(0.82, 0.28) }));
        break;
    case Glyph::Error:
    case Glyph::Info: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r(0.06, 0.06, 0.88, 0.88));
        p.setPen(QPen(Qt::white, s * 0.11, Qt::SolidLine, Qt::RoundCap));
        if (glyph == Glyph::Error) {
            p.drawLine(pt(0.5, 0.26), pt(0.5, 0.56));
            p.drawPoint(pt(0.5, 0.72));
        } else {
            p.drawPoint(pt(0.5, 0.28));
            p.drawLine(pt(0.5, 0.45), pt(0.5, 0.74));
        }
        break;
    }
    case Glyph::Support:
        p.drawArc(r(0.16, 0.14, 0.68, 0.7), 0, 180 * 16);
        p.setBrush(color);
        p.drawRoundedRect(r(0.1, 0.46, 0.16, 0.28), s * 0.04, s * 0.04);
        p.drawRoundedRect(r(0.74, 0.46, 0.16, 0.28), s * 0.04, s * 0.04);
        p.setBrush(Qt::NoBrush);
        p.drawArc(r(0.4, 0.5, 0.42, 0.36), 270 * 16, 90 * 16);
        break;
    case Glyph::Copy:
        p.drawRoundedRect(r(0.32, 0.1, 0.52, 0.6), s * 0.06, s * 0.06);
        p.drawRoundedRect(r(0.16, 0.3, 0.52, 0.6), s * 0.06, s * 0.06);
        break;
    case Glyph::Back:
        p.setPen(QPen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(pt(0.2, 0.5), pt(0.82, 0.5));
        p.drawPolyline(QPolygonF({ pt(0.48, 0.22), pt(0.2, 0.5), pt(0.48, 0.78) }));
        break;
    case Glyph::Play:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({ pt(0.34, 0.22), pt(0.78, 0.5), pt(0.34, 0.78) }));
        break;
    case Glyph::Music:
        p.drawLine(pt(0.58, 0.14), pt(0.58, 0.7));
        p.drawArc(r(0.58, 0.06, 0.3, 0.3), 180 * 16, 90 * 16);
        p.setBrush(color);
        p.drawEllipse(r(0.3, 0.6, 0.28, 0.24));
        break;
    case Glyph::Chat: {
        QPainterPath path;
        path.addEllipse(r(0.12, 0.12, 0.76, 0.7));
        p.drawPath(path);
        p.drawLine(pt(0.26, 0.72), pt(0.16, 0.9));
        break;
    }
    case Glyph::At:
        p.drawEllipse(r(0.34, 0.34, 0.32, 0.32));
        p.drawArc(r(0.1, 0.1, 0.8, 0.8), 0, 300 * 16);
        p.drawLine(pt(0.66, 0.36), pt(0.66, 0.6));
        break;
    }
}

} // namespace

QPixmap icon(Glyph glyph, const QColor &color, int size)
{
    const qreal ratio = 2.0;
    QPixmap pm(int(size * ratio), int(size * ratio));
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        drawGlyph(p, glyph, color, size * ratio);
    }
    pm.setDevicePixelRatio(ratio);
    return pm;
}

QFrame *card(QWidget *parent, int maxWidth)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("authCard"));
    frame->setProperty("authCard", true);
    frame->setMaximumWidth(maxWidth);
    frame->setAutoFillBackground(false);
    // Matched by property: callers may rename the card.
    frame->setStyleSheet(QStringLiteral("QFrame[authCard=\"true\"] { background: white; border-radius: 16px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    frame->setGraphicsEffect(shadow);
    return frame;
}

QLabel *heading(const QString &text, QWidget *parent, qreal scale)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}

void fillBackground(QWidget *page, const QColor &color)
{
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, color);
    page->setPalette(pal);
}

QWidget *waitingPage(const QString &objectName, const QString &text, const QString &textObjectName, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(objectName);
    auto *indicator = new CircularProgress(page);
    indicator->setColor(ThemeProvider().primaryColor());
    auto *label = new QLabel(text, page);
    label->setObjectName(textObjectName);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

QLabel *reasonText(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(80, 0, 80, 0);
    return label;
}

QLabel *line(const QString &text, QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QLabel *badge(Glyph glyph, const QColor &background, const QColor &foreground, int size, QWidget *parent)
{
    const qreal ratio = 2.0;
    QPixmap pm(int(size * ratio), int(size * ratio));
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawEllipse(QRectF(0, 0, size * ratio, size * ratio));
        p.translate(size * ratio * 0.22, size * ratio * 0.22);
        drawGlyph(p, glyph, foreground, size * ratio * 0.56);
    }
    pm.setDevicePixelRatio(ratio);
    auto *label = new QLabel(parent);
    label->setPixmap(pm);
    label->setFixedSize(size, size);
    return label;
}

Intro addIntro(
    QVBoxLayout *column, Glyph glyph, int badgeSize, const QString &title, qreal titleScale, const QString &subtitle)
{
    const ThemeData theme = ThemeProvider().themeData();
    QWidget *card = column->parentWidget();
    column->addWidget(badge(glyph, theme.primaryContainer, theme.primary, badgeSize, card), 0, Qt::AlignHCenter);
    Intro intro { heading(title, card, titleScale), line(subtitle, card) };
    column->addWidget(intro.title);
    column->addWidget(intro.subtitle);
    return intro;
}

QFrame *topBar(
    const QString &title, const QColor &background, const QColor &foreground, QWidget *parent, QLabel **titleLabel)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setFixedHeight(56);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, foreground);
    bar->setPalette(pal);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("topBarTitle"));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    row->addWidget(label, 1);
    if (titleLabel)
        *titleLabel = label;
    return bar;
}

QToolButton *barAction(Glyph glyph, const QString &tooltip, const QColor &color, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(icon(glyph, color, 24)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *mainButton(const QString &text, const QColor &background, const QColor &foreground, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    // Focus shows as a darker fill inside the rounded shape (see setUpButtons).
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                                         " font-weight: bold; padding: 8px 16px; }"
                                         "QPushButton:focus { background: %3; }"
                                         "QPushButton:disabled { background: #bdbdbd; color: #eeeeee; }")
                              .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb),
                                  background.darker(120).name(QColor::HexArgb)));
    button->setAutoDefault(true);
    return button;
}

void setUpButtons(QWidget *page)
{
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        // Outside a dialog a button ignores Enter unless it is auto-default.
        button->setAutoDefault(true);
        // A style sheet of its own draws the style's focus rectangle across
        // the rounded shape; without one the style's own focus frame stays.
        const QString own = button->styleSheet();
        if (!own.isEmpty() && !own.contains(QLatin1String("outline")))
            button->setStyleSheet(own + QStringLiteral(" QPushButton { outline: none; }"));
    }
}

FormField::FormField(const QString &objectName, const QString &label, Glyph glyph, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setObjectName(objectName + QStringLiteral("Box"));
    m_edit->setObjectName(objectName);
    m_edit->setPlaceholderText(label);
    m_edit->setMinimumHeight(40);
    m_edit->addAction(QIcon(icon(glyph, QColor(0x75, 0x75, 0x75), 20)), QLineEdit::LeadingPosition);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #bdbdbd; border-radius: 8px; padding: 4px 8px;"
                                         " background: white; color: #212121; }"
                                         "QLineEdit:focus { border: 2px solid #1976d2; }"
                                         "QLineEdit:disabled { background: #f0f0f0; color: #777777; }"));
    auto *caption = new QLabel(label, this);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    caption->setTextFormat(Qt::PlainText);
    QPalette cp = caption->palette();
    cp.setColor(QPalette::WindowText, QColor(0x42, 0x42, 0x42));
    caption->setPalette(cp);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setTextFormat(Qt::PlainText);
    QPalette ep = m_error->palette();
    ep.setColor(QPalette::WindowText, QColor(0xC6, 0x28, 0x28));
    m_error->setPalette(ep);
    // One line kept free under the field whether or not a message stands in it.
    m_error->setFixedHeight(m_error->fontMetrics().height());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(m_edit);
    column->addWidget(m_error);
    connect(m_edit, &QLineEdit::returnPressed, this, &FormField::submitted);
    connect(m_edit, &QLineEdit::textChanged, this, &FormField::revalidate);
}

QString FormField::text() const
{
    return m_edit->text();
}

void FormField::setMaskable(bool masked)
{
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    auto *toggle = m_edit->addAction(
        QIcon(icon(masked ? Glyph::Eye : Glyph::EyeOff, QColor(0x75, 0x75, 0x75), 20)), QLineEdit::TrailingPosition);
    toggle->setObjectName(objectName().chopped(3) + QStringLiteral("Toggle"));
    toggle->setToolTip(QStringLiteral("Tampilkan/sembunyikan PIN"));
    connect(toggle, &QAction::triggered, this, [this, toggle] {
        const bool hide = m_edit->echoMode() == QLineEdit::Normal;
        m_edit->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
        toggle->setIcon(QIcon(icon(hide ? Glyph::Eye : Glyph::EyeOff, QColor(0x75, 0x75, 0x75), 20)));
    });
}

void FormField::setDigitsOnly(int maxLength)
{
    const QString pattern = maxLength > 0 ? QStringLiteral("[0-9]{0,%1}").arg(maxLength) : QStringLiteral("[0-9]*");
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), m_edit));
    if (maxLength > 0)
        m_edit->setMaxLength(maxLength);
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

void FormField::setTrailingIcon(const QPixmap &pixmap)
{
    if (!m_trailing) {
        m_trailing = new QLabel(m_edit);
        m_trailing->setObjectName(objectName().chopped(3) + QStringLiteral("Found"));
        auto *row = new QHBoxLayout(m_edit);
        row->setContentsMargins(0, 0, 8, 0);
        row->addStretch();
        row->addWidget(m_trailing);
    }
    m_trailing->setPixmap(pixmap);
    m_trailing->setVisible(!pixmap.isNull());
}

bool FormField::validate()
{
    const QString message = m_check ? m_check(m_edit->text()) : QString();
    m_error->setText(message);
    m_error->setToolTip(message);
    if (!message.isEmpty())
        m_live = true;
    return message.isEmpty();
}

void FormField::revalidate()
{
    if (m_live)
        validate();
}

QString FormField::errorText() const
{
    return m_error->text();
}

FormField::Check notEmpty(const QString &message)
{
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}

FormField::Check notBlank(const QString &message)
{
    return [message](const QString &text) { return text.trimmed().isEmpty() ? message : QString(); };
}

bool validateAll(std::initializer_list<FormField *> fields)
{
    bool ok = true;
    for (FormField *f : fields)
        ok = f->validate() && ok;
    return ok;
}

} // namespace auth_ui
