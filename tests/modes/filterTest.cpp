// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "modes/dialogFilterBuilder.h"
#include "modes/filterUtil.h"
#include "support/scriptedOpenDialog.h"

namespace kvt {
namespace {

using AddFn = TFilterBuilder& (TFilterBuilder::*)();

// One row of the single-add table. The method is held as a pointer to member, so the loop can
// apply each row to its own builder, and the filter string also supplies the expected extension.
struct AddCase {
  const char* name;
  AddFn add;
  std::string filter;
};

// Every add method alone: description, "|", "*" and extension, nothing else.
TEST(FilterBuilder, EachAddMethodWritesItsPair) {
  const std::vector<AddCase> cases = {
      {"TXT", &TFilterBuilder::addTXTFilter, "text file|*.txt"},
      {"CSV", &TFilterBuilder::addCSVFilter, "comma separated values|*.csv"},
      {"ANY", &TFilterBuilder::addANYFilter, "all files|*.*"},
      {"XLSX", &TFilterBuilder::addXLSXFilter, "Excel datasheet|*.xlsx"},
      {"XLS", &TFilterBuilder::addXLSFilter, "Excel datasheet 97 or older|*.xls"},
      {"QVF", &TFilterBuilder::addQVFFilter, "Quovella format|*.qvf"},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFilterBuilder b;
    TFilterBuilder& returned = (b.*c.add)();
    // Comparing addresses shows that the add returns the builder itself and not a copy; chained
    // calls would otherwise add to a temporary.
    EXPECT_EQ(&returned, &b);
    EXPECT_EQ(b.getFilter(), c.filter);
    // The default extension is the pattern without its "*".
    EXPECT_EQ("*" + b.getDefaultExtension(), c.filter.substr(c.filter.find('|') + 1));
  }
}

// One entry for both workbook kinds; its default extension is the first pattern's.
TEST(FilterBuilder, WorkbooksEntryJoinsTwoPatterns) {
  TFilterBuilder b;
  EXPECT_EQ(&b.addExcelWorkbooksFilter(), &b);
  // Both patterns belong to one description, so ";" separates them and the entry still has a
  // single "|". The default extension has to stop before that ";".
  EXPECT_EQ(b.getFilter(), "Excel workbooks|*.xlsx;*.xls");
  EXPECT_EQ(b.getDefaultExtension(), ".xlsx");
  b.addANYFilter();
  EXPECT_EQ(b.getFilter(), "Excel workbooks|*.xlsx;*.xls|all files|*.*");
  EXPECT_EQ(b.getDefaultExtension(), ".xlsx");
}

// Every shared filter ends with "all files".
TEST(FilterUtil, EveryModeOffersAllFiles) {
  for (const auto& filter : {getTextFileFilter(), getExcelFileFilter(), getQVFFileFilter()}) {
    SCOPED_TRACE(filter);
    // The leading "|" is part of the tail, so a filter consisting of "all files" alone would fail:
    // another entry must come before it.
    const std::string tail = "|all files|*.*";
    // Has to be an ASSERT: with a filter shorter than the 14 characters of the tail, the unsigned
    // subtraction below would wrap around and substr would throw.
    ASSERT_GE(filter.size(), tail.size());
    EXPECT_EQ(filter.substr(filter.size() - tail.size()), tail);
  }
}

// The state before the first add: both getters return an empty string and do not throw.
TEST(FilterBuilder, EmptyBuilderHasNoFilterAndNoDefaultExtension) {
  TFilterBuilder b;
  EXPECT_EQ(b.getFilter(), "");
  EXPECT_EQ(b.getDefaultExtension(), "");
}

// A sequence of adds applied to one builder. The filter is compared after the last add, the
// default extension after each one.
struct ChainCase {
  const char* name;
  std::vector<AddFn> adds;
  std::string filter;
  std::string defaultExt;
};

// Chained adds join with "|" (none trailing); the default extension stays the first one.
TEST(FilterBuilder, ChainedAddsKeepOrderAndFirstExtension) {
  // The rows cover what order can change: "*.*" in front gives the default extension ".*", xls
  // before xlsx gives ".xls", and a filter added twice is listed twice, not merged.
  const std::vector<ChainCase> cases = {
      {"any first",
       {&TFilterBuilder::addANYFilter, &TFilterBuilder::addTXTFilter},
       "all files|*.*|text file|*.txt",
       ".*"},
      {"xls before xlsx",
       {&TFilterBuilder::addXLSFilter, &TFilterBuilder::addXLSXFilter},
       "Excel datasheet 97 or older|*.xls|Excel datasheet|*.xlsx",
       ".xls"},
      {"same filter twice",
       {&TFilterBuilder::addQVFFilter, &TFilterBuilder::addQVFFilter},
       "Quovella format|*.qvf|Quovella format|*.qvf",
       ".qvf"},
      {"four",
       {&TFilterBuilder::addCSVFilter, &TFilterBuilder::addQVFFilter,
        &TFilterBuilder::addXLSXFilter, &TFilterBuilder::addANYFilter},
       "comma separated values|*.csv|Quovella format|*.qvf|Excel datasheet|*.xlsx|all files|*.*",
       ".csv"},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFilterBuilder b;
    for (AddFn add : c.adds) {
      (b.*add)();
      // Known from the first add on, whatever follows.
      EXPECT_EQ(b.getDefaultExtension(), c.defaultExt);
    }
    EXPECT_EQ(b.getFilter(), c.filter);
  }
}

// Holds the functions themselves, so they run inside the loop under the row's trace and not while
// the table is built.
struct SharedFilterCase {
  const char* name;
  std::function<std::string()> filter;
  std::function<std::string()> defaultExt;
  std::string expectedFilter;
  std::string expectedDefaultExt;
};

TEST(FilterUtil, SharedFiltersAndDefaultExtensions) {
  const std::vector<SharedFilterCase> cases = {
      {"text", getTextFileFilter, getTextDefaultExtension,
       "text file|*.txt|comma separated values|*.csv|all files|*.*", ".txt"},
      {"excel", getExcelFileFilter, getExcelDefaultExtension,
       "Excel workbooks|*.xlsx;*.xls|Excel datasheet|*.xlsx|Excel datasheet 97 or older|*.xls|"
       "all files|*.*",
       ".xlsx"},
      {"qvf", getQVFFileFilter, getQVFDefaultExtension, "Quovella format|*.qvf|all files|*.*",
       ".qvf"},
  };
  for (const SharedFilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in a variable because the count below needs begin and end of the same string; two calls
    // would give iterators into different temporaries.
    const std::string filter = c.filter();
    EXPECT_EQ(filter, c.expectedFilter);
    EXPECT_EQ(c.defaultExt(), c.expectedDefaultExt);
    // The default extension is the first pattern's extension, and the dialog format has an
    // even number of elements with no empty one (no leading or trailing "|").
    EXPECT_EQ(filter.substr(filter.find("|*") + 2, c.expectedDefaultExt.size()),
              c.expectedDefaultExt);
    EXPECT_NE(filter.front(), '|');
    EXPECT_NE(filter.back(), '|');
    // Each entry is a description and a pattern, so n entries have 2n elements and 2n - 1
    // separators, an odd number. The text filter has three entries and five "|".
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|') % 2, 1);
    EXPECT_EQ(filter.find("||"), std::string::npos);
  }
}

// The double the mode tests rely on: standing and one-shot answers, and what it records.
TEST(ScriptedOpenDialog, AnswersFromScriptAndRecordsSettings) {
  // The list given here is the standing answer. Queued answers are used up first, in the order
  // they were queued, and then the standing one applies again.
  auto dialog = test::TScriptedOpenDialog::selecting({"a.txt", "b.txt"});
  dialog->queueCancel();
  dialog->queueSelection({"c.xlsx"});
  // The settings and reads go through the interface that a mode sees, while the scripting and the
  // recorded values need the concrete double.
  IDelphiOpenDialog& d = *dialog;

  d.setFilterAndDefaultExtension(getExcelFileFilter(), getExcelDefaultExtension());
  d.setTitle("pick");
  d.allowMultiSelection(true);

  EXPECT_FALSE(d.selectFiles());
  EXPECT_TRUE(d.getSelectedFileNames().empty());
  EXPECT_TRUE(d.selectFiles());
  EXPECT_EQ(d.getSelectedFileNames(), std::vector<std::string>({"c.xlsx"}));
  EXPECT_TRUE(d.selectFiles());
  // A second call with the queue empty: the standing answer is not used up by being given.
  EXPECT_TRUE(d.selectFiles());
  EXPECT_EQ(d.getSelectedFileNames(), std::vector<std::string>({"a.txt", "b.txt"}));
  // Replaces the standing selection, so the next call is a cancel although nothing is queued.
  dialog->answerCancel();
  EXPECT_FALSE(d.selectFiles());

  EXPECT_EQ(dialog->filter(), getExcelFileFilter());
  EXPECT_EQ(dialog->defaultExtension(), ".xlsx");
  EXPECT_EQ(dialog->title(), "pick");
  EXPECT_EQ(dialog->multiSelection(), true);
  // Cancelled calls count as well: cancel, c.xlsx, twice the standing selection, and the final
  // cancel make five.
  EXPECT_EQ(dialog->showCount(), 5u);
  // One read after the cancel, one after c.xlsx and one after the standing selection; the read
  // that returned an empty list counts too.
  EXPECT_EQ(dialog->nameReads(), 3u);
  EXPECT_EQ(dialog->calls().front(), "setFilterAndDefaultExtension");

  auto cancelling = test::TScriptedOpenDialog::cancelling();
  EXPECT_FALSE(cancelling->selectFiles());
  EXPECT_EQ(cancelling->nameReads(), 0u);
}

}  // namespace
}  // namespace kvt
