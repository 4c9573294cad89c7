// A 5-line cash sale of a walk-in customer on the shop's MariaDB server
// (ZORVO_TEST_MYSQL_*, as the tests use), through the till's controller,
// against the same rows written by hand on the client library in one
// transaction: the next invoice number and the products' stock read under a
// lock, the header, its write key, the lines and the movements in multi-row
// inserts, the stock in one update, one COMMIT. The two take turns, each
// round; afterwards the last sale of each is compared column by column, so
// the floor writes what the program writes. Arg: the catalogue's size (a
// small shop and one of 98,000 products). Counters: the times, their ratio
// (goal ≤ 1.25 ×), the statements the server counted for one sale of each
// (Questions) and the program's round trips (with its preparations and
// statement resets).
#include "checkout/penjualan_controller.h"
#include "database/mysql_database.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_salesman_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"

#include <mysql.h>

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Also fixes the number of placeholders in the floor's prepared statements, so Floor::save() needs
// exactly this many products.
constexpr int kLines = 5;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Without a host there is nothing to measure, and the empty result makes the benchmark skip
// itself. An unset port reads as 0, which the client library takes as its default port.
std::optional<MysqlConnectionSettings> serverSettings(int products)
{
    if (qEnvironmentVariableIsEmpty("ZORVO_TEST_MYSQL_HOST"))
        return std::nullopt;
    MysqlConnectionSettings s;
    s.host = qEnvironmentVariable("ZORVO_TEST_MYSQL_HOST");
    s.port = qEnvironmentVariableIntValue("ZORVO_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("ZORVO_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("ZORVO_TEST_MYSQL_PASSWORD");
    // One database per catalogue size, so the small and the large shop do not replace each other's
    // products.
    s.database = QStringLiteral("zorvo_bench_server_sale_%1").arg(products);
    return s;
}

// A shop of `products` products, kept between runs.
std::unique_ptr<MysqlDatabase> serverShop(const MysqlConnectionSettings &s, int products)
{
    MysqlDatabase::openServer(s)->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + s.database
        + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
    auto db = MysqlDatabase::open(s);
    // Comes before the count below, which needs the produk table to exist on a first run.
    createServerSchema(*db);
    // A matching count is enough to reuse the shop. Its earlier sales stay, and its stock keeps
    // the amounts they left.
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toInt() == products)
        return db;
    // The rows below carry explicit ids starting at 1, which would clash with those of a catalogue
    // of another size.
    db->exec(QStringLiteral("DELETE FROM produk"));
    db->transaction([&] {
        // Up to 500 rows per insert with four bound values each, so at most 2,000 placeholders in
        // a statement. A catalogue of 98,000 takes 196 inserts.
        for (int first = 1; first <= products; first += 500) {
            QString sql = QStringLiteral("INSERT INTO produk (id, nama, barcode, harga_jual, harga_modal, use_stock, "
                                         "current_stock, is_active) VALUES ");
            QVariantList args;
            for (int p = first; p < std::min(products + 1, first + 500); ++p) {
                sql += p == first ? QStringLiteral("(?, ?, ?, 10000, ?, 1, 1000000, 1)")
                                  : QStringLiteral(", (?, ?, ?, 10000, ?, 1, 1000000, 1)");
                // Product 42 becomes "Produk 42" with barcode B00000042 and cost 5042.
                // Floor::save() rebuilds the name from the id in the same form, so the two have to
                // stay alike.
                args << p << QStringLiteral("Produk %1").arg(p) << QStringLiteral("B%1").arg(p, 8, 10, QChar(u'0'))
                     << double(5000 + p % 2000);
            }
            db->exec(sql, args);
        }
    });
    return db;
}

struct ServerTill {
    // The source hands out this same database on every call, so the repositories share the session
    // whose counters countsOf() reads. The database has to outlive the till.
    explicit ServerTill(Database &db)
    {
        Database *raw = &db;
        DatabaseSource source = [raw]() -> Database & { return *raw; };
        transaksi = std::make_shared<MysqlTransaksiRepository>(source);
        FakturHelper::setRepo(transaksi.get());
        c = std::make_unique<PenjualanController>(std::make_shared<MysqlKasSesiRepository>(source),
            std::make_shared<MysqlKonsumenRepository>(source), std::make_shared<MysqlSalesmanRepository>(source),
            transaksi);
    }
    std::shared_ptr<MysqlTransaksiRepository> transaksi;
    std::unique_ptr<PenjualanController> c;
};

