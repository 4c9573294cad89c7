#pragma once

#include "accounting/accounting_service.h"
#include "accounting/posting_job.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QDateEdit;
class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace accounting_ui {

inline const QColor kGreen = QColor(0x2e, 0x7d, 0x32);
inline const QColor kRed = QColor(0xc6, 0x28, 0x28);
inline const QColor kBlue = QColor(0x15, 0x65, 0xc0);
inline const QColor kDeepOrange = QColor(0xe6, 0x4a, 0x19);
inline const QColor kTeal = QColor(0x00, 0x79, 0x6b);
inline const QColor kAmber = QColor(0xff, 0x8f, 0x00);
inline const QColor kBlueGrey = QColor(0x54, 0x6e, 0x7a);

// A service over the accounting repository of the active engine and the
// database that repository writes to.
std::unique_ptr<AccountingService> makeService();
BaseAkuntansiRepository &repository();
// Makes a service like makeService() on the thread that calls it: taken on
// the window's thread, called by a read on its own (ReadJob), where the
// service reads through that thread's connection.
using ServiceMaker = std::function<std::unique_ptr<AccountingService>()>;
ServiceMaker serviceMaker();
// How a posting job reaches the same database on its own thread.
PostingJob::Connect postingConnection();

// Debit and credit totals agree when they differ by less than half a cent.
bool seimbang(double debit, double kredit);

// Date pickers start in 2020 and reach ten years past today, so the pages keep
// working whatever the year.
QDate firstSelectableDate();
QDate lastSelectableDate();
QDateEdit *dateEdit(const QDate &date, const QString &objectName, QWidget *parent);
// Runs `reload` once the dates have stopped changing for a moment: picked from
// the calendar or typed, a new date reloads without waiting for focus to leave.
void onDatesChanged(QWidget *page, std::initializer_list<QDateEdit *> edits, std::function<void()> reload);

// A pushed page's column: the bar (back button `backName`) and a body below.
QVBoxLayout *pageColumn(QWidget *page, const QString &title, const QString &backName);

// The card of one statement section: the title in the section colour, one line
// per account, "Tidak ada mutasi" when there is none, and the total line.
QFrame *sectionCard(const QString &objectName, const QString &title, const QColor &color,
    const QList<AccountingService::SectionRow> &rows, const QString &totalLabel, double total, QWidget *parent);

// A coloured banner with an icon, a bold title and a line under it.
QFrame *banner(const QString &objectName, const QColor &color, const QString &icon, const QString &title,
    const QString &line, QWidget *parent);

QString accountLabel(const CoaModel &coa);

// The colour mixed into white: `strength` 0 is white, 1 the colour itself.
QColor tint(const QColor &color, double strength);

// One statement as a table for the workbook and the PDF: numbers stay numbers
// in the workbook and read as rupiah in the PDF.
struct StatementExport {
    QString fileName; // without extension
    QString title;
    QString period;
    QStringList headers;
    QList<QVariantList> rows;
};
// "excel" writes the workbook, "pdf" the report document; both through the
// save dialog, ending with the success dialog, the cancel note or the error.
void exportStatement(QWidget *page, const StatementExport &data, const QString &format);
// The "Excel" and "PDF" actions on a page's bar (objectNames prefix + "Excel"
// and prefix + "Pdf").
void addExportActions(QWidget *page, const QString &prefix, std::function<StatementExport()> build);

} // namespace accounting_ui
