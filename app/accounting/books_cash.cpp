#include "books_cash.h"

#include <algorithm>
#include <cmath>

namespace posting {

// The cash and bank lines of a share: money in on the debit side, money
// paid out on the credit side.
void addCashLines(Voucher &v, const CoaModel &kas, const CoaModel &bank, const BooksCash::Share &s, const QString &in,
    const QString &out)
{
    v.add(kas, std::max(s.drawer, 0.0), 0, in);
    v.add(bank, std::max(s.other, 0.0), 0, in);
    v.add(kas, 0, std::max(-s.drawer, 0.0), out);
    v.add(bank, 0, std::max(-s.other, 0.0), out);
}

// The account's share of a row that moved `net` (below 0: paid out); one
// that disagrees is left to the row's own cash type, so no voucher is
// written out of balance.
bool shareFits(const std::optional<BooksCash::Share> &s, double net)
{
    return s && s->moves && std::abs(s->total() - net) < 0.01;
}

// The cash lines of a row that moved `net` (below 0: paid out): the
// account's share when it fits, else one line on `own`, the account the
// row's own cash type (or its kind) names.
void addCashOf(Voucher &v, const CoaModel &kas, const CoaModel &bank, const std::optional<BooksCash::Share> &took,
    double net, const CoaModel &own, const QString &note)
{
    if (shareFits(took, net))
        addCashLines(v, kas, bank, *took, note, note);
    else
        v.add(own, std::max(net, 0.0), std::max(-net, 0.0), note);
}

} // namespace posting
