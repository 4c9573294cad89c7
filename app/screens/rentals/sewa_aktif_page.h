/*
 * Declares the widget that keeps the rental contracts, their status counters and the cash types in
 * memory and shows them as cards or as a board of units. Callers start the load and read the state
 * through const accessors. Rebuilding the views and opening the sheets for one contract stay
 * private to the page.
 */
#pragma once

#include "database/database.h"
#include "rentals/sewa_status.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class UnitBoardModel;
// Only declared here, which is enough for sheetContext() to name it as a return type; code that
// calls sheetContext() needs the full definition.
struct SewaSheetContext;

// The rentals screen: the rental contracts in three tabs with their
// counters, or the unit board, with one search field over both.
class SewaAktifPage : public QWidget {
    Q_OBJECT

public:
    explicit SewaAktifPage(QWidget *parent = nullptr);

    void loadInitialData();

    bool isLoading() const { return m_isLoading; }
    bool showRoomBoard() const { return m_showRoomBoard; }
    int selectedTab() const;
    // A reference into the page, not a snapshot: copy the rows if they must outlive a reload or
    // the page itself.
    const Rows &daftarSewa() const { return m_daftarSewa; }
    const Rows &jenisKasList() const { return m_jenisKasList; }
    QString defaultJenisKas() const { return m_defaultJenisKas; }
    // Returned by value, so the caller's counts do not follow later changes.
    SewaStatus::Counts counts() const { return m_counts; }
    UnitBoardModel *boardModel() const { return m_boardModel; }
    QListView *boardView() const { return m_board; }
    // The contracts the selected tab lists for the search text.
    Rows filteredList() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // `count` is an out-parameter: the caller passes the address of a label pointer, so it can
    // keep the label and update the number later.
    QWidget *buildSummaryListRow(const QString &name, const QColor &color, QLabel **count, const QString &icon,
        const QString &label, std::function<void()> onTap);
    QWidget *buildSewaCard(const Row &contract, const QDateTime &now);
    void rebuild();
    void rebuildList();
    void rebuildBoard();
    void appendCards(int upTo);
    void updateBoardGrid();
    void openDetail(qint64 id);
    void openTile(int row);
    void showTileSheet(const Row &contract);
    void showPengembalianModal(const Row &contract);
    void showPerpanjangModal(const Row &contract);
    SewaSheetContext sheetContext() const;

    // Starts true, so isLoading() already reports loading for a page whose data was never
    // requested.
    bool m_isLoading = true;
    bool m_showRoomBoard = false;
    Rows m_daftarSewa;
    Rows m_unitSewaList;
    Rows m_jenisKasList;
    // Holds "Tunai" until something assigns another cash type, so defaultJenisKas() is not empty
    // even before a load.
    QString m_defaultJenisKas = QStringLiteral("Tunai");
    SewaStatus::Counts m_counts;

    QToolButton *m_viewSwitch = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_countAktifLabel = nullptr;
    QLabel *m_countTempoLabel = nullptr;
    QLabel *m_countTerlambatLabel = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_clearSearch = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinner = nullptr;
    QScrollArea *m_listArea = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_boardPage = nullptr;
    QListView *m_board = nullptr;
    QLabel *m_boardEmpty = nullptr;
    UnitBoardModel *m_boardModel = nullptr;

    // The cards are made as the list scrolls, so a long history opens fast.
    Rows m_shown;
    int m_cardsBuilt = 0;
    QDateTime m_shownAt;
};