// Running totals of a session, which mean something only as the difference between two readings.
struct Counts {
    qint64 questions = 0, prepares = 0, resets = 0;
};

// Read on `db`'s own session: the reading itself is one question.
Counts countsOf(Database &db)
{
    Counts c;
    for (const Row &r : db.query(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Questions', "
                                                "'Com_stmt_prepare', 'Com_stmt_reset')"))) {
        const QString name = r.value(QStringLiteral("Variable_name")).toString();
        const qint64 value = r.value(QStringLiteral("Value")).toLongLong();
        if (name == QLatin1String("Questions"))
            c.questions = value;
        else if (name == QLatin1String("Com_stmt_prepare"))
            c.prepares = value;
        else
            c.resets = value;
    }
    return c;
}

// One value bound to a prepared statement of the client library.
struct Param {
    // Tells which of i, d and s holds the value; a Param left at its defaults binds as NULL.
    enum Kind { Null, Int, Real, Text } kind = Null;
    long long i = 0;
    double d = 0;
    QByteArray s;
    // Kept in the Param because the client library is given its address and reads it when the
    // statement executes.
    unsigned long length = 0;
    my_bool null = 1;
};

// Whole numbers and booleans all travel as 64-bit integers. Types not listed, dates included, go
// as UTF-8 text, which the server converts to the column's type.
Param paramOf(const QVariant &v)
{
    Param p;
    if (v.isNull() || !v.isValid())
        return p;
    p.null = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        p.kind = Param::Int;
        p.i = v.toLongLong();
        break;
    case QMetaType::Double:
        p.kind = Param::Real;
        p.d = v.toDouble();
        break;
    default:
        p.kind = Param::Text;
        p.s = v.toString().toUtf8();
        break;
    }
    return p;
}

// The hand-written sale on the client library.
class Floor {
public:
    // The three rows come from a sale the program has stored and supply both the column lists and
    // the values that stay the same. All statements are prepared here once, so save() only
    // executes them and pays for no preparation.
    Floor(const MysqlConnectionSettings &s, const Row &header, const Row &line, const Row &move)
    {
        m_db = mysql_init(nullptr);
        // The temporary byte arrays live until the whole call has returned, so the pointers into
        // them stay valid. CLIENT_FOUND_ROWS makes an update report the rows it matched rather
        // than those it changed.
        if (!mysql_real_connect(m_db, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                s.password.toUtf8().constData(), s.database.toUtf8().constData(), unsigned(s.port), nullptr,
                CLIENT_FOUND_ROWS))
            throw std::runtime_error(mysql_error(m_db));
        query("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci");
        // The columns the program stores, with the values every such sale
        // has; the ones that differ per sale are set in save().
        for (auto it = header.cbegin(); it != header.cend(); ++it) {
            // The id is left out, here and in the two loops below, so that the server assigns a
            // new one.
            if (it.key() != QLatin1String("id"))
                m_header.append({ it.key(), it.value() });
        }
        for (auto it = line.cbegin(); it != line.cend(); ++it) {
            if (it.key() != QLatin1String("id"))
                m_line.append({ it.key(), it.value() });
        }
        for (auto it = move.cbegin(); it != move.cend(); ++it) {
            if (it.key() != QLatin1String("id"))
                m_move.append({ it.key(), it.value() });
        }
        // The highest number within a range, found from its upper end. FOR UPDATE keeps the lock
        // until COMMIT, so another sale that makes the same locking read waits instead of taking
        // the same number.
        m_next = prepare("SELECT no_faktur FROM penjualan WHERE no_faktur >= ? AND no_faktur < ? "
                         "ORDER BY no_faktur DESC LIMIT 1 FOR UPDATE");
        m_products = prepare(QByteArray("SELECT id, harga_modal, use_stock, current_stock FROM produk WHERE id IN (")
            + marks(kLines, 1) + ") FOR UPDATE");
        m_insertHeader = prepare(insertSql("penjualan", m_header, 1));
        // IGNORE turns a key that is already there into a skipped row instead of an error.
        m_key = prepare("INSERT IGNORE INTO kunci_tulis (kunci, tabel, id_data, referensi, created_at) "
                        "VALUES (?, 'penjualan', ?, ?, ?)");
        m_insertLines = prepare(insertSql("penjualan_detail", m_line, kLines));
        m_insertMoves = prepare(insertSql("inventory", m_move, kLines));
        // Changes all the products in a single statement: each id is paired with its own amount.
        // Five products need ten values for the CASE and five more for the IN list, fifteen in
        // all, bound in that order.
        QByteArray stock = "UPDATE produk SET current_stock = current_stock + CASE id";
        for (int i = 0; i < kLines; ++i)
            stock += " WHEN ? THEN ?";
        stock += " ELSE 0 END WHERE id IN (" + marks(kLines, 1) + ')';
        m_stock = prepare(stock);
    }
    // The statements are closed first, while the connection they were prepared on is still open.
    ~Floor()
    {
        for (MYSQL_STMT *st : { m_next, m_products, m_insertHeader, m_key, m_insertLines, m_insertMoves, m_stock })
            mysql_stmt_close(st);
        mysql_close(m_db);
    }

