// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/dialogFilterBuilder.h"

namespace kvt {

// Appends one description and pattern pair to the growing filter text, while the named adders just
// supply the words for it. The first call fixes the default extension and writes no separator;
// later calls put the bar before their pair. The order of the chained calls therefore decides both
// the default extension and the order of the entries.
TFilterBuilder& TFilterBuilder::addFilter(const std::string& aDescription,
                                          const std::string& aExtension,
                                          const std::string& aMorePatterns) {
  if (fFirst) {
    fDefaultExt = aExtension;
  } else {
    fFilter += '|';
  }
  fFirst = false;
  fFilter += aDescription;
  fFilter += "|*";
  fFilter += aExtension;
  fFilter += aMorePatterns;
  return *this;
}

TFilterBuilder& TFilterBuilder::addTXTFilter() { return addFilter("text file", ".txt"); }

TFilterBuilder& TFilterBuilder::addCSVFilter() {
  return addFilter("comma separated values", ".csv");
}

TFilterBuilder& TFilterBuilder::addANYFilter() { return addFilter("all files", ".*"); }

TFilterBuilder& TFilterBuilder::addXLSXFilter() { return addFilter("Excel datasheet", ".xlsx"); }

TFilterBuilder& TFilterBuilder::addXLSFilter() {
  return addFilter("Excel datasheet 97 or older", ".xls");
}

TFilterBuilder& TFilterBuilder::addQVFFilter() { return addFilter("Quovella format", ".qvf"); }

// Gives the single entry "Excel workbooks|*.xlsx;*.xls", where the two adders above give one entry
// per format.
TFilterBuilder& TFilterBuilder::addExcelWorkbooksFilter() {
  return addFilter("Excel workbooks", ".xlsx", ";*.xls");
}

}  // namespace kvt
