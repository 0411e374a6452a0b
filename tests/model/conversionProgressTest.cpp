// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of a conversion: steps reach the listener of the thread's scope only, a cancel
// from another thread stops the next checkpoint, and without a scope nothing happens.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "model/conversionProgress.h"

namespace kvt {
namespace {

using TSteps = std::vector<std::pair<TConversionStage, std::size_t>>;

TConversionProgress::TListener recordingInto(TSteps& aSteps) {
  return [&aSteps](TConversionStage aStage, std::size_t aDone, std::size_t) {
    aSteps.emplace_back(aStage, aDone);
  };
}

TEST(ConversionProgress, WithoutAScopeStepsAndCheckpointsDoNothing) {
  ASSERT_EQ(currentConversionProgress(), nullptr);
  TSteps steps;
  TConversionProgress progress(recordingInto(steps));
  progress.cancel();
  conversionStep(TConversionStage::reading, 1, 2);
  EXPECT_NO_THROW(conversionCheckpoint());
  EXPECT_TRUE(steps.empty());
}

TEST(ConversionProgress, ScopesNestAndBelongToTheirThread) {
  TSteps outerSteps;
  TSteps innerSteps;
  TConversionProgress outer(recordingInto(outerSteps));
  TConversionProgress inner(recordingInto(innerSteps));
  {
    TProgressScope outerScope(outer);
    conversionStep(TConversionStage::reading, 1, 3);
    {
      TProgressScope innerScope(inner);
      EXPECT_EQ(currentConversionProgress(), &inner);
      conversionStep(TConversionStage::writing, 1, 1);
      // Another thread has no scope of its own.
      std::thread other([] {
        EXPECT_EQ(currentConversionProgress(), nullptr);
        conversionStep(TConversionStage::reading, 9, 9);
      });
      other.join();
    }
    conversionStep(TConversionStage::reading, 2, 3);
  }
  EXPECT_EQ(currentConversionProgress(), nullptr);
  EXPECT_EQ(outerSteps, (TSteps{{TConversionStage::reading, 1}, {TConversionStage::reading, 2}}));
  EXPECT_EQ(innerSteps, (TSteps{{TConversionStage::writing, 1}}));
  EXPECT_EQ(outer.done(TConversionStage::reading), 2u);
  EXPECT_EQ(outer.done(TConversionStage::writing), 0u);
  EXPECT_EQ(inner.done(TConversionStage::writing), 1u);
}

// A cancel from another thread is seen at the next checkpoint of the converting thread, never
// by a step: the piece in hand is finished and reported.
TEST(ConversionProgress, CancelFromAnotherThreadStopsTheNextCheckpoint) {
  TSteps steps;
  TConversionProgress progress(recordingInto(steps));
  TProgressScope scope(progress);
  EXPECT_NO_THROW(conversionCheckpoint());
  std::thread canceller([&progress] { progress.cancel(); });
  canceller.join();
  EXPECT_TRUE(progress.cancelled());
  EXPECT_NO_THROW(conversionStep(TConversionStage::writing, 1, 2));
  EXPECT_THROW(conversionCheckpoint(), TConversionCancelled);
  EXPECT_THROW(progress.throwIfCancelled(), TConversionCancelled);
  EXPECT_EQ(steps, (TSteps{{TConversionStage::writing, 1}}));
}

}  // namespace
}  // namespace kvt
