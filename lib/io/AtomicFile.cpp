// SPDX-License-Identifier: MIT
#include "io/AtomicFile.h"

#include <treskel/Exception.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <linux/magic.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace treskel {
namespace {

[[noreturn]] void FailToRead(const std::string& fileName, int error) {
    throw FileReadError("Cannot read \"" + fileName + "\": " + std::strerror(error));
}

std::string DirectoryOf(const std::string& fileName) {
    auto slash = fileName.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

std::string BaseOf(const std::string& fileName) {
    auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// The name that the text of a link stands for: a relative one is relative to the link's directory.
std::string LinkTarget(const std::string& link, const std::string& text) {
    auto slash = link.find_last_of('/');
    if (text.starts_with('/') || slash == std::string::npos)
        return text;
    return link.substr(0, slash + 1) + text;
}

// Names in /proc (/dev/stdout and /dev/fd/N lead there) stand for open descriptors: such a name
// is written into, as the shell's redirection made it, never replaced.
bool InProcFileSystem(const std::string& fileName) {
    struct statfs info {};
    return ::statfs(DirectoryOf(fileName).c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

constexpr int kMaxLinks = 40; // as many as the system follows in one name

// A fresh name beside base for the temporary file: base and six random letters.
std::string TemporaryName(const std::string& base) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    std::string name = base.substr(0, NAME_MAX - 7) + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[random() % kLetters.size()];
    return name;
}

// Reads a list or a value of extended attributes whose size may change between the two calls.
template <class Read> bool ReadSized(Read read, std::vector<char>& out) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = read(nullptr, 0);
        if (size < 0)
            return false;
        out.resize(static_cast<std::size_t>(size));
        if (size == 0)
            return true; // nothing to read
        ssize_t got = read(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// Gives the file open as to the extended attributes of the file named from (user attributes,
// access control lists, security labels). An attribute that the file system or the user's
// rights refuse is left out: it does not fail the save.
void CopyExtendedAttributes(const std::string& from, int to) {
    std::vector<char> names;
    if (!ReadSized(
            [&](char* list, std::size_t size) { return ::listxattr(from.c_str(), list, size); },
            names))
        return;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (ReadSized([&](char* data,
                          std::size_t size) { return ::getxattr(from.c_str(), name, data, size); },
                      value))
            ::fsetxattr(to, name, value.data(), value.size(), 0);
    }
}

// SIGHUP, SIGINT and SIGTERM during a save remove its temporary file before they end the process.
// The handler finds the temporary files in fixed slots, without locks or allocation: a slot is in
// use while its directory is not -1. The handler is installed only while a save is under way and
// only for signals that would end the process; a program that handles or ignores them keeps
// its own way, and its saves clean up as they unwind.
struct PendingTemporary {
    std::atomic<int> directory{-1};
    char name[NAME_MAX + 1] = {};
};
std::array<PendingTemporary, 8> pendingTemporaries;
constexpr std::array<int, 3> kEndingSignals{SIGHUP, SIGINT, SIGTERM};
// The actions the handler took the place of, as the system handed them back when it put the
// handler in, and whether it stays in their place: only instead of the default action.
std::array<struct sigaction, kEndingSignals.size()> usualActions;
std::array<bool, kEndingSignals.size()> handled{};
int savesUnderWay = 0;
std::mutex pendingMutex;

bool IsDefault(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

void RemoveTemporariesAndEnd(int signal);

bool IsOurs(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == RemoveTemporariesAndEnd;
}

void RemoveTemporariesAndEnd(int signal) {
    const auto at = std::find(kEndingSignals.begin(), kEndingSignals.end(), signal);
    const struct sigaction& usual =
        usualActions[static_cast<std::size_t>(at - kEndingSignals.begin())];
    // A program with its own action had the handler only for the moment it took to put that
    // back: the signal goes to its action, and the save goes on.
    if (IsDefault(usual)) {
        for (PendingTemporary& pending : pendingTemporaries) {
            int directory = pending.directory.load();
            if (directory >= 0)
                ::unlinkat(directory, pending.name, 0);
        }
    }
    ::sigaction(signal, &usual, nullptr);
    ::raise(signal); // takes its usual effect as soon as this handler returns
}

// The slot that holds the temporary file, or -1 when none is free (that save goes without).
int RegisterTemporary(int directory, const std::string& name) {
    if (name.size() > NAME_MAX)
        return -1;
    std::lock_guard lock(pendingMutex);
    for (std::size_t slot = 0; slot < pendingTemporaries.size(); ++slot) {
        PendingTemporary& pending = pendingTemporaries[slot];
        if (pending.directory.load() >= 0)
            continue;
        std::memcpy(pending.name, name.c_str(), name.size() + 1);
        pending.directory.store(directory);
        if (savesUnderWay++ == 0) {
            struct sigaction removing {};
            removing.sa_handler = RemoveTemporariesAndEnd;
            sigemptyset(&removing.sa_mask);
            for (int signal : kEndingSignals)
                sigaddset(&removing.sa_mask, signal);
            removing.sa_flags = SA_RESTART;
            // One call puts the handler in and hands back what it replaced; the program's own
            // action goes back at once.
            for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
                ::sigaction(kEndingSignals[i], &removing, &usualActions[i]);
                handled[i] = IsDefault(usualActions[i]);
                if (!handled[i])
                    ::sigaction(kEndingSignals[i], &usualActions[i], nullptr);
            }
        }
        return static_cast<int>(slot);
    }
    return -1;
}

void ReleaseTemporary(int slot) {
    if (slot < 0)
        return;
    std::lock_guard lock(pendingMutex);
    pendingTemporaries[static_cast<std::size_t>(slot)].directory.store(-1);
    if (--savesUnderWay > 0)
        return;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (!handled[i])
            continue;
        struct sigaction current {};
        ::sigaction(kEndingSignals[i], &usualActions[i], &current);
        if (!IsOurs(current)) // the program set an action of its own meanwhile: it stays
            ::sigaction(kEndingSignals[i], &current, nullptr);
    }
}

// base with signals added.
sigset_t WithSignals(sigset_t base, std::initializer_list<int> signals) {
    for (int signal : signals)
        sigaddset(&base, signal);
    return base;
}

sigset_t NoSignals() {
    sigset_t none;
    sigemptyset(&none);
    return none;
}

// base with the signals a failed write raises, which the writer holds back while it writes:
// SIGXFSZ past the file-size limit, SIGPIPE into a pipe that nobody reads.
sigset_t WithWriteSignals(const sigset_t& base) {
    return WithSignals(base, {SIGXFSZ, SIGPIPE});
}

// Takes the signal that a write which failed with error raised: held back, it would end the
// process once it is let through.
void TakeRaisedBy(int error) {
    int signal = error == EFBIG ? SIGXFSZ : error == EPIPE ? SIGPIPE : 0;
    if (signal == 0)
        return;
    const sigset_t raised = WithSignals(NoSignals(), {signal});
    const timespec now{};
    while (::sigtimedwait(&raised, nullptr, &now) < 0 && errno == EINTR) {
    }
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& fileName)
    : target_(fileName), resolved_(fileName) {
    try {
        struct stat info {};
        for (int links = 0;; ++links) {
            const bool found = ::lstat(resolved_.c_str(), &info) == 0;
            const int failure = found ? 0 : errno;
            // The files in /proc that can be written tell the size 0: only a name that is
            // missing, a link or an empty file asks which file system holds it.
            if ((!found || S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_size == 0)) &&
                InProcFileSystem(resolved_)) {
                direct_ = true;
                resolved_ = target_; // a descriptor's name: the system follows it on open
                break;
            }
            if (!found) {
                if (failure != ENOENT)
                    Fail(failure);
                break; // a new file
            }
            if (!S_ISLNK(info.st_mode)) {
                exists_ = true;
                break;
            }
            if (links == kMaxLinks)
                Fail(ELOOP);
            std::error_code error;
            std::string text = std::filesystem::read_symlink(resolved_, error).string();
            if (error)
                Fail(error.value());
            resolved_ = LinkTarget(resolved_, text);
        }
        if (exists_ && S_ISDIR(info.st_mode))
            Fail(EISDIR);
        if (exists_ && !S_ISREG(info.st_mode))
            direct_ = true; // a device, a FIFO or a socket
        if (direct_) {
            HoldSignals(WithWriteSignals(NoSignals()));
            descriptor_ = ::open(resolved_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
            if (descriptor_ < 0)
                Fail(errno);
            struct stat opened {};
            regular_ = ::fstat(descriptor_, &opened) == 0 && S_ISREG(opened.st_mode);
            return;
        }
        if (BaseOf(resolved_).empty())
            Fail(EISDIR);
        if (exists_) {
            // Refused as the system would refuse to open the file for writing, although the
            // directory would let the rename replace it.
            if (::faccessat(AT_FDCWD, resolved_.c_str(), W_OK, AT_EACCESS) != 0)
                Fail(errno);
            if (info.st_nlink > 1)
                Fail("it has " + std::to_string(info.st_nlink) +
                     " names (hard links); replacing it would leave the other names with the old "
                     "content");
            mode_ = info.st_mode & 07777;
            owner_ = info.st_uid;
            group_ = info.st_gid;
        }
        OpenTemporary();
    } catch (...) {
        Discard();
        throw;
    }
}

void AtomicFileWriter::OpenTemporary() {
    const std::string directory = DirectoryOf(resolved_);
    directory_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0 && errno == EACCES) // a directory that may be written but not listed
        directory_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0)
        Fail(errno);
    // A new file gets the usual permissions (0666 less the umask, or the directory's default
    // access list); a replacement stays private until Commit gives it the old file's.
    const mode_t mode = exists_ ? 0600 : 0666;
    // The termination signals wait until the signal handler knows the file; those of a failed
    // write stay held back until the writing is over.
    HoldSignals(WithSignals(WithWriteSignals(NoSignals()), {SIGHUP, SIGINT, SIGTERM}));
    for (int attempt = 0; descriptor_ < 0; ++attempt) {
        std::string name = TemporaryName(BaseOf(resolved_));
        descriptor_ = ::openat(directory_, name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (descriptor_ >= 0)
            temporary_ = name;
        else if (errno != EEXIST || attempt == 100)
            Fail(errno);
    }
    slot_ = RegisterTemporary(directory_, temporary_);
    const sigset_t writing = WithWriteSignals(callerSignals_);
    ::pthread_sigmask(SIG_SETMASK, &writing, nullptr);
}

void AtomicFileWriter::HoldSignals(const sigset_t& signals) {
    ::pthread_sigmask(SIG_BLOCK, &signals, &callerSignals_);
    holding_ = true;
}

void AtomicFileWriter::LetSignalsThrough() {
    if (holding_)
        ::pthread_sigmask(SIG_SETMASK, &callerSignals_, nullptr);
    holding_ = false;
}

void AtomicFileWriter::Discard() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!committed_ && !temporary_.empty())
        ::unlinkat(directory_, temporary_.c_str(), 0);
    temporary_.clear();
    ReleaseTemporary(slot_);
    slot_ = -1;
    if (directory_ >= 0)
        ::close(directory_);
    directory_ = -1;
    LetSignalsThrough();
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Fail(int error) const {
    Fail(std::strerror(error));
}

void AtomicFileWriter::Fail(const std::string& reason) const {
    std::string message = "Cannot write \"" + target_ + "\"";
    if (resolved_ != target_)
        message += " (a link to \"" + resolved_ + "\")";
    throw Exception(message + ": " + reason);
}

void AtomicFileWriter::Write(std::string_view data) {
    Write(std::span(&data, 1));
}

void AtomicFileWriter::Write(std::span<const std::string_view> blocks) {
    // As many blocks as one call takes at a time, each written on from where the last call left
    // it.
    std::array<iovec, IOV_MAX> vectors;
    while (!blocks.empty()) {
        const std::size_t count = std::min(blocks.size(), vectors.size());
        for (std::size_t i = 0; i < count; ++i)
            vectors[i] = {const_cast<char*>(blocks[i].data()), blocks[i].size()};
        blocks = blocks.subspan(count);
        iovec* next = vectors.data();
        iovec* const end = next + count;
        for (;;) {
            while (next != end && next->iov_len == 0)
                ++next;
            if (next == end)
                break;
            ssize_t written = ::writev(descriptor_, next, static_cast<int>(end - next));
            if (written < 0) {
                int error = errno;
                if (error == EINTR)
                    continue;
                TakeRaisedBy(error);
                LetSignalsThrough();
                Fail(error);
            }
            for (auto done = static_cast<std::size_t>(written); done > 0;) {
                const std::size_t part = std::min(done, next->iov_len);
                next->iov_base = static_cast<char*>(next->iov_base) + part;
                next->iov_len -= part;
                done -= part;
                if (next->iov_len == 0)
                    ++next;
            }
        }
    }
}

void AtomicFileWriter::KeepAttributes() {
    // The owner first: giving the file away clears the set-user-ID and set-group-ID bits that
    // the mode then restores. Who may not give it away keeps at least the group where allowed.
    if (::fchown(descriptor_, owner_, group_) != 0 &&
        ::fchown(descriptor_, static_cast<uid_t>(-1), group_) != 0) {
        // the file is the writer's, as any file it creates
    }
    if (::fchmod(descriptor_, mode_) != 0)
        Fail(errno);
    // After the content: writing removes some of them (file capabilities).
    CopyExtendedAttributes(resolved_, descriptor_);
}

void AtomicFileWriter::Commit() {
    LetSignalsThrough(); // the writing is over
    if (direct_) {
        // A file that cannot be flushed (one under /proc says EINVAL) has nothing to make
        // durable: what was written is where it goes.
        if (regular_ && ::fsync(descriptor_) != 0 && errno != EINVAL)
            Fail(errno);
        int closed = ::close(descriptor_);
        descriptor_ = -1;
        if (closed != 0)
            Fail(errno);
        committed_ = true;
        return;
    }
    if (exists_)
        KeepAttributes();
    if (::fsync(descriptor_) != 0)
        Fail(errno);
    int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0)
        Fail(errno);
    if (::renameat(directory_, temporary_.c_str(), directory_, BaseOf(resolved_).c_str()) != 0)
        Fail(errno);
    committed_ = true;
    ReleaseTemporary(slot_);
    slot_ = -1;

