#include <gtest/gtest.h>

#include <clocale>

// The product converts engine texts into the locale's code page; the tests
// run in the same locale as the program (GBK under the bench).
int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
