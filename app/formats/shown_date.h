#pragma once

#include <QLocale>

// Dates as the shop reads them, on screens, in reports and on paper: month
// names in Indonesian ("18 Des 2026", "18 Desember 2026"). Every date shown
// with a month name is written through this locale.
namespace ShownDate {

inline QLocale locale()
{
    return QLocale(QLocale::Indonesian, QLocale::Indonesia);
}

} // namespace ShownDate
