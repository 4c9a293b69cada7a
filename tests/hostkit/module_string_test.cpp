// The host kit reads the driver's string table with the kernel's resource
// calls; it must give what LoadStringA gives, for strings that begin their
// block and strings that follow empty ones, and nothing for ids the table
// lacks.
#include <gtest/gtest.h>

#include <windows.h>

#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/status_text.h"

namespace {

TEST(ModuleString, GivesWhatLoadStringGives) {
    LoadedDriver driver;
    for (UINT id : {1u, 15001u, 15002u}) {
        char text[256] = {};
        ASSERT_GT(LoadStringA(driver.module, id, text, sizeof text), 0) << id;
        EXPECT_EQ(ModuleString(driver.module, id), text) << id;
    }
    for (UINT id : {0u, 2u, 15u, 16u, 15000u, 15003u, 65535u})
        EXPECT_EQ(ModuleString(driver.module, id), "") << id;
}

}  // namespace
