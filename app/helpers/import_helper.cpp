/*
 * Turns a product CSV into stored products. readCsvFile yields rows of text with the header at
 * index 0, validateTemplate judges that header, and importBatch passes each row of a batch through
 * validateProductRow and inserts what is accepted. Position, counts and errors are carried from
 * batch to batch in a Run. ImportRun drives the same importBatch, on a worker thread with its own
 * connection where it can get one, otherwise one batch per turn of the event loop. A repository
 * must be set first, because the barcode check and the insert both go through repo().
 */
#include "import_helper.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/own_connection.h"
#include "export/csv_table.h"
#include "export/export_error.h"
#include "export/file_save.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "formats/windows1252.h"
#include "repositories/base/base_produk_repository.h"
#include "repositories/base/money.h"
#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

const QString kPelanggan = QStringLiteral("pelanggan");

QString errorOf(const std::exception &e)
{
    return errorText(e);
}

// mid stops at the end of the row, so a row refused for having one or two cells can still be
// reported.
QString firstThree(const QStringList &row)
{
    return row.mid(0, 3).join(QStringLiteral(" | "));
}

QVariantMap errorEntry(int line, const QString &error, const QStringList &row)
{
    return { { QStringLiteral("row"), line }, { QStringLiteral("error"), error },
        { QStringLiteral("data"), firstThree(row) } };
}

// Text has no control bytes but tab and line ends; a workbook (a zip) has.
bool isPlainText(const QByteArray &bytes)
{
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and count as a control byte;
        // such bytes must pass here, since readCsvFile goes on to decode them as Windows-1252.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
            return false;
    }
    return true;
}

// A long number a spreadsheet shows in its scientific form ("8,99E+12",
// "8.99e12"): the digits past the shown ones are gone from the file.
bool isScientific(const QString &cell)
{
    // The match covers the whole cell and needs a digit in front, so "P1E5" is left alone, while a
    // barcode that really reads "12E5" is taken for a shortened number.
    static const QRegularExpression form(QStringLiteral("^[0-9]+([.,][0-9]+)?[eE][+]?[0-9]+$"));
    return form.match(cell).hasMatch();
}

// What is wrong with a number cell, in the words of the row's report; empty
// when it reads as one value (an empty or a text cell reads as 0, as before).
QString cellProblem(const QString &mode, int column, const QString &cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return {};
    const bool price = ImportHelper::cellKind(mode, column) == ImportHelper::CellKind::Price;
    const double max = price ? Money::kMaxAmount : Money::kMaxQuantity;
    const QString name = ImportHelper::columnName(mode, column);
    // Both texts spell out their limit, so a change to Money::kMaxAmount or Money::kMaxQuantity
    // has to be made here too.
    auto tooBig = [&] {
        return price ? QStringLiteral("Kolom %1 terlalu besar: \"%2\" (maksimal Rp 1.000.000.000.000)").arg(name, text)
                     : QStringLiteral("Kolom %1 terlalu besar: \"%2\" (maksimal 1.000.000.000)").arg(name, text);
    };
    const TypedNumber::SheetNumber n = TypedNumber::sheetNumber(text);
    if (n.kind == TypedNumber::SheetNumber::Kind::Number && n.value > max)
        return tooBig();
    // A price is stored in whole rupiah: a fraction is refused, never
    // rounded into another price than the file says.
    if (n.kind == TypedNumber::SheetNumber::Kind::Number && price && n.value != std::floor(n.value))
        return QStringLiteral("Kolom %1 harus rupiah bulat tanpa sen: \"%2\"").arg(name, text);
    if (n.kind == TypedNumber::SheetNumber::Kind::Number)
        return {};
    // A signed cell does not read as a Number, so the text after the minus is read once more: for
    // "-5000" it is "5000", and the report can say negative. This has to stand before the
    // Ambiguous test, which would otherwise answer first with the vaguer message.
    if (text.startsWith(u'-')
        && TypedNumber::sheetNumber(QStringView(text).mid(1)).kind != TypedNumber::SheetNumber::Kind::NotANumber)
        return QStringLiteral("Kolom %1 tidak boleh negatif: \"%2\"").arg(name, text);
    if (n.kind == TypedNumber::SheetNumber::Kind::Ambiguous)
        return QStringLiteral("Kolom %1 tidak jelas: \"%2\"").arg(name, text);
    // "1e308": a number in a form no shop writes, refused rather than read as 0.
    bool isNumber = false;
    const double value = QLocale::c().toDouble(text, &isNumber);
    if (isNumber)
        return std::fabs(value) > max ? tooBig() : QStringLiteral("Kolom %1 tidak jelas: \"%2\"").arg(name, text);
    // The sale price is never read as 0 from a cell that holds no number.
    if (column == 2)
        return QStringLiteral("Kolom %1 tidak terbaca sebagai angka: \"%2\" (tulis angka saja, misalnya 15000 "
                              "atau 15.000)")
            .arg(name, text);
    // A word in a tier column is let through; priceCell or quantityCell then reads it as 0 and the
    // row is kept.
    return {};
}

