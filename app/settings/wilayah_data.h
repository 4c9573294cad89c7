#pragma once

// The built-in region tables as compact text, read once by
// WilayahIndonesiaHelper.
namespace wilayah_data {

const char *provinceTable();
const char *districtTable();

} // namespace wilayah_data
