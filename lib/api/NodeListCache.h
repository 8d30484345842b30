// SPDX-License-Identifier: MIT
#pragma once

// The node-list cache of a TTreskel: the lists built since the document last changed, by the
// path they list and the path as it was given, and the lists handed out before, kept alive for
// walks still under way until the cache is freed.

#include <treskel/Treskel.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace treskel {

struct NodeListCache {
    using Key = std::pair<std::string, std::string>; // expanded base, base as given
    std::map<Key, TTreskelNodeList*> byKey;
    std::vector<std::unique_ptr<TTreskelNodeList>> lists; // in the order they were built
    std::vector<std::unique_ptr<TTreskelNodeList>> retired;
    std::uint64_t builtAt = 0; // the document's change count the lists in byKey were built at

    void Retire() {
        byKey.clear();
        for (auto& list : lists)
            retired.push_back(std::move(list));
        lists.clear();
    }

    ~NodeListCache() {
        // Lists are freed from the last built to the first.
        while (!lists.empty())
            lists.pop_back();
        while (!retired.empty())
            retired.pop_back();
    }
};

} // namespace treskel
