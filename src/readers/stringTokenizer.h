// Splits a line of a column text file into fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// Splits aText at aSeparator into aTokens (views into aText). Each field is trimmed of
// characters with a code of 32 or less, and so is the rest after each separator: a run of tab
// or blank separators counts as one, a leading separator gives an empty first field, and with
// no separator in an untrimmed text the result is an empty field followed by the text.
// Returns false (aTokens untouched) for an empty text.
bool tokenizeView(std::string_view aText, std::string_view aSeparator, bool aIgnoreBlankToken,
                  std::vector<std::string_view>& aTokens);

class TStringTokenizer {
 public:
  TStringTokenizer() = default;

  // Splits text; an empty text keeps the tokens of the previous call.
  void tokenize(const std::string& aText, const std::string& aSeparator, bool aIgnoreBlankToken);
  // The token at the current position (empty past the last one); the position advances.
  std::string getNextToken();
  int getTokenCount() const { return fTokenCount; }

 private:
  int fTokenCount = 0;
  int fActToken = 0;
  std::vector<std::string> fTokenArray;
};

}  // namespace kvt