// The file name is fixed, so each call for one template writes to the same path in the temporary
// folder.
QString writeTemplate(const QString &name, const QString &text)
{
    const QString path = QDir(QDir::tempPath()).filePath(name);
    FileSave::writeAll(path, text.toUtf8());
    return path;
}

} // namespace

BaseProdukRepository *&ImportHelper::holder()
{
    static BaseProdukRepository *repository = nullptr;
    return repository;
}

namespace {

// An import on a thread of its own reads and stores through a repository over
// that thread's connection.
thread_local BaseProdukRepository *threadRepository = nullptr;

} // namespace

// The thread's own repository goes first, which lets validateProductRow and importBatch run
// unchanged on a worker. The variable is thread_local, so other threads still get the shared
// repository while an import is running.
BaseProdukRepository &ImportHelper::repo()
{
    if (threadRepository)
        return *threadRepository;
    if (!holder())
        throw DbError(QStringLiteral("ImportHelper must be initialized with a repository"));
    return *holder();
}

// Looks at the shared repository alone, not at the one a worker thread may hold.
bool ImportHelper::hasRepo()
{
    return holder() != nullptr;
}

// The pointer is not owned: whoever sets it must keep the repository alive or replace it here
// before destroying it.
void ImportHelper::setRepo(BaseProdukRepository *repository)
{
    holder() = repository;
}

// Ambiguous and unreadable cells both give 0: "15.000" is 15000 but "10.0000" is 0. A caller that
// must tell a real 0 from a refused cell has to ask sheetNumber or cellProblem.
double ImportHelper::priceCell(const QString &cell)
{
    const TypedNumber::SheetNumber n = TypedNumber::sheetNumber(cell);
    return n.kind == TypedNumber::SheetNumber::Kind::Number ? n.value : 0.0;
}

// Whole numbers pass and the rest become 0. The upper bound of 1e15 keeps the value where a double
// still holds each whole number exactly and the cast to qint64 cannot overflow.
qint64 ImportHelper::quantityCell(const QString &cell)
{
    const TypedNumber::SheetNumber n = TypedNumber::sheetNumber(cell);
    if (n.kind != TypedNumber::SheetNumber::Kind::Number || n.value != std::floor(n.value) || n.value > 1e15)
        return 0;
    return qint64(n.value);
}

// Columns 3 and 4 are both prices for "pelanggan"; any other mode is taken as the quantity layout,
// where minimum and price alternate from column 3 to 6. columnName, the templates and the fields
// filled in validateProductRow follow the same order, so they have to change together.
ImportHelper::CellKind ImportHelper::cellKind(const QString &mode, int column)
{
    const bool pelanggan = mode == kPelanggan;
    switch (column) {
    case 2:
        return CellKind::Price;
    case 3:
        return pelanggan ? CellKind::Price : CellKind::Quantity;
    case 4:
        return CellKind::Price;
    case 5:
        return pelanggan ? CellKind::Text : CellKind::Quantity;
    case 6:
        return pelanggan ? CellKind::Text : CellKind::Price;
    default:
        return CellKind::Text;
    }
}

