#include <gtest/gtest.h>

#include "app/main_loop.h"

// The process is prepared as the program prepares it, once: the tests run
// in the same locale (GBK under the bench), with the same module handle,
// common controls and control IDs.
int main(int argc, char** argv)
{
    PrepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