    // Make the rename itself durable (a directory that cannot be listed cannot be flushed);
    // failing here no longer risks the data.
    ::fsync(directory_);
}

void WriteFileAtomically(const std::string& fileName, std::string_view content) {
    AtomicFileWriter file(fileName);
    file.Write(content);
    file.Commit();
}

FileBytes ReadFileBytes(const std::string& fileName,
                        const std::function<bool(std::string_view read, std::size_t size)>& read) {
    // Large files are read in blocks of this size, to tell how far the reading has come.
    constexpr std::size_t kBlock = 16 << 20;
    int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        FailToRead(fileName, errno);
    struct stat info {};
    const bool known = ::fstat(descriptor, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        FailToRead(fileName, EISDIR);
    }
    // A regular file that tells its size has ended when a read gives less than it was asked
    // for once that many bytes are in: the room left past them lets a file that grew meanwhile
    // be seen and read on. Anything else (a pipe, a device, a /proc file, which tells 0) is
    // read until a read gives nothing.
    const std::size_t expected = known && S_ISREG(info.st_mode) && info.st_size > 0
                                     ? static_cast<std::size_t>(info.st_size)
                                     : 0;
    std::size_t capacity = expected > 0 ? expected + 1 : 1 << 16;
    FileBytes bytes{TextBuffer(capacity), 0};
    auto grow = [&](std::size_t to) {
        TextBuffer larger(to);
        std::memcpy(larger.get(), bytes.data.get(), bytes.size);
        bytes.data = std::move(larger);
        capacity = to;
    };
    for (;;) {
        if (bytes.size == capacity)
            grow(capacity * 2);
        const std::size_t wanted = std::min(capacity - bytes.size, kBlock);
        ssize_t got = ::read(descriptor, bytes.data.get() + bytes.size, wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(descriptor);
            FailToRead(fileName, error);
        }
        if (got == 0)
            break;
        bytes.size += static_cast<std::size_t>(got);
        bool more = true;
        if (read) {
            try {
                more = read(bytes.View(), capacity - 1);
            } catch (...) {
                ::close(descriptor);
                throw;
            }
        }
        if (!more ||
            (expected > 0 && bytes.size >= expected && static_cast<std::size_t>(got) < wanted))
            break;
    }
    ::close(descriptor);
    if (bytes.size == capacity) // stopped by read with the buffer full: room for the zero
        grow(capacity + 1);
    bytes.data[bytes.size] = '\0';
    return bytes;
}

std::string ReadWholeFile(const std::string& fileName) {
    return std::string(ReadFileBytes(fileName).View());
}

} // namespace treskel
