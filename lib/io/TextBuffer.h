// SPDX-License-Identifier: MIT
#pragma once

// Memory for a whole text (a file's bytes, a copy a parse works in), not cleared first: it is
// written at once.

#include <cstddef>

namespace treskel {

// A buffer of size bytes. One of 2 MB and more starts on a 2 MB boundary, and its whole 2 MB
// blocks are offered to the kernel as huge pages: filling it then costs one page fault for each
// 2 MB instead of one for each 4 KB, and a fault can cost more than the bytes it makes room for
// (on a virtual machine, many times more). The part past the last whole block keeps ordinary
// pages, so the buffer holds no more memory than it uses. Throws std::bad_alloc when there is
// no memory for it.
class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(std::size_t size);
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    ~TextBuffer();

    char* get() const { return data_; }
    std::size_t size() const { return size_; }
    char& operator[](std::size_t index) const { return data_[index]; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace treskel
