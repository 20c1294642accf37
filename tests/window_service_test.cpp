#include <gtest/gtest.h>

#include "platform/window_service.h"

TEST(WindowService, Placeholder) { SUCCEED(); }
