// SPDX-License-Identifier: GPL-3.0-or-later
// An error display for tests: keeps every error it is asked to show, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "errors/errorDisplay.h"

namespace kvt::test {

class TRecordingMessageDialog : public IMessageDialog {
 public:
  struct Shown {
    int number;
    std::string text;
  };

  void displayInputError(int aNumber, const std::string& aText) override {
    fShown.push_back({aNumber, aText});
    if (fOnDisplay) {
      fOnDisplay(aNumber, aText);
    }
  }

  const std::vector<Shown>& shown() const { return fShown; }
  // The numbers and the additional texts of every error shown, in order.
  std::vector<int> numbers() const {
    std::vector<int> out;
    for (const auto& s : fShown) out.push_back(s.number);
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& s : fShown) out.push_back(s.text);
    return out;
  }
  // Runs while the "box" is open, e.g. to check what the poster sees at that moment.
  void onDisplay(std::function<void(int, const std::string&)> aAction) {
    fOnDisplay = std::move(aAction);
  }

 private:
  std::vector<Shown> fShown;
  std::function<void(int, const std::string&)> fOnDisplay;
};

}  // namespace kvt::test
