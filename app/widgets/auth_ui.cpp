/*
 * Builds the widgets that the sign-in pages are put together from, styled in code by palette or
 * style sheet. The free functions return new widgets owned by the given parent, and the caller
 * places them in a layout; addIntro() also adds its widgets to the column it is given. FormField
 * joins a line edit, a caption and an error line, and its check stays quiet until validate() first
 * fails, after which each change of the text runs it again. setUpButtons() goes last, since it
 * only reaches buttons that already exist on the page.
 */
#include "auth_ui.h"

#include "helpers/theme_provider.h"
#include "widgets/circular_progress.h"
#include "widgets/icons.h"
#include "widgets/number_fields.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace auth_ui {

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
    // The frame takes ownership of the effect. A widget has one graphics effect at a time, so
    // setting another on the card deletes the shadow.
    frame->setGraphicsEffect(shadow);
    return frame;
}

QLabel *heading(const QString &text, QWidget *parent, qreal scale)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from reading markup in the text, so "<b>" appears as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    // Scales the inherited size: 10 points at 1.6 become 16. This needs a font sized in points, as
    // pointSizeF() is -1 for one sized in pixels.
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}

void fillBackground(QWidget *page, const QColor &color)
{
    // Without this a plain child widget does not paint its Window colour, and the palette change
    // below would not show.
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
    // Equal stretches above and below keep the indicator and its text in the vertical middle at
    // any page height.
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
    // The side margins make long reasons wrap well before the page edge.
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

QLabel *badge(const QString &icon, const QColor &background, const QColor &foreground, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::badge(icon, background, foreground, size));
    label->setFixedSize(size, size);
    return label;
}

Intro addIntro(QVBoxLayout *column, const QString &icon, int badgeSize, const QString &title, qreal titleScale,
    const QString &subtitle)
{
    const ThemeData theme = ThemeProvider().themeData();
    // The column must already be installed on a widget, which becomes the parent of the badge and
    // both labels.
    QWidget *card = column->parentWidget();
    column->addWidget(badge(icon, theme.primaryContainer, theme.primary, badgeSize, card), 0, Qt::AlignHCenter);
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
    // The bar's buttons light up on hover in a shade of the bar itself: the
    // theme's button colour is near white and would hide their white icons.
    const auto mix = [&](int c, int f) { return c + (f - c) * 18 / 100; };
    // Each channel moves 18 percent of the way from background to foreground, in whole numbers. A
    // channel of 25 under a foreground of 255 gives 25 + 230 * 18 / 100 = 66, so a dark bar gets a
    // slightly lighter button.
    pal.setColor(QPalette::Button,
        QColor(mix(background.red(), foreground.red()), mix(background.green(), foreground.green()),
            mix(background.blue(), foreground.blue())));
    pal.setColor(QPalette::ButtonText, foreground);
    bar->setPalette(pal);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("topBarTitle"));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    // The title takes the spare width, so actions a caller adds to this row afterwards end up at
    // the right edge.
    row->addWidget(label, 1);
    if (titleLabel)
        *titleLabel = label;
    return bar;
}

QToolButton *barAction(const QString &icon, const QString &tooltip, const QColor &color, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon, color, 24));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    // Auto-raise leaves the button flat until the mouse is over it, which is when the Button
    // colour set by topBar() matters.
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Colours go into the style sheet with their alpha (HexArgb). The focus fill is the background at
// 1/1.2 of its brightness, so a value of 240 drops to 200. The disabled colours are fixed and
// ignore the arguments.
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
    // The search covers nested children too, but a button added after this call is not set up.
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        // Outside a dialog a button ignores Enter unless it is auto-default.
        button->setAutoDefault(true);
        // A style sheet of its own draws the style's focus rectangle across
        // the rounded shape; without one the style's own focus frame stays.
        const QString own = button->styleSheet();
        // The appended rule contains "outline" itself, so a second run leaves the sheet alone, as
        // it does one that sets its own outline. The sheet from mainButton() has none and gets the
        // rule.
        if (!own.isEmpty() && !own.contains(QLatin1String("outline")))
            button->setStyleSheet(own + QStringLiteral(" QPushButton { outline: none; }"));
    }
}

// The given name goes to the line edit, and the other parts derive theirs from it: "pin" gives
// "pinBox" for this widget, "pinLabel" for the caption and "pinError" for the message.
FormField::FormField(const QString &objectName, const QString &label, const QString &icon, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setObjectName(objectName + QStringLiteral("Box"));
    m_edit->setObjectName(objectName);
    m_edit->setPlaceholderText(label);
    m_edit->setMinimumHeight(40);
    m_edit->addAction(Icons::icon(icon, QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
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
    // Enter is only passed on; the check does not run here, so the receiver of submitted() has to
    // call validate().
    connect(m_edit, &QLineEdit::returnPressed, this, &FormField::submitted);
    // textChanged also fires for setText(), so text set by code refreshes a shown message just as
    // typing does.
    connect(m_edit, &QLineEdit::textChanged, this, &FormField::revalidate);
}

QString FormField::text() const
{
    return m_edit->text();
}

// The argument is the starting state; the eye button flips it afterwards. Call it once for a
// field, as each call adds another button.
void FormField::setMaskable(bool masked)
{
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    auto *toggle
        = m_edit->addAction(Icons::icon(masked ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                QColor(0x75, 0x75, 0x75), 20),
            QLineEdit::TrailingPosition);
    // Chopping three letters removes the "Box" the constructor added: "pinBox" gives "pinToggle".
    // The widget must still have that name here.
    toggle->setObjectName(objectName().chopped(3) + QStringLiteral("Toggle"));
    toggle->setToolTip(QStringLiteral("Tampilkan/sembunyikan PIN"));
    connect(toggle, &QAction::triggered, this, [this, toggle] {
        // The icon shows what a click will do, not the present state: masked text shows
        // "visibility", readable text "visibility_off".
        const bool hide = m_edit->echoMode() == QLineEdit::Normal;
        m_edit->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
        toggle->setIcon(Icons::icon(
            hide ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), QColor(0x75, 0x75, 0x75), 20));
    });
}

void FormField::setDigitsOnly(int maxLength)
{
    NumberFields::digitsOnly(m_edit, maxLength);
    // The hint only suggests a digit keyboard to input methods and filters nothing, so it does not
    // replace the call above.
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

void FormField::setTrailingIcon(const QPixmap &pixmap)
{
    // The label is made on first use and kept inside the line edit; later calls only change its
    // picture. A null pixmap hides it, which is how a caller takes the icon away.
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
    // A field without a check passes.
    const QString message = m_check ? m_check(m_edit->text()) : QString();
    m_error->setText(message);
    // The error line is one line high and does not wrap, so the tooltip gives the whole message
    // when it is cut off.
    m_error->setToolTip(message);
    // The first failure switches on checking at each change, and nothing switches it off again. A
    // field corrected and then spoiled shows its message at once, while one that has not failed
    // yet stays quiet during typing.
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
    // The message is captured by value because the check outlives this call.
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}

FormField::Check notBlank(const QString &message)
{
    // Trimming is for the test only; text() still returns the entry with its spaces.
    return [message](const QString &text) { return text.trimmed().isEmpty() ? message : QString(); };
}

bool validateAll(std::initializer_list<FormField *> fields)
{
    // validate() stands left of && in the loop, so a failure does not short-circuit the fields
    // after it. With the first of three failing, the other two still show their messages.
    bool ok = true;
    for (FormField *f : fields)
        ok = f->validate() && ok;
    return ok;
}

} // namespace auth_ui
