// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialog filters and default extensions the conversion modes use.
#pragma once

#include <string>

namespace kvt {

// "text file|*.txt|comma separated values|*.csv|all files|*.*": the text-file modes.
std::string getTextFileFilter();
// "Excel datasheet|*.xlsx|Excel datasheet 97 or older|*.xls": every workbook mode.
std::string getExcelFileFilter();
// "Quovella format|*.qvf": the QVF mode.
std::string getQVFFileFilter();

// The default extensions, each the first extension of the matching filter.
std::string getTextDefaultExtension();   // ".txt"
std::string getExcelDefaultExtension();  // ".xlsx"
std::string getQVFDefaultExtension();    // ".qvf"

}  // namespace kvt
