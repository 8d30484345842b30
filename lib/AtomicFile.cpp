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

std::string DirectoryOf(const std::string& fileName) {
    auto slash = fileName.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

// Closes the descriptor and removes the temporary file unless the rename went through.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : path_(target + ".XXXXXX") {
        std::vector<char> pattern(path_.begin(), path_.end());
        pattern.push_back('\0');
        descriptor_ = ::mkstemp(pattern.data());
        if (descriptor_ < 0)
            Fail("write", target, errno);
        path_.assign(pattern.data());
    }
    ~TemporaryFile() {
        Close();
        if (!committed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Descriptor() const { return descriptor_; }
    const std::string& Path() const { return path_; }
    int Close() {
        int result = 0;
        if (descriptor_ >= 0)
            result = ::close(descriptor_);
        descriptor_ = -1;
        return result;
    }
    void Commit() { committed_ = true; }

private:
    std::string path_;
    int descriptor_ = -1;
    bool committed_ = false;
};

} // namespace

void WriteFileAtomically(const std::string& fileName, std::string_view content) {
    struct stat existing {};
    bool exists = ::stat(fileName.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail("write", fileName, EISDIR);

    TemporaryFile temporary(fileName);
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    mode_t mode = 0666;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(temporary.Descriptor(), mode) != 0)
        Fail("write", fileName, errno);

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t written = ::write(temporary.Descriptor(), data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("write", fileName, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(temporary.Descriptor()) != 0)
        Fail("write", fileName, errno);
    if (temporary.Close() != 0)
        Fail("write", fileName, errno);
    if (::rename(temporary.Path().c_str(), fileName.c_str()) != 0)
        Fail("write", fileName, errno);
    temporary.Commit();

    // Make the rename itself durable; failing here no longer risks the data.
    int directory = ::open(DirectoryOf(fileName).c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

std::string ReadWholeFile(const std::string& fileName) {
    int descriptor = ::open(fileName.c_str(), O_RDONLY);
    if (descriptor < 0)
        Fail("read", fileName, errno);
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        Fail("read", fileName, EISDIR);
    }
    std::string content;
    if (info.st_size > 0)
        content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(descriptor);
            Fail("read", fileName, error);
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return content;
}

} // namespace treskel