// A column beyond the list gets a counted name: index 5 in "pelanggan" mode is "Kolom 6".
QString ImportHelper::columnName(const QString &mode, int column)
{
    const QStringList names = mode == kPelanggan
        ? QStringList { QStringLiteral("Barcode"), QStringLiteral("Nama Produk"), QStringLiteral("Harga Jual"),
              QStringLiteral("Harga Level 2"), QStringLiteral("Harga Level 3") }
        : QStringList { QStringLiteral("Barcode"), QStringLiteral("Nama Produk"), QStringLiteral("Harga Jual"),
              QStringLiteral("Min Qty 1"), QStringLiteral("Harga Qty 1"), QStringLiteral("Min Qty 2"),
              QStringLiteral("Harga Qty 2") };
    return names.value(column, QStringLiteral("Kolom ") + QString::number(column + 1));
}

// Shows a number cell as the import would read it, so a word in a price column appears as 0. An
// ambiguous cell keeps its text and gets a note, because the 0 that priceCell returns for it would
// hide why its row is refused.
QString ImportHelper::shownCell(const QString &mode, int column, const QString &cell)
{
    switch (cellKind(mode, column)) {
    case CellKind::Text:
        return cell;
    case CellKind::Price:
        if (TypedNumber::sheetNumber(cell).kind == TypedNumber::SheetNumber::Kind::Ambiguous)
            return cell + QStringLiteral(" (tidak jelas)");
        return Rupiah::quantity(priceCell(cell));
    case CellKind::Quantity:
        if (TypedNumber::sheetNumber(cell).kind == TypedNumber::SheetNumber::Kind::Ambiguous)
            return cell + QStringLiteral(" (tidak jelas)");
        return QString::number(quantityCell(cell));
    }
    return cell;
}

ImportHelper::Rows ImportHelper::readCsvFile(const QString &path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ExportError(file.errorString());
        // A shop's list is far below this; a larger file would hold the
        // window for as long as it takes to read.
        if (file.size() > kMaxFileBytes)
            throw ExportError(
                QStringLiteral("File terlalu besar (%1 MB). Batas file impor produk %2 MB (sekitar "
                               "100.000 produk); bagi file menjadi beberapa bagian.")
                    .arg(QLocale(QLocale::Indonesian).toString(double(file.size()) / (1024 * 1024), 'f', 1))
                    .arg(kMaxFileBytes / (1024 * 1024)));
        const QByteArray bytes = file.readAll();
        // With Stateless, a character cut off at the end of the file counts as an error; without
        // it the decoder would hold the bytes back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding takes place in this conversion to QString, so hasError says nothing useful
        // before it.
        QString text = decoder(bytes);
        if (decoder.hasError()) {
            // A workbook or another binary file holds control bytes no text has.
            if (!isPlainText(bytes))
                throw ExportError(QStringLiteral("File bukan teks CSV (UTF-8)."));
            // Not UTF-8: a spreadsheet on Windows saves its CSV in Windows'
            // own code page ("è" as the single byte 0xE8).
            text = Windows1252::decode(bytes);
        }
        // A byte order mark left in place would become part of the first header cell.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        int openQuoteLine = 0;
        Rows rows = CsvTable::read(text, CsvTable::separatorOf(text), &openQuoteLine);
        if (openQuoteLine > 0)
            throw ExportError(QStringLiteral("Tanda kutip (\") yang dibuka di baris %1 tidak pernah ditutup, sehingga "
                                             "sisa file terbaca sebagai satu sel. Perbaiki baris itu lalu impor lagi.")
                                  .arg(openQuoteLine));
        if (rows.isEmpty())
            throw ExportError(QStringLiteral("File CSV kosong!"));
        return rows;
    } catch (const std::exception &e) {
        // The ExportErrors thrown inside the try land here as well, so a failed open, a refused
        // size and a broken quote all reach the caller with the same prefix.
        throw ExportError(QStringLiteral("Gagal membaca file CSV: ") + errorOf(e));
    }
}

// Cells "Barcode", "Nama Produk", "Harga Jual", "", "" give 3. An empty cell between two named
// ones still counts, so column positions do not shift.
int ImportHelper::namedColumns(const QStringList &header)
{
    // Empty cells at the end of the header name no column.
    int named = int(header.size());
    while (named > 0 && header.at(named - 1).trimmed().isEmpty())
        --named;
    return named;
}

