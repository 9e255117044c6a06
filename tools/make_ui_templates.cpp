// Generates the panel templates res/Res/Prefab/UI/{MainPanel,LoadingPanel,CommonTipsPanel,UpgradePanel,
// PauseMenuPanel,SettingsPanel}.json.
//
// Laid out for the 1080 x 1920 reference screen (the canvas scales it to the device). Every panel's root covers
// its layer's node; the dialogs dim what lies below them and take the presses that land beside their window, the
// heads-up display takes none, so the joystick keeps the whole play area. The look is warm: cream cards framed in
// wood brown, orange tabs, green and gold buttons, dark brown text on light ground and cream text on buttons.
// The child paths are the ones the panels bind by name; words shown are language ids, numbers are filled in by
// the panels.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "JsonFile.h"

namespace {

using Json = tooljson::Json;

struct UiVec {
    double x = 0, y = 0;
};

Json UiPair(UiVec v) {
    const auto round = [](double value) {
        const double r = std::round(value * 1000.0) / 1000.0;
        return r == 0.0 ? 0.0 : r;
    };
    return Json::array({round(v.x), round(v.y)});
}

// The palette.
constexpr const char* kInk = "#5A3414";        // dark brown text
constexpr const char* kCream = "#FFF6E3";      // text on buttons and dark ground
constexpr const char* kMuted = "#8A6240";      // secondary text
constexpr const char* kDim = "#2A140699";      // the veil behind a dialog
constexpr const char* kClear = "#FFFFFF00";    // a hit area that shows nothing
constexpr const char* kGoldInk = "#6B3A00";    // prices on the gold button

// One object of a template.
class UiNode {
public:
    explicit UiNode(std::string name) { json_["name"] = std::move(name); }

    // The rectangle: anchors in the parent, pivot, the pivot's offset from the anchors and the size beyond them.
    UiNode& Rect(UiVec anchorMin, UiVec anchorMax, UiVec pivot, UiVec position, UiVec size) {
        Json c{{"type", "RectTransform"}};
        c["anchorMin"] = UiPair(anchorMin);
        c["anchorMax"] = UiPair(anchorMax);
        c["pivot"] = UiPair(pivot);
        c["anchoredPosition"] = UiPair(position);
        c["sizeDelta"] = UiPair(size);
        components_.insert(components_.begin(), std::move(c));
        return *this;
    }
    // Covering the parent, inset by `margin` on every side.
    UiNode& Fill(double margin = 0) { return Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-2 * margin, -2 * margin}); }
    // A fixed size with its centre at `position` from the parent's anchor point `anchor`.
    UiNode& At(UiVec anchor, UiVec position, UiVec size) { return Rect(anchor, anchor, {0.5, 0.5}, position, size); }
    UiNode& Inactive() {
        json_["active"] = false;
        return *this;
    }
    UiNode& With(Json component) {
        components_.push_back(std::move(component));
        return *this;
    }
    UiNode& Add(UiNode child) {
        children_.push_back(child.Build());
        return *this;
    }
    Json Build() {
        if (!components_.empty()) json_["components"] = std::move(components_);
        if (!children_.empty()) json_["children"] = std::move(children_);
        return std::move(json_);
    }

private:
    Json json_ = Json::object();
    Json components_ = Json::array();
    Json children_ = Json::array();
};

Json UiComponent(const char* type) { return Json{{"type", type}}; }

// A picture; nine-sliced when the sprite has borders worth keeping at any size.
Json UiImage(const std::string& sprite, bool sliced, bool raycastTarget, const char* color = nullptr) {
    Json c = UiComponent("Image");
    c["sprite"] = sprite;
    if (sliced) c["imageType"] = 1;
    if (color != nullptr) c["color"] = color;
    c["raycastTarget"] = raycastTarget;
    return c;
}

// A plain rectangle of one colour.
Json UiPlain(const char* color, bool raycastTarget) { return UiImage("", false, raycastTarget, color); }

enum UiAlign { UpperLeft = 0, UpperCenter = 1, MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5 };

Json UiText(const std::string& text, int fontSize, UiAlign alignment, const char* color) {
    Json c = UiComponent("Text");
    c["text"] = text;
    c["fontSize"] = fontSize;
    c["alignment"] = static_cast<int>(alignment);
    c["color"] = color;
    c["raycastTarget"] = false;
    return c;
}

