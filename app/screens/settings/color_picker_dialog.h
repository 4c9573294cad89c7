#pragma once

#include <QColor>
#include <QDialog>

class QColorDialog;
class QPushButton;

// "Pilih Warna": a hue-saturation-value picker without alpha that starts at
// the row's colour. "Pilih" hands the picked colour on by `chosen`; "Batal"
// hands nothing.
class ColorPickerDialog : public QDialog {
    Q_OBJECT

public:
    ColorPickerDialog(const QColor &start, QWidget *parent = nullptr);

    QColor currentColor() const;
    void setCurrentColor(const QColor &color);

signals:
    void chosen(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColorDialog *m_picker;
    QPushButton *m_pick = nullptr;
};
