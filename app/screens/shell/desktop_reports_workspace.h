#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WorkspaceRow;

// The twenty reports with a text search and category chips. A report is
// known by its place in the full list. The detail follows the list: when a
// search or chip hides the report shown, the first listed report is shown
// instead, or an empty state when nothing is listed.
class DesktopReportsWorkspace : public QWidget {
    Q_OBJECT

public:
    struct ReportItemDef {
        QString id;
        QString title;
        QString subtitle;
        QString category;
        QString icon;
        QString screen;
    };

    explicit DesktopReportsWorkspace(QWidget *parent = nullptr);

    static const QList<ReportItemDef> &reportDefs();
    static const QStringList &categories();

    // Positions in the full list of the reports that pass the search text
    // (as typed, not trimmed) and the category.
    QList<int> filteredReports() const;
    // -1 while nothing is listed.
    int selectedIndex() const { return m_selectedIndex; }
    QString searchText() const { return m_searchText; }
    QString selectedCategory() const { return m_selectedCategory; }
    QWidget *detailScreen() const { return m_screen; }

    void setSearchText(const QString &text);
    void selectCategory(const QString &category);
    void selectReport(int position);

private:
    void rebuildList();
    void rebuildChips();
    void showSelected();
    void followFilter();

    QList<ReportItemDef> m_reports;
    int m_selectedIndex = 0;
    QString m_searchText;
    QString m_selectedCategory = QStringLiteral("Semua");

    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_chips;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
    QList<WorkspaceRow *> m_rowWidgets;
    QVBoxLayout *m_detail = nullptr;
    QLabel *m_detailEmpty = nullptr;
    QPointer<QWidget> m_screen;
    QString m_shownId;
};