// The word of a language id, refilled when the language changes.
Json UiWords(std::vector<int> ids) {
    Json c = UiComponent("LocalizationText");
    c["id"] = std::move(ids);
    return c;
}

// The lighter press and the grey of a button that takes no input come from these.
Json UiButton() {
    Json c = UiComponent("Button");
    c["pressedColor"] = "#D8C8B0";
    c["disabledColor"] = "#B8B0A8C0";
    return c;
}

// A label of language words filling its parent.
UiNode UiLabel(const std::string& name, int id, int fontSize, UiAlign alignment, const char* color, double inset = 0) {
    UiNode label(name);
    label.Fill(inset).With(UiText("", fontSize, alignment, color)).With(UiWords({id}));
    return label;
}

// A bar: the slot, the fill the slider stretches (its path relative to the template root) and the percentage.
UiNode UiBar(const std::string& name, const std::string& fillPath, UiVec anchor, UiVec position, UiVec size,
             bool withValue) {
    UiNode bar(name);
    Json slider = UiComponent("Slider");
    slider["fillRect"] = fillPath;
    slider["interactable"] = false;
    bar.At(anchor, position, size).With(slider);
    bar.Add(std::move(UiNode("Background").Fill().With(UiImage("ui/bar_bg", true, false))));
    UiNode area("Fill Area");
    area.Fill(4);
    UiNode fill("Fill");
    fill.Rect({0, 0}, {0, 1}, {0, 0.5}, {0, 0}, {0, 0}).With(UiImage("ui/bar_fill", true, false));
    area.Add(std::move(fill));
    bar.Add(std::move(area));
    if (withValue) {
        UiNode value("value");
        value.Fill().With(UiText("0.00%", 34, MiddleCenter, kInk));
        bar.Add(std::move(value));
    }
    return bar;
}

// A panel's root: its whole layer, with the panel's component; `veil` dims the game below and takes its presses.
UiNode UiPanelRoot(const char* name, bool veil) {
    UiNode root(name);
    root.Fill();
    if (veil) root.With(UiPlain(kDim, true));
    root.With(UiComponent(name));
    return root;
}

// ---- the heads-up display

// The menu button in the upper right corner, across from the gold: three bars on a tab.
UiNode MenuButton() {
    UiNode button("MenuBtn");
    button.Rect({1, 1}, {1, 1}, {1, 1}, {-40, -70}, {140, 120})
        .With(UiImage("ui/tab_off", true, true))
        .With(UiButton())
        .With(UiComponent("PauseMenuButton"));
    for (int i = 0; i < 3; ++i) {
        UiNode bar("bar" + std::to_string(i));
        bar.At({0.5, 0.5}, {0, 26.0 - 26.0 * i}, {72, 12}).With(UiPlain(kInk, false));
        button.Add(std::move(bar));
    }
    return button;
}

Json MainPanelTemplate() {
    UiNode root = UiPanelRoot("MainPanel", false);
    // The gold counter in the upper left corner, below the status bar of a phone.
    UiNode gold("GoldInfo");
    gold.Rect({0, 1}, {0, 1}, {0, 1}, {40, -70}, {400, 120}).With(UiImage("ui/tab_off", true, false));
    UiNode coin("icon");
    coin.Rect({0, 0.5}, {0, 0.5}, {0.5, 0.5}, {60, 0}, {104, 104}).With(UiImage("ui/coin", false, false));
    gold.Add(std::move(coin));
    UiNode caption("label");
    caption.Rect({0, 1}, {1, 1}, {0, 1}, {124, -10}, {-144, 40}).With(UiText("", 28, UpperLeft, kMuted));
    caption.With(UiWords({910001}));
    gold.Add(std::move(caption));
    UiNode value("value");
    value.Rect({0, 0}, {1, 1}, {0, 0}, {124, 0}, {-144, -36}).With(UiText("0", 56, MiddleLeft, kInk));
    gold.Add(std::move(value));
    root.Add(std::move(gold));
    root.Add(MenuButton());
    return root.Build();
}

// ---- the loading bar

