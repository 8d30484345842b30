/*
 * Writes a file by way of a temporary sibling and reads one whole into memory, using POSIX calls
 * directly. A writer takes its target in the constructor, any number of Write calls, then one
 * Commit, which closes the descriptor and so ends writing. Errors pass an errno value to Fail,
 * which throws it as text.
 */
#include "AtomicFile.h"

#include "Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace treskel {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& fileName, int error) {
    throw Exception("Cannot " + what + " \"" + fileName + "\": " + std::strerror(error));
}

// The folder part of a path: "a.txt" gives ".", "/a.txt" gives "/", and "dir/a.txt" gives "dir".
std::string DirectoryOf(const std::string& fileName) {
    auto slash = fileName.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& fileName) : target_(fileName) {
    struct stat existing {};
    const bool exists = ::stat(fileName.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail(EISDIR);

    // mkstemp overwrites the six X characters in place, so it needs a writable, zero-terminated
    // copy of the name.
    std::vector<char> pattern(fileName.begin(), fileName.end());
    const std::string suffix = ".XXXXXX";
    pattern.insert(pattern.end(), suffix.begin(), suffix.end());
    pattern.push_back('\0');
    descriptor_ = ::mkstemp(pattern.data());
    if (descriptor_ < 0)
        Fail(errno);
    temporary_.assign(pattern.data());

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    mode_t mode = 0666;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 turns
        // 0666 into 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    // mkstemp creates the file for its owner alone, whatever the target allows.
    if (::fchmod(descriptor_, mode) != 0)
        Fail(errno);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
}

void AtomicFileWriter::Fail(int error) const {
    treskel::Fail("write", target_, error);
}

void AtomicFileWriter::Write(std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(descriptor_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        // A write may take only part of the data: 5 of 8 bytes written leaves 3 for the next
        // round.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFileWriter::Commit() {
    // The content must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (::fsync(descriptor_) != 0)
        Fail(errno);
    int closed = ::close(descriptor_);
    // Cleared before the result is checked, so that the destructor does not close the same number
    // again.
    descriptor_ = -1;
    if (closed != 0)
        Fail(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(errno);
    committed_ = true;

    // Make the rename itself durable; failing here no longer risks the data.
    int directory = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

void WriteFileAtomically(const std::string& fileName, std::string_view content) {
    AtomicFileWriter file(fileName);
    file.Write(content);
    file.Commit();
}

FileBytes ReadFileBytes(const std::string& fileName) {
    int descriptor = ::open(fileName.c_str(), O_RDONLY);
    if (descriptor < 0)
        Fail("read", fileName, errno);
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        Fail("read", fileName, EISDIR);
    }
    // Sized from the file, and grown if the file grew meanwhile.
    std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 1 << 16;
    // The spare byte leaves room for the read that reports the end: 10 bytes get a capacity of 11,
    // and the buffer does not double.
    FileBytes bytes{std::make_unique_for_overwrite<char[]>(capacity), 0};
    for (;;) {
        if (bytes.size == capacity) {
            capacity *= 2;
            auto larger = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(larger.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(larger);
        }
        ssize_t got = ::read(descriptor, bytes.data.get() + bytes.size, capacity - bytes.size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since close may change errno.
            int error = errno;
            ::close(descriptor);
            Fail("read", fileName, error);
        }
        if (got == 0)
            break;
        bytes.size += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    bytes.data[bytes.size] = '\0'; // the loop ends on a read into room that was left
    return bytes;
}

std::string ReadWholeFile(const std::string& fileName) {
    return std::string(ReadFileBytes(fileName).View());
}

} // namespace treskel
