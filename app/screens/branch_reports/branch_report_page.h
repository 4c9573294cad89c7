#pragma once

#include "screens/reports/report_page.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>

class Database;

// A report read from a branch's downloaded copy, in the shop's report frame
// (period, load button, busy, empty and error states, exports). Every load
// opens the copy named by the branch row read-only and checks the tables the
// report reads; a copy that is missing, unreadable or incomplete shows why
// on the page instead of an empty report. Copies are read off the window's
// thread with a time limit: a slow or broken copy never freezes the program.
class BranchReportPage : public ReportPage {
    Q_OBJECT

public:
    BranchReportPage(const QString &title, const QString &objectName, Options options, QVariantMap cabang,
        QStringList tables, QString logPrefix, QWidget *parent = nullptr);

    const QVariantMap &cabang() const { return m_cabang; }

protected:
    // What a read hands the page; runs on the window's thread.
    using Apply = std::function<void()>;
    // A read of the copy. It runs on a worker thread over a connection of its
    // own and touches no widget: the page's choices are taken when the reader
    // is made (on the window's thread), its rows reach the page through the
    // Apply it returns. Throws on a failed query.
    using Reader = std::function<Apply(Database &)>;
    // The load's reader, made for the choices on screen.
    virtual Reader reader() = 0;
    // Runs `read` over the copy checked for `tables`; `failed` gets the reason
    // when it fails. Nothing runs when the page is gone meanwhile.
    void readCopy(const QStringList &tables, Reader read, std::function<void(const QString &)> failed);

private:
    Read read() final { return {}; }
    void startLoad() override;

    QVariantMap m_cabang;
    QStringList m_tables;
    QString m_logPrefix;
    quint64 m_generation = 0;
};
