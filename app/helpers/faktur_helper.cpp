/*
 * Builds document numbers from a cleaned code, a cleaned name and a count taken from the held
 * repository. setRepo must come before generateFaktur; the pointer is not owned here.
 */
#include "faktur_helper.h"

#include "database/db_error.h"
#include "repositories/base/base_transaksi_repository.h"

BaseTransaksiRepository *&FakturHelper::holder()
{
    static BaseTransaksiRepository *repository = nullptr;
    return repository;
}

BaseTransaksiRepository &FakturHelper::repo()
{
    if (!holder())
        throw DbError(QStringLiteral("FakturHelper must be initialized with a repository"));
    return *holder();
}

void FakturHelper::setRepo(BaseTransaksiRepository *repository)
{
    holder() = repository;
}

// Outside the three fixed codes, only the last five digits stay: "PLG-1234567" gives "34567",
// "A12" gives "12", and a code without digits gives an empty part.
QString FakturHelper::codePart(const QString &code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("PB") || upper == QLatin1String("KN") || upper == QLatin1String("RK"))
        return upper;
    QString digits;
    for (const QChar c : code) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits.size() >= 5 ? digits.right(5) : digits;
}

QString FakturHelper::namePart(const QString &name)
{
    QString out;
    for (const QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

QString FakturHelper::prefix(const QString &name, const QString &code)
{
    return codePart(code) + u'/' + namePart(name);
}

QString FakturHelper::generateFaktur(const QString &name, const QString &code, const QString &table)
{
    const QString prefix = FakturHelper::prefix(name, code);
    const int sequence = repo().countFakturByPrefix(table, prefix);
    // The count is used as it comes: 12 becomes "00012", and a sixth digit would widen the number,
    // not be cut.
    return prefix + u'/' + QStringLiteral("%1").arg(sequence, 5, 10, QLatin1Char('0'));
}