// Refuses by throwing, so a map that is returned has isValid true. A file with a header and no
// rows passes with a rowCount of 0.
QVariantMap ImportHelper::validateTemplate(const Rows &rows, const QString &mode)
{
    if (rows.isEmpty())
        throw ExportError(QStringLiteral("File kosong atau tidak valid!"));
    QStringList headers;
    for (const QString &h : rows.first().mid(0, namedColumns(rows.first())))
        headers << h.trimmed();
    if (headers.size() < 3)
        throw ExportError(QStringLiteral("Format file salah! Minimal 3 kolom diperlukan (Barcode, Nama Produk, "
                                         "Harga Jual), dipisah koma (,) atau titik koma (;). Baris judul file ini "
                                         "berisi %1 kolom.")
                              .arg(headers.size()));
    // A file of three columns has no tier headings to compare, so it fits either mode.
    const bool tier = headers.size() > 3;
    if (tier) {
        bool qtyHeader = false;
        bool levelHeader = false;
        for (const QString &h : headers) {
            const QString l = h.toLower();
            // The mode is told from words in the headings: "Min Qty 1" marks a quantity file and
            // "Harga Level 2" a customer file. Tier headings with none of these words are accepted
            // in both modes.
            qtyHeader = qtyHeader || l.contains(QLatin1String("qty")) || l.contains(QLatin1String("minimal"));
            levelHeader = levelHeader || l.contains(QLatin1String("level")) || l.contains(QLatin1String("harga 2"))
                || l.contains(QLatin1String("harga 3"));
        }
        if (mode == kPelanggan && qtyHeader)
            throw ExportError(QStringLiteral("Template tidak sesuai mode! Gunakan template PELANGGAN."));
        if (mode == QLatin1String("qty") && levelHeader)
            throw ExportError(QStringLiteral("Template tidak sesuai mode! Gunakan template QUANTITY."));
    }
    return { { QStringLiteral("isValid"), true }, { QStringLiteral("headers"), headers },
        { QStringLiteral("isTierTemplate"), tier }, { QStringLiteral("rowCount"), int(rows.size()) - 1 } };
}

