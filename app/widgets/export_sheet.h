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
    // Spreadsheet offers "excel" and "csv"; Document offers "pdf" (the document
    // saved as it is) and "print" (the print dialog).
    enum class Kind { Spreadsheet, Document };

    ExportSheet(const QString &title, QWidget *parent = nullptr);
    ExportSheet(const QString &title, Kind kind, QWidget *parent = nullptr);

signals:
    void formatChosen(const QString &format);

private:
    QWidget *buildOptionCard(const QString &objectName, const QString &icon, const QColor &iconBackground,
        const QColor &iconColor, const QString &format, const QString &subtitle, const QString &title,
        const QString &badgeText = {}, const QColor &badgeColor = {});
};
