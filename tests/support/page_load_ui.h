#pragma once

#include "ui_driver_ui.h"

#include <QVariant>

// Pages that read off the window's thread (the report pages, the ledger, the
// sales history) say so with their `busy` property: a case waits for the load
// it started before it looks at the rows.
namespace zt::ui {

// Runs the event loop until the page's load has ended (its rows, its empty
// state or its error are on screen); fails the case after the timeout. A
// widget without the property has nothing to wait for.
inline bool loaded(QWidget *page, int timeoutMs = 30000)
{
    if (!page || !page->property("busy").isValid())
        return true;
    const QPointer<QWidget> guard(page);
    if (waitUntil([guard] { return !guard || !guard->property("busy").toBool(); }, timeoutMs))
        return true;
    detail::fail(QStringLiteral("the load of ") + detail::describe(page) + QStringLiteral(" did not finish"));
    return false;
}

// Presses the page's load button and waits for that load.
inline void loadReport(QWidget *page)
{
    click(page, "reportLoad");
    loaded(page);
}

} // namespace zt::ui