    // Stores the sale of these products (one of each); returns its id.
    qint64 save(const std::vector<qint64> &ids)
    {
        // The locks taken by the two FOR UPDATE reads below last only as long as this transaction.
        // The header comes before its key, lines and movements because they all store its id.
        query("START TRANSACTION");
        const QString prefix = QStringLiteral("00000/guest");
        // '0' is the character right after '/', so the range from "00000/guest/" up to
        // "00000/guest0" covers every number with this prefix and no longer name such as "guest2".
        const QByteArray low = (prefix + u'/').toUtf8(), high = (prefix + u'0').toUtf8();
        QByteArray top = fetchText(m_next, { paramOf(QString::fromUtf8(low)), paramOf(QString::fromUtf8(high)) });
        // The prefix with its slash is 12 bytes long: from 00000/guest/00041 the rest is 00041, so
        // the next number is 42, written as 00042. No row in the range means the count starts at
        // 1. The zeros matter, since the server orders these numbers as text.
        const qint64 next = top.isEmpty() ? 1 : top.mid(low.size()).toLongLong() + 1;
        const QString number = QString::fromUtf8(low) + QStringLiteral("%1").arg(next, 5, 10, QChar(u'0'));

        std::vector<Param> ps;
        for (const qint64 id : ids)
            ps.push_back(paramOf(id));
        struct Product {
            qint64 id;
            double cost;
            double stock;
        };
        std::vector<Product> products;
        run(m_products, ps);
        {
            // The four buffers follow the order of the columns in the SELECT, and the client
            // library converts each value to the type named here.
            MYSQL_BIND out[4] {};
            long long id = 0, use = 0;
            double cost = 0, stock = 0;
            my_bool nulls[4] {};
            out[0].buffer_type = MYSQL_TYPE_LONGLONG;
            out[0].buffer = &id;
            out[1].buffer_type = MYSQL_TYPE_DOUBLE;
            out[1].buffer = &cost;
            out[2].buffer_type = MYSQL_TYPE_LONGLONG;
            out[2].buffer = &use;
            out[3].buffer_type = MYSQL_TYPE_DOUBLE;
            out[3].buffer = &stock;
            for (int i = 0; i < 4; ++i)
                out[i].is_null = &nulls[i];
            mysql_stmt_bind_result(m_products, out);
            // Each fetch overwrites the same variables, so the row is copied out before the next
            // one. Any result other than 0, such as the end of the rows, stops the loop.
            while (mysql_stmt_fetch(m_products) == 0)
                products.push_back({ id, cost, stock });
            // Has to happen before the next statement, because the connection takes no new command
            // while a result is still pending.
            mysql_stmt_free_result(m_products);
        }
        // Taken once, so the header, the write key and the movements all carry the same time.
        const QString now = IsoDate::now();
        std::vector<Param> header;
        // Walks the columns in the order insertSql() used, so each value meets its own
        // placeholder. The total can be copied from the sample sale because every product sells at
        // 10000 and a sale has one each of five.
        for (const auto &[name, value] : m_header) {
            if (name == QLatin1String("no_faktur"))
                header.push_back(paramOf(number));
            else if (name == QLatin1String("tanggal"))
                header.push_back(paramOf(now));
            else
                header.push_back(paramOf(value));
        }
        run(m_insertHeader, header);
        // Taken from the header's own statement; the key, the lines and the movements below all
        // refer to it.
        const qint64 sale = qint64(mysql_stmt_insert_id(m_insertHeader));
        run(m_key, { paramOf(WriteKey::make()), paramOf(sale), paramOf(number), paramOf(now) });

        // The server need not return the products in the order of ids, so the cost is looked up by
        // id. A product that was not found costs 0.
        const auto costOf = [&](qint64 id) {
            const auto p
                = std::find_if(products.cbegin(), products.cend(), [&](const Product &x) { return x.id == id; });
            return p == products.cend() ? 0.0 : p->cost;
        };
        std::vector<Param> lines, moves;
        const QString note = QStringLiteral("Penjualan #") + QString::number(sale);
        for (const qint64 id : ids) {
            const QString name = QStringLiteral("Produk %1").arg(id);
            // Appends one row's values per product to a single flat list, as the multi-row insert
            // expects: first all columns of the first line, then those of the second. Only what
            // depends on the sale or the product is replaced.
            for (const auto &[column, value] : m_line) {
                if (column == QLatin1String("id_penjualan"))
                    lines.push_back(paramOf(sale));
                else if (column == QLatin1String("id_produk"))
                    lines.push_back(paramOf(id));
                else if (column == QLatin1String("nama_produk"))
                    lines.push_back(paramOf(name));
                else if (column == QLatin1String("harga_modal"))
                    lines.push_back(paramOf(costOf(id)));
                else
                    lines.push_back(paramOf(value));
            }
            // The same for the movements, which also repeat the invoice number, the note and the
            // time of the sale.
            for (const auto &[column, value] : m_move) {
                if (column == QLatin1String("id_produk"))
                    moves.push_back(paramOf(id));
                else if (column == QLatin1String("nama_produk"))
                    moves.push_back(paramOf(name));
                else if (column == QLatin1String("harga_modal"))
                    moves.push_back(paramOf(costOf(id)));
                else if (column == QLatin1String("no_faktur") || column == QLatin1String("no_referensi"))
                    moves.push_back(paramOf(number));
                else if (column == QLatin1String("keterangan"))
                    moves.push_back(paramOf(note));
                else if (column == QLatin1String("id_transaksi"))
                    moves.push_back(paramOf(sale));
                else if (column == QLatin1String("timestamp"))
                    moves.push_back(paramOf(now));
                else
                    moves.push_back(paramOf(value));
            }
        }
        run(m_insertLines, lines);
        run(m_insertMoves, moves);
        // For the products 3 and 8 the list would run 3, -1, 8, -1 and then 3, 8: the pairs of the
        // CASE first, the ids of the IN list after them.
        std::vector<Param> stock;
        for (const qint64 id : ids) {
            stock.push_back(paramOf(id));
            stock.push_back(paramOf(-1.0));
        }
        for (const qint64 id : ids)
            stock.push_back(paramOf(id));
        run(m_stock, stock);
        // Makes the sale visible to other sessions and lets go of the locks on the number range
        // and the products.
        query("COMMIT");
        return sale;
    }

