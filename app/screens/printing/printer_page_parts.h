#pragma once

#include <QString>

class QLabel;
class QWidget;

// What the printer page and its sample slips share.
namespace printer_page_parts {

// A word-wrapped label with an optional style sheet.
QLabel *text(const QString &t, QWidget *parent, const QString &style = {});

} // namespace printer_page_parts
