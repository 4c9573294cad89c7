/*
 * Stores rows of variant values as one stream of kinds and cells in fixed blocks, and sorts,
 * widens and reads them back. Writers settle on a kind, through encode() or textCell() where the
 * value decides it, then push() appends or set() overwrites. A cell's position is row times column
 * count plus column, so a row must fill every column before endRow(), and a new column means
 * rewriting the stream. Text cells hold offsets and Other cells hold indexes, so cells can move
 * without touching what they refer to. Blocks come from a pool that all tables share under a
 * mutex.
 */
#include "row_table.h"

#include <QMutex>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace {

// Blocks let go of, for the next table; the cap keeps an idle program small.
struct BlockPool {
    QMutex mutex;
    std::vector<void *> free;
};

// Never destroyed, so a table that outlives the other statics at exit can
// still hand its blocks back.
BlockPool &pool()
{
    static BlockPool *p = new BlockPool;
    return *p;
}

// At 36864 bytes a block (4096 kinds and 4096 eight-byte cells), a full pool holds 36 MiB.
constexpr size_t kPoolCap = 1024;

} // namespace

void *RowTable::acquire()
{
    BlockPool &p = pool();
    {
        QMutexLocker lock(&p.mutex);
        if (!p.free.empty()) {
            // TextBlock has the size of Block, so a freed cell block may come back as a text
            // block. Its old bytes are still there: a slot means nothing until it is written.
            void *chunk = p.free.back();
            p.free.pop_back();
            return chunk;
        }
    }
    return ::operator new(sizeof(Block));
}

void RowTable::release(void *chunk)
{
    if (!chunk)
        return;
    BlockPool &p = pool();
    {
        QMutexLocker lock(&p.mutex);
        if (p.free.size() < kPoolCap) {
            p.free.push_back(chunk);
            return;
        }
    }
    ::operator delete(chunk);
}

RowTable::RowTable(const QStringList &columns)
{
    for (const QString &name : columns)
        addColumn(name);
}

RowTable::RowTable(const RowTable &other)
    : m_columns(other.m_columns)
    , m_index(other.m_index)
    , m_cells(other.m_cells)
    , m_rows(other.m_rows)
    , m_textUsed(other.m_textUsed)
    , m_others(other.m_others)
    , m_lastText(other.m_lastText)
{
    // Blocks are copied in the same order, so the text offsets and m_others indexes inside the
    // copied cells stay right without rewriting.
    m_blocks.reserve(other.m_blocks.size());
    for (const auto &b : other.m_blocks) {
        m_blocks.push_back(newBlock<Block>());
        *m_blocks.back() = *b;
    }
    m_texts.reserve(other.m_texts.size());
    for (const auto &t : other.m_texts) {
        m_texts.push_back(newBlock<TextBlock>());
        *m_texts.back() = *t;
    }
}

RowTable &RowTable::operator=(const RowTable &other)
{
    if (this != &other)
        *this = RowTable(other);
    return *this;
}

RowTable::Cell RowTable::textCell(int column, const char *utf8, qsizetype bytes, quint8 &kind)
{
    kind = Text;
    if (bytes == 0) {
        // An empty text takes no room: it needs no block, and a table whose
        // first texts are empty has none to point into yet.
        Cell c;
        c.text.offset = 0;
        c.text.bytes = 0;
        return c;
    }
    // Only the column's latest text in a block is compared, which catches runs of equal values
    // cheaply: a word repeated over 500 rows is stored once. The kNoText length of a fresh column
    // keeps ordinary texts from reaching textAt() with no real offset.
    Cell &last = m_lastText[size_t(column)];
    if (last.text.bytes == quint64(bytes) && std::memcmp(textAt(last), utf8, size_t(bytes)) == 0)
        return last;
    // A text must lie within one block to be read as one stretch of bytes. Longer ones leave
    // m_lastText alone, so their repeats are stored again.
    if (bytes > kTextBlock) {
        kind = Other;
        Cell c;
        c.other = quint64(m_others.size());
        m_others.append(QString::fromUtf8(utf8, bytes));
        return c;
    }
    // A text is never split, so the tail of the old block stays unused. m_textUsed begins at
    // kTextBlock, which sends the first non-empty text this way too.
    if (m_textUsed + bytes > kTextBlock) {
        // Offsets are 32-bit and count across blocks: 116508 blocks can be addressed, and the next
        // is refused before an offset could wrap.
        if (quint64(m_texts.size() + 1) * quint64(kTextBlock) > 0xffffffffu)
            throw std::length_error("RowTable: text over 4 GiB");
        m_texts.push_back(newBlock<TextBlock>());
        m_textUsed = 0;
    }
    Cell c;
    // With three text blocks and 100 bytes used in the last, the offset is 2 * 36864 + 100 =
    // 73828; textAt() divides it back into block 2, byte 100.
    c.text.offset = quint32(quint64(m_texts.size() - 1) * quint64(kTextBlock) + quint64(m_textUsed));
    c.text.bytes = quint32(bytes);
    if (bytes > 0)
        std::memcpy(m_texts.back()->bytes + m_textUsed, utf8, size_t(bytes));
    m_textUsed += bytes;
    last = c;
    return c;
}