// Works in two stages. A row of the wrong shape is returned at once, because its cells can no
// longer be matched to columns; after that the faults in the cells are collected, so one report
// names them together. A headerColumns of 0 skips the comparison with the header.
QVariantMap ImportHelper::validateProductRow(const QString &mode, const QStringList &row, int headerColumns)
{
    if (row.size() < 3)
        return { { QStringLiteral("isValid"), false },
            { QStringLiteral("error"), QStringLiteral("Baris tidak lengkap (minimal 3 kolom)") } };
    // A cell the header does not name is never read as a price: an unquoted
    // decimal comma ("15.000,50" with "," between cells) would make one.
    int filled = int(row.size());
    // Only trailing empty cells are taken off: under a header of three columns "P1,Kopi,15000,,"
    // counts as 3 and passes, while "P1,Kopi,15.000,50" counts as 4 and is refused.
    while (filled > 0 && row.at(filled - 1).trimmed().isEmpty())
        --filled;
    if (headerColumns > 0 && filled > headerColumns)
        return { { QStringLiteral("isValid"), false },
            { QStringLiteral("error"),
                QStringLiteral("Baris berisi %1 kolom, lebih banyak dari judul file (%2 kolom). Angka yang memakai "
                               "koma perlu diberi tanda kutip.")
                    .arg(filled)
                    .arg(headerColumns) } };
    // More than the three first cells but fewer than the header names: a
    // comma inside a number ("15.000,50" unquoted) may have split one cell in
    // two and moved the rest, so which cell is which price cannot be told. A
    // row of barcode, name and price alone leaves the tiers at 0.
    if (headerColumns > 0 && row.size() > 3 && row.size() < headerColumns)
        return { { QStringLiteral("isValid"), false },
            { QStringLiteral("error"),
                QStringLiteral("Baris berisi %1 kolom, tidak sesuai judul file (%2 kolom). Angka yang memakai koma "
                               "perlu diberi tanda kutip.")
                    .arg(row.size())
                    .arg(headerColumns) } };
    // Surplus cells left at this point are empty; the cap keeps them from being read as tiers the
    // header does not name.
    const int columns = headerColumns > 0 ? std::min<int>(int(row.size()), headerColumns) : int(row.size());
    const QString barcode = row.at(0).trimmed();
    const QString nama = row.at(1).trimmed();
    const double harga = priceCell(row.at(2));
    QStringList refusals;
    if (barcode.isEmpty())
        refusals << QStringLiteral("Barcode kosong");
    else if (isScientific(barcode))
        refusals << QStringLiteral("Barcode \"%1\" diubah spreadsheet menjadi angka pendek; atur kolom Barcode "
                                   "sebagai Teks, ketik ulang barcode lengkapnya, lalu impor lagi")
                        .arg(barcode);
    if (nama.isEmpty())
        refusals << QStringLiteral("Nama produk kosong");
    // A number cell that can be read two ways, or out of range, is refused,
    // never guessed.
    bool priceUnclear = false;
    // Index 6 is the last column with a meaning, hence the 7. Since columns is no larger than the
    // row, row.at(c) stays within it, and index 2 exists because shorter rows were refused above.
    const int read = columns > 3 ? std::min(columns, 7) : 3;
    for (int c = 2; c < read; ++c) {
        if (cellKind(mode, c) == CellKind::Text)
            continue;
        const QString problem = cellProblem(mode, c, row.at(c));
        if (problem.isEmpty())
            continue;
        priceUnclear = priceUnclear || c == 2;
        refusals << problem;
    }
    // A refused price cell such as "10.0000" also leaves harga at 0; priceUnclear keeps the "more
    // than 0" message from being added to the one that names the real reason.
    if (!(harga > 0) && !priceUnclear)
        refusals << QStringLiteral("Harga harus lebih dari 0");
    // importBatch inserts a row before it checks the next, so the second of two rows with one
    // barcode is caught here too, not just barcodes stored before the import.
    if (repo().getProdukByBarcode(barcode))
        refusals << QStringLiteral("Barcode sudah terdaftar");
    if (!refusals.isEmpty())
        return { { QStringLiteral("isValid"), false },
            { QStringLiteral("error"), refusals.join(QStringLiteral(", ")) } };

    const bool pelanggan = mode == kPelanggan;
    const bool more = columns > 3;
    // Columns the row does not have give 0, so a row of barcode, name and price gets no tiers.
    auto price = [&](int i) { return more && columns > i ? priceCell(row.at(i)) : 0.0; };
    auto qty = [&](int i) { return more && columns > i ? quantityCell(row.at(i)) : qint64(0); };
    // The fields of the other mode are set to 0. In quantity mode the cells 10, 9500, 50, 9000
    // after the sale price become minimal_qty1 10, harga_qty1 9500, minimal_qty2 50 and harga_qty2
    // 9000, with harga_jual2 and harga_jual3 at 0.
    Row data {
        { QStringLiteral("barcode"), barcode },
        { QStringLiteral("nama"), nama },
        { QStringLiteral("harga_jual"), harga },
        { QStringLiteral("harga_jual2"), pelanggan ? price(3) : 0.0 },
        { QStringLiteral("harga_jual3"), pelanggan ? price(4) : 0.0 },
        { QStringLiteral("minimal_qty1"), pelanggan ? qint64(0) : qty(3) },
        { QStringLiteral("harga_qty1"), pelanggan ? 0.0 : price(4) },
        { QStringLiteral("minimal_qty2"), pelanggan ? qint64(0) : qty(5) },
        { QStringLiteral("harga_qty2"), pelanggan ? 0.0 : price(6) },
        { QStringLiteral("foto_path"), QVariant() },
        { QStringLiteral("satuan_id"), 1 },
    };
    return { { QStringLiteral("isValid"), true }, { QStringLiteral("data"), data } };
}

QVariantMap ImportHelper::Run::result() const
{
    return { { QStringLiteral("success"), success }, { QStringLiteral("failed"), failed },
        { QStringLiteral("total"), total() }, { QStringLiteral("errors"), errors } };
}

