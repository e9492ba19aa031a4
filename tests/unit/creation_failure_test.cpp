// The note of what made the main window's creation fail: the first step of
// an attempt is kept, and a new attempt starts clean.
#include <gtest/gtest.h>

#include "ui/creation_failure.h"

namespace {

TEST(CreationFailure, TheFirstStepOfAnAttemptIsTheOneKept)
{
    ClearCreationFailure();
    NoteCreationFailure("a control (TabControl1)", 8);
    NoteCreationFailure("CreateWindowExA", 1400);
    EXPECT_EQ(MainWindowFailure.step, "a control (TabControl1)");
    EXPECT_EQ(MainWindowFailure.error, 8u);
    ClearCreationFailure();
    EXPECT_EQ(MainWindowFailure.step, "");
    EXPECT_EQ(MainWindowFailure.error, 0u);
}

}  // namespace