Json LoadingPanelTemplate() {
    UiNode root("LoadingPanel");
    root.Fill().With(UiPlain("#3B1F0E", true)).With(UiComponent("LoadingPanel"));
    UiNode bg("bgImage");
    bg.At({0.5, 0.5}, {0, -120}, {860, 260}).With(UiImage("ui/panel", true, false));
    bg.Add(UiLabel("label", 910002, 48, UpperCenter, kInk, 30));
    bg.Add(UiBar("Slider", "bgImage/Slider/Fill Area/Fill", {0.5, 0}, {0, 80}, {760, 56}, false));
    root.Add(std::move(bg));
    return root.Build();
}

// ---- the tips dialog

UiNode TipsButton(const char* name, const char* labelName, const std::string& sprite, int id) {
    UiNode button(name);
    Json size = UiComponent("LayoutElement");
    size["preferredWidth"] = 320;
    size["preferredHeight"] = 124;
    button.Rect({0, 0.5}, {0, 0.5}, {0.5, 0.5}, {0, 0}, {320, 124})
        .With(UiImage(sprite, true, true))
        .With(UiButton())
        .With(size);
    button.Add(UiLabel(labelName, id, 48, MiddleCenter, kCream, 8));
    return button;
}

Json CommonTipsPanelTemplate() {
    UiNode root = UiPanelRoot("CommonTipsPanel", true);
    // The card grows with its texts: the layout stacks title, body and buttons, the fitter sets the height.
    UiNode content("content");
    Json stack = UiComponent("VerticalLayoutGroup");
    stack["padding"] = Json::array({70, 70, 70, 70});
    stack["spacing"] = 44;
    stack["childAlignment"] = static_cast<int>(UpperCenter);
    stack["childControlWidth"] = true;
    stack["childControlHeight"] = true;
    stack["childForceExpandWidth"] = true;
    stack["childForceExpandHeight"] = false;
    Json fit = UiComponent("ContentSizeFitter");
    fit["verticalFit"] = 2;
    content.At({0.5, 0.5}, {0, 0}, {860, 560}).With(UiImage("commontipsbg/0", true, true)).With(stack).With(fit);

    UiNode title("TitleText");
    title.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, -70}, {-140, 80}).With(UiText("", 60, UpperCenter, kInk));
    title.With(UiWords({900007}));
    content.Add(std::move(title));
    UiNode tips("TipsText");
    tips.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, -194}, {-140, 150}).With(UiText("", 44, MiddleCenter, kInk));
    tips.With(UiWords({930001}));
    content.Add(std::move(tips));

    UiNode buttons("Btns");
    Json row = UiComponent("HorizontalLayoutGroup");
    row["spacing"] = 60;
    row["childAlignment"] = static_cast<int>(MiddleCenter);
    row["childForceExpandWidth"] = false;
    row["childForceExpandHeight"] = false;
    Json rowSize = UiComponent("LayoutElement");
    rowSize["preferredHeight"] = 124;
    buttons.Rect({0, 0}, {1, 0}, {0.5, 0}, {0, 70}, {-140, 124}).With(row).With(rowSize);
    buttons.Add(TipsButton("CancelBtn", "CancelText", "ui/tab_on", 900004));
    buttons.Add(TipsButton("SureBtn", "SureText", "ui/button_green", 900005));
    content.Add(std::move(buttons));
    root.Add(std::move(content));
    return root.Build();
}

// ---- the upgrade panel

constexpr double kWindowWidth = 980;
constexpr double kWindowHeight = 1260;
constexpr double kRowHeight = 210;
constexpr double kRowSpacing = 18;
constexpr double kListPadding = 16;

