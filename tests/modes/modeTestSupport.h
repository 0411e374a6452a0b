// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the conversion mode tests: an error handler with a recording box on the
// process-wide bus, a scratch folder, and panel values that pass the input checks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "errors/standardErrorHandler.h"
#include "modes/conversionModeInterface.h"
#include "modes/panelValues.h"
#include "support/recordingMessageDialog.h"
#include "support/scriptedOpenDialog.h"
#include "testSupport.h"

namespace kvt::test {

class ModeTest : public ::testing::Test {
 protected:
  ModeTest()
      : fBox(std::make_shared<TRecordingMessageDialog>()), fHandler(fBox), fModes(createModes()) {}

  // A copy of a fixture of tests/data/modes in the scratch folder.
  std::string copyFixture(const std::string& aName, const std::string& aAs = "") {
    const std::string target = fDir.file(aAs.empty() ? aName : aAs);
    std::filesystem::copy_file(dataFile("modes/" + aName), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }

  // Runs the mode on one file as the window does: loadData, and saveCurves when it succeeded.
  bool convert(int aModeIndex, const std::string& aFile, const TPanelValues& aValues) {
    auto dialog = TScriptedOpenDialog::selecting({aFile});
    IConversionMode& mode = *fModes.at(static_cast<size_t>(aModeIndex));
    const bool ok = mode.loadData(*dialog, createPanelInputAccess(aValues));
    if (ok) mode.saveCurves();
    return ok;
  }

  std::vector<int> shownNumbers() const {
    std::vector<int> numbers;
    for (const auto& s : fBox->shown()) numbers.push_back(s.number);
    return numbers;
  }

  // Files of the scratch folder with the given extension, sorted.
  std::vector<std::string> filesWithExtension(const std::string& aExt) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(fDir.path())) {
      if (e.path().extension() == aExt) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Panel values for the indentation fixtures: time column 1 in s, load column 2 in mN,
  // depth column 3 in nm; hardness 2 GPa, modulus 150 GPa, indenter 1141 GPa / 0.07, sample
  // 0.3, position 1.5 mm / -2 µm.
  static TPanelValues indentationPanel() {
    TPanelValues v;
    v.timeColumn = 1;
    v.timeDimension = 0;
    v.loadColumn = 2;
    v.loadDimension = 2;
    v.depthColumn = 3;
    v.depthDimension = 3;
    v.hardness = 2;
    v.effEmod = 150;
    v.indenterEmod = 1141;
    v.indenterNy = 0.07;
    v.sampleNy = 0.3;
    v.xPos = 1.5;
    v.xPosUnit = 1;
    v.yPos = -2;
    v.yPosUnit = 2;
    // Series: x 2, y 3, hardness 4, modulus 5 of the summary row.
    v.xPosColumn = 2;
    v.yPosColumn = 3;
    v.hardnessColumn = 4;
    v.effEmodColumn = 5;
    v.removeSurfaceDetection = true;
    return v;
  }

  // indentationPanel() with each curve the inspection finds in a text file into a file of its
  // own (--each-curve, --auto, the preview's detected choice).
  static TPanelValues eachCurvePanel() {
    TPanelValues v = indentationPanel();
    v.eachCurve = true;
    return v;
  }

  // Panel values for the scratch fixtures: normal load 1 mN, lateral load 2 mN, penetration
  // depth 3 nm, path 4 µm, post scan 5 nm.
  static TPanelValues scratchPanel() {
    TPanelValues v = indentationPanel();
    v.loadColumn = 1;
    v.loadDimension = 2;
    v.lateralLoadColumn = 2;
    v.lateralLoadDimension = 2;
    v.depthColumn = 3;
    v.depthDimension = 3;
    v.pathColumn = 4;
    v.pathDimension = 2;
    v.postScanColumn = 5;
    v.postScanDimension = 3;
    return v;
  }

  std::shared_ptr<TRecordingMessageDialog> fBox;
  TStandardErrorHandler fHandler;
  std::vector<IConversionModePtr> fModes;
  TempDir fDir;
};

// An error handler with a recording box and a fresh set of modes, for plain tests.
struct ModeTestBox {
  ModeTestBox()
      : box(std::make_shared<TRecordingMessageDialog>()), handler(box), modes(createModes()) {}
  std::vector<int> numbers() const {
    std::vector<int> n;
    for (const auto& s : box->shown()) n.push_back(s.number);
    return n;
  }
  std::shared_ptr<TRecordingMessageDialog> box;
  TStandardErrorHandler handler;
  std::vector<IConversionModePtr> modes;
};

}  // namespace kvt::test
