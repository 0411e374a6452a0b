// SPDX-License-Identifier: GPL-3.0-or-later
// Recorders for what only the desktop program shows: the list of input errors in one box, and
// the desktop's link opener. The numbered-error recorder is in tests/support.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/inputErrorBatch.h"
#include "app/openUrlOrFileUtil.h"
#include "errors/errorDisplay.h"

namespace kvt::test {

// Records numbered errors, and lists of them shown in one box.
class TRecordingErrorListDialog : public IMessageDialog, public IInputErrorListDisplay {
 public:
  void displayInputError(int aNumber, const std::string& aText) override {
    singles.emplace_back(aNumber, aText);
  }
  void displayInputErrors(const std::vector<TInputErrorEntry>& aErrors) override {
    std::vector<int> numbers;
    for (const auto& error : aErrors) numbers.push_back(error.number);
    lists.push_back(numbers);
    listTexts.push_back(buildInputErrorListText(aErrors));
  }
  std::vector<std::pair<int, std::string>> singles;
  std::vector<std::vector<int>> lists;
  std::vector<std::string> listTexts;
};

// Records what would have been opened while alive; restores the previous opener afterwards.
class TOpenedUrls {
 public:
  TOpenedUrls() {
    fPrevious = setUrlOpener([this](const std::string& aTarget, bool aIsLink) {
      opened.emplace_back(aTarget, aIsLink);
      return succeed;
    });
  }
  ~TOpenedUrls() { setUrlOpener(fPrevious); }
  TOpenedUrls(const TOpenedUrls&) = delete;
  TOpenedUrls& operator=(const TOpenedUrls&) = delete;

  std::vector<std::pair<std::string, bool>> opened;
  // What the opener answers: false stands for a desktop without a program for the link.
  bool succeed = true;

 private:
  TUrlOpener fPrevious;
};

}  // namespace kvt::test
