#pragma once

#include "screens/reports/report_page.h"

#include <QStringList>
#include <QVariantMap>

class Database;

// A report read from a branch's downloaded copy, in the shop's report frame
// (period, load button, busy, empty and error states, exports). Every load
// opens the copy named by the branch row read-only and checks the tables the
// report reads; a copy that is missing, unreadable or incomplete shows why
// on the page instead of an empty report.
class BranchReportPage : public ReportPage {
    Q_OBJECT

public:
    BranchReportPage(const QString &title, const QString &objectName, Options options, QVariantMap cabang,
        QStringList tables, QString logPrefix, QWidget *parent = nullptr);

    const QVariantMap &cabang() const { return m_cabang; }

protected:
    // Reads the page's rows from the open copy; throws on a failed query.
    virtual void loadBranch(Database &db) = 0;
    void loadRows() override;
    // The copy, opened and checked; throws with the page's message.
    Database &copy() const;

private:
    void load(BaseLaporanRepository &) final { }

    QVariantMap m_cabang;
    QStringList m_tables;
    QString m_logPrefix;
};
