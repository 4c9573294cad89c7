#pragma once

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QVariantAnimation>

// A card that acts as one button over its whole area. With `bounce` set the
// press plays a short shrink first and the click follows once it has played
// back (at most 200 ms); a press dragged off the card plays back unclicked.
class ClickCard : public QFrame {
    Q_OBJECT

public:
    explicit ClickCard(bool bounce = false, QWidget *parent = nullptr);
    double scale() const { return m_scale; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void animateTo(double target, std::function<void()> then = {});

    bool m_bounce;
    double m_scale = 1.0;
    QVariantAnimation m_anim;
    QMargins m_baseMargins;
    bool m_marginsKnown = false;
};

// Seven bars of the week's turnover, oldest day first, today last and
// highlighted; labels are weekday names ending at today.
class WeeklyChart : public QWidget {
    Q_OBJECT

public:
    explicit WeeklyChart(QWidget *parent = nullptr);
    void setValues(const QList<double> &week);
    // Bar height in logical pixels and label of column i (0..6).
    double barHeight(int i) const;
    QString label(int i) const;
    QSize sizeHint() const override { return { 400, 150 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_week = QList<double>(7, 0.0);
};

// The header's star: swells and shrinks without end while shown.
class StarButton : public QPushButton {
    Q_OBJECT

public:
    explicit StarButton(QWidget *parent = nullptr);
    bool animating() const { return m_anim.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_anim;
};