void RowTable::encode(int column, const QVariant &v, quint8 &kind, Cell &cell)
{
    if (!v.isValid() || v.isNull()) {
        kind = Null;
        cell = Cell {};
        return;
    }
    // Exact type ids count, not convertibility: an int or a bool goes to Other and so keeps its
    // own type when read back.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        kind = Int;
        cell.i = v.toLongLong();
        return;
    case QMetaType::Double:
        kind = Real;
        cell.d = v.toDouble();
        return;
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        cell = textCell(column, utf8.constData(), utf8.size(), kind);
        return;
    }
    default:
        kind = Other;
        cell.other = quint64(m_others.size());
        m_others.append(v);
        return;
    }
}

QVariant RowTable::Reader::value(qsizetype row)
{
    const qsizetype i = table->slotOf(row, column);
    const Cell &c = table->cellAt(i);
    switch (table->kindAt(i)) {
    case Int:
        return QVariant(qint64(c.i));
    case Real:
        return QVariant(c.d);
    case Text:
        if (!hasLast || lastCell.text.offset != c.text.offset || lastCell.text.bytes != c.text.bytes) {
            // An empty text reads back as empty but not null, and its offset is not followed,
            // since there may be no text block.
            lastText = c.text.bytes == 0 ? QString::fromUtf8("", 0)
                                         : QString::fromUtf8(table->textAt(c), qsizetype(c.text.bytes));
            lastCell = c;
            hasLast = true;
        }
        return QVariant(lastText);
    case Other:
        return table->m_others.at(qsizetype(c.other));
    default:
        return QVariant();
    }
}

QVariant RowTable::cell(qsizetype row, int column) const
{
    // slotOf() checks nothing: column 3 of a three-column table would land on column 0 of the next
    // row.
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return QVariant();
    Reader reader { this, column };
    return reader.value(row);
}

QVariant RowTable::value(qsizetype row, const QString &name) const
{
    const int c = columnIndex(name);
    return c < 0 ? QVariant() : cell(row, c);
}

void RowTable::setCell(qsizetype row, int column, const QVariant &value)
{
    // The row and column must already exist. Bytes of a replaced text stay in their block, since
    // other cells may share them.
    quint8 kind;
    Cell c;
    encode(column, value, kind, c);
    set(slotOf(row, column), kind, c);
}

void RowTable::setText(qsizetype row, int column, QByteArrayView utf8)
{
    quint8 kind;
    const Cell c = textCell(column, utf8.data(), utf8.size(), kind);
    set(slotOf(row, column), kind, c);
}

void RowTable::putValue(int column, const QVariant &v)
{
    // The column only selects the last text to compare with; where the cell lands depends on the
    // order of the puts.
    quint8 kind;
    Cell c;
    encode(column, v, kind, c);
    push(kind, c);
}

int RowTable::addColumn(const QString &name)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.cend())
        return *it;
    const int c = int(m_columns.size());
    Cell none {};
    none.text.bytes = kNoText;
    if (m_rows > 0 && c == 0) {
        for (qsizetype r = 0; r < m_rows; ++r)
            push(Null, Cell {});
    } else if (m_rows > 0) {
        // Moves every row into blocks one cell wider.
        std::vector<std::unique_ptr<Block, Recycle>> old;
        old.swap(m_blocks);
        // The old count drives the loop while m_cells restarts at 0, so push() opens fresh blocks.
        // With c = 2 a null follows old cells 1, 3 and so on: a, b, c, d becomes a, b, null, c, d,
        // null.
        const qsizetype cells = m_cells;
        m_cells = 0;
        for (qsizetype i = 0; i < cells; ++i) {
            const Block &b = *old[size_t(i / kBlock)];
            push(b.kinds[i % kBlock], b.cells[i % kBlock]);
            if ((i + 1) % c == 0)
                push(Null, Cell {});
        }
    }
    m_columns.append(name);
    m_index.insert(name, c);
    m_lastText.push_back(none);
    return c;
}

