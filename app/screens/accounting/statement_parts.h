#pragma once

#include "accounting_ui.h"
#include "database/db_error.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "services/read_job.h"
#include "statement_table_model.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

class QHBoxLayout;

// What the four statement pages are built of: their cards, grids, footers,
// busy and empty states, and the read of their figures off the window's
// thread.
namespace statement_parts {

using namespace accounting_ui;

inline const QString kIso = QStringLiteral("yyyy-MM-dd");

// The lines a grid measures to size its columns.
inline constexpr int kFitRows = 200;

double amountOf(const QVariant &v);
QString indonesianDate(const QDate &date);
QToolButton *refreshAction(QWidget *page, const QString &name);
QLabel *summaryCard(QHBoxLayout *row, QWidget *parent, const QString &name, const QString &label, const QColor &color,
    const QString &icon);
QWidget *emptyState(QWidget *parent, const QString &name, const QString &icon, const QString &text);
QWidget *loadingState(QWidget *parent, const QString &name);

// Reads a statement's figures off the window's thread (a read job on its own
// connection) and hands them to `show` on it; only the page's newest read
// (`generation`) gets through. A year of the journal is most of a second.
template<class Figures>
void readFigures(QWidget *page, quint64 &generation, std::function<Figures(AccountingService &)> read,
    std::function<void(Figures &&)> show, std::function<void(const std::exception_ptr &)> failed)
{
    const quint64 mine = ++generation;
    auto failedNow = [&generation, mine, failed](const std::exception_ptr &error) {
        if (mine == generation)
            failed(error);
    };
    ServiceMaker make;
    try {
        make = serviceMaker();
    } catch (...) {
        failedNow(std::current_exception());
        return;
    }
    ReadJob::start(
        page,
        [&generation, mine, make, read, show]() -> ReadJob::Apply {
            auto figures = std::make_shared<Figures>(read(*make()));
            return [&generation, mine, figures, show] {
                if (mine == generation)
                    show(std::move(*figures));
            };
        },
        [failedNow](const QString &why) { failedNow(std::make_exception_ptr(DbError(why))); });
}

// A page of cards takes its read's figures and draws them again...
template<class Figures>
std::function<void(Figures &&)> shownBy(Figures &figures, bool &loading, std::function<void()> rebuild)
{
    return [&figures, &loading, rebuild](Figures &&read) {
        figures = std::move(read);
        loading = false;
        rebuild();
    };
}

// ...or, when the read failed, shows none (never an earlier choice's) and says why.
template<class Figures>
std::function<void(const std::exception_ptr &)> failedBy(
    QWidget *page, Figures &figures, bool &loading, std::function<void()> rebuild, const QString &failure)
{
    return [page, &figures, &loading, rebuild, failure](const std::exception_ptr &error) {
        figures = {};
        loading = false;
        rebuild();
        ScreenGuard::report(page, error, failure);
    };
}

// The busy sign of a page of cards: "Memuat..." in place of the figures of
// the earlier choice.
void showLoading(QWidget *label, QWidget *content, bool loading);
QTableView *gridView(QWidget *parent, const QString &name, StatementTableModel *model);

// Sizes a grid's columns by parts of its width and keeps a row of labels
// exactly under them: the same left edge, width and text margin as the cells,
// with or without the grid's scroll bar. While the grid is hidden (loading,
// empty) the labels follow `area`, the place the grid takes.
class ColumnFooter : public QFrame {
public:
    ColumnFooter(const QString &name, QTableView *grid, QWidget *area, const QList<int> &parts,
        const QList<QLabel *> &cells, QWidget *parent)
        : QFrame(parent)
        , m_grid(grid)
        , m_area(area)
        , m_parts(parts)
        , m_cells(cells)
    {
        setObjectName(name);
        for (QLabel *l : cells)
            l->setParent(this);
        QHeaderView *h = grid->horizontalHeader();
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setStretchLastSection(false);
        grid->horizontalScrollBar()->setEnabled(false);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->viewport()->installEventFilter(this);
        area->installEventFilter(this);
        connect(h, &QHeaderView::sectionResized, this, [this] { place(); });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { place(); });
        int height = 0;
        for (QLabel *l : cells)
            height = std::max(height, l->sizeHint().height());
        setFixedHeight(height + 24);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
        return QFrame::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        place();
    }
    void moveEvent(QMoveEvent *event) override
    {
        QFrame::moveEvent(event);
        place();
    }
    void showEvent(QShowEvent *event) override
    {
        QFrame::showEvent(event);
        place();
    }

private:
    // The columns' widths from the parts; the last one takes the remainder.
    QList<int> widths(int total) const
    {
        int sum = 0;
        for (int p : m_parts)
            sum += p;
        QList<int> out;
        int used = 0;
        for (qsizetype i = 0; i < m_parts.size(); ++i) {
            const int w = i + 1 == m_parts.size() ? total - used : total * m_parts.at(i) / std::max(sum, 1);
            out.append(std::max(w, 0));
            used += out.last();
        }
        return out;
    }

    void place()
    {
        if (m_placing || !window())
            return;
        m_placing = true;
        QHeaderView *h = m_grid->horizontalHeader();
        const bool shown = m_grid->isVisible();
        const QList<int> sizes = widths(shown ? m_grid->viewport()->width() : m_area->width());
        if (shown) {
            for (int i = 0; i < int(sizes.size()) && i < h->count(); ++i) {
                if (h->sectionSize(i) != sizes.at(i))
                    h->resizeSection(i, sizes.at(i));
            }
        }
        const int margin = m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
        const QWidget *origin = shown ? m_grid->viewport() : m_area;
        int x = 0;
        for (qsizetype i = 0; i < m_cells.size() && i < sizes.size(); ++i) {
            const int left = shown && i < h->count() ? h->sectionViewportPosition(int(i)) : x;
            const QPoint at = mapFrom(window(), origin->mapTo(window(), QPoint(left, 0)));
            m_cells.at(i)->setGeometry(at.x() + margin, 0, sizes.at(i) - 2 * margin, height());
            x += sizes.at(i);
        }
        m_placing = false;
    }

    QTableView *m_grid;
    QWidget *m_area;
    QList<int> m_parts;
    QList<QLabel *> m_cells;
    bool m_placing = false;
};
QScrollArea *scrollBody(QWidget *page, QVBoxLayout *column);

} // namespace statement_parts
