#pragma once

#include <QDialog>

class QLabel;

// The export sheet: a card for the workbook and one for CSV; choosing one
// closes the sheet and reports the format ("excel" or "csv").
class ExportSheet : public QDialog {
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
