// SPDX-License-Identifier: MIT
#include "parse/XmlEntities.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

namespace treskel {
namespace {

// An expansion may grow the document to this many bytes, or ten times its size if that is more.
constexpr std::size_t kMinExpansionLimit = 16u << 20;

bool IsPredefinedEntity(std::string_view name) {
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

std::string Reference(std::string_view name) {
    return "\"&" + std::string(name) + ";\"";
}

// Checks, once for each way they are used, an entity and the entities its text refers to.
class EntityChecks {
public:
    explicit EntityChecks(const MarkupScan& scan) : scan_(scan) {}

    std::optional<std::string> Check(const std::string& name, bool inAttribute) {
        std::vector<std::string> pending{name};
        std::vector<std::string> referenced;
        while (!pending.empty()) {
            std::string next = std::move(pending.back());
            pending.pop_back();
            if (!checked_.emplace(next, inAttribute).second)
                continue;
            const auto found = scan_.entities.find(next);
            if (found == scan_.entities.end())
                continue; // kept as written: the scan allowed it
            referenced.clear();
            if (auto problem =
                    ScanEntityText(found->second.replacement, scan_, inAttribute, referenced))
                return "the entity " + Reference(next) +
                       (inAttribute ? " " : " is not well-formed where it is used: ") +
                       problem->reason;
            pending.insert(pending.end(), referenced.begin(), referenced.end());
        }
        return std::nullopt;
    }

private:
    const MarkupScan& scan_;
    std::set<std::pair<std::string, bool>> checked_;
};

} // namespace

std::optional<RawProblem> ExpandEntities(std::string_view text, const MarkupScan& scan,
                                         std::string& expanded,
                                         std::vector<ExpandedPiece>& pieces) {
    expanded.clear();
    pieces.clear();
    expanded.reserve(text.size());
    const std::size_t limit = std::max(kMinExpansionLimit, text.size() * 10);
    EntityChecks checks(scan);

    struct Frame {
        const EntityDeclaration* entity;
        std::size_t at; // in its replacement text
    };
    std::vector<Frame> stack;
    std::unordered_set<std::string_view> open; // the entities being expanded

    std::size_t copied = 0;
    for (const EntityReference& reference : scan.references) {
        const std::string name(text.substr(reference.offset + 1, reference.length - 2));
        if (auto problem = checks.Check(name, reference.inAttribute))
            return RawProblem{reference.offset, *problem};
        pieces.push_back({expanded.size(), copied, reference.offset - copied, false});
        expanded.append(text.substr(copied, reference.offset - copied));
        pieces.push_back({expanded.size(), reference.offset, reference.length, true});
        copied = reference.offset + reference.length;

        // Depth first through the references in replacement texts, with a stack of its own, so
        // that a long chain of entities does not exhaust the program's stack.
        const EntityDeclaration& top = scan.entities.at(name);
        stack.assign(1, {&top, 0});
        open.clear();
        open.insert(top.name);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const std::string& replacement = frame.entity->replacement;
            const std::size_t ampersand = replacement.find('&', frame.at);
            const std::size_t stop =
                ampersand == std::string::npos ? replacement.size() : ampersand;
            for (std::size_t i = frame.at; i < stop; ++i) {
                const char c = replacement[i];
                // In an attribute value the replacement text is data: it cannot end the value.
                if (reference.inAttribute && c == '"')
                    expanded += "&quot;";
                else if (reference.inAttribute && c == '\'')
                    expanded += "&apos;";
                else
                    expanded += c;
            }
            if (expanded.size() > limit)
                return RawProblem{reference.offset,
                                  "expanding the entities declared in the document type makes "
                                  "it larger than " +
                                      std::to_string(limit) + " bytes"};
            if (ampersand == std::string::npos) {
                open.erase(frame.entity->name);
                stack.pop_back();
                continue;
            }
            // The checks made sure every reference in the text is complete.
            const std::size_t semicolon = replacement.find(';', ampersand);
            const std::string_view inner(replacement.data() + ampersand + 1,
                                         semicolon - ampersand - 1);
            frame.at = semicolon + 1;
            const auto found = inner.front() == '#' || IsPredefinedEntity(inner)
                                   ? scan.entities.end()
                                   : scan.entities.find(inner);
            if (found == scan.entities.end()) {
                // Read by the parser: a character reference, a predefined entity, or one kept
                // as written.
                expanded.append(replacement, ampersand, semicolon + 1 - ampersand);
                continue;
            }
            if (!open.insert(found->second.name).second)
                return RawProblem{reference.offset,
                                  "the entity " + Reference(inner) + " refers to itself"};
            stack.push_back({&found->second, 0});
        }
    }
    pieces.push_back({expanded.size(), copied, text.size() - copied, false});
    expanded.append(text.substr(copied));
    return std::nullopt;
}

} // namespace treskel
