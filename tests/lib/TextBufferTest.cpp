// SPDX-License-Identifier: MIT
#include "io/TextBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace treskel {
namespace {

// Buffers below, at and past the size from which they are mapped, and past a whole number of
// huge pages: every byte can be written and read back, and a move hands the bytes over.
TEST(TextBuffer, HoldsEveryByteOfEverySize) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::size_t sizes[] = {0, 1, 4095, 2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1, 5 * kMiB + 3};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        TextBuffer buffer(size);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer.size(), size);
        for (std::size_t i = 0; i < size; ++i)
            buffer[i] = static_cast<char>(i * 7);
        TextBuffer moved = std::move(buffer);
        EXPECT_FALSE(buffer);
        bool same = true;
        for (std::size_t i = 0; i < size; ++i)
            same = same && moved[i] == static_cast<char>(i * 7);
        EXPECT_TRUE(same);
        moved = TextBuffer(3);
        EXPECT_EQ(moved.size(), 3u);
    }
}

} // namespace
} // namespace treskel
