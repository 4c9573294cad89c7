#pragma once

#include "widgets/bottom_sheet.h"

class QLabel;
class QVBoxLayout;

// A modal sheet laid along the bottom edge of its parent's window, with
// rounded top corners, a drag handle, a bold title, an optional text at the
// right of the title and the page's own content below. Its height is fixed in
// pixels or a share of the window's height; it follows the window while open.
class ReportSheet : public BottomSheet {
    Q_OBJECT

public:
    ReportSheet(const QString &objectName, const QString &title, QWidget *parent);

    void setFixedSheetHeight(int pixels);
    // A share of the window's height, kept between `least` and `most`.
    void setHeightShare(qreal share, qreal least, qreal most);
    void setTrailingText(const QString &text);
    QVBoxLayout *content() const { return m_content; }
    QRect restingGeometry() const override;

private:
    QVBoxLayout *m_content = nullptr;
    QLabel *m_trailing = nullptr;
    int m_pixels = 0;
    qreal m_share = 0.7;
    qreal m_least = 0.5;
    qreal m_most = 0.95;
};
