// SPDX-License-Identifier: GPL-3.0-or-later
// The eight concrete conversion modes.
#pragma once

#include "modes/dataConversionBasic.h"

namespace kvt {

// Indentation from one column text file.
class TConversionIndentTextFile : public TConversionModeIndentation {
 public:
  std::string getInfoText() const override;

 protected:
  std::string getFileFilter() const override;
  std::string getDefaultExtension() const override { return ".txt"; }
  bool convertFile(const std::string& aFileName) override;
};

// Indentation from a QVF curve file; the panel's data settings do not apply.
class TConversionIndentQVFFile : public TConversionModeIndentation {
 public:
  std::string getInfoText() const override;
  bool showDataSettings() const override { return false; }

 protected:
  std::string getFileFilter() const override;
  std::string getDefaultExtension() const override { return ".qvf"; }
  bool convertFile(const std::string& aFileName) override;
};

// Indentation from the first sheet of a workbook.
class TConversionIndentExcelFile : public TConversionModeIndentation {
 public:
  std::string getInfoText() const override;

 protected:
  std::string getFileFilter() const override;
  std::string getDefaultExtension() const override { return ".xlsx"; }
  bool convertFile(const std::string& aFileName) override;
};

// Results and position from columns of a summary sheet.
class TConversionModeIndentationSeries : public TConversionModeIndentation {
 public:
  bool usesPositionColumns() const override { return true; }
  bool usesPositionInputs() const override { return false; }
  bool usesResultInputs() const override { return false; }
  bool usesResultColumns() const override { return true; }

 protected:
  std::string getFileFilter() const override;
  std::string getDefaultExtension() const override { return ".xlsx"; }
};

// A series: summary sheet "Results", one sheet "Test n" per measurement.
class TConversionIndentSeriesExcelFile : public TConversionModeIndentationSeries {
 public:
  std::string getInfoText() const override;

 protected:
  bool convertFile(const std::string& aFileName) override;
};

// A series: summary on the first sheet, one column text file per measurement.
class TConversionIndentSeriesExcelAndTextFile : public TConversionModeIndentationSeries {
 public:
  std::string getInfoText() const override;

 protected:
  bool convertFile(const std::string& aFileName) override;
};

class TConversionScratchTextFile : public TConversionModeScratch {
 public:
  std::string getInfoText() const override;

 protected:
  std::string getFileFilter() const override;
  std::string getDefaultExtension() const override { return ".txt"; }
  bool convertFile(const std::string& aFileName) override;
};

class TConversionScratchExcelFile : public TConversionModeScratch {
 public:
  std::string getInfoText() const override;

 protected:
  std::string getFileFilter() const override;
  std::string getDefaultExtension() const override { return ".xlsx"; }
  bool convertFile(const std::string& aFileName) override;
};

class TConversionScratchSeriesExcelFile : public TConversionModeScratch {
 public:
  std::string getInfoText() const override;

 protected:
  std::string getFileFilter() const override;
  std::string getDefaultExtension() const override { return ".xlsx"; }
  bool convertFile(const std::string& aFileName) override;
};

}  // namespace kvt
