/*
 * Declares a small spinner widget whose animation follows its visibility, so callers show or hide
 * it instead of starting it.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// An indeterminate circular progress indicator: a turning arc.
class CircularProgress : public QWidget {
    Q_OBJECT

public:
    explicit CircularProgress(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool isSpinning() const { return m_timer.isActive(); }
    // The constructor fixes the widget to this size, so layouts cannot stretch it.
    QSize sizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    QColor m_color;
    // Degrees from 0 to 352; painting negates it to turn clockwise.
    int m_angle = 0;
};
