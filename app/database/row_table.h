#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <iterator>
#include <memory>
#include <vector>

// A query result kept as a table: the column names once, the values row by
// row in a compact form (a kind byte and eight bytes a cell, texts as UTF-8 in
// shared blocks). Long results (the till's whole catalogue, a year of report
// lines) are read into this form, because building a map per row costs
// several times the query itself. Values read back by the row-map rules:
// INTEGER as qint64, REAL as double, TEXT as QString, NULL as a null QVariant;
// a value of any other type comes back exactly as it was put.
//
// It also reads as a list of row maps (size, at, first, iteration, Rows), so
// callers that want maps for a few rows get them one at a time.
class RowTable {
public:
    RowTable() = default;
    // The names must differ; a repeated name keeps one column.
    explicit RowTable(const QStringList &columns);
    RowTable(const RowTable &other);
    RowTable &operator=(const RowTable &other);
    RowTable(RowTable &&) noexcept = default;
    RowTable &operator=(RowTable &&) noexcept = default;
    ~RowTable() = default;

    const QStringList &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // -1 when the table has no such column.
    int columnIndex(const QString &name) const { return m_index.value(name, -1); }
    bool hasColumn(const QString &name) const { return m_index.contains(name); }

    qsizetype rowCount() const { return m_rows; }
    qsizetype size() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    // A null QVariant outside the table.
    QVariant cell(qsizetype row, int column) const;
    // A null QVariant for a column the table lacks.
    QVariant value(qsizetype row, const QString &name) const;
    bool isNull(qsizetype row, int column) const { return kindAt(slotOf(row, column)) == Null; }
    // Whether the cell holds an integer / a real as read, without making a QVariant.
    bool isInteger(qsizetype row, int column) const { return kindAt(slotOf(row, column)) == Int; }
    bool isReal(qsizetype row, int column) const { return kindAt(slotOf(row, column)) == Real; }
    void setCell(qsizetype row, int column, const QVariant &value);
    void setText(qsizetype row, int column, QByteArrayView utf8);

    // Adds a column of nulls at the end, or gives the index of the one there.
    // Cheap on an empty table; on a filled one every row is moved.
    int addColumn(const QString &name);
    // Puts the rows in ascending order of the given columns, the first one
    // leading; rows that tie keep their order. Cells compare as SQLite's
    // ORDER BY does: null first, then numbers by value, then texts by their
    // UTF-8 bytes. Cells move as they are; nothing is decoded.
    void sortRows(const std::vector<int> &columns);
    // One row of values in column order; missing values are null.
    void appendRow(const QVariantList &values);
    // The columns of a result's fields: one per distinct name. Returns, per
    // column, the field that fills it; for a repeated name the last one, as
    // a map insert would.
    std::vector<int> addFields(const QStringList &fieldNames);

    // Filling row by row without QVariant: one put per column, in column
    // order, then endRow().
    void putNull(int) { push(Null, Cell {}); }
    void putInt(int, qint64 v)
    {
        Cell c;
        c.i = v;
        push(Int, c);
    }
    void putReal(int, double v)
    {
        Cell c;
        c.d = v;
        push(Real, c);
    }
    void putText(int column, const char *utf8, qsizetype bytes)
    {
        quint8 kind;
        const Cell c = textCell(column, utf8, bytes, kind);
        push(kind, c);
    }
    void putValue(int column, const QVariant &v);
    void endRow() { ++m_rows; }

    // As a map of every column.
    QVariantMap row(qsizetype r) const;
    QVariantMap at(qsizetype r) const { return row(r); }
    QVariantMap operator[](qsizetype r) const { return row(r); }
    QVariantMap first() const { return row(0); }
    QVariantMap last() const { return row(m_rows - 1); }
    QList<QVariantMap> toRows() const;
    operator QList<QVariantMap>() const { return toRows(); }

