// A read-only JSON document for the scene loader, read in one pass without building a general JSON value per node:
// values are 16 bytes in a few large blocks, and strings without escapes stay views into the text itself.
//
// It takes exactly what the general parser takes with comments allowed, and reads the same values: a number without
// fraction or exponent is an integer (unsigned when not negative) unless it does not fit 64 bits; every other number
// is the nearest double. It gives up (Parse returns nullptr) on anything it does not handle the same way: a
// malformed text, a member named twice, a number out of double range, nesting deeper than kMaxDepth, a NUL byte,
// a byte-order mark. The caller then reads the text with the general parser, which also words the error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct SceneMember;

class SceneValue {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_boolean() const { return kind_ == Kind::Boolean; }
    bool is_number() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Float; }
    bool is_number_integer() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned; }
    bool is_number_unsigned() const { return kind_ == Kind::Unsigned; }
    bool is_number_float() const { return kind_ == Kind::Float; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }

    // Elements of an array, members of an object; 0 for null, 1 for any other value (as the general JSON type counts).
    std::size_t size() const;

    // Only for the kind they name.
    bool boolean() const { return boolean_; }
    std::int64_t integer() const { return integer_; }
    std::uint64_t unsignedInteger() const { return unsigned_; }
    double number() const;  // any number, integers converted
    std::string_view string() const { return {text_, count_}; }
    std::span<const SceneValue> elements() const { return {elements_, count_}; }
    std::span<const SceneMember> items() const;

    // Array access, as on the general JSON type.
    const SceneValue& operator[](std::size_t index) const { return elements_[index]; }
    const SceneValue* begin() const { return is_array() ? elements_ : nullptr; }
    const SceneValue* end() const { return is_array() ? elements_ + count_ : nullptr; }

    // The member `key` of an object, or nullptr (also for a value that is not an object).
    const SceneValue* Find(std::string_view key) const;

    // The same value as the general JSON type, for fields that keep JSON as it is.
    nlohmann::ordered_json ToJson() const;

private:
    friend class SceneDocumentReader;

    Kind kind_ = Kind::Null;
    std::uint32_t count_ = 0;  // string length, elements or members
    union {
        std::uint64_t unsigned_ = 0;
        bool boolean_;
        std::int64_t integer_;
        double float_;
        const char* text_;
        const SceneValue* elements_;
        const SceneMember* members_;
    };
};

struct SceneMember {
    std::string_view key;
    SceneValue value;
};

inline std::span<const SceneMember> SceneValue::items() const { return {members_, count_}; }

class SceneDocument {
public:
    static constexpr std::size_t kMaxDepth = 256;

    // The document of `text`, which takes the text over (leaving `text` empty); or nullptr, with `text` as it was,
    // when this reader leaves the text to the general parser (see above).
    [[nodiscard]] static std::unique_ptr<SceneDocument> Parse(std::string& text);

    const SceneValue& root() const { return root_; }

    struct Made {};  // for Parse's make_unique
    explicit SceneDocument(Made) {}
    SceneDocument(const SceneDocument&) = delete;
    SceneDocument& operator=(const SceneDocument&) = delete;
    ~SceneDocument();

private:
    friend class SceneDocumentReader;

    // Room for `bytes` more bytes that live as long as the document (values, members, unescaped strings).
    void* Allocate(std::size_t bytes);

    std::string text_;  // views point into it
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    std::size_t left_ = 0;
    SceneValue root_;
};

}  // namespace platform
