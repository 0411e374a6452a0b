// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/conversionJob.h"

#include <exception>
#include <utility>

#include "errors/errorHandlerLogic.h"
#include "errors/errorUtil.h"
#include "errors/warnings.h"
#include "modes/fixedFileDialog.h"

namespace kvt {

namespace {

// Takes what loadData sets up on its dialog and cancels it.
class TDialogSetupProbe : public IDelphiOpenDialog {
 public:
  // Answering false makes loadData see a cancelled dialog, so it returns before converting and the
  // mode keeps the writers of its previous conversion.
  bool selectFiles() override {
    fAsked = true;
    return false;
  }
  std::vector<std::string> getSelectedFileNames() override { return {}; }
  void setFilterAndDefaultExtension(const std::string& aFilter,
                                    const std::string& aDefaultExt) override {
    fFilter = aFilter;
    fDefaultExt = aDefaultExt;
    fFilterSet = true;
  }
  void setTitle(const std::string& aTitle) override { fTitle = aTitle; }
  void allowMultiSelection(bool aValue) override { fMulti = aValue; }

  bool fAsked = false;
  bool fFilterSet = false;
  std::string fFilter;
  std::string fDefaultExt;
  // Empty until loadData calls the setter, so chooseInputFiles can tell "not set" from an empty
  // title or a false flag and then leaves the real dialog's own setting alone.
  std::optional<std::string> fTitle;
  std::optional<bool> fMulti;
};

// Keeps every numbered error and warning posted on its bus, in order, and answers the error
// queries as the window's handler would.
class TMessageRecorder : public TErrorHandlerLogic {
 public:
  explicit TMessageRecorder(TMessageBus& aBus)
      : TErrorHandlerLogic(nullptr, aBus),
        fWarnings(subscribeWarningKinds(
            [this](const std::string& aText, TWarningKind aKind) {
              // The empty error field marks the entry as a warning. The kind is kept with it
              // because replayMessages chooses between a note and a warning by it.
              fMessages.push_back({std::nullopt, aText, aKind});
            },
            aBus)) {}

  // Recording the error lets queries made during the conversion see it. The list keeps the raw
  // number and additional text, not the built text, since replayMessages posts them again through
  // postError.
  void showError(int aErrNumber, const std::string& aAddText, bool aInputError) override {
    recordError(aErrNumber, buildErrorText(aErrNumber, aAddText));
    fMessages.push_back(
        {TConversionOutcome::TPostedError{aErrNumber, aAddText, aInputError}, {}, {}});
  }

  std::vector<TConversionOutcome::TMessage> fMessages;

 private:
  // Declared after fMessages, so it is built after that list and destroyed before it; the
  // subscribed callback appends to the list.
  TSubscription fWarnings;
};

}  // namespace

std::optional<std::vector<std::string>> chooseInputFiles(IConversionMode& aMode,
                                                         IDelphiOpenDialog& aDialog,
                                                         IConversionInputAccessPtr aInput) {
  TDialogSetupProbe probe;
  // This call only collects the dialog's setup. The files chosen below are converted later by
  // runConversionJob, which calls loadData again with a TFixedFileDialog.
  aMode.loadData(probe, std::move(aInput));
  if (probe.fMulti) aDialog.allowMultiSelection(*probe.fMulti);
  if (probe.fTitle) aDialog.setTitle(*probe.fTitle);
  if (probe.fFilterSet) aDialog.setFilterAndDefaultExtension(probe.fFilter, probe.fDefaultExt);
  if (!aDialog.selectFiles()) return std::nullopt;
  return aDialog.getSelectedFileNames();
}

std::vector<int> TConversionOutcome::errorNumbers() const {
  std::vector<int> numbers;
  for (const TMessage& m : messages)
    if (m.error) numbers.push_back(m.error->number);
  return numbers;
}

// Holds everything without an error number, notes included, in posting order.
std::vector<std::string> TConversionOutcome::warnings() const {
  std::vector<std::string> texts;
  for (const TMessage& m : messages)
    if (!m.error) texts.push_back(m.warning);
  return texts;
}

TConversionOutcome runConversionJob(IConversionMode& aMode, const std::vector<std::string>& aFiles,
                                    IConversionInputAccessPtr aInput,
                                    TConversionProgress& aProgress) {
  // The bus comes first because the scope and the recorder both refer to it and must be gone
  // before it is destroyed.
  TMessageBus bus;
  TThreadBusScope busScope(bus);
  TMessageRecorder recorder(bus);
  TProgressScope progressScope(aProgress);
  TConversionOutcome outcome;
  try {
    aProgress.throwIfCancelled();
    TFixedFileDialog dialog(aFiles);
    // When loadData returns false, end keeps its initial notConverted and the reasons are in the
    // recorded messages.
    if (aMode.loadData(dialog, std::move(aInput))) {
      try {
        aMode.saveCurves();
        outcome.end = TConversionEnd::converted;
        outcome.written = aMode.getCurveFileNames().size();
      } catch (const TCurveSaveError& e) {
        outcome.end = TConversionEnd::saveFailed;
        outcome.failure = e.what();
        outcome.written = e.writtenCount();
      } catch (const TConversionCancelled&) {
        // Passed on to the outer handler; the general handler below would report a cancel as a
        // failed save.
        throw;
      } catch (const std::exception& e) {
        // A curve file that would replace an input file is refused before any is written.
        outcome.end = TConversionEnd::saveFailed;
        outcome.failure = e.what();
      }
    }
  } catch (const TConversionCancelled&) {
    outcome.end = TConversionEnd::cancelled;
    // The mode cannot tell how far it got after a cancel, so the count comes from the progress of
    // the writing stage.
    outcome.written = aProgress.done(TConversionStage::writing);
  } catch (const std::exception& e) {
    outcome.end = TConversionEnd::failed;
    outcome.failure = e.what();
  } catch (...) {
    // Nothing may leave a worker thread.
    outcome.end = TConversionEnd::failed;
    outcome.failure = "unknown error";
  }
  // Placed after the handlers so that the messages posted before a failure or a cancel reach the
  // outcome too.
  outcome.messages = std::move(recorder.fMessages);
  return outcome;
}

void replayMessages(const TConversionOutcome& aOutcome, TMessageBus& aBus) {
  for (const TConversionOutcome::TMessage& m : aOutcome.messages) {
    if (m.error)
      postError(m.error->number, m.error->addText, m.error->inputError, aBus);
    else if (m.warningKind == TWarningKind::note)
      postNote(m.warning, aBus);
    else
      postWarning(m.warning, aBus);
  }
}

}  // namespace kvt
