/*
 * Runs a report query, then gives its named columns one type whichever engine answered.
 */
#include "report_query.h"

namespace ReportQuery {

RowTable table(Database &db, const QString &sql, const QVariantList &args, Kinds kinds)
{
    RowTable t = db.queryTable(sql, args);
    Figure::shape(t, kinds);
    return t;
}

} // namespace ReportQuery
