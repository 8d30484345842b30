#pragma once

#include <cstddef>
#include <string>

namespace treskel {

// A path segment for the index-th node of a name: the bare name for the first, name[index]
// after that. The form the lookup reads back.
inline std::string IndexedSegment(const std::string& name, std::size_t index) {
    if (index == 0)
        return name;
    std::string segment;
    segment.reserve(name.size() + 12);
    segment.append(name).append(1, '[').append(std::to_string(index)).append(1, ']');
    return segment;
}

} // namespace treskel
