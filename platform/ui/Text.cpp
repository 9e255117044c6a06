// Text layout: rich-text colour tags, greedy line breaking (at spaces, and around CJK characters), alignment in the
// rectangle, vertical truncation, and one quad per character.
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/core/Utf8.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIState.h"

namespace platform {
namespace {

// Decodes one UTF-8 sequence at s[i]; malformed bytes read as U+FFFD, one byte each.
char32_t TextDecode(const std::string& s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1);
        i += 2;
        return c;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        i += 3;
        return c;
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
        i += 4;
        return c;
    }
    ++i;
    return 0xFFFD;
}


int TextHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at s[i]: its length and colour, or 0.
std::size_t TextOpenTag(const std::string& s, std::size_t i, Color& color) {
    static constexpr std::string_view kOpen = "<color=#";
    if (s.compare(i, kOpen.size(), kOpen) != 0) return 0;
    const std::size_t digits = i + kOpen.size();
    for (std::size_t count : {std::size_t{8}, std::size_t{6}}) {
        if (digits + count >= s.size() || s[digits + count] != '>') continue;
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t k = 0; k < count / 2 && ok; ++k) {
            const int hi = TextHex(s[digits + k * 2]);
            const int lo = TextHex(s[digits + k * 2 + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) return 0;
        color = {ch[0], ch[1], ch[2], ch[3]};
        return kOpen.size() + count + 1;
    }
    return 0;
}

bool TextIsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Lines may break before and after these (CJK ideographs, kana, hangul, full-width forms).
bool TextIsBreakableCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

struct TextChar {
    char32_t codepoint;
    int sourceIndex;
    Color color;
    float advance;
};

// The characters of the text with their colours; tags are left out.
void TextParse(const std::string& text, bool rich, Color base, std::vector<TextChar>& out, std::vector<Color>& stack) {
    out.clear();
    stack.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            Color c;
            if (const std::size_t n = TextOpenTag(text, i, c)) {
                stack.push_back(c);
                i += n;
                continue;
            }
            static constexpr std::string_view kClose = "</color>";
            if (text.compare(i, kClose.size(), kClose) == 0) {
                if (!stack.empty()) stack.pop_back();
                i += kClose.size();
                continue;
            }
        }
        const int at = static_cast<int>(i);
        const char32_t cp = TextDecode(text, i);
        if (cp == '\r') continue;
        out.push_back({cp, at, stack.empty() ? base : stack.back(), 0});
    }
}

struct TextLine {
    int begin;
    int end;  // exclusive; trailing spaces included, their width not
    float width;
};

// Greedy breaking; width <= 0 or !wrap keeps each paragraph on one line.
void TextBreakLines(const std::vector<TextChar>& chars, bool wrap, float width, std::vector<TextLine>& lines) {
    lines.clear();
    const int n = static_cast<int>(chars.size());
    auto lineWidth = [&chars](int begin, int end) {
        int last = end;
        while (last > begin && TextIsSpace(chars[static_cast<std::size_t>(last - 1)].codepoint)) --last;
        float w = 0;
        for (int k = begin; k < last; ++k) w += chars[static_cast<std::size_t>(k)].advance;
        return w;
    };
    int i = 0;
    for (;;) {
        const int begin = i;
        float x = 0;
        int breakAt = -1;
        int j = i;
        bool wrapped = false;
        while (j < n) {
            const char32_t c = chars[static_cast<std::size_t>(j)].codepoint;
            if (c == '\n') break;
            const float advance = chars[static_cast<std::size_t>(j)].advance;
            if (wrap && width > 0 && j > begin && x + advance > width + 1e-3f && !TextIsSpace(c)) {
                const int end = breakAt > begin ? breakAt : j;
                lines.push_back({begin, end, lineWidth(begin, end)});
                i = end;
                while (i < n && TextIsSpace(chars[static_cast<std::size_t>(i)].codepoint)) ++i;
                wrapped = true;
                break;
            }
            if (TextIsBreakableCJK(c) && j > begin) breakAt = j;
            x += advance;
            ++j;
            if (TextIsSpace(c) || TextIsBreakableCJK(c)) breakAt = j;
        }
        if (wrapped) continue;
        lines.push_back({begin, j, lineWidth(begin, j)});
        if (j < n) {  // a line break
            i = j + 1;
            continue;
        }
        break;
    }
}

// Scratch of the game's text layout passes (one at a time, on the main thread), kept between them.
struct TextScratch {
    std::vector<TextChar> chars;
    std::vector<Color> colors;
    std::vector<TextLine> lines;
};

TextScratch& TextScratchOf() {
    UIState& state = CurrentUIState();
    if (!state.textScratch) state.textScratch = std::make_shared<TextScratch>();
    return *std::static_pointer_cast<TextScratch>(state.textScratch);
}

}  // namespace

void Text::BindFields(FieldBinder& binder) {
    binder.Field("text", text);
    Graphic::BindFields(binder);
    binder.Field("font", font);
    binder.Field("fontSize", fontSize);
    binder.Enum("alignment", alignment);
    binder.Enum("horizontalOverflow", horizontalOverflow);
    binder.Enum("verticalOverflow", verticalOverflow);
    binder.Field("lineSpacing", lineSpacing);
    binder.Field("richText", richText);
    binder.Field("resizeTextForBestFit", resizeTextForBestFit);
}

