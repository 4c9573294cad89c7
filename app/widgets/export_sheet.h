#pragma once

#include "bottom_sheet.h"

class QLabel;

// The export sheet: a card for the workbook and one for CSV; choosing one
// closes the sheet and reports the format ("excel" or "csv"). A modal sheet
// laid along the bottom edge of its parent's window, sized to its content,
// that follows the window while open.
class ExportSheet : public BottomSheet {
    Q_OBJECT

public:
    ExportSheet(const QString &title, QWidget *parent = nullptr);

signals:
    void formatChosen(const QString &format);

private:
    QWidget *buildOptionCard(const QString &objectName, const QString &icon, const QColor &iconBackground,
        const QColor &iconColor, const QString &format, const QString &subtitle, const QString &title,
        const QString &badgeText = {}, const QColor &badgeColor = {});
};
