#pragma once

#include <QString>

// The shop file the sales benchmarks run on: 10,000 products and 200,000
// five-line sales (1,000,000 sale lines with their stock movements) over two
// years. Made once and kept in the temp folder (or at ZORVO_BENCH_SALES_DB).
namespace salesbench {

inline constexpr int kProducts = 10000;
inline constexpr int kSales = 200000;
inline constexpr int kLinesPerSale = 5;

QString dataFile();

} // namespace salesbench
