// Placeholder until this suite has its first test; remove then.
#include <gtest/gtest.h>
TEST(ToolsPlaceholder, Builds) {}