bool Text::SettingsMatch(const Settings& s) const {
    const RectTransform* rt = rectTransform();
    const Vector2 rectSize = rt != nullptr ? rt->size() : Vector2{};
    return s.text == text && s.font == font && s.fontSize == fontSize && s.alignment == alignment &&
           s.horizontalOverflow == horizontalOverflow && s.verticalOverflow == verticalOverflow &&
           s.lineSpacing == lineSpacing && s.richText == richText && s.color == color && s.rectSize == rectSize;
}

void Text::TakeSettings(Settings& s) const {
    const RectTransform* rt = rectTransform();
    s.text = text;
    s.font = font;
    s.fontSize = fontSize;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    s.color = color;
    s.rectSize = rt != nullptr ? rt->size() : Vector2{};
}

void Text::EnsureLayout() const {
    if (layoutValid_ && SettingsMatch(laidOut_)) return;
    TakeSettings(laidOut_);
    layoutValid_ = true;
    ++layoutVersion_;

    const Font& f = Font::Get(font);
    const float size = static_cast<float>(std::max(fontSize, 0));
    TextScratch& scratch = TextScratchOf();
    TextParse(text, richText, color, scratch.chars, scratch.colors);
    for (std::size_t k = 0; k < scratch.chars.size(); ++k) {
        TextChar& c = scratch.chars[k];
        c.advance = c.codepoint == '\n' ? 0 : f.Glyph(c.codepoint, size).advance;
        if (k + 1 < scratch.chars.size()) c.advance += f.Kerning(c.codepoint, scratch.chars[k + 1].codepoint, size);
    }

    const RectTransform* rt = rectTransform();
    const Rect r = rt != nullptr ? rt->rect() : Rect{};
    const float lineStep = f.LineHeight(size) * lineSpacing;
    const float ascender = f.Ascender(size);
    const float descender = f.Descender(size);
    auto blockHeight = [&](std::size_t lines) {
        return lines == 0 ? 0.0f : static_cast<float>(lines - 1) * lineStep + (ascender - descender);
    };

    // Unwrapped for the preferred width, wrapped at the rectangle for the preferred height.
    TextBreakLines(scratch.chars, false, 0, scratch.lines);
    preferredWidth_ = 0;
    for (const TextLine& line : scratch.lines) preferredWidth_ = std::max(preferredWidth_, line.width);
    // A text without a rectangle (a label over a 3D object) neither wraps nor loses lines.
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rt != nullptr;
    if (wrap) TextBreakLines(scratch.chars, true, r.width(), scratch.lines);
    if (scratch.chars.empty()) scratch.lines.clear();
    preferredHeight_ = blockHeight(scratch.lines.size());

    // Lines that do not fit the height go when truncating.
    std::size_t shown = scratch.lines.size();
    if (verticalOverflow == VerticalWrapMode::Truncate && rt != nullptr) {
        while (shown > 0 && blockHeight(shown) > r.height() + 1e-3f) --shown;
    }
    lines_ = static_cast<int>(shown);
    const float height = blockHeight(shown);
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float top = row == 0 ? r.max.y : (row == 1 ? r.center().y + height * 0.5f : r.min.y + height);

    glyphs_.clear();
    for (std::size_t li = 0; li < shown; ++li) {
        const TextLine& line = scratch.lines[li];
        const float baseline = top - ascender - static_cast<float>(li) * lineStep;
        float x = column == 0 ? r.min.x : (column == 1 ? r.center().x - line.width * 0.5f : r.max.x - line.width);
        for (int k = line.begin; k < line.end; ++k) {
            const TextChar& c = scratch.chars[static_cast<std::size_t>(k)];
            TextGlyph g;
            g.codepoint = c.codepoint;
            g.sourceIndex = c.sourceIndex;
            g.line = static_cast<int>(li);
            g.color = c.color;
            g.quad = static_cast<int>(glyphs_.size());
            if (TextIsSpace(c.codepoint)) {
                g.min = {x, baseline};
            } else {
                const GlyphMetrics m = f.Glyph(c.codepoint, size);
                g.min = {x + m.bearing.x, baseline + m.bearing.y};
                g.size = m.size;
            }
            glyphs_.push_back(g);
            x += c.advance;
        }
    }
}

float Text::preferredWidth() const {
    EnsureLayout();
    return preferredWidth_;
}

float Text::preferredHeight() const {
    EnsureLayout();
    return preferredHeight_;
}

const std::vector<TextGlyph>& Text::glyphs() const {
    EnsureLayout();
    return glyphs_;
}

int Text::lineCount() const {
    EnsureLayout();
    return lines_;
}

std::string Text::plainText() const {
    TextScratch& scratch = TextScratchOf();
    TextParse(text, richText, color, scratch.chars, scratch.colors);
    std::string out;
    for (const TextChar& c : scratch.chars) AppendUtf8(out, c.codepoint);
    return out;
}

bool Text::MeshInputsChanged() const {
    EnsureLayout();
    if (meshLayoutVersion_ == layoutVersion_) return false;
    meshLayoutVersion_ = layoutVersion_;
    return true;
}

void Text::PopulateMesh(std::vector<UIVertex>& out) const {
    const Color t = tint();
    for (const TextGlyph& g : glyphs_) {
        const Color c{g.color.r * t.r, g.color.g * t.g, g.color.b * t.b, g.color.a * t.a};
        const Vector2 lo = g.min;
        const Vector2 hi = g.min + g.size;
        out.push_back({{lo.x, lo.y}, {0, 0}, c});
        out.push_back({{lo.x, hi.y}, {0, 1}, c});
        out.push_back({{hi.x, hi.y}, {1, 1}, c});
        out.push_back({{hi.x, lo.y}, {1, 0}, c});
    }
}

}  // namespace platform
