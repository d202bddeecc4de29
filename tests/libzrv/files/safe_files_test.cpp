#include <gtest/gtest.h>

#include "zrv/files.h"

namespace {
TEST(SafeFiles, Placeholder) { SUCCEED(); }
}
