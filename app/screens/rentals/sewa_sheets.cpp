#include "sewa_sheets.h"

#include <QWidget>

void showPengembalianSheet(QWidget *, const Row &, const SewaSheetContext &, std::function<void()>)
{
}

void showPerpanjangSheet(QWidget *, const Row &, const SewaSheetContext &, std::function<void()>)
{
}

QWidget *buildFotoDokumentasiRow(const Row &, QWidget *)
{
    return nullptr;
}
