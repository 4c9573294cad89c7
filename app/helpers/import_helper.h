#pragma once

#include "database/database_source.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class BaseProdukRepository;
class QThread;

// The product import; reaches the catalogue through the product repository of the chosen engine.
class ImportHelper {
public:
    ImportHelper() = delete;

    using Rows = QList<QStringList>;
    using Progress = std::function<void(int current, int total)>;

    // Data rows stored in one unit of work: a failure inside a batch takes
    // the whole batch back, never half of it.
    static constexpr int batchSize = 200;

    // Throws DbError while no repository is held.
    static BaseProdukRepository &repo();
    static bool hasRepo();
    // Set by the registry when it makes the repository, cleared (nullptr)
    // when that registry goes.
    static void setRepo(BaseProdukRepository *repository);

    // The largest product file read: 10 MB.
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

    // Reads a UTF-8 CSV file into rows of text cells (barcodes keep their
    // zeros). Throws ExportError "Gagal membaca file CSV: …", also for a file
    // above kMaxFileBytes and for a quote that never closes (naming its line).
    static Rows readCsvFile(const QString &path);
    // Checks the header against the price mode; throws ExportError with the
    // refusal. Answers isValid, headers, isTierTemplate, rowCount.
    static QVariantMap validateTemplate(const Rows &rows, const QString &hargaTingkatMode);
    // The columns a header row names: its cells less the empty ones at its end.
    static int namedColumns(const QStringList &header);
    // isValid with data (the product row), or isValid false with error.
    // With `headerColumns`, a row with more filled cells than the header is
    // refused and no cell beyond the header is read.
    static QVariantMap validateProductRow(
        const QString &hargaTingkatMode, const QStringList &row, int headerColumns = 0);
    // Imports every data row (the first row is the header): success, failed,
    // total and errors (row, error, data). `batchDb` is the database the
    // repository writes to; each batch runs in one of its transactions.
    static QVariantMap importProducts(const Rows &rows, const QString &hargaTingkatMode, const Progress &progress,
        const DatabaseSource &batchDb = {});

    // The two templates as CSV text, and the files written to the temporary
    // folder (template_produk_pelanggan.csv, template_produk_quantity.csv).
    static QString templatePelangganText();
    static QString templateQuantityText();
    static QString generateTemplatePelanggan();
    static QString generateTemplateQuantity();

    // Number rules of the cells, one for the whole file
    // (TypedNumber::sheetNumber): "10.000", "10,000", "Rp 10.000" and "10000"
    // are ten thousand, "10000.50" and "10000,50" ten thousand and a half.
    // A price is 0 and a quantity 0 when the cell is no number (a quantity
    // also when it is not whole); a cell that reads two ways ("10.0000")
    // refuses its row, naming the cell.
    static double priceCell(const QString &cell);
    static qint64 quantityCell(const QString &cell);
    enum class CellKind { Text, Price, Quantity };
    // What column `column` (from 0) of a data row holds in the price mode,
    // and its name as the template heads it.
    static CellKind cellKind(const QString &hargaTingkatMode, int column);
    static QString columnName(const QString &hargaTingkatMode, int column);
    // The cell as the preview shows it: a number as it will be stored.
    static QString shownCell(const QString &hargaTingkatMode, int column, const QString &cell);

    // The running state of an import, batch by batch.
    struct Run {
        Rows rows;
        QString mode;
        DatabaseSource db;
        int next = 1; // index into rows of the next data row
        int success = 0;
        int failed = 0;
        QVariantList errors;

        int total() const { return int(rows.size()) - 1 < 0 ? 0 : int(rows.size()) - 1; }
        bool done() const { return next >= rows.size(); }
        QVariantMap result() const;
    };
    // Handles the next batch of `run`.
    static void importBatch(Run &run, const Progress &progress);

private:
    static BaseProdukRepository *&holder();
};

// An import that stores its batches on a thread of its own over a connection
// of its own, so the screen stays responsive and draws its progress (one
// batch per turn of the event loop where no such connection can be made).
class ImportRun : public QObject {
    Q_OBJECT

public:
    ImportRun(const ImportHelper::Rows &rows, const QString &mode, DatabaseSource db, QObject *parent = nullptr);
    // Waits for a run still storing.
    ~ImportRun() override;

    void start();
    bool isRunning() const { return m_running; }

signals:
    void progress(int current, int total);
    void finished(const QVariantMap &result);
    // An error that stopped the run itself (not a row's refusal).
    void failed(const QString &error);

private:
    void step();

    ImportHelper::Run m_run;
    bool m_running = false;
    QThread *m_thread = nullptr;
};
