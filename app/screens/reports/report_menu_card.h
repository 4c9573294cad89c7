#pragma once

#include <QString>

class QPushButton;
class QWidget;

// One card of a report menu: the icon in a pale disc, the bold title over the
// subtitle, a chevron. The menu connects its click.
QPushButton *reportMenuCard(
    const QString &objectName, const QString &icon, const QString &title, const QString &subtitle, QWidget *parent);
