#pragma once

#include <string>
#include <string_view>

namespace treskel {

// Replaces fileName with content only once content is completely on disk: it is written to a
// temporary file in the same directory, flushed, and renamed over the target. On any failure
// the temporary file is removed, the old file is left as it was and an Exception says why.
void WriteFileAtomically(const std::string& fileName, std::string_view content);

// The whole content of a file; an Exception names the file and the reason when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);

} // namespace treskel
