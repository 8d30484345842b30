/*
 * Replaces references to entities declared in a document type by their text, so that the result
 * can be parsed without knowing those declarations. ExpandEntities collects the declarations with
 * DeclaredEntities, then copies the text piece by piece and lets an Expander write the replacement
 * at each listed reference. Replacement text may refer to further entities, which the Expander
 * follows by recursion, sharing one output, one size limit and one set of open names. The first
 * problem ends the work and is reported at the offset of the reference in the text, even when it
 * lies in a nested entity.
 */
#include "XmlEntities.h"

#include "XmlChars.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <set>

namespace treskel {
namespace {

// An expansion may grow the document to this many bytes, or ten times its size if that is more.
constexpr std::size_t kMinExpansionLimit = 16u << 20;

// Writes one code point as one to four bytes, six bits in each byte after the first: U+4E2D
// becomes E4 B8 AD. The value is not checked here.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An entity's replacement text: its literal value with character references resolved (the
// other references are resolved where the entity is used).
std::string ReplacementText(std::string_view literal) {
    // Malformed or overflowing references are copied as they stand. A produced "&" is not read
    // again here: "&#38;lt;" becomes "&lt;", which the Expander later sees as a reference.
    std::string text;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal.substr(i, 2) == "&#") {
            bool hex = literal.substr(i + 2, 1) == "x";
            std::size_t start = i + (hex ? 3 : 2);
            std::size_t end = literal.find(';', start);
            std::uint32_t value = 0;
            if (end != std::string_view::npos) {
                // The number must fill everything up to the semicolon. For "&#x41;" the digits are
                // "41" in base 16, "A" is appended, and i moves to the semicolon, which the loop
                // then steps over.
                auto [stop, error] = std::from_chars(literal.data() + start, literal.data() + end,
                                                     value, hex ? 16 : 10);
                if (error == std::errc() && stop == literal.data() + end) {
                    AppendUtf8(text, value);
                    i = end;
                    continue;
                }
            }
        }
        text += literal[i];
    }
    return text;
}

struct Entity {
    // Set when no quoted value follows the name; replacement is then empty and using the entity is
    // an error.
    bool external = false;
    std::string replacement;
};

