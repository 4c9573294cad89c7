#pragma once

#include <QMargins>
#include <QWidget>

// Frames a page: centred and no wider than the maximum width, with the
// spacing around the result; with the full-width flag, the spacing goes
// around the bare page.
class DesktopPageWrapper : public QWidget {
    Q_OBJECT

public:
    DesktopPageWrapper(
        QWidget *page, qreal maxWidth, const QMargins &spacing, bool fullWidth, QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    qreal maxWidth() const { return m_maxWidth; }
    QMargins spacing() const { return m_spacing; }
    bool fullWidth() const { return m_fullWidth; }

private:
    QWidget *m_page;
    qreal m_maxWidth;
    QMargins m_spacing;
    bool m_fullWidth;
};