    // The floor has its own connection, so this counter holds none of the program's statements.
    // The reading counts itself as one question, which the caller takes off.
    qint64 questions()
    {
        query("SHOW SESSION STATUS LIKE 'Questions'");
        MYSQL_RES *res = mysql_store_result(m_db);
        MYSQL_ROW row = mysql_fetch_row(res);
        const qint64 n = row ? QByteArray(row[1]).toLongLong() : 0;
        mysql_free_result(res);
        return n;
    }

private:
    // marks(5, 1) gives "?, ?, ?, ?, ?" for an IN list, while marks(2, 3) gives "(?, ?, ?), (?, ?,
    // ?)" for the rows of an insert. Parentheses appear only with more than one column.
    static QByteArray marks(int rows, int columns)
    {
        QByteArray one = "?";
        for (int c = 1; c < columns; ++c)
            one += ", ?";
        QByteArray all;
        for (int r = 0; r < rows; ++r)
            all += (r ? ", " : "") + (columns > 1 ? '(' + one + ')' : one);
        return all;
    }
    // Names the columns in list order, which is the order save() has to follow when it collects
    // the values.
    static QByteArray insertSql(const char *table, const QList<std::pair<QString, QVariant>> &columns, int rows)
    {
        QByteArray names;
        for (const auto &[name, value] : columns)
            names += (names.isEmpty() ? "" : ", ") + name.toUtf8();
        return QByteArray("INSERT INTO ") + table + " (" + names + ") VALUES " + marks(rows, int(columns.size()));
    }
    void query(const char *sql)
    {
        if (mysql_query(m_db, sql) != 0)
            throw std::runtime_error(mysql_error(m_db));
    }
    MYSQL_STMT *prepare(const QByteArray &sql)
    {
        MYSQL_STMT *st = mysql_stmt_init(m_db);
        if (mysql_stmt_prepare(st, sql.constData(), (unsigned long)sql.size()) != 0)
            throw std::runtime_error(mysql_stmt_error(st));
        return st;
    }
    // The bindings hold the addresses of the values inside ps, not copies, so ps must neither move
    // nor change until the statement has executed. The array b may go earlier, because the library
    // copies it into the statement.
    static void bindAll(MYSQL_STMT *st, std::vector<Param> &ps)
    {
        std::vector<MYSQL_BIND> b(ps.size());
        for (size_t i = 0; i < ps.size(); ++i) {
            Param &p = ps[i];
            std::memset(&b[i], 0, sizeof(MYSQL_BIND));
            b[i].is_null = &p.null;
            switch (p.kind) {
            case Param::Null:
                b[i].buffer_type = MYSQL_TYPE_NULL;
                break;
            case Param::Int:
                b[i].buffer_type = MYSQL_TYPE_LONGLONG;
                b[i].buffer = &p.i;
                break;
            case Param::Real:
                b[i].buffer_type = MYSQL_TYPE_DOUBLE;
                b[i].buffer = &p.d;
                break;
            case Param::Text:
                p.length = (unsigned long)p.s.size();
                b[i].buffer_type = MYSQL_TYPE_STRING;
                b[i].buffer = p.s.data();
                b[i].buffer_length = p.length;
                // For text the library reads the length through this pointer, so the bytes need no
                // terminator.
                b[i].length = &p.length;
                break;
            }
        }
        if (mysql_stmt_bind_param(st, b.data()) != 0)
            throw std::runtime_error(mysql_stmt_error(st));
    }
    // Takes the values by value, so that the addresses bound by bindAll() stay good through the
    // execute. Rows the statement returns are left for the caller to fetch and free.
    static void run(MYSQL_STMT *st, std::vector<Param> ps)
    {
        bindAll(st, ps);
        if (mysql_stmt_execute(st) != 0)
            throw std::runtime_error(mysql_stmt_error(st));
    }
    // Returns the first column of the first row. No row and a NULL both come back as an empty
    // array, which save() reads as no earlier invoice.
    static QByteArray fetchText(MYSQL_STMT *st, std::vector<Param> ps)
    {
        run(st, std::move(ps));
        char buffer[256];
        unsigned long length = 0;
        my_bool null = 0;
        MYSQL_BIND out {};
        out.buffer_type = MYSQL_TYPE_STRING;
        out.buffer = buffer;
        out.buffer_length = sizeof buffer;
        out.length = &length;
        out.is_null = &null;
        mysql_stmt_bind_result(st, &out);
        QByteArray text;
        if (mysql_stmt_fetch(st) == 0 && !null)
            text = QByteArray(buffer, int(std::min<unsigned long>(length, sizeof buffer)));
        mysql_stmt_free_result(st);
        return text;
    }

