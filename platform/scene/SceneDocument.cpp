// One pass over a scene text into a compact read-only tree; anything unusual is left to the general parser.
#include "platform/scene/SceneDocument.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/core/Utf8.h"

namespace platform {

std::size_t SceneValue::size() const {
    switch (kind_) {
        case Kind::Null:
            return 0;
        case Kind::Array:
        case Kind::Object:
            return count_;
        default:
            return 1;
    }
}

double SceneValue::number() const {
    switch (kind_) {
        case Kind::Integer:
            return static_cast<double>(integer_);
        case Kind::Unsigned:
            return static_cast<double>(unsigned_);
        default:
            return float_;
    }
}

const SceneValue* SceneValue::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const SceneMember& member : items())
        if (member.key == key) return &member.value;
    return nullptr;
}

nlohmann::ordered_json SceneValue::ToJson() const {
    switch (kind_) {
        case Kind::Null:
            return nullptr;
        case Kind::Boolean:
            return boolean_;
        case Kind::Integer:
            return integer_;
        case Kind::Unsigned:
            return unsigned_;
        case Kind::Float:
            return float_;
        case Kind::String:
            return std::string(string());
        case Kind::Array: {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (const SceneValue& element : elements()) array.push_back(element.ToJson());
            return array;
        }
        case Kind::Object: {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            for (const SceneMember& member : items()) object[std::string(member.key)] = member.value.ToJson();
            return object;
        }
    }
    return nullptr;
}

SceneDocument::~SceneDocument() = default;

void* SceneDocument::Allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};  // every piece stays 8-byte aligned
    if (bytes > left_) {
        const std::size_t blockSize = std::max<std::size_t>(bytes, std::size_t{64} * 1024);
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));  // every byte is written first
        free_ = blocks_.back().get();
        left_ = blockSize;
    }
    void* piece = free_;
    free_ += bytes;
    left_ -= bytes;
    return piece;
}

// The parse itself; every `false` means "not taken here", never a verdict on the text.
class SceneDocumentReader {
public:
    explicit SceneDocumentReader(SceneDocument& doc)
        : doc_(doc), p_(doc.text_.data()), end_(doc.text_.data() + doc.text_.size()) {}

    bool Read() {
        if (!Skip()) return false;
        if (!Value(doc_.root_, 0)) return false;
        if (!Skip()) return false;
        return p_ == end_;
    }

private:
    // Whitespace and comments ("// to the line's end", "/* ... */").
    bool Skip() {
        for (;;) {
            while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
            if (p_ == end_ || *p_ != '/') return true;
            ++p_;
            if (p_ == end_) return false;
            if (*p_ == '/') {
                ++p_;
                while (p_ != end_ && *p_ != '\n' && *p_ != '\r') {
                    if (*p_ == '\0') return false;  // the general parser reads a NUL as the text's end
                    ++p_;
                }
            } else if (*p_ == '*') {
                ++p_;
                for (;;) {
                    if (p_ == end_ || *p_ == '\0') return false;
                    if (*p_ == '*' && p_ + 1 != end_ && p_[1] == '/') {
                        p_ += 2;
                        break;
                    }
                    ++p_;
                }
            } else {
                return false;
            }
        }
    }

