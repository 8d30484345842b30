// SPDX-License-Identifier: MIT
#include "io/TextBuffer.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace treskel {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

TextBuffer::TextBuffer(std::size_t size) : size_(size) {
    if (size < kHugePage) {
        data_ = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    } else {
        // From malloc, which a long-running program's next load may take again with its pages
        // in place, but on a 2 MB boundary, so that its whole 2 MB blocks can be huge pages.
        void* memory = nullptr;
        if (posix_memalign(&memory, kHugePage, size) == 0)
            data_ = static_cast<char*>(memory);
#if defined(MADV_HUGEPAGE)
        // Only a hint: where huge pages are not to be had, the buffer has ordinary ones.
        if (data_)
            madvise(data_, size / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    }
    if (!data_)
        throw std::bad_alloc();
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

TextBuffer::~TextBuffer() {
    std::free(data_);
}

} // namespace treskel