// One row: the upgrade's name, its progress and the buy button (gold with the price, or an advert).
UiNode UpgradeRow(const std::string& listPath, const std::string& name, int nameId, int index) {
    const std::string self = listPath + "/Viewport/Content/" + name;
    UiNode row(name);
    row.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, -(kListPadding + index * (kRowHeight + kRowSpacing))},
             {-2 * kListPadding, kRowHeight})
        .With(UiImage("ui/tab_off", true, false));
    UiNode title("name");
    title.Rect({0, 1}, {1, 1}, {0, 1}, {36, -22}, {-420, 60}).With(UiText("", 44, UpperLeft, kInk));
    title.With(UiWords({nameId}));
    row.Add(std::move(title));
    row.Add(UiBar("progress", self + "/progress/Fill Area/Fill", {0, 0}, {36 + 220, 62}, {440, 56}, true));

    UiNode buy("upgradeBtn");
    buy.Rect({1, 0.5}, {1, 0.5}, {1, 0.5}, {-30, 0}, {300, 124});
    UiNode gold("goldBtn");
    gold.Fill().With(UiImage("ui/button_gold", true, true)).With(UiButton());
    UiNode price("value");
    price.Rect({0, 0}, {1, 1}, {0, 0}, {92, 0}, {-112, 0}).With(UiText(" 0", 46, MiddleCenter, kGoldInk));
    gold.Add(std::move(price));
    buy.Add(std::move(gold));
    UiNode advert("adBtn");
    advert.Fill().Inactive().With(UiImage("ui/button_ad", true, true)).With(UiButton());
    UiNode watch("label");
    watch.Rect({0, 0}, {1, 1}, {0, 0}, {92, 0}, {-112, 0}).With(UiText("", 38, MiddleCenter, kCream));
    watch.With(UiWords({920006}));
    advert.Add(std::move(watch));
    buy.Add(std::move(advert));
    row.Add(std::move(buy));
    return row;
}

// A tab's list: a viewport that clips and takes drags, and the rows stacked in it.
UiNode UpgradeList(const std::string& name, const std::vector<std::pair<std::string, int>>& rows, bool shown) {
    UiNode list(name);
    Json scroll = UiComponent("ScrollRect");
    scroll["content"] = name + "/Viewport/Content";
    scroll["viewport"] = name + "/Viewport";
    scroll["horizontal"] = false;
    scroll["vertical"] = true;
    scroll["movementType"] = 2;  // clamped: a short list does not spring
    list.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -450}, {kWindowWidth - 80, kWindowHeight - 300}).With(scroll);
    if (!shown) list.Inactive();
    UiNode viewport("Viewport");
    viewport.Fill().With(UiPlain(kClear, true)).With(UiComponent("RectMask"));
    // The rows are fixed and placed here: no layout group has to place them again every frame.
    UiNode content("Content");
    const double height = 2 * kListPadding + rows.size() * kRowHeight + (rows.size() - 1) * kRowSpacing;
    content.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, 0}, {0, height});
    for (std::size_t i = 0; i < rows.size(); ++i)
        content.Add(UpgradeRow(name, rows[i].first, rows[i].second, static_cast<int>(i)));
    viewport.Add(std::move(content));
    list.Add(std::move(viewport));
    return list;
}

UiNode UpgradeTab(const char* name, int labelId, double x, bool on) {
    UiNode tab(name);
    Json toggle = UiComponent("Toggle");
    toggle["group"] = "ToggleGroup";
    toggle["graphic"] = std::string("ToggleGroup/") + name + "/on";
    toggle["isOn"] = on;
    tab.Rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {x, 0}, {380, 104})
        .With(UiImage("ui/tab_off", true, true))
        .With(toggle);
    tab.Add(std::move(UiNode("on").Fill().With(UiImage("ui/tab_on", true, false))));
    tab.Add(UiLabel("label", labelId, 46, MiddleCenter, kInk, 6));
    return tab;
}

Json UpgradePanelTemplate() {
    UiNode root = UiPanelRoot("UpgradePanel", true);
    // The window's frame and title; the panel's own widgets follow at the paths it binds.
    UiNode window("bg");
    window.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -180}, {kWindowWidth, kWindowHeight})
        .With(UiImage("ui/panel", true, true));
    root.Add(std::move(window));
    UiNode title("title");
    title.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -215}, {600, 90}).With(UiText("", 68, MiddleCenter, kInk));
    title.With(UiWords({920001}));
    root.Add(std::move(title));

    UiNode tabs("ToggleGroup");
    Json group = UiComponent("ToggleGroup");
    group["allowSwitchOff"] = false;
    tabs.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -320}, {800, 104}).With(group);
    tabs.Add(UpgradeTab("player", 920002, -200, true));
    tabs.Add(UpgradeTab("waiter", 920003, 200, false));
    root.Add(std::move(tabs));

    root.Add(UpgradeList("UpgradePlayer",
                         {{"PlayerCapacity", 920100}, {"PlayerCollectSpeed", 920101}, {"PlayerMoveSpeed", 920102}},
                         true));
    root.Add(UpgradeList("UpgradeWorker",
                         {{"CashierCount", 920110},
                          {"WaiterCount", 920111},
                          {"WaiterCapacity", 920112},
                          {"WaiterMoveSpeed", 920113}},
                         false));

    UiNode close("CloseBtn");
    close.Rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {kWindowWidth / 2 - 20, -200}, {124, 124})
        .With(UiImage("ui/button_close", false, true))
        .With(UiButton());
    root.Add(std::move(close));
    return root.Build();
}