namespace {

// One cell as sortRows compares it: its group (null, number, text) and the
// number, or the text's bytes with their first eight as an integer so that
// most comparisons need no memcmp.
struct SortKey {
    quint64 value = 0; // the integer, the double's bits, or the text prefix
    const char *bytes = nullptr;
    quint32 size = 0;
    quint8 group = 0;
    bool isInt = false;
};

quint64 bigEndianPrefix(const char *bytes, qsizetype size)
{
    // The first byte ends up highest, so integer order equals byte order, and missing bytes count
    // as zero: "ab" gives 0x6162000000000000.
    quint64 p = 0;
    for (qsizetype k = 0; k < 8; ++k)
        p = (p << 8) | (k < size ? quint64(quint8(bytes[k])) : 0u);
    return p;
}

int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.group != b.group)
        return int(a.group) - int(b.group);
    if (a.group == 1) {
        // Two integers are compared without going through double, which cannot tell 2^53 from 2^53
        // + 1.
        if (a.isInt && b.isInt) {
            const auto x = qint64(a.value), y = qint64(b.value);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = a.isInt ? double(qint64(a.value)) : std::bit_cast<double>(a.value);
        const double y = b.isInt ? double(qint64(b.value)) : std::bit_cast<double>(b.value);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.group == 2) {
        if (a.value != b.value)
            return a.value < b.value ? -1 : 1;
        // Equal prefixes settle the first eight bytes, so memcmp starts at the ninth. Length
        // decides last: "ab" and "ab" plus a zero byte have the same prefix, and the shorter goes
        // first.
        const quint32 n = std::min(a.size, b.size);
        const int r = n > 8 ? std::memcmp(a.bytes + 8, b.bytes + 8, size_t(n - 8)) : 0;
        return r != 0 ? r : a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    }
    return 0;
}

} // namespace

void RowTable::sortRows(const std::vector<int> &columns)
{
    for (int c : columns) {
        if (c < 0 || c >= columnCount())
            throw std::out_of_range("RowTable::sortRows: no such column");
    }
    if (m_rows < 2 || columns.empty())
        return;
    const qsizetype width = columnCount();
    const size_t keyCount = columns.size();
    // Keys of one row lie side by side: with two sort columns, row 3 has keys 6 and 7.
    std::vector<SortKey> keys(size_t(m_rows) * keyCount);
    std::vector<QByteArray> held; // texts kept outside the blocks
    std::vector<size_t> heldKeys;
    for (qsizetype r = 0; r < m_rows; ++r) {
        for (size_t k = 0; k < keyCount; ++k) {
            const qsizetype i = r * width + columns[k];
            SortKey &key = keys[size_t(r) * keyCount + k];
            const Cell &c = cellAt(i);
            switch (kindAt(i)) {
            case Null:
                break;
            case Int:
                key.group = 1;
                key.isInt = true;
                key.value = quint64(c.i);
                break;
            case Real:
                key.group = 1;
                key.value = std::bit_cast<quint64>(c.d);
                break;
            case Text:
                key.group = 2;
                key.size = c.text.bytes;
                if (key.size > 0) {
                    key.bytes = textAt(c);
                    key.value = bigEndianPrefix(key.bytes, key.size);
                }
                break;
            default:
                // A text too long for a block, or another value: by its text.
                key.group = 2;
                held.push_back(m_others.at(qsizetype(c.other)).toString().toUtf8());
                heldKeys.push_back(size_t(r) * keyCount + k);
                break;
            }
        }
    }
    // Pointers are taken only once `held` has stopped growing, because push_back may move its
    // arrays.
    for (size_t h = 0; h < held.size(); ++h) {
        SortKey &key = keys[heldKeys[h]];
        key.bytes = held[h].constData();
        key.size = quint32(held[h].size());
        key.value = bigEndianPrefix(key.bytes, key.size);
    }
    auto before = [&](qsizetype a, qsizetype b) {
        const SortKey *ka = &keys[size_t(a) * keyCount];
        const SortKey *kb = &keys[size_t(b) * keyCount];
        for (size_t k = 0; k < keyCount; ++k) {
            const int r = compareKeys(ka[k], kb[k]);
            if (r != 0)
                return r < 0;
        }
        return false;
    };
    // Long results usually come in long ascending runs: they are found, then
    // merged pairwise (stable), so a nearly sorted table costs little.
    std::vector<size_t> runs { 0 };
    // Only a strict drop starts a run, so ties stay inside one. Keys 3, 5, 5, 2, 4, 1 give starts
    // 0, 3, 5, and 6 is added below as the end.
    for (qsizetype r = 1; r < m_rows; ++r) {
        if (before(r, r - 1))
            runs.push_back(size_t(r));
    }
    if (runs.size() == 1)
        return;
    runs.push_back(size_t(m_rows));
    std::vector<qsizetype> order(static_cast<size_t>(m_rows));
    for (qsizetype r = 0; r < m_rows; ++r)
        order[size_t(r)] = r;
    std::vector<qsizetype> spare(order.size());
    while (runs.size() > 2) {
        std::vector<size_t> merged { 0 };
        size_t k = 0;
        // Bounds 0, 3, 5, 6 become 0, 5, 6 and then 0, 6; two bounds mean one run. On a tie
        // std::merge takes from the earlier range, which keeps tied rows in order.
        for (; k + 2 < runs.size(); k += 2) {
            std::merge(order.begin() + qsizetype(runs[k]), order.begin() + qsizetype(runs[k + 1]),
                order.begin() + qsizetype(runs[k + 1]), order.begin() + qsizetype(runs[k + 2]),
                spare.begin() + qsizetype(runs[k]), before);
            merged.push_back(runs[k + 2]);
        }
        // A run left without a partner is copied across, as `spare` becomes the current order
        // after the swap.
        if (k + 1 < runs.size()) {
            std::copy(order.begin() + qsizetype(runs[k]), order.begin() + qsizetype(runs[k + 1]),
                spare.begin() + qsizetype(runs[k]));
            merged.push_back(runs[k + 1]);
        }
        order.swap(spare);
        runs.swap(merged);
    }
    // Texts and other values stay where they are; only the cells move.
    std::vector<std::unique_ptr<Block, Recycle>> old;
    old.swap(m_blocks);
    m_cells = 0;
    for (qsizetype r : order) {
        for (qsizetype c = 0; c < width; ++c) {
            const qsizetype i = r * width + c;
            const Block &b = *old[size_t(i / kBlock)];
            push(b.kinds[i % kBlock], b.cells[i % kBlock]);
        }
    }
}

