#include "io/TextBuffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace treskel {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::size_t RoundUp(std::size_t size, std::size_t to) {
    return (size + to - 1) / to * to;
}

} // namespace

TextBuffer::TextBuffer(std::size_t size) : size_(size) {
    if (size < kHugePage) {
        data_ = new char[size == 0 ? 1 : size];
        return;
    }
    // Mapped with room to start on a 2 MB boundary; what lies before and after is given back.
    const std::size_t length = RoundUp(size, kPage);
    void* mapping = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<char*>(mapping);
    auto* aligned =
        reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage));
    if (aligned != start)
        munmap(start, static_cast<std::size_t>(aligned - start));
    char* end = start + length + kHugePage;
    if (end != aligned + length)
        munmap(aligned + length, static_cast<std::size_t>(end - (aligned + length)));
#if defined(MADV_HUGEPAGE)
    // Only a hint: where huge pages are not to be had, the buffer has ordinary ones.
    madvise(aligned, size / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    data_ = aligned;
    mapped_ = true;
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

TextBuffer::~TextBuffer() {
    Release();
}

void TextBuffer::Release() noexcept {
    if (!data_)
        return;
    if (mapped_)
        munmap(data_, RoundUp(size_, kPage));
    else
        delete[] data_;
    data_ = nullptr;
}

} // namespace treskel
