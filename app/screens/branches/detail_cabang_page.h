#pragma once

#include "branches/branch_copies.h"
#include "database/database.h"

#include <QDialog>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// One branch as the head office sees it: when its copy was last brought
// over, its figures for a period, the import of a new copy (file, cloud) and
// the way to its reports.
class DetailCabangPage : public QWidget {
    Q_OBJECT

public:
    explicit DetailCabangPage(
        const Row &cabang, std::optional<BranchCopies::Period> period = std::nullopt, QWidget *parent = nullptr);

    const Row &cabangData() const { return m_cabang; }
    const QVariantMap &figures() const { return m_figures; }
    BranchCopies::Period period() const { return m_period; }
    bool isBusy() const { return m_busy; }
    // True while the copy's figures are being read.
    bool isLoadingFigures() const { return m_loadingFigures; }

    void loadDashboardData();
    void importFromLocal();
    // The import of a chosen file (after the dialog).
    void importFile(const QString &path);
    void finalizeImport(const QString &fileName);
    // After the copy's check: refused, asked about, or kept.
    void decideImport(const QString &name, const BranchCopies::ImportCheck &check);
    void pullFromCloud();
    QDialog *showImportOptions();
    void openReports();

signals:
    // The copy's figures were read (or failed to be).
    void figuresLoaded();

private:
    void setBusy(bool on);
    void rebuild();
    QWidget *summaryCard(const QString &objectName, const QString &title, const QString &subtitle, const QString &value,
        const QString &iconName, const QColor &color, QWidget *parent);

    Row m_cabang;
    BranchCopies::Period m_period;
    QVariantMap m_figures;
    bool m_busy = false;
    bool m_loadingFigures = false;
    int m_figuresGeneration = 0;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_content = nullptr;
};
