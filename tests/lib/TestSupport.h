// SPDX-License-Identifier: MIT
#pragma once

// Helpers shared by the library tests.

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace treskel::test {

// Ten levels of entity declarations, each entity referring ten times to the one below it, so
// that the last stands for a billion copies of base. declared is what follows "<!ENTITY "
// before the level ("e", "% l"), referred what stands before the level in a reference ("&e",
// "&#37;l"), quote the quote of the entity values.
inline std::string NestedEntityDeclarations(const std::string& declared,
                                            const std::string& referred, const std::string& base,
                                            char quote) {
    std::string text = "<!ENTITY " + declared + "0 " + quote + base + quote + ">";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY " + declared + std::to_string(i) + " " + quote;
        for (int j = 0; j < 10; ++j)
            text += referred + std::to_string(i - 1) + ";";
        text += quote;
        text += ">";
    }
    return text;
}

// The sample document the demonstration writes.
inline std::string FamilyFile() {
    return std::string(TRESKEL_EXAMPLES) + "/family.xml";
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "treskel-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // The names in the directory, to see that nothing stray was left behind.
    std::size_t EntryCount() const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_))
            ++count;
        return count;
    }

private:
    std::filesystem::path path_;
};

// A character device named name in dir, made as the system's /dev/<name> (the memory device of
// number minor), so that a test that writes into it puts nothing of the system's at risk. The
// system's own node where none can be made (not root), which the user cannot replace either.
inline std::string DeviceNode(const TempDir& dir, const std::string& name, unsigned minor) {
    const std::string node = dir.File(name);
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
        int opened = ::open(node.c_str(), O_WRONLY);
        if (opened >= 0) {
            ::close(opened);
            return node;
        }
        ::unlink(node.c_str()); // a file system that opens no devices
    }
    return "/dev/" + name;
}

} // namespace treskel::test