void ImportHelper::importBatch(Run &run, const Progress &progress)
{
    const int from = run.next;
    const int to = std::min<int>(int(run.rows.size()), from + batchSize);
    // Moved on before any row is touched: a batch that fails is reported and not tried again, and
    // a loop on done() still comes to an end.
    run.next = to;
    const int total = run.total();

    // What the batch did, kept apart until it commits.
    int stored = 0;
    int refused = 0;
    QVariantList errors;
    QList<int> storedRows;
    // Stays empty when the run has no database source. Each row then stands alone, and a failing
    // one is noted while the others continue; with a transaction the first exception gives up the
    // whole batch.
    std::optional<Transaction> unit;
    try {
        if (run.db)
            unit.emplace(run.db());
        for (int i = from; i < to; ++i) {
            const QStringList &row = run.rows.at(i);
            // Index 0 is the header, so the first product, at index 1, is reported as row 2.
            const int line = i + 1;
            QVariantMap check;
            try {
                check = validateProductRow(run.mode, row, namedColumns(run.rows.first()));
            } catch (const std::exception &e) {
                // Without a unit of work a row's failure is the row's alone.
                if (unit)
                    throw;
                ++refused;
                errors << errorEntry(line, errorOf(e), row);
                continue;
            }
            if (!check.value(QStringLiteral("isValid")).toBool()) {
                ++refused;
                errors << errorEntry(line, check.value(QStringLiteral("error")).toString(), row);
                continue;
            }
            try {
                repo().insertProduk(check.value(QStringLiteral("data")).toMap());
            } catch (const std::exception &e) {
                if (unit)
                    throw;
                ++refused;
                errors << errorEntry(line, errorOf(e), row);
                continue;
            }
            ++stored;
            storedRows << i;
            // Called for stored rows alone, and before the commit, so a row already announced can
            // still be taken back with its batch.
            if (progress)
                progress(i, total);
        }
        // A failing commit ends in the catch below like a failing insert.
        if (unit)
            unit->commit();
    } catch (const std::exception &e) {
        // The batch went back as a whole: none of its rows is stored.
        unit.reset();
        const QString why = errorOf(e);
        // Rows refused by their own check keep that reason and the rest get the batch's. With rows
        // 2 to 4, row 3 lacking a barcode and the insert of row 4 failing, rows 2 and 4 carry the
        // failure, row 3 its own text, and failed grows by 3. The map is keyed by row number,
        // which keeps the report in file order.
        QMap<int, QVariantMap> byLine;
        for (const QVariant &v : errors) {
            const QVariantMap m = v.toMap();
            byLine.insert(m.value(QStringLiteral("row")).toInt(), m);
        }
        for (int i = from; i < to; ++i) {
            const int line = i + 1;
            if (!byLine.contains(line))
                byLine.insert(line, errorEntry(line, why, run.rows.at(i)));
        }
        for (const QVariantMap &m : std::as_const(byLine))
            run.errors << m;
        run.failed += to - from;
        return;
    }
    run.success += stored;
    run.failed += refused;
    run.errors += errors;
}

// Runs the batches back to back and returns after the last one, so the calling thread is held for
// the whole import; ImportRun is the way to avoid that.
QVariantMap ImportHelper::importProducts(
    const Rows &rows, const QString &mode, const Progress &progress, const DatabaseSource &batchDb)
{
    Run run { rows, mode, batchDb };
    while (!run.done())
        importBatch(run, progress);
    return run.result();
}

// The column order has to match cellKind and columnName, and the word "Level" in the headings is
// what validateTemplate looks for.
QString ImportHelper::templatePelangganText()
{
    return CsvTable::writeText(
        { { QStringLiteral("Barcode"), QStringLiteral("Nama Produk"), QStringLiteral("Harga Jual"),
              QStringLiteral("Harga Level 2"), QStringLiteral("Harga Level 3") },
            { QStringLiteral("P001"), QStringLiteral("Produk A"), QStringLiteral("10000"), QStringLiteral("9500"),
                QStringLiteral("9000") } });
}

// "Qty" in the headings makes validateTemplate refuse this file in "pelanggan" mode.
QString ImportHelper::templateQuantityText()
{
    return CsvTable::writeText(
        { { QStringLiteral("Barcode"), QStringLiteral("Nama Produk"), QStringLiteral("Harga Jual"),
              QStringLiteral("Min Qty 1"), QStringLiteral("Harga Qty 1"), QStringLiteral("Min Qty 2"),
              QStringLiteral("Harga Qty 2") },
            { QStringLiteral("P001"), QStringLiteral("Produk B"), QStringLiteral("10000"), QStringLiteral("10"),
                QStringLiteral("9500"), QStringLiteral("50"), QStringLiteral("9000") } });
}

