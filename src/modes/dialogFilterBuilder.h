// SPDX-License-Identifier: GPL-3.0-or-later
// Builds file dialog filters: pairs of a description and a pattern "*" + extension, every
// element separated from the next by "|" ("text file|*.txt|all files|*.*"). The default
// extension is the extension of the first filter added.
//
//   TFilterBuilder b;
//   b.addTXTFilter().addANYFilter();
//   b.getFilter();            // "text file|*.txt|all files|*.*"
//   b.getDefaultExtension();  // ".txt"
#pragma once

#include <string>

namespace kvt {

class TFilterBuilder {
 public:
  TFilterBuilder() = default;

  // Each adds one filter and returns the builder, so calls chain.
  TFilterBuilder& addTXTFilter();   // "text file" ".txt"
  TFilterBuilder& addCSVFilter();   // "comma separated values" ".csv"
  TFilterBuilder& addANYFilter();   // "all files" ".*"
  TFilterBuilder& addXLSXFilter();  // "Excel datasheet" ".xlsx"
  TFilterBuilder& addXLSFilter();   // "Excel datasheet 97 or older" ".xls"
  TFilterBuilder& addQVFFilter();   // "Quovella format" ".qvf"
  // "Excel workbooks" with the patterns "*.xlsx;*.xls" (";" joins the patterns of one entry);
  // its default extension is ".xlsx".
  TFilterBuilder& addExcelWorkbooksFilter();

  // The filter built so far; empty when nothing was added.
  const std::string& getFilter() const { return fFilter; }
  // The extension of the first filter added, with its dot; empty when nothing was added.
  const std::string& getDefaultExtension() const { return fDefaultExt; }

 private:
  // aExtension is the default extension; the pattern is "*" + aExtension followed by
  // aMorePatterns (each starting with ";").
  TFilterBuilder& addFilter(const std::string& aDescription, const std::string& aExtension,
                            const std::string& aMorePatterns = std::string());

  std::string fFilter;
  std::string fDefaultExt;
  bool fFirst = true;
};

}  // namespace kvt
