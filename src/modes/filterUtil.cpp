// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/filterUtil.h"

#include "modes/dialogFilterBuilder.h"

namespace kvt {

namespace {

TFilterBuilder textFilter() {
  TFilterBuilder b;
  b.addTXTFilter().addCSVFilter().addANYFilter();
  return b;
}

TFilterBuilder excelFilter() {
  TFilterBuilder b;
  // Both workbook kinds first, so that a folder of .xls files does not look empty.
  b.addExcelWorkbooksFilter().addXLSXFilter().addXLSFilter().addANYFilter();
  return b;
}

TFilterBuilder qvfFilter() {
  TFilterBuilder b;
  b.addQVFFilter().addANYFilter();
  return b;
}

}  // namespace

std::string getTextFileFilter() { return textFilter().getFilter(); }
std::string getExcelFileFilter() { return excelFilter().getFilter(); }
std::string getQVFFileFilter() { return qvfFilter().getFilter(); }

std::string getTextDefaultExtension() { return textFilter().getDefaultExtension(); }
std::string getExcelDefaultExtension() { return excelFilter().getDefaultExtension(); }
std::string getQVFDefaultExtension() { return qvfFilter().getDefaultExtension(); }

}  // namespace kvt
