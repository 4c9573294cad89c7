#include "branch_report_page.h"

#include "branch_reports/branch_report_data.h"
#include "database/db_error.h"
#include "widgets/screen_guard.h"

#include <QDebug>
#include <QPushButton>

BranchReportPage::BranchReportPage(const QString &title, const QString &objectName, Options options, QVariantMap cabang,
    QStringList tables, QString logPrefix, QWidget *parent)
    : ReportPage(title, objectName, std::move(options), parent)
    , m_cabang(std::move(cabang))
    , m_tables(std::move(tables))
    , m_logPrefix(std::move(logPrefix))
{
    if (auto *excel = findChild<QPushButton *>(QStringLiteral("reportExportExcel")))
        excel->setText(QStringLiteral("Excel / CSV"));
}

Database &BranchReportPage::copy() const
{
    return BranchReportData::openCopy(m_cabang, m_tables);
}

void BranchReportPage::loadRows()
{
    Database &db = [this]() -> Database & {
        try {
            return copy();
        } catch (...) {
            qWarning().noquote() << m_logPrefix + errorText(std::current_exception());
            throw;
        }
    }();
    try {
        loadBranch(db);
    } catch (...) {
        // The tables are there, so a failing read is a copy of another
        // version (a column missing) or a damaged file.
        const QString why = errorText(std::current_exception());
        qWarning().noquote() << m_logPrefix + why;
        throw DbError(QStringLiteral("Data cabang tidak dapat dibaca: ") + why);
    }
}
