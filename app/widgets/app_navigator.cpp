/*
 * Finds the navigator by walking up from a widget, itself included, through its parents.
 */
#include "app_navigator.h"

#include <QWidget>

AppNavigator *AppNavigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = dynamic_cast<AppNavigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return nullptr;
}