    MYSQL *m_db = nullptr;
    // Their order is built into the prepared inserts, so these lists must stay as they are once
    // the constructor has finished.
    QList<std::pair<QString, QVariant>> m_header, m_line, m_move;
    MYSQL_STMT *m_next = nullptr, *m_products = nullptr, *m_insertHeader = nullptr, *m_key = nullptr,
               *m_insertLines = nullptr, *m_insertMoves = nullptr, *m_stock = nullptr;
};

// The columns of two stored sales that differ, beyond the sale's identity.
QStringList differences(Database &db, qint64 a, qint64 b)
{
    // Columns that tell one sale from another, such as its number, its times and the ids that
    // point to it. They differ between any two sales and are left out of the comparison.
    static const QStringList own { QStringLiteral("id"), QStringLiteral("no_faktur"), QStringLiteral("tanggal"),
        QStringLiteral("id_penjualan"), QStringLiteral("id_transaksi"), QStringLiteral("no_referensi"),
        QStringLiteral("keterangan"), QStringLiteral("timestamp") };
    QStringList out;
    // Pairs the rows by position, which is why the queries for lines and movements sort by
    // product. Values are compared as text, with NULL kept apart from an empty string.
    const auto compare = [&](const QString &what, const Rows &x, const Rows &y) {
        if (x.size() != y.size()) {
            // With unequal counts the rows cannot be paired, so only the counts are reported.
            out << what + QStringLiteral(": %1 / %2 rows").arg(x.size()).arg(y.size());
            return;
        }
        for (qsizetype r = 0; r < x.size(); ++r) {
            for (auto it = x[r].cbegin(); it != x[r].cend(); ++it) {
                if (own.contains(it.key()))
                    continue;
                const QVariant other = y[r].value(it.key());
                if (it.value().isNull() != other.isNull() || it.value().toString() != other.toString())
                    out << what + u'.' + it.key() + QStringLiteral(": ") + it.value().toString() + QStringLiteral(" / ")
                            + other.toString();
            }
        }
    };
    compare(QStringLiteral("penjualan"), db.query(QStringLiteral("SELECT * FROM penjualan WHERE id = ?"), { a }),
        db.query(QStringLiteral("SELECT * FROM penjualan WHERE id = ?"), { b }));
    compare(QStringLiteral("penjualan_detail"),
        db.query(QStringLiteral("SELECT * FROM penjualan_detail WHERE id_penjualan = ? ORDER BY id_produk"), { a }),
        db.query(QStringLiteral("SELECT * FROM penjualan_detail WHERE id_penjualan = ? ORDER BY id_produk"), { b }));
    compare(QStringLiteral("inventory"),
        db.query(QStringLiteral("SELECT * FROM inventory WHERE id_transaksi = ? ORDER BY id_produk"), { a }),
        db.query(QStringLiteral("SELECT * FROM inventory WHERE id_transaksi = ? ORDER BY id_produk"), { b }));
    // The key itself is not selected. This checks only that both sales have the same number of key
    // rows.
    compare(QStringLiteral("kunci_tulis"),
        db.query(QStringLiteral("SELECT tabel FROM kunci_tulis WHERE id_data = ? AND tabel = 'penjualan'"), { a }),
        db.query(QStringLiteral("SELECT tabel FROM kunci_tulis WHERE id_data = ? AND tabel = 'penjualan'"), { b }));
    return out;
}

} // namespace

