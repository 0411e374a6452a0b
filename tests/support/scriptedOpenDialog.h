// SPDX-License-Identifier: GPL-3.0-or-later
// A file-open dialog for tests: answers selectFiles from a script instead of asking a user and
// records what the code under test did with it.
//
//   auto dialog = TScriptedOpenDialog::selecting({"data/run1.txt"});
//   mode->loadData(*dialog, input);
//   EXPECT_EQ(dialog->defaultExtension(), ".txt");
//
// Answers: every selectFiles confirms the current file names, or cancels when the dialog was
// set to cancel. queueSelection/queueCancel put one-shot answers in front of that standing
// answer, for code that shows the dialog more than once.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modes/openDialogInterface.h"

namespace kvt::test {

class TScriptedOpenDialog : public IDelphiOpenDialog {
 public:
  // A dialog that confirms aFileNames each time it is shown.
  static std::shared_ptr<TScriptedOpenDialog> selecting(std::vector<std::string> aFileNames) {
    auto dialog = std::make_shared<TScriptedOpenDialog>();
    dialog->answerSelection(std::move(aFileNames));
    return dialog;
  }
  // A dialog that is cancelled each time it is shown.
  static std::shared_ptr<TScriptedOpenDialog> cancelling() {
    return std::make_shared<TScriptedOpenDialog>();
  }

  // Standing answer: confirm these names / cancel.
  void answerSelection(std::vector<std::string> aFileNames) { fStanding = std::move(aFileNames); }
  void answerCancel() { fStanding.reset(); }
  // One-shot answers, used before the standing answer, in order.
  void queueSelection(std::vector<std::string> aFileNames) {
    fQueue.emplace_back(std::move(aFileNames));
  }
  void queueCancel() { fQueue.emplace_back(std::nullopt); }

  // IDelphiOpenDialog
  bool selectFiles() override {
    ++fShowCount;
    fCalls.emplace_back("selectFiles");
    std::optional<std::vector<std::string>> answer = fStanding;
    if (!fQueue.empty()) {
      answer = std::move(fQueue.front());
      fQueue.pop_front();
    }
    fSelected = answer.value_or(std::vector<std::string>());
    return answer.has_value();
  }
  std::vector<std::string> getSelectedFileNames() override {
    ++fNameReads;
    fCalls.emplace_back("getSelectedFileNames");
    return fSelected;
  }
  void setFilterAndDefaultExtension(const std::string& aFilter,
                                    const std::string& aDefaultExt) override {
    fCalls.emplace_back("setFilterAndDefaultExtension");
    fFilter = aFilter;
    fDefaultExt = aDefaultExt;
  }
  void setTitle(const std::string& aTitle) override {
    fCalls.emplace_back("setTitle");
    fTitle = aTitle;
  }
  void allowMultiSelection(bool aValue) override {
    fCalls.emplace_back("allowMultiSelection");
    fMultiSelection = aValue;
  }

  // What the code under test did.
  const std::string& filter() const { return fFilter; }
  const std::string& defaultExtension() const { return fDefaultExt; }
  const std::string& title() const { return fTitle; }
  std::optional<bool> multiSelection() const { return fMultiSelection; }
  std::size_t showCount() const { return fShowCount; }
  // Calls of getSelectedFileNames (a cancelled selection should lead to none).
  std::size_t nameReads() const { return fNameReads; }
  // Every operation called, by name, in call order.
  const std::vector<std::string>& calls() const { return fCalls; }

 private:
  std::optional<std::vector<std::string>> fStanding;
  std::deque<std::optional<std::vector<std::string>>> fQueue;
  std::vector<std::string> fSelected;
  std::string fFilter;
  std::string fDefaultExt;
  std::string fTitle;
  std::optional<bool> fMultiSelection;
  std::size_t fShowCount = 0;
  std::size_t fNameReads = 0;
  std::vector<std::string> fCalls;
};

}  // namespace kvt::test