// ---- the pause menu and the settings

// A wide button with words, centred in a column.
UiNode MenuWideButton(const char* name, const std::string& sprite, int id, double y, const char* ink) {
    UiNode button(name);
    button.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, y}, {560, 124}).With(UiImage(sprite, true, true)).With(UiButton());
    button.Add(UiLabel("label", id, 50, MiddleCenter, ink, 8));
    return button;
}

UiNode MenuTitle(int id, double y) {
    UiNode title("title");
    title.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, y}, {-120, 90}).With(UiText("", 68, MiddleCenter, kInk)).With(UiWords({id}));
    return title;
}

Json PauseMenuPanelTemplate() {
    UiNode root = UiPanelRoot("PauseMenuPanel", true);
    UiNode content("content");
    content.At({0.5, 0.5}, {0, 0}, {760, 720}).With(UiImage("ui/panel", true, true));
    content.Add(MenuTitle(950001, -60));
    content.Add(MenuWideButton("ResumeBtn", "ui/button_green", 950002, -200, kCream));
    content.Add(MenuWideButton("SettingsBtn", "ui/tab_on", 950003, -360, kInk));
    content.Add(MenuWideButton("QuitBtn", "ui/tab_off", 950004, -520, kInk));
    root.Add(std::move(content));
    return root.Build();
}

constexpr double kSettingsRowHeight = 120;
constexpr double kSettingsRowTop = -180;
constexpr double kSettingsRowStep = 140;

// One row: the setting's name on the left, its control on the right.
UiNode SettingsRow(const char* name, int nameId, int index) {
    UiNode row(name);
    row.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, kSettingsRowTop - index * kSettingsRowStep}, {-100, kSettingsRowHeight})
        .With(UiImage("ui/tab_off", true, false));
    UiNode label("name");
    label.Rect({0, 0}, {1, 1}, {0, 0.5}, {36, 0}, {-420, 0}).With(UiText("", 44, MiddleLeft, kInk)).With(UiWords({nameId}));
    row.Add(std::move(label));
    return row;
}

// An on/off switch: orange and "On" when on, pale and "Off" when off (the panel sets the words).
UiNode SettingsSwitch(const std::string& rowPath) {
    UiNode toggle("Toggle");
    Json component = UiComponent("Toggle");
    component["graphic"] = rowPath + "/Toggle/on";
    toggle.Rect({1, 0.5}, {1, 0.5}, {1, 0.5}, {-20, 0}, {220, 96}).With(UiImage("ui/bar_bg", true, true)).With(component);
    toggle.Add(std::move(UiNode("on").Fill().With(UiImage("ui/tab_on", true, false))));
    toggle.Add(UiLabel("label", 950021, 42, MiddleCenter, kInk, 4));
    return toggle;
}

UiNode SettingsChoice(const char* name, int id, double x, bool on) {
    UiNode choice(name);
    Json toggle = UiComponent("Toggle");
    toggle["group"] = "content/Language/Choices";
    toggle["graphic"] = std::string("content/Language/Choices/") + name + "/on";
    toggle["isOn"] = on;
    choice.Rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {x, 0}, {190, 96}).With(UiImage("ui/bar_bg", true, true)).With(toggle);
    choice.Add(std::move(UiNode("on").Fill().With(UiImage("ui/tab_on", true, false))));
    choice.Add(UiLabel("label", id, 40, MiddleCenter, kInk, 4));
    return choice;
}

UiNode SettingsSmallButton(const char* name, const char* sign, double x) {
    UiNode button(name);
    button.Rect({1, 0.5}, {1, 0.5}, {0.5, 0.5}, {x, 0}, {84, 84}).With(UiImage("ui/tab_on", true, true)).With(UiButton());
    UiNode label("label");
    label.Fill().With(UiText(sign, 56, MiddleCenter, kInk));
    button.Add(std::move(label));
    return button;
}

