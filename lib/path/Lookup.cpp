// SPDX-License-Identifier: MIT
// Walking a parsed path: to its node, creating what is missing when asked, to every node it
// matches, or to the kind of node a forced walk would give.

#include "path/Lookup.h"

#include "path/NodeValue.h"
#include "path/PathSyntax.h"
#include <treskel/Treskel.h>

#include <unordered_set>

namespace treskel {
namespace {

// One step of a forced walk appends at most this many elements; a larger index is refused
// instead of exhausting memory.
constexpr std::size_t kMaxElementsPerStep = 100000;

// Whether a child of the step's name passes a predicate on a child element or on itself: a
// child element's value, or its own, is the predicate's value.
bool PassesOnContent(const XmlNode& candidate, const Predicate& predicate) {
    if (predicate.on == Predicate::On::Self)
        return ValueIs(candidate, predicate.value);
    return static_cast<bool>(candidate.FindChildNamed(predicate.name, [&](const XmlNode& child) {
        return child.Kind() == kElementNode && ValueIs(child, predicate.value);
    }));
}

// Whether a child of the step's name passes a predicate: the attribute test, the usual one,
// inline, as it runs for every namesake a predicate looks at. An attribute the candidate does
// not write reads as its declared default, if any.
inline bool Passes(const XmlNode& candidate, const Predicate& predicate) {
    if (predicate.on != Predicate::On::Attribute)
        return PassesOnContent(candidate, predicate);
    const XmlNode attribute = candidate.AttributeOrDefault(predicate.name);
    return attribute && attribute.TextIs(predicate.value);
}

// Whether it passes every predicate of the step.
inline bool Satisfies(const XmlNode& candidate, const std::vector<Predicate>& predicates) {
    for (const Predicate& predicate : predicates) {
        if (!Passes(candidate, predicate))
            return false;
    }
    return true;
}

// The index-th child of the step's name that passes its predicates; none for a negative index.
XmlNode FindElement(const XmlNode& current, const PathStep& step) {
    const int index = step.index.value_or(0);
    if (index < 0)
        return {};
    if (step.predicates.empty())
        return current.NthChildNamed(step.name, index);
    int passed = 0;
    return current.FindChildNamed(step.name, [&](const XmlNode& candidate) {
        return Satisfies(candidate, step.predicates) && passed++ == index;
    });
}

std::size_t CountMatches(const XmlNode& current, const PathStep& step) {
    if (step.predicates.empty())
        return current.CountChildrenNamed(step.name);
    std::size_t matches = 0;
    current.FindChildNamed(step.name, [&](const XmlNode& candidate) {
        matches += Satisfies(candidate, step.predicates) ? 1 : 0;
        return false;
    });
    return matches;
}

std::string Written(const Predicate& predicate) {
    const std::string subject = predicate.on == Predicate::On::Attribute
                                    ? "@" + std::string(predicate.name)
                                : predicate.on == Predicate::On::Child ? std::string(predicate.name)
                                                                       : std::string(".");
    return "[" + subject + "='" + std::string(predicate.value) + "']";
}

// Refuses predicates no element can carry together, before a forced walk creates anything: two
// values for one attribute or for the element's own text, or own text beside child elements
// (an element with children has no value of its own).
void RequireCarriable(const PathStep& step) {
    const Predicate* self = nullptr;
    const Predicate* child = nullptr;
    for (std::size_t i = 0; i < step.predicates.size(); ++i) {
        const Predicate& predicate = step.predicates[i];
        for (std::size_t j = 0; j < i; ++j) {
            const Predicate& earlier = step.predicates[j];
            if (predicate.on != Predicate::On::Child && earlier.on == predicate.on &&
                earlier.name == predicate.name && earlier.value != predicate.value)
                throw Exception("no element can carry both " + Written(earlier) + " and " +
                                Written(predicate));
        }
        if (predicate.on == Predicate::On::Self && !predicate.value.empty())
            self = &predicate;
        if (predicate.on == Predicate::On::Child)
            child = &predicate;
    }
    if (self != nullptr && child != nullptr)
        throw Exception("no element can carry both " + Written(*self) + " and " + Written(*child) +
                        ": an element with child elements has no text of its own");
}

// Appends an element of the step's name that passes its predicates.
XmlNode AppendCarrying(XmlNode& current, const PathStep& step) {
    XmlNode created = current.AppendElement(std::string(step.name));
    for (std::size_t i = 0; i < step.predicates.size(); ++i) {
        const Predicate& predicate = step.predicates[i];
        bool repeated = false;
        for (std::size_t j = 0; j < i && !repeated; ++j)
            repeated = step.predicates[j] == predicate;
        if (repeated)
            continue;
        switch (predicate.on) {
        case Predicate::On::Attribute:
            created.SetAttribute(std::string(predicate.name),
                                 Variant(std::string(predicate.value)));
            break;
        case Predicate::On::Child:
            created.AppendElement(std::string(predicate.name))
                .SetValue(Variant(std::string(predicate.value)));
            break;
        case Predicate::On::Self:
            // An element without children already reads as "".
            if (!predicate.value.empty())
                created.SetValue(Variant(std::string(predicate.value)));
            break;
        }
    }
    return created;
}

// The match when there is one; otherwise as many new namesakes, each passing the predicates, as
// it takes for the index to exist, appended after all children.
XmlNode ForceElement(XmlNode& current, const PathStep& step) {
    if (XmlNode found = FindElement(current, step))
        return found;
    const int index = step.index.value_or(0);
    if (index < 0)
        return {};
    const std::size_t wanted = static_cast<std::size_t>(index) + 1;
    const std::size_t missing = wanted - CountMatches(current, step);
    if (missing > kMaxElementsPerStep)
        throw Exception("Cannot create \"" + IndexedSegment(std::string(step.name), wanted - 1) +
                        "\": it would add " + std::to_string(missing) + " elements, more than " +
                        std::to_string(kMaxElementsPerStep) + " in one step");
    XmlNode created;
    for (std::size_t i = 0; i < missing; ++i)
        created = AppendCarrying(current, step);
    return created;
}

XmlNode StepUp(const XmlNode& current) {
    return current.Kind() == kAttributeNode ? current.OwnerElement() : current.Parent();
}

// One step from current: the node it reaches, or none; create appends what is missing. An
// attribute step reaches a declared default the element does not write, as a read sees it;
// writing the default makes it written.
XmlNode Step(XmlNode& current, const PathStep& step, bool create) {
    switch (step.kind) {
    case PathStep::Kind::Parent:
        return StepUp(current);
    case PathStep::Kind::Attribute: {
        XmlNode attribute = current.AttributeOrDefault(step.name);
        if (!attribute && create)
            attribute = current.CreateAttribute(std::string(step.name));
        return attribute;
    }
    case PathStep::Kind::Element:
        break;
    }
    return create ? ForceElement(current, step) : FindElement(current, step);
}

} // namespace

ParsedPath ParseChecked(const std::string& path) {
    try {
        return ParsePath(path);
    } catch (const MalformedSegment& error) {
        throw InvalidPathError(path, error.what());
    }
}

XmlNode Resolve(const XmlNode& documentNode, const std::string& path, Walk walk) {
    const ParsedPath parsed = ParseChecked(path);
    return Resolve(documentNode, path, parsed, parsed.steps.size(), walk);
}

XmlNode Resolve(const XmlNode& documentNode, const std::string& path, const ParsedPath& parsed,
                std::size_t steps, Walk walk) {
    const bool create = walk == Walk::Create;
    XmlNode current = documentNode;
    try {
        if (create) {
            for (std::size_t i = 0; i < steps; ++i)
                RequireCarriable(parsed.steps[i]);
        }
        for (std::size_t i = 0; i < steps; ++i) {
            current = Step(current, parsed.steps[i], create);
            if (!current)
                throw LookupError(path, "Node 不存在.");
        }
    } catch (const PathError&) {
        throw;
    } catch (const Exception& error) {
        // What the document layer refused while creating.
        throw PathError(path, error.what());
    }
    // Only slashes or blanks left: a lookup finds nothing, and so does a forced one that may not
    // create; one that creates stops here.
    if (parsed.blankEnd && walk == Walk::Find)
        return {};
    if (parsed.blankEnd && walk == Walk::Force)
        throw LookupError(path, "Node 不存在.");
    return current;
}

std::vector<XmlNode> ResolveEvery(const XmlNode& documentNode, const std::string& path) {
    const ParsedPath parsed = ParseChecked(path);
    std::vector<XmlNode> nodes{documentNode};
    std::vector<XmlNode> next;
    for (const PathStep& step : parsed.steps) {
        next.clear();
        for (XmlNode& node : nodes) {
            if (step.kind == PathStep::Kind::Element && !step.index) {
                node.FindChildNamed(step.name, [&](const XmlNode& candidate) {
                    if (Satisfies(candidate, step.predicates))
                        next.push_back(candidate);
                    return false;
                });
            } else if (XmlNode reached = Step(node, step, false)) {
                next.push_back(reached);
            }
        }
        // Siblings share their parent: each parent once, where it first comes.
        if (step.kind == PathStep::Kind::Parent && next.size() > 1) {
            std::unordered_set<XmlNode, XmlNodeHash> seen;
            std::erase_if(next, [&](const XmlNode& node) { return !seen.insert(node).second; });
        }
        nodes.swap(next);
        if (nodes.empty())
            break;
    }
    if (parsed.blankEnd)
        nodes.clear();
    return nodes;
}

ForcedTarget ForcedTargetOf(const XmlNode& documentNode, const std::string& path) {
    const ParsedPath parsed = ParseChecked(path);
    // The nodes a forced walk passes, and their kinds: past the last node that exists, the kind
    // of what it would create.
    std::vector<XmlNode> way{documentNode};
    std::vector<int> kinds{kDocumentNode};
    XmlNode reached = documentNode; // the last node on the way that exists
    for (const PathStep& step : parsed.steps) {
        if (step.kind == PathStep::Kind::Parent) {
            if (way.size() < 2)
                return {};
            way.pop_back();
            kinds.pop_back();
            if (way.back())
                reached = way.back();
            continue;
        }
        XmlNode next;
        if (XmlNode& current = way.back())
            next = Step(current, step, false);
        int kind = next.Kind();
        if (next) {
            reached = next;
        } else {
            // Only elements and the document hold what a step would create.
            if (kinds.back() != kElementNode && kinds.back() != kDocumentNode)
                return {};
            if (step.kind == PathStep::Kind::Element && step.index.value_or(0) < 0)
                return {};
            kind = step.kind == PathStep::Kind::Attribute ? kAttributeNode : kElementNode;
        }
        way.push_back(next);
        kinds.push_back(kind);
    }
    return {kinds.back(), reached};
}

} // namespace treskel
