// SPDX-License-Identifier: MIT
#include <treskel/Variant.h>

#include <array>
#include <charconv>

namespace treskel {

// Turns whichever alternative the variant holds into text through one visitor overload per type;
// an empty value gives the empty string.
std::string Variant::ToString() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const {
            std::array<char, 64> buffer{};
            // Without a format or precision, to_chars writes the shortest text that reads back as
            // the same double.
            auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
            return std::string(buffer.data(), result.ptr);
        }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value_);
}

} // namespace treskel