std::vector<int> RowTable::addFields(const QStringList &fieldNames)
{
    // Fields id, name, id on an empty table give 2, 1: the third finds column 0 again and replaces
    // its source. An earlier column that no field names keeps -1.
    std::vector<int> source(size_t(columnCount()), -1);
    for (int i = 0; i < fieldNames.size(); ++i) {
        const int c = addColumn(fieldNames.at(i));
        if (c == int(source.size()))
            source.push_back(i);
        else
            source[size_t(c)] = i;
    }
    return source;
}

void RowTable::appendRow(const QVariantList &values)
{
    // Surplus values are dropped; a column without its put would shift all later rows.
    for (int c = 0; c < columnCount(); ++c)
        putValue(c, c < values.size() ? values.at(c) : QVariant());
    endRow();
}

QVariantMap RowTable::row(qsizetype r) const
{
    QVariantMap map;
    // cell() checks the range, so a row outside the table, such as first() on an empty one, gives
    // each name a null value.
    for (int c = 0; c < columnCount(); ++c)
        map.insert(m_columns.at(c), cell(r, c));
    return map;
}

QList<QVariantMap> RowTable::toRows() const
{
    QList<QVariantMap> rows;
    if (m_rows == 0)
        return rows;
    // Every row copies one map of the names and sets its values in key
    // order: copying the tree needs no key comparisons.
    QVariantMap shape;
    for (const QString &name : m_columns)
        shape.insert(name, QVariant());
    std::vector<Reader> readers;
    readers.reserve(size_t(columnCount()));
    // Readers follow the map's key order, not column order, so the walk below pairs each with its
    // slot. They live across rows so that repeated texts share one string.
    for (auto it = shape.cbegin(); it != shape.cend(); ++it)
        readers.push_back(Reader { this, m_index.value(it.key()) });
    rows.reserve(m_rows);
    for (qsizetype r = 0; r < m_rows; ++r) {
        QVariantMap map = shape;
        auto slot = map.begin();
        for (Reader &reader : readers) {
            slot.value() = reader.value(r);
            ++slot;
        }
        rows.append(std::move(map));
    }
    return rows;
}

bool RowTable::operator==(const RowTable &other) const
{
    if (m_rows != other.m_rows || m_columns.size() != other.m_columns.size())
        return false;
    for (int c = 0; c < columnCount(); ++c) {
        const int o = other.columnIndex(m_columns.at(c));
        if (o < 0)
            return false;
        for (qsizetype r = 0; r < m_rows; ++r) {
            const QVariant a = cell(r, c);
            const QVariant b = other.cell(r, o);
            // QVariant can find a qint64 1 equal to a double 1.0, so the types are compared as
            // well.
            if (a.typeId() != b.typeId() || a != b)
                return false;
        }
    }
    return true;
}
