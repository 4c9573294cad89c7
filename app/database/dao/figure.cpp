/*
 * Walks the rows and rewrites a named value in place only when its type differs from the kind
 * asked for. Names that a row lacks are skipped, so no key is added, and repeating the call on the
 * same rows leaves converted values as they are.
 */
#include "figure.h"

#include "database/row_values.h"

namespace Figure {

void shape(Rows &rows, std::initializer_list<std::pair<const char *, Kind>> kinds)
{
    for (Row &row : rows) {
        for (const auto &[name, kind] : kinds) {
            const QString key = QLatin1String(name);
            auto it = row.find(key);
            if (it == row.end() || it->isNull())
                continue;
            const int type = it->typeId();
            switch (kind) {
            case Kind::Integer:
                if (type != QMetaType::LongLong)
                    *it = rowval::textform::integer(*it);
                break;
            case Kind::Real:
                if (type != QMetaType::Double)
                    *it = rowval::textform::real(*it);
                break;
            case Kind::Text:
                if (type != QMetaType::QString)
                    *it = it->toString();
                break;
            }
        }
    }
}

} // namespace Figure
