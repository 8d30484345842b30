#pragma once

// The node-list cache of a TTreskel: lists by their normalised base path, in insertion order.

#include <treskel/Treskel.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace treskel {

struct NodeListCache {
    std::vector<std::pair<std::string, std::unique_ptr<TTreskelNodeList>>> entries;
    std::unordered_map<std::string, TTreskelNodeList*> byKey;

    ~NodeListCache() {
        // Lists are freed from the last entry to the first.
        while (!entries.empty())
            entries.pop_back();
    }
};

} // namespace treskel
