// SPDX-License-Identifier: MIT
#pragma once

#include <treskel/Exception.h>

#include "io/TextBuffer.h"

#include <functional>
#include <memory>
#include <signal.h>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace treskel {

// Writes the file the user named, as the user sees it, replacing a regular file only once its new
// content is completely on disk.
// - A symbolic link is followed to the file it names (a missing file there is created); the link
//   stays a link.
// - A regular file gets its new content in a temporary file in its own directory, which Commit
//   flushes, gives the owner, group, mode and extended attributes of the file it replaces, and
//   renames over it. A writer destroyed without a successful Commit removes the temporary file,
//   and so does SIGINT, SIGTERM or SIGHUP arriving meanwhile (where they would end the process),
//   so the old file stays as it was. A file the user may not write, and one with more than one
//   name (hard links), is refused.
// - Anything else (a device, a FIFO, a descriptor named through /proc such as /dev/stdout) is
//   written into directly; it is never removed or replaced.
// A write past the file-size limit or into a closed pipe is an error, not the end of the process:
// the thread that makes the writer holds SIGPIPE and SIGXFSZ back from then until Commit, a
// failed write or the writer's end, so a writer is used and destroyed in the thread that made it.
// Failures throw Exception naming the file and the reason.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& fileName);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view data);
    // The blocks one after the other, gathered into as few writes as the system allows.
    void Write(std::span<const std::string_view> blocks);
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;
    [[noreturn]] void Fail(const std::string& reason) const;
    void OpenTemporary();
    // Adds signals to the thread's mask, keeping the mask as it was for LetSignalsThrough.
    void HoldSignals(const sigset_t& signals);
    void LetSignalsThrough();
    void KeepAttributes();
    void Discard();

    std::string target_;   // as the user named it
    std::string resolved_; // the file that is written: target_ with its links followed
    bool direct_ = false;  // written into, not replaced
    bool regular_ = false; // direct_: a regular file, which a flush makes durable
    bool exists_ = false;  // otherwise: the file to replace is there, with these attributes
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    int directory_ = -1; // the directory of resolved_, which holds the temporary file
    std::string temporary_;
    int slot_ = -1; // where a termination signal finds the temporary file
    int descriptor_ = -1;
    bool committed_ = false;
    sigset_t callerSignals_{}; // the thread's mask before HoldSignals
    bool holding_ = false;
};

// The whole of content as the new fileName, atomically as above.
void WriteFileAtomically(const std::string& fileName, std::string_view content);

// The bytes of a file, read into a buffer that is not cleared first (large files are read
// once, not cleared and then read). A zero byte follows them, not counted in size.
struct FileBytes {
    TextBuffer data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

// A file that cannot be opened or read (a directory cannot be read either).
class FileReadError : public Exception {
    using Exception::Exception;
};

// The whole content of a file; a FileReadError names the file and the reason when it cannot be
// read.
// read, when given, hears the bytes read so far and the file's size (for a file that does not
// tell it, the room so far) after each read, of at most 16 MB. Returning false ends the reading
// there, with the bytes read so far: a caller that sees they cannot be what it wants need not
// wait for the end of a device that has none.
FileBytes
ReadFileBytes(const std::string& fileName,
              const std::function<bool(std::string_view read, std::size_t size)>& read = {});
std::string ReadWholeFile(const std::string& fileName);

} // namespace treskel
