#pragma once

#include "reports/report_data.h"
#include "reports/report_rows_model.h"
#include "repositories/base/base_laporan_repository.h"
#include "services/app_registry.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QListView;
class ReportCardDelegate;
class QPushButton;
class QTableView;
class QVBoxLayout;

// The frame every report page shares: the title bar, the period boxes, the
// load button, the summary card, the two export buttons, the rows as a table
// and the busy, empty and error states. A page gives its columns, its query
// (load) and its document.
class ReportPage : public QWidget {
    Q_OBJECT
    // While its rows are being read, and its summary worked out.
    Q_PROPERTY(bool busy READ isBusy)

public:
    enum class Period { None, Day, Range };

    struct Options {
        Period period = Period::Range;
        QDate firstDate = QDate(2020, 1, 1);
        // Never before today plus ten years: a shop keeps using the program.
        QDate lastDate = QDate(2030, 1, 1);
        bool loadButton = true;
        QString emptyText = QStringLiteral("Tidak ada data");
        QString loadText = QStringLiteral("Tampilkan Laporan");
        QString periodHeading = {}; // "Filter Tanggal" (a range) or "Tanggal" (one day) when empty
        QString summaryTitle = QStringLiteral("Ringkasan");
    };

    ReportPage(const QString &title, const QString &objectName, Options options, QWidget *parent = nullptr);
    ~ReportPage() override;

    QDate startDate() const;
    QDate endDate() const;
    void setPeriod(const QDate &start, const QDate &end);
    bool isBusy() const { return m_busy || m_summaryPending; }
    bool hasError() const { return m_error; }
    ReportRowsModel *model() const { return m_model; }
    // The painter of the cards, when the page shows its rows as cards.
    ReportCardDelegate *cardDelegate() const { return m_cardDelegate; }
    // What the document of the rows on screen is made of (the rows' handle,
    // the period as it stands, copies of the page's figures), taken on the
    // window's thread; building it may then run off that thread, because a
    // year of lines is seconds of work.
    using DocumentBuild = std::function<ReportDocument()>;
    virtual DocumentBuild documentBuild() const = 0;
    // The document of the rows on screen, built at once.
    ReportDocument document() const { return documentBuild()(); }
    // From this many loaded rows on, an export builds its document off the
    // window's thread with its progress.
    static constexpr qsizetype kDocumentOffThreadRows = 5000;

public slots:
    // Reads the rows again for the period shown.
    void reload();
    void exportExcel();
    void exportPdf();

protected:
    const Options &options() const { return m_options; }
    // What puts a read's rows on screen; runs on the window's thread.
    using Apply = std::function<void()>;
    // A page's read: made on the window's thread from its filters (copies of
    // them, never its widgets), run on a thread of its own where the shop's
    // repositories read through that thread's connection; throws on a failed
    // query. What it returns puts the rows into the model.
    using Read = std::function<Apply()>;
    virtual Read read() = 0;
    // The shop's repository, taken on the window's thread for a read (kept
    // alive by the read should the engine change meanwhile). Throws DbError
    // when no database is open.
    template<class T> static std::shared_ptr<T> repository()
    {
        AppRegistry *registry = AppRegistry::current();
        if (!registry)
            throw DbError(QStringLiteral("Database belum dibuka."));
        return registry->shared<T>();
    }
    // A read whose rows are one report query's answer, shown as they come.
    template<class... Args, class... Values>
    Read rowsOf(RowTable (BaseLaporanRepository::*query)(Args...), Values... values)
    {
        return [repo = repository<BaseLaporanRepository>(), query, values..., this]() -> Apply {
            RowTable rows = (repo.get()->*query)(values...);
            return [this, rows = shared(std::move(rows))] { model()->setRows(std::move(*rows)); };
        };
    }
    // A read's result on its way to the window's thread: its Apply may be
    // copied there, a year of rows should not.
    template<class T> static std::shared_ptr<T> shared(T &&value) { return std::make_shared<T>(std::move(value)); }
    // How reload() runs its load: read() off the window's thread by default;
    // only the newest load reaches the page. A page that reads elsewhere
    // starts that here and calls finishLoad() once its rows are in, or with
    // the reason they are not.
    virtual void startLoad();
    void finishLoad(const std::optional<QString> &error);
    // The lines of the summary card; none hides it. By default the
    // document's own summary lines: a year of rows is seconds of cells, so
    // they are worked out off the window's thread once per load and the card
    // shows when they are ready (the page stays busy until then). A page
    // whose summary reads a few totals gives them here.
    virtual QStringList summary() const;

    void setColumns(QList<ReportRowsModel::Column> columns);
    void setExcelButtonText(const QString &text);
    // Shows the rows as cards painted from `card` in place of the table
    // (after setColumns; the columns still give the model's cells).
    void setCards(ReportRowsModel::CardFn card, ReportRowsModel::ShapeFn shape = {});
    // Filters of the page, between the period and the load button.
    QVBoxLayout *filterArea() const { return m_filters; }
    QHBoxLayout *titleActions() const { return m_titleActions; }
    // Parts of a page shown with its rows: above the table (after the export
    // buttons) and below it (shown and hidden with the rows).
    QVBoxLayout *aboveRows() const { return m_aboveRows; }
    QVBoxLayout *belowRows() const { return m_belowLayout; }
    // Called at the end of every refresh: whether the rows are shown.
    virtual void rowsShown(bool shown) { Q_UNUSED(shown); }
    // Redraws the summary, the export buttons and the empty state.
    void refreshState();
    // The first load, once the page has been drawn.
    void loadWhenShown();
    // Builds the document for an export and hands it to `then`; a failure
    // goes to `failed` with its reason.
    void withDocument(
        std::function<void(const QString &reason)> failed, std::function<void(const ReportDocument &doc)> then);

private:
    // The PDF of a built document: confirmed first when it runs to thousands
    // of pages, then the document sheet.
    void offerPdf(const ReportDocument &doc);
    // Starts working out the document's summary of the rows now loaded.
    void buildDocumentSummary() const;

    Options m_options;
    ReportRowsModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QListView *m_cards = nullptr;
    ReportCardDelegate *m_cardDelegate = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_excel = nullptr;
    QWidget *m_exports = nullptr;
    QWidget *m_summaryCard = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_state = nullptr;
    QVBoxLayout *m_filters = nullptr;
    QWidget *m_below = nullptr;
    QVBoxLayout *m_belowLayout = nullptr;
    QHBoxLayout *m_titleActions = nullptr;
    QVBoxLayout *m_aboveRows = nullptr;
    bool m_busy = false;
    bool m_error = false;
    quint64 m_generation = 0;
    // The document's summary lines of load m_summaryFor (see summary()).
    mutable QStringList m_documentSummary;
    mutable quint64 m_summaryFor = 0;
    mutable bool m_summaryPending = false;
};