// The general entities declared in a document type declaration; the first declaration of a
// name counts.
std::map<std::string, Entity, std::less<>> DeclaredEntities(std::string_view declaration) {
    std::map<std::string, Entity, std::less<>> entities;
    // An unterminated comment or processing instruction runs to the end of the declaration, which
    // ends the search.
    auto skipPast = [&](std::size_t from, std::string_view terminator) {
        std::size_t end = declaration.find(terminator, from);
        return end == std::string_view::npos ? declaration.size() : end + terminator.size();
    };
    std::size_t i = 0;
    while ((i = declaration.find('<', i)) != std::string_view::npos) {
        std::string_view rest = declaration.substr(i);
        // Comments and processing instructions are skipped first, so that an entity declaration
        // inside them does not count and a lone apostrophe in them does not open a quote.
        if (rest.substr(0, 4) == "<!--") {
            i = skipPast(i + 4, "-->");
            continue;
        }
        if (rest.substr(0, 2) == "<?") {
            i = skipPast(i + 2, "?>");
            continue;
        }
        std::size_t end = i + 1;
        if (rest.substr(0, 8) == "<!ENTITY") {
            std::size_t p = i + 8;
            while (p < declaration.size() && xmlchars::IsXmlSpace(declaration[p]))
                ++p;
            // For a parameter entity the "%" itself is read as the name and the real name is met
            // where a value would stand. The entry is wrong but harmless, since it is dropped
            // below.
            bool parameter = p < declaration.size() && declaration[p] == '%';
            std::size_t nameStart = p;
            while (p < declaration.size() && !xmlchars::IsXmlSpace(declaration[p]) &&
                   declaration[p] != '>')
                ++p;
            std::string name(declaration.substr(nameStart, p - nameStart));
            while (p < declaration.size() && xmlchars::IsXmlSpace(declaration[p]))
                ++p;
            Entity entity;
            if (p < declaration.size() && (declaration[p] == '"' || declaration[p] == '\'')) {
                std::size_t close = declaration.find(declaration[p], p + 1);
                if (close == std::string_view::npos)
                    close = declaration.size();
                entity.replacement = ReplacementText(declaration.substr(p + 1, close - p - 1));
                // With an unclosed quote this is one past the end; the loop below then does not
                // run and the next find returns npos.
                end = close + 1;
            } else {
                entity.external = true; // SYSTEM or PUBLIC
                end = p;
            }
            // emplace leaves an existing entry untouched, which is how the first declaration of a
            // name wins.
            if (!parameter)
                entities.emplace(std::move(name), std::move(entity));
        }
        // To the end of the declaration, past quoted text that may hold ">".
        for (char quote = 0; end < declaration.size(); ++end) {
            char c = declaration[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        i = end;
    }
    return entities;
}

// References of these kinds inside replacement text are copied unexpanded, for the parser of the
// result to resolve. Resolving "&lt;" here would turn text into markup.
bool IsPredefinedOrCharacter(std::string_view name) {
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos" ||
           (!name.empty() && name.front() == '#');
}

// Holds references to the entity map and the output, so both must outlive it. After a failed
// Append the open names are not taken back, so the object is not to be used further.
class Expander {
public:
    Expander(const std::map<std::string, Entity, std::less<>>& entities, std::size_t limit,
             std::string& out)
        : entities_(entities), limit_(limit), out_(out) {}

    // Appends the entity's text with the references in it expanded in turn; in an attribute
    // value, as text that cannot end the value. Returns the reason it cannot.
    std::optional<std::string> Append(std::string_view name, bool inAttribute) {
        auto found = entities_.find(name);
        if (found == entities_.end())
            return "the entity reference \"&" + std::string(name) +
                   ";\" is not defined (only &amp; &lt; &gt; &quot; &apos;, character "
                   "references and entities declared in the document type are)";
        if (found->second.external)
            return "the entity \"&" + std::string(name) +
                   ";\" is external, and external entities are never read";
        // The name stays in the set while its text is being expanded, so a cycle such as a to b to
        // a is caught when a is met again.
        if (!open_.insert(found->first).second)
            return "the entity \"&" + std::string(name) + ";\" refers to itself";
        const std::string& text = found->second.replacement;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '&') {
                std::string_view inner = ReferenceName(text, i);
                if (!inner.empty() && !IsPredefinedOrCharacter(inner)) {
                    if (auto problem = Append(inner, inAttribute))
                        return problem;
                    // Moves to the semicolon, and the loop steps past it: for "&b;" i grows by 2
                    // here and by 1 there.
                    i += inner.size() + 1;
                    continue;
                }
            } else if (inAttribute && c == '<') {
                // A literal "<" is not allowed in an attribute value, even through an entity. An
                // "&lt;" passes, as it is copied as a reference.
                return "the entity \"&" + std::string(name) +
                       ";\" puts \"<\" into an attribute value";
            }
            // Both kinds of quote are escaped because which one delimits the value is not known
            // here.
            if (inAttribute && c == '"')
                out_ += "&quot;";
            else if (inAttribute && c == '\'')
                out_ += "&apos;";
            else
                out_ += c;
            // Checked after each piece, so nested entities that multiply each other's text are
            // stopped while growing and not after. The size includes the document text copied so
            // far.
            if (out_.size() > limit_)
                return "expanding the entities declared in the document type makes it larger "
                       "than " +
                       std::to_string(limit_) + " bytes";
        }
        // Closing the name lets the same entity be used again side by side, as in "&a;&a;"; only
        // nesting within itself is refused.
        open_.erase(found->first);
        return std::nullopt;
    }

private:
    const std::map<std::string, Entity, std::less<>>& entities_;
    std::size_t limit_;
    std::string& out_;
    std::set<std::string, std::less<>> open_;
};

} // namespace

// References must come in ascending order of offset, and text must not view the string passed as
// expanded, which is cleared first. After a problem, expanded holds only part of the result.
std::optional<RawProblem> ExpandEntities(std::string_view text, std::string_view documentType,
                                         const std::vector<ReadReference>& references,
                                         std::string& expanded) {
    const auto entities = DeclaredEntities(documentType);
    expanded.clear();
    expanded.reserve(text.size());
    // A text of 1,000,000 bytes gets the 16 MiB minimum, one of 2,000,000 bytes gets 20,000,000.
    Expander expander(entities, std::max(kMinExpansionLimit, text.size() * 10), expanded);
    std::size_t copied = 0;
    for (const ReadReference& reference : references) {
        std::string_view name = ReferenceName(text, reference.offset);
        if (name.empty())
            return RawProblem{reference.offset, "\"&\" does not start a reference (write &amp;)"};
        // Any character reference in the list is taken as a bad one, so good ones must not be
        // listed.
        if (name.front() == '#')
            return RawProblem{reference.offset, "the character reference \"&" + std::string(name) +
                                                    ";\" does not name a character XML allows"};
        expanded.append(text.substr(copied, reference.offset - copied));
        if (auto problem = expander.Append(name, reference.inAttribute))
            return RawProblem{reference.offset, *problem};
        // The 2 stands for "&" and ";". In "x&a;y" the reference is at 1 and copying resumes at 4,
        // the "y".
        copied = reference.offset + name.size() + 2;
    }
    expanded.append(text.substr(copied));
    return std::nullopt;
}

} // namespace treskel