    // Same columns (in any order) and the same values row by row.
    bool operator==(const RowTable &other) const;
    bool operator!=(const RowTable &other) const { return !(*this == other); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QVariantMap;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QVariantMap;

        const_iterator(const RowTable *table, qsizetype row)
            : m_table(table)
            , m_row(row)
        {
        }
        QVariantMap operator*() const { return m_table->row(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_row == o.m_row; }
        bool operator!=(const const_iterator &o) const { return m_row != o.m_row; }

    private:
        const RowTable *m_table;
        qsizetype m_row;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, m_rows }; }

private:
    enum Kind : quint8 { Null, Int, Real, Text, Other };
    union Cell {
        qint64 i;
        double d;
        struct {
            quint32 offset; // into the text blocks, counted across them
            quint32 bytes;
        } text;
        quint64 other; // index into m_others
    };

    // Cells and texts live in fixed blocks: growing never moves them, and
    // blocks let go of are kept for the next table (up to a cap), so loading
    // a long list again touches no fresh memory. Cells are written row after
    // row, one stream, as the rows arrive.
    static constexpr qsizetype kBlock = 4096;
    struct Block {
        quint8 kinds[kBlock];
        Cell cells[kBlock];
    };
    struct TextBlock {
        char bytes[sizeof(Block)];
    };
    static constexpr qsizetype kTextBlock = qsizetype(sizeof(TextBlock));
    struct Recycle {
        void operator()(Block *b) const { release(b); }
        void operator()(TextBlock *b) const { release(b); }
    };
    static void *acquire();
    static void release(void *chunk);
    template<typename B> static std::unique_ptr<B, Recycle> newBlock()
    {
        return std::unique_ptr<B, Recycle>(new (acquire()) B);
    }

    qsizetype slotOf(qsizetype row, int column) const { return row * qsizetype(m_columns.size()) + column; }
    quint8 kindAt(qsizetype i) const { return m_blocks[size_t(i / kBlock)]->kinds[i % kBlock]; }
    const Cell &cellAt(qsizetype i) const { return m_blocks[size_t(i / kBlock)]->cells[i % kBlock]; }
    const char *textAt(const Cell &c) const
    {
        return m_texts[size_t(c.text.offset / quint64(kTextBlock))]->bytes + c.text.offset % quint64(kTextBlock);
    }
    void set(qsizetype i, quint8 kind, Cell c)
    {
        Block &b = *m_blocks[size_t(i / kBlock)];
        b.kinds[i % kBlock] = kind;
        b.cells[i % kBlock] = c;
    }
    void push(quint8 kind, Cell c)
    {
        const qsizetype slot = m_cells % kBlock;
        if (slot == 0)
            m_blocks.push_back(newBlock<Block>());
        Block &b = *m_blocks.back();
        b.kinds[slot] = kind;
        b.cells[slot] = c;
        ++m_cells;
    }
    // A text that fits no block is kept whole among the others.
    Cell textCell(int column, const char *utf8, qsizetype bytes, quint8 &kind);
    void encode(int column, const QVariant &v, quint8 &kind, Cell &cell);

    // Reads one column's values; keeps the last text decoded, so neighbours
    // that repeat a text share one string.
    struct Reader {
        const RowTable *table;
        int column;
        Cell lastCell {};
        QString lastText;
        bool hasLast = false;
        QVariant value(qsizetype row);
    };

    QStringList m_columns;
    QHash<QString, int> m_index;
    std::vector<std::unique_ptr<Block, Recycle>> m_blocks;
    qsizetype m_cells = 0;
    qsizetype m_rows = 0;
    std::vector<std::unique_ptr<TextBlock, Recycle>> m_texts;
    qsizetype m_textUsed = kTextBlock; // in the last text block
    QVariantList m_others;
    // Per column, the last text put (bytes kNoText when none): a neighbour
    // that repeats it shares it.
    static constexpr quint32 kNoText = 0xffffffffu;
    std::vector<Cell> m_lastText;
};