QString ImportHelper::generateTemplatePelanggan()
{
    return writeTemplate(QStringLiteral("template_produk_pelanggan.csv"), templatePelangganText());
}

QString ImportHelper::generateTemplateQuantity()
{
    return writeTemplate(QStringLiteral("template_produk_quantity.csv"), templateQuantityText());
}

ImportRun::ImportRun(const ImportHelper::Rows &rows, const QString &mode, DatabaseSource db, QObject *parent)
    : QObject(parent)
    , m_run { rows, mode, std::move(db) }
{
}

// The worker's function captures this and posts calls to it, so the object may not go before the
// thread has ended. Destroying it in the middle of an import therefore blocks until the remaining
// batches are through.
ImportRun::~ImportRun()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ImportRun::start()
{
    if (m_running)
        return;
    m_running = true;
    OwnConnection::Connect connect;
    if (m_run.db && ImportHelper::hasRepo()) {
        try {
            connect = OwnConnection::like(m_run.db());
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Import di layar utama: ") + errorText(e);
        }
    }
    // Reached without a connector when there is no source, no shared repository, or like() failed.
    // The import then stays on this thread, and the zero timer lets start() return before the
    // first batch runs.
    if (!connect) {
        QTimer::singleShot(0, this, &ImportRun::step);
        return;
    }
    // Stored batch by batch on a thread of its own over a connection of its
    // own: the window keeps painting the progress it is told.
    m_thread = QThread::create([this, connect = std::move(connect), run = m_run]() mutable {
        // The thread works on a copy of the run and sends back only its result, so m_run is not
        // shared between threads.
        QString failure;
        try {
            // Declared before the Use and the repository so that it is destroyed after them; both
            // depend on this connection.
            std::unique_ptr<Database> own = connect();
            OwnConnection::Use use(*own);
            Database *raw = own.get();
            const DatabaseSource source = [raw]() -> Database & { return *raw; };
            std::unique_ptr<BaseProdukRepository> repository;
            if (raw->engine() == QLatin1String("mysql"))
                repository = std::make_unique<MysqlProdukRepository>(source);
            else
                repository = std::make_unique<SqliteProdukRepository>(source);
            threadRepository = repository.get();
            // importBatch opens its transaction through run.db, so it must name the connection the
            // repository writes to; otherwise a rollback would not cover the inserts. The source
            // is valid only inside this try block, and result(), called later, does not use it.
            run.db = source;
            const auto tell = [this](int current, int total) {
                // Queued to the object's thread, so the signal is emitted there and not from the
                // worker.
                QMetaObject::invokeMethod(
                    this, [this, current, total] { emit progress(current, total); }, Qt::QueuedConnection);
            };
            // threadRepository is cleared on both ways out, before the repository it points to is
            // destroyed.
            try {
                while (!run.done())
                    ImportHelper::importBatch(run, tell);
            } catch (...) {
                threadRepository = nullptr;
                throw;
            }
            threadRepository = nullptr;
        } catch (...) {
            // An exception that left the thread function would end the program, so its text is
            // carried over to the failed signal.
            failure = errorText(std::current_exception());
        }
        QMetaObject::invokeMethod(
            this,
            [this, failure, result = run.result()] {
                // Runs in the object's thread, where start() and step() also change the flag, so
                // it needs no lock.
                m_running = false;
                if (!failure.isEmpty())
                    emit failed(failure);
                else
                    emit finished(result);
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("ImportRun"));
    m_thread->start();
}

void ImportRun::step()
{
    try {
        ImportHelper::importBatch(m_run, [this](int current, int total) { emit progress(current, total); });
    } catch (const std::exception &e) {
        m_running = false;
        emit failed(errorText(e));
        return;
    }
    // A new timer instead of a loop gives the event loop a turn between batches, for painting and
    // input. m_run remembers where the next batch begins.
    if (!m_run.done()) {
        QTimer::singleShot(0, this, &ImportRun::step);
        return;
    }
    m_running = false;
    emit finished(m_run.result());
}
