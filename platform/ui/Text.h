// A UI text: the string, its font and layout settings, and the laid-out glyphs (one quad per character) that a
// renderer draws and text effects recolour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/core/Math.h"

namespace platform {

class Font;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// One laid-out character. Its quad is vertices [quad * 4, quad * 4 + 4) of the mesh; spaces have a quad of no
// area, line breaks and rich-text tags none.
struct TextGlyph {
    char32_t codepoint = 0;
    int sourceIndex = 0;  // byte offset of the character in `text`
    int line = 0;
    Vector2 min{};        // ink box, local units relative to the pivot
    Vector2 size{};
    Color color{};        // the text colour or the enclosing <color> tag's
    int quad = 0;
};

// Rich text: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>, nested; other text in angle brackets is shown as
// written. Best fit is not done (resizeTextForBestFit is kept for scenes and ignored).
class Text : public Graphic {
public:
    std::string text;
    std::string font;  // font file path; "" is the default font
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool richText = true;
    bool resizeTextForBestFit = false;

    void BindFields(FieldBinder& binder) override;

    // The width of the widest line without wrapping, and the height of all lines wrapped at the current width
    // (unwrapped when the text overflows horizontally).
    float preferredWidth() const;
    float preferredHeight() const;
    // The laid-out characters, in the order of the text (truncated lines are left out).
    const std::vector<TextGlyph>& glyphs() const;
    int lineCount() const;
    // The text without rich-text tags.
    std::string plainText() const;
    // Changes whenever the text is laid out again (after a change of text, settings or rectangle size).
    std::uint64_t layoutVersion() const {
        EnsureLayout();
        return layoutVersion_;
    }

protected:
    void PopulateMesh(std::vector<UIVertex>& vertices) const override;
    bool MeshInputsChanged() const override;

private:
    struct Settings {
        std::string text;
        std::string font;
        int fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
        VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
        float lineSpacing = 0;
        bool richText = false;
        Color color{};
        Vector2 rectSize{};
        bool operator==(const Settings&) const = default;
    };
    bool SettingsMatch(const Settings& settings) const;
    void TakeSettings(Settings& settings) const;
    // Lays the text out again if a setting changed since the last layout.
    void EnsureLayout() const;

    mutable Settings laidOut_;
    mutable bool layoutValid_ = false;
    mutable std::uint64_t layoutVersion_ = 0;
    mutable std::uint64_t meshLayoutVersion_ = 0;
    mutable std::vector<TextGlyph> glyphs_;
    mutable int lines_ = 0;
    mutable float preferredWidth_ = 0;
    mutable float preferredHeight_ = 0;
};

}  // namespace platform
