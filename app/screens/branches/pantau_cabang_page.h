#pragma once

#include "branches/branch_copies.h"
#include "database/database.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class CircularProgress;

// The head office's overview of its branches: the turnover of every branch
// copy over a period, each branch's copy and cloud state, and the actions to
// add, edit, delete and pull branches or open one.
class PantauCabangPage : public QWidget {
    Q_OBJECT

public:
    explicit PantauCabangPage(QWidget *parent = nullptr);

    const Rows &branches() const { return m_branches; }
    double aggregateOmzet() const { return m_omzet; }
    qint64 aggregateTrx() const { return m_trx; }
    BranchCopies::Period period() const { return m_period; }
    bool isPulling() const { return m_pulling; }
    bool isLoading() const { return m_loading; }
    // True while the branch copies' figures are being read.
    bool isCalculating() const { return m_calculating; }

    void loadCabangList();
    void refreshCloudStatuses();
    void calculateDashboard();
    // The period chosen in the range picker (days; times are set here).
    void applyPeriod(const QDate &first, const QDate &last);
    QDialog *selectDateRange();
    void pullSingleCloudBranch(const Row &cabang);
    void pullAllCloudBranches();
    QWidget *deleteCabang(qint64 id, const QString &nama);
    QDialog *showInfoDialog();
    void openForm(const std::optional<Row> &cabang);
    void openDetail(const Row &cabang, bool withPeriod);

    // The help dialog's text.
    static QString infoText();

signals:
    // The figures of the copies were read (or failed to be).
    void figuresLoaded();

private:
    void setLoading(bool on);
    void setPulling(bool on);
    void rebuild();
    QWidget *buildOverview(QWidget *parent);
    QWidget *buildStorageInfo(QWidget *parent);
    QWidget *buildEmptyState(QWidget *parent);
    QWidget *buildCard(const Row &cabang, QWidget *parent);
    QString lastPushOf(const Row &cabang) const;
    bool anyCloud() const;

    bool m_loading = true;
    bool m_pulling = false;
    bool m_calculating = false;
    int m_figuresGeneration = 0;
    Rows m_branches;
    BranchCopies::Period m_period;
    double m_omzet = 0;
    qint64 m_trx = 0;
    QVariantMap m_cloudStatuses;
    QHash<qint64, BranchCopies::Sales> m_figures;

    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_content = nullptr;
    QToolButton *m_pullAll = nullptr;
    CircularProgress *m_pullSpinner = nullptr;
    QPushButton *m_add = nullptr;
};
