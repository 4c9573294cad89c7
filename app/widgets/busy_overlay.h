#pragma once

#include <QColor>
#include <QWidget>

class CircularProgress;
class QLabel;

// The process-wide look of the busy overlay, set once at start.
struct BusyOverlayStyle {
    enum class Indicator { Circular };

    Indicator indicator = Indicator::Circular;
    QColor maskColor = QColor(0, 0, 0, 140);
    bool dark = true; // light indicator and text over the dark mask
    bool blocksInput = true; // nothing under the overlay reacts while it is shown
};

// The blocking busy overlay that a screen shows while it works: a circular
// indicator, an optional text, over a mask covering the whole window.
class BusyOverlay : public QWidget {
    Q_OBJECT

public:
    // Sets the style every overlay uses from now on.
    static void configLoading();
    static bool isConfigured();
    static const BusyOverlayStyle &style();

    // Shows the overlay over the window of `context` (any widget of a screen)
    // and returns it; shown again, it only changes the text.
    static BusyOverlay *show(QWidget *context, const QString &text = {});
    // For work on the window's thread (the event loop waits for it): shown
    // and painted at once, the focus left where it is.
    static BusyOverlay *showNow(QWidget *context, const QString &text = {});
    static void dismiss(QWidget *context);
    // The overlay of the window of `context`, or null.
    static BusyOverlay *of(QWidget *context);

    QString text() const;

    // Tests only: back to the unstyled state.
    static void resetForTests();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit BusyOverlay(QWidget *host);
    void setText(const QString &text);
    void applyStyle();
    void coverHost();
    bool isInputForHost(QObject *watched, QEvent *event) const;

    QWidget *m_host;
    CircularProgress *m_indicator;
    QLabel *m_label;
};
