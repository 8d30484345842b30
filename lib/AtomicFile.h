#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace treskel {

// Replaces a file only once its new content is completely on disk: the content goes to a
// temporary file in the same directory, which Commit flushes and renames over the target. A
// writer destroyed without a successful Commit removes the temporary file, so the old file stays
// as it was. Failures throw Exception naming the file and the reason.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& fileName);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view data);
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;

    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// The whole of content as the new fileName, atomically as above.
void WriteFileAtomically(const std::string& fileName, std::string_view content);

// The bytes of a file, read into a buffer that is not cleared first (large files are read
// once, not cleared and then read). A zero byte follows them, not counted in size.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

// The whole content of a file; an Exception names the file and the reason when it cannot be read.
FileBytes ReadFileBytes(const std::string& fileName);
std::string ReadWholeFile(const std::string& fileName);

} // namespace treskel
