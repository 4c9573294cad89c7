#pragma once

#include <QColor>
#include <QFrame>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

// A short message floating above the bottom of its host window, with an
// optional action. A new snack bar on the same host replaces the one shown.
// With a duration of 0 it stays until it is dismissed (its close button or
// the action).
class SnackBar : public QFrame {
    Q_OBJECT

public:
    struct Options {
        QColor background = QColor(0x32, 0x32, 0x32);
        int durationMs = 4000;
        QString actionText;
        QColor actionColor = QColor(0xFF, 0xEB, 0x3B);
        std::function<void()> action;
    };

    static constexpr int defaultDurationMs = 4000;

    // Shows a snack bar on the toast host of `context`; nullptr without one.
    static SnackBar *show(QWidget *context, const QString &text, const Options &options);
    static SnackBar *show(QWidget *context, const QString &text);
    // The snack bar shown on the host of `context`, if any.
    static SnackBar *current(QWidget *context);

    QString text() const;
    QColor background() const { return m_background; }
    int durationMs() const { return m_durationMs; }
    QString actionText() const;

    void dismiss();
    bool isDismissed() const { return m_dismissed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SnackBar(QWidget *host, const QString &text, const Options &options);
    void place();

    QColor m_background;
    int m_durationMs;
    QLabel *m_text = nullptr;
    QPushButton *m_action = nullptr;
    QTimer m_timer;
    bool m_dismissed = false;
};
