/*
 * Converts named columns in place, for results held as keyed rows and for those held as a table.
 * Both overloads leave the conversion of a value to one helper and pass over names the result does
 * not have.
 */
#include "figure.h"

#include "database/row_values.h"

namespace Figure {

namespace {

// The null test comes first because a string made from a null would no longer count as null. Only
// the exact type is left alone: a plain int still goes through textform::integer.
void give(QVariant &v, Kind kind)
{
    if (v.isNull())
        return;
    const int type = v.typeId();
    switch (kind) {
    case Kind::Integer:
        if (type != QMetaType::LongLong)
            v = rowval::textform::integer(v);
        break;
    case Kind::Real:
        if (type != QMetaType::Double)
            v = rowval::textform::real(v);
        break;
    case Kind::Text:
        if (type != QMetaType::QString)
            v = v.toString();
        break;
    }
}

} // namespace

void shape(Rows &rows, std::initializer_list<std::pair<const char *, Kind>> kinds)
{
    for (Row &row : rows) {
        for (const auto &[name, kind] : kinds) {
            auto it = row.find(QLatin1String(name));
            if (it != row.end())
                give(*it, kind);
        }
    }
}

void shape(RowTable &table, std::initializer_list<std::pair<const char *, Kind>> kinds)
{
    // Goes column by column, so the index and the wanted type are worked out once and not for each
    // row.
    for (const auto &[name, kind] : kinds) {
        const int c = table.columnIndex(QLatin1String(name));
        if (c < 0)
            continue;
        // Must name the same types that give() tests for, or cells would be skipped or rewritten
        // wrongly.
        const int want = kind == Kind::Integer ? QMetaType::LongLong
            : kind == Kind::Real               ? QMetaType::Double
                                               : QMetaType::QString;
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            // The local file hands numbers over typed: nothing to read twice.
            if (table.isNull(r, c) || (kind == Kind::Integer && table.isInteger(r, c))
                || (kind == Kind::Real && table.isReal(r, c)))
                continue;
            // Text columns have no shortcut above, so a cell that is already a string is passed
            // over here. The value is a copy, which is why a converted one has to be set back.
            QVariant v = table.cell(r, c);
            if (v.typeId() == want)
                continue;
            give(v, kind);
            table.setCell(r, c, v);
        }
    }
}

} // namespace Figure