static void BM_ServerSaleVsFloor(benchmark::State &state)
{
    const int catalogue = int(state.range(0));
    const auto settings = serverSettings(catalogue);
    if (!settings) {
        state.SkipWithError("ZORVO_TEST_MYSQL_HOST not set: no MariaDB to measure");
        return;
    }
    auto db = serverShop(*settings, catalogue);
    ServerTill till(*db);
    // Done before the timed loop, so that setting up the controller is not charged to the first
    // measured sale.
    till.c->initIfNeeded();
    // The same seed gives the same five different products, so both sides can sell an equal
    // basket. For seed 1 in a catalogue of 500 these are 107, 149, 336, 378 and 420. A product
    // already taken moves on to the next id, from the last back to 1, which needs a catalogue of
    // at least five.
    const auto pick = [&](int seed) {
        std::vector<qint64> ids;
        for (int l = 0; l < kLines; ++l) {
            qint64 id = 1 + (qint64(seed) * 7919 + l * 104729) % catalogue;
            while (std::find(ids.cbegin(), ids.cend(), id) != ids.cend())
                id = id % catalogue + 1;
            ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto sell = [&](int seed) {
        for (const qint64 id : pick(seed))
            till.c->tambahAtauEditProduk(*till.c->produkById(id));
        till.c->setBayarText(QStringLiteral("1.000.000"));
        if (!till.c->simpanTransaksi(false))
            throw std::runtime_error("sale refused");
        // The highest id is the sale just stored, provided nobody else is selling in this database
        // meanwhile.
        return db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan")).toLongLong();
    };
    // One sale of the program shows the floor which columns it stores.
    const qint64 first = sell(0);
    const Row header = *db->queryOne(QStringLiteral("SELECT * FROM penjualan WHERE id = ?"), { first });
    // Any one line will do as a sample, since save() puts in the product, its name and its cost
    // for each line.
    const Row line
        = *db->queryOne(QStringLiteral("SELECT * FROM penjualan_detail WHERE id_penjualan = ? LIMIT 1"), { first });
    const Row move = *db->queryOne(QStringLiteral("SELECT * FROM inventory WHERE id_transaksi = ? LIMIT 1"), { first });
    // Built only after the program's first sale, because the sample rows decide which columns its
    // statements name.
    Floor floor(*settings, header, line, move);

    double program = 0, plain = 0;
    qint64 programQuestions = 0, floorQuestions = 0, roundTrips = 0, prepares = 0, resets = 0;
    qint64 lastProgram = first, lastFloor = 0;
    int seed = 0;
    for (auto _ : state) {
        ++seed;
        // Whichever goes first warms the server for the other: they take turns.
        const bool programFirst = seed % 2 == 0;
        const auto runProgram = [&] {
            // The counters are read before the basket is filled, but the clock starts after it.
            // Statements sent while adding products therefore count towards the sale, though their
            // time does not.
            const Counts before = countsOf(*db);
            for (const qint64 id : pick(seed))
                till.c->tambahAtauEditProduk(*till.c->produkById(id));
            till.c->setBayarText(QStringLiteral("1.000.000"));
            const auto t0 = Clock::now();
            if (!till.c->simpanTransaksi(false))
                throw std::runtime_error("sale refused");
            const auto t1 = Clock::now();
            const Counts after = countsOf(*db);
            lastProgram = db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan")).toLongLong();
            program += seconds(t0, t1);
            // The second reading counts itself and is taken off: readings of 100 and 113 mean 12
            // statements for the sale.
            programQuestions += after.questions - before.questions - 1;
            // The server leaves preparing and resetting a statement out of Questions, yet each is
            // a trip of its own, so both are added here.
            roundTrips += after.questions - before.questions - 1 + after.prepares - before.prepares + after.resets
                - before.resets;
            prepares += after.prepares - before.prepares;
            resets += after.resets - before.resets;
            return seconds(t0, t1);
        };
        // The readings stand outside the clock on this side too. Nothing is prepared here, as the
        // constructor has done that.
        const auto runFloor = [&] {
            const qint64 before = floor.questions();
            const auto t0 = Clock::now();
            lastFloor = floor.save(pick(seed));
            const auto t1 = Clock::now();
            floorQuestions += floor.questions() - before - 1;
            plain += seconds(t0, t1);
        };
        double t = 0;
        if (programFirst) {
            t = runProgram();
            runFloor();
        } else {
            runFloor();
            t = runProgram();
        }
        // Only the program's time is reported as the benchmark's own; the floor's shows up in the
        // counters.
        state.SetIterationTime(t);
    }
    // The same products: the last round sold the same five on both sides.
    if (const QStringList diff = differences(*db, lastProgram, lastFloor); !diff.isEmpty()) {
        // Times of sales that stored different rows cannot be compared, so the run ends as an
        // error and sets no counters.
        const QByteArray why = "the floor wrote other rows: " + diff.join(QStringLiteral("; ")).toUtf8();
        state.SkipWithError(why.constData());
        return;
    }
    // The sums cover all rounds, so dividing by the iterations gives the figures for one sale.
    const double n = double(state.iterations());
    state.counters["products"] = double(till.c->jumlahProduk());
    state.counters["program_us"] = program / n * 1e6;
    state.counters["floor_us"] = plain / n * 1e6;
    state.counters["ratio"] = plain > 0 ? program / plain : 0;
    state.counters["statements"] = double(programQuestions) / n;
    state.counters["round_trips"] = double(roundTrips) / n;
    state.counters["prepares"] = double(prepares) / n;
    state.counters["resets"] = double(resets) / n;
    state.counters["floor_statements"] = double(floorQuestions) / n;
}
// The library may call the function several times with growing iteration counts until the manual
// time adds up to two seconds. Each call builds a new till and floor, while the shop on the server
// is found again and reused.
BENCHMARK(BM_ServerSaleVsFloor)->Arg(500)->Arg(98000)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps Qt's log messages out of the benchmark's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
