#pragma once

#include <QDialog>

// A dialog laid along the bottom edge of its parent's window: frameless,
// white with rounded top corners, kept in place while the window moves or is
// resized. A sheet says where it rests; the base puts it there.
class BottomSheet : public QDialog {
    Q_OBJECT

public:
    explicit BottomSheet(QWidget *parent);

    // Centred at the window's bottom edge, as wide as the window up to
    // `maxWidth()` but never narrower than the sheet's minimum, as high as its
    // content asks for that width.
    virtual QRect restingGeometry() const;
    void anchor() { setGeometry(restingGeometry()); }

protected:
    virtual int maxWidth() const { return 720; }
    // The window's area, empty without a parent.
    QRect windowArea() const;
    // A width-by-height rectangle centred on the bottom edge of the window.
    QRect atBottom(int width, int height) const;
    // Called when the sheet is shown; the default rests it at once.
    virtual void present() { anchor(); }
    // The window moved or was resized while the sheet is shown.
    virtual void windowChanged() { anchor(); }

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
