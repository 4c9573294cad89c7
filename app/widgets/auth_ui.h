#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Small building blocks shared by the sign-in screens: the white card, headings, and a text field with its check and
// message.
namespace auth_ui {

// Fills the page behind its children with one colour.
void fillBackground(QWidget *page, const QColor &color);
// A waiting screen: the turning indicator over one centred line of text.
QWidget *waitingPage(const QString &objectName, const QString &text, const QString &textObjectName, QWidget *parent);
// The reason under an error heading: plain text, wrapped, centred and
// selectable so it can be copied into a support message.
QLabel *reasonText(const QString &objectName, QWidget *parent);

// A white rounded card; its width is capped at `maxWidth` logical pixels.
QFrame *card(QWidget *parent, int maxWidth);
QLabel *heading(const QString &text, QWidget *parent, qreal scale = 1.6);
QLabel *line(const QString &text, QWidget *parent, const QColor &color = QColor(0x55, 0x55, 0x55));
// A round badge holding an icon.
QLabel *badge(const QString &icon, const QColor &background, const QColor &foreground, int size, QWidget *parent);
// The top of a sign-in card, added to its column: a round badge with the
// icon, the heading and one line of text under it.
struct Intro {
    QLabel *title;
    QLabel *subtitle;
};
Intro addIntro(QVBoxLayout *column, const QString &icon, int badgeSize, const QString &title, qreal titleScale,
    const QString &subtitle);
// A bar across the top of a pushed page: optional back button, title, and room for actions.
QFrame *topBar(const QString &title, const QColor &background, const QColor &foreground, QWidget *parent,
    QLabel **titleLabel = nullptr);
QToolButton *barAction(const QString &icon, const QString &tooltip, const QColor &color, QWidget *parent);
// A full-width filled button.
QPushButton *mainButton(const QString &text, const QColor &background, const QColor &foreground, QWidget *parent);
// Run once a page is built: Enter or Space on any of its focused buttons
// presses it, and buttons drawn with a rounded style of their own show their
// focus inside that shape instead of a rectangle.
void setUpButtons(QWidget *page);

// A labelled line edit with its check. The message of a failed check stands
// under the field; from then on the check runs again on every change, so the
// message goes as soon as the text is valid. The message's line is kept
// while empty, so the form does not move as messages come and go.
class FormField : public QWidget {
    Q_OBJECT

public:
    using Check = std::function<QString(const QString &text)>;

    FormField(const QString &objectName, const QString &label, const QString &icon, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setCheck(Check check) { m_check = std::move(check); }
    // Masked input with an eye button at its end that flips the masking.
    void setMaskable(bool masked);
    // Only digits can be typed; maxLength 0 means no limit.
    void setDigitsOnly(int maxLength = 0);
    void setTrailingIcon(const QPixmap &pixmap);
    // Runs the check and shows its message; true when it passed.
    bool validate();
    // Runs the check again when a message has been shown before: for checks
    // that read another field (a repeated PIN).
    void revalidate();
    QString errorText() const;

signals:
    void submitted();

private:
    QLineEdit *m_edit;
    QLabel *m_error;
    QLabel *m_trailing = nullptr;
    Check m_check;
    bool m_live = false;
};

// Checks that refuse an empty entry with `message`; the blank form also
// refuses an entry of spaces only.
FormField::Check notEmpty(const QString &message);
FormField::Check notBlank(const QString &message);

// Runs every field's check (each shows its own message); true when all passed.
bool validateAll(std::initializer_list<FormField *> fields);

} // namespace auth_ui
