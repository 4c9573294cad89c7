#pragma once

#include "database/row_table.h"
#include "report_card.h"

// The cards of the report pages, one builder per page: what a row shows on
// screen. `position` counts the shown rows from 0.
namespace ReportCards {

ReportCard penjualan(const RowTable &t, qsizetype r, int position);
ReportCard omzet(const RowTable &t, qsizetype r, int position);
ReportCard terlaris(const RowTable &t, qsizetype r, int position);
ReportCard konsumen(const RowTable &t, qsizetype r, int position);
ReportCard saldoStok(const RowTable &t, qsizetype r, int position);
ReportCard mutasi(const RowTable &t, qsizetype r, int position);
ReportCard sesi(const RowTable &t, qsizetype r, int position);
// One movement of a shift (referensi, waktu, jenis_kas, tipe, jumlah).
ReportCard sesiMovement(const RowTable &t, qsizetype r, int position);

// The shapes of the long lists' cards (ReportRowsModel::ShapeFn).
int penjualanShape(const RowTable &t, qsizetype r);
int terlarisShape(const RowTable &t, qsizetype r);
int saldoStokShape(const RowTable &t, qsizetype r);
int mutasiShape(const RowTable &t, qsizetype r);

} // namespace ReportCards
