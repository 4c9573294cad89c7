#pragma once

#include "screens/reports/report_page.h"
#include "ui_driver_ui.h"

// Report pages read off the window's thread: a case waits for the load it
// started before it looks at the rows.
namespace zt::ui {

// Runs the event loop until the page's load has ended (its rows, its empty
// state or its error are on screen); fails the case after the timeout. Any
// other widget has nothing to wait for.
inline bool reportLoaded(QWidget *widget, int timeoutMs = 30000)
{
    auto *page = qobject_cast<ReportPage *>(widget);
    if (!page)
        return true;
    const QPointer<ReportPage> guard(page);
    if (waitUntil([guard] { return !guard || !guard->isBusy(); }, timeoutMs))
        return true;
    detail::fail(QStringLiteral("the load of ") + detail::describe(page) + QStringLiteral(" did not finish"));
    return false;
}

// Presses the page's load button and waits for that load.
inline void loadReport(ReportPage *page)
{
    click(page, "reportLoad");
    reportLoaded(page);
}

} // namespace zt::ui