Json SettingsPanelTemplate() {
    UiNode root = UiPanelRoot("SettingsPanel", true);
    UiNode content("content");
    content.At({0.5, 0.5}, {0, 0}, {960, 1480}).With(UiImage("ui/panel", true, true));
    content.Add(MenuTitle(950010, -50));

    const std::pair<const char*, int> switches[] = {{"SoundEffects", 950011}, {"Music", 950012}};
    int index = 0;
    for (const auto& [name, id] : switches) {
        UiNode row = SettingsRow(name, id, index++);
        row.Add(SettingsSwitch(std::string("content/") + name));
        content.Add(std::move(row));
    }
    // The master volume: a bar to drag, steps of a tenth on either side, the percentage beside the name.
    UiNode volume = SettingsRow("Volume", 950013, index++);
    UiNode value("value");
    value.Rect({0, 0}, {0, 1}, {0, 0.5}, {260, 0}, {120, 0}).With(UiText("100%", 40, MiddleLeft, kMuted));
    volume.Add(std::move(value));
    volume.Add(SettingsSmallButton("Minus", "-", -426));
    Json slider = UiComponent("Slider");
    slider["fillRect"] = "content/Volume/Slider/Fill Area/Fill";
    slider["interactable"] = true;
    slider["value"] = 1;
    UiNode bar("Slider");
    bar.Rect({1, 0.5}, {1, 0.5}, {0.5, 0.5}, {-248, 0}, {240, 48}).With(UiImage("ui/bar_bg", true, true)).With(slider);
    UiNode area("Fill Area");
    area.Fill(4);
    UiNode fill("Fill");
    fill.Rect({0, 0}, {1, 1}, {0, 0.5}, {0, 0}, {0, 0}).With(UiImage("ui/bar_fill", true, false));
    area.Add(std::move(fill));
    bar.Add(std::move(area));
    volume.Add(std::move(bar));
    volume.Add(SettingsSmallButton("Plus", "+", -70));
    content.Add(std::move(volume));

    UiNode language = SettingsRow("Language", 950014, index++);
    UiNode choices("Choices");
    Json group = UiComponent("ToggleGroup");
    group["allowSwitchOff"] = false;
    choices.Rect({1, 0.5}, {1, 0.5}, {1, 0.5}, {-20, 0}, {400, 96}).With(group);
    choices.Add(SettingsChoice("English", 950022, -100, true));
    choices.Add(SettingsChoice("Chinese", 950023, 100, false));
    language.Add(std::move(choices));
    content.Add(std::move(language));

    const std::pair<const char*, int> windowSwitches[] = {{"MuteOnFocusLoss", 950015}, {"Fullscreen", 950016}};
    for (const auto& [name, id] : windowSwitches) {
        UiNode row = SettingsRow(name, id, index++);
        row.Add(SettingsSwitch(std::string("content/") + name));
        content.Add(std::move(row));
    }
    const double below = kSettingsRowTop - index * kSettingsRowStep - 30;
    content.Add(MenuWideButton("StartOverBtn", "ui/tab_on", 950017, below, kInk));
    content.Add(MenuWideButton("BackBtn", "ui/button_green", 950018, below - 160, kCream));
    root.Add(std::move(content));
    return root.Build();
}

// ---- writing

// Short arrays on one line, objects one member a line: small diffs when a layout changes.
bool UiIsFlat(const Json& value) {
    if (!value.is_array()) return !value.is_object();
    for (const Json& element : value)
        if (element.is_object() || element.is_array()) return false;
    return true;
}

bool UiOneLine(const Json& value) { return UiIsFlat(value) || value.empty(); }

bool UiWrite(const std::filesystem::path& file, const Json& json) {
    return tooljson::WriteFile("make_ui_templates", file, json, UiOneLine);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ui_templates <res folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Res" / "Prefab" / "UI";
    bool ok = UiWrite(folder / "MainPanel.json", MainPanelTemplate());
    ok = UiWrite(folder / "LoadingPanel.json", LoadingPanelTemplate()) && ok;
    ok = UiWrite(folder / "CommonTipsPanel.json", CommonTipsPanelTemplate()) && ok;
    ok = UiWrite(folder / "UpgradePanel.json", UpgradePanelTemplate()) && ok;
    ok = UiWrite(folder / "PauseMenuPanel.json", PauseMenuPanelTemplate()) && ok;
    ok = UiWrite(folder / "SettingsPanel.json", SettingsPanelTemplate()) && ok;
    return ok ? 0 : 1;
}