    bool Value(SceneValue& out, std::size_t depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string_view text;
                if (!String(text)) return false;
                out.kind_ = SceneValue::Kind::String;
                out.text_ = text.data();
                out.count_ = static_cast<std::uint32_t>(text.size());
                return true;
            }
            case 't':
                return Literal("true", out, SceneValue::Kind::Boolean, true);
            case 'f':
                return Literal("false", out, SceneValue::Kind::Boolean, false);
            case 'n':
                return Literal("null", out, SceneValue::Kind::Null, false);
            default:
                return Number(out);
        }
    }

    bool Literal(std::string_view word, SceneValue& out, SceneValue::Kind kind, bool value) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
            return false;
        }
        p_ += word.size();
        out.kind_ = kind;
        out.boolean_ = value;
        return true;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool Digits() {
        if (p_ == end_ || !IsDigit(*p_)) return false;
        while (p_ != end_ && IsDigit(*p_)) ++p_;
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool Number(SceneValue& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (!Digits()) {
            return false;
        }
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (!Digits()) return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!Digits()) return false;
        }
        if (integral) {
            // Too big for 64 bits: a double, as the general parser makes it.
            if (negative) {
                const auto [ptr, ec] = std::from_chars(start, p_, out.integer_);
                if (ec == std::errc() && ptr == p_) {
                    out.kind_ = SceneValue::Kind::Integer;
                    return true;
                }
            } else {
                const auto [ptr, ec] = std::from_chars(start, p_, out.unsigned_);
                if (ec == std::errc() && ptr == p_) {
                    out.kind_ = SceneValue::Kind::Unsigned;
                    return true;
                }
            }
        }
        // Out of range (overflow or underflow) is left to the general parser: it refuses the one, keeps the other.
        const auto [ptr, ec] = std::from_chars(start, p_, out.float_);
        if (ec != std::errc() || ptr != p_) return false;
        out.kind_ = SceneValue::Kind::Float;
        return true;
    }

    // Length of the well-formed UTF-8 sequence at p_ (RFC 3629: no overlong forms, no surrogates), or 0.
    std::size_t Utf8Length() const {
        const auto byte = [this](std::size_t i) -> unsigned {
            return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0u;
        };
        const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            const unsigned b = byte(i);
            return b >= lo && b <= hi;
        };
        const unsigned lead = byte(0);
        if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
        if (lead == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        if (lead == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (lead == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (lead >= 0xF1 && lead <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (lead == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    bool Hex4(unsigned& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            out = out * 16 + digit;
        }
        return true;
    }

    // A string at p_ (on its opening quote); a view into the text, or into the document when it had escapes.
    bool String(std::string_view& out) {
        ++p_;
        const char* start = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = {start, static_cast<std::size_t>(p_ - start)};
                ++p_;
                return out.size() <= std::numeric_limits<std::uint32_t>::max();
            }
            if (c == '\\') return EscapedString(start, out);
            if (c < 0x20) return false;
            if (c < 0x80) {
                ++p_;
            } else {
                const std::size_t length = Utf8Length();
                if (length == 0) return false;
                p_ += length;
            }
        }
        return false;
    }

    bool EscapedString(const char* start, std::string_view& out) {
        std::string& text = scratch_;
        text.assign(start, p_);
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                if (text.size() > std::numeric_limits<std::uint32_t>::max()) return false;
                char* kept = static_cast<char*>(doc_.Allocate(text.size() + 1));
                std::memcpy(kept, text.data(), text.size());
                out = {kept, text.size()};
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const std::size_t length = Utf8Length();
                if (length == 0) return false;
                text.append(p_, length);
                p_ += length;
                continue;
            }
            ++p_;
            if (c != '\\') {
                text += static_cast<char>(c);
                continue;
            }
            if (p_ == end_) return false;
            const char escape = *p_++;
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    text += escape;
                    break;
                case 'b':
                    text += '\b';
                    break;
                case 'f':
                    text += '\f';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        unsigned low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    platform::AppendUtf8(text, static_cast<char32_t>(code));
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool Array(SceneValue& out, std::size_t depth) {
        if (depth > SceneDocument::kMaxDepth) return false;
        ++p_;
        const std::size_t mark = values_.size();
        if (!Skip()) return false;
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                SceneValue element;
                if (!Value(element, depth)) return false;
                values_.push_back(element);
                if (!Skip() || p_ == end_) return false;
                if (*p_ == ']') {
                    ++p_;
                    break;
                }
                if (*p_ != ',') return false;
                ++p_;
                if (!Skip()) return false;
            }
        }
        const std::size_t count = values_.size() - mark;
        if (count > std::numeric_limits<std::uint32_t>::max()) return false;
        auto* kept = static_cast<SceneValue*>(doc_.Allocate(count * sizeof(SceneValue)));
        std::copy(values_.begin() + static_cast<std::ptrdiff_t>(mark), values_.end(), kept);
        values_.resize(mark);
        out.kind_ = SceneValue::Kind::Array;
        out.count_ = static_cast<std::uint32_t>(count);
        out.elements_ = kept;
        return true;
    }

    bool Object(SceneValue& out, std::size_t depth) {
        if (depth > SceneDocument::kMaxDepth) return false;
        ++p_;
        const std::size_t mark = members_.size();
        if (!Skip()) return false;
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                SceneMember member;
                if (p_ == end_ || *p_ != '"' || !String(member.key)) return false;
                if (!Skip() || p_ == end_ || *p_ != ':') return false;
                ++p_;
                if (!Skip() || !Value(member.value, depth)) return false;
                members_.push_back(member);
                if (!Skip() || p_ == end_) return false;
                if (*p_ == '}') {
                    ++p_;
                    break;
                }
                if (*p_ != ',') return false;
                ++p_;
                if (!Skip()) return false;
            }
        }
        const std::size_t count = members_.size() - mark;
        if (count > std::numeric_limits<std::uint32_t>::max()) return false;
        if (HasDuplicateKey(mark)) return false;  // the general parser keeps the first place and the last value
        auto* kept = static_cast<SceneMember*>(doc_.Allocate(count * sizeof(SceneMember)));
        std::copy(members_.begin() + static_cast<std::ptrdiff_t>(mark), members_.end(), kept);
        members_.resize(mark);
        out.kind_ = SceneValue::Kind::Object;
        out.count_ = static_cast<std::uint32_t>(count);
        out.members_ = kept;
        return true;
    }

    bool HasDuplicateKey(std::size_t mark) {
        const std::size_t count = members_.size() - mark;
        if (count <= 16) {
            for (std::size_t i = mark; i < members_.size(); ++i)
                for (std::size_t j = i + 1; j < members_.size(); ++j)
                    if (members_[i].key == members_[j].key) return true;
            return false;
        }
        keys_.clear();
        for (std::size_t i = mark; i < members_.size(); ++i) keys_.push_back(members_[i].key);
        std::sort(keys_.begin(), keys_.end());
        return std::adjacent_find(keys_.begin(), keys_.end()) != keys_.end();
    }

    SceneDocument& doc_;
    const char* p_;
    const char* end_;
    // Open arrays' elements and open objects' members, moved into the document when their container closes.
    std::vector<SceneValue> values_;
    std::vector<SceneMember> members_;
    std::vector<std::string_view> keys_;
    std::string scratch_;
};

std::unique_ptr<SceneDocument> SceneDocument::Parse(std::string& text) {
    auto doc = std::make_unique<SceneDocument>(Made{});
    doc->text_ = std::move(text);
    SceneDocumentReader reader(*doc);
    if (reader.Read()) return doc;
    text = std::move(doc->text_);
    return nullptr;
}

}  // namespace platform
