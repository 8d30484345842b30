// SPDX-License-Identifier: MIT
#pragma once

#include <treskel/Export.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

namespace treskel {

// A value as the library reads and writes it: Null, text, integer, real or boolean.
class TRESKEL_EXPORT Variant {
public:
    enum class Type { Null, String, Integer, Real, Boolean };

    Variant() = default;
    Variant(const char* text) : value_(std::string(text ? text : "")) {}
    Variant(std::string text) : value_(std::move(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Variant(T value) : value_(static_cast<std::int64_t>(value)) {}
    Variant(double value) : value_(value) {}
    Variant(bool value) : value_(value) {}

    static Variant Null() { return Variant(); }

    Type GetType() const { return static_cast<Type>(value_.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsString() const { return GetType() == Type::String; }

    // Null gives ""; integers in decimal; reals in the shortest form that reads back the
    // same; booleans "true"/"false".
    std::string ToString() const;

    friend bool operator==(const Variant& a, const Variant& b) { return a.value_ == b.value_; }

private:
    std::variant<std::monostate, std::string, std::int64_t, double, bool> value_;
};

} // namespace treskel
