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

struct UIVec {
    double x = 0, y = 0;
};

Json UIPair(UIVec v) {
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
constexpr const char* kToastGround = "#3B1F0EE6";  // the toast's dark card (tints a light sprite)

// One object of a template.
class UINode {
public:
    explicit UINode(std::string name) { json_["name"] = std::move(name); }

    // The rectangle: anchors in the parent, pivot, the pivot's offset from the anchors and the size beyond them.
    UINode& Rect(UIVec anchorMin, UIVec anchorMax, UIVec pivot, UIVec position, UIVec size) {
        Json c{{"type", "RectTransform"}};
        c["anchorMin"] = UIPair(anchorMin);
        c["anchorMax"] = UIPair(anchorMax);
        c["pivot"] = UIPair(pivot);
        c["anchoredPosition"] = UIPair(position);
        c["sizeDelta"] = UIPair(size);
        components_.insert(components_.begin(), std::move(c));
        return *this;
    }
    // Covering the parent, inset by `margin` on every side.
    UINode& Fill(double margin = 0) { return Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-2 * margin, -2 * margin}); }
    // A fixed size with its centre at `position` from the parent's anchor point `anchor`.
    UINode& At(UIVec anchor, UIVec position, UIVec size) { return Rect(anchor, anchor, {0.5, 0.5}, position, size); }
    UINode& Inactive() {
        json_["active"] = false;
        return *this;
    }
    UINode& With(Json component) {
        components_.push_back(std::move(component));
        return *this;
    }
    UINode& Add(UINode child) {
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

Json UIComponent(const char* type) { return Json{{"type", type}}; }

// A picture; nine-sliced when the sprite has borders worth keeping at any size.
Json UIImage(const std::string& sprite, bool sliced, bool raycastTarget, const char* color = nullptr) {
    Json c = UIComponent("Image");
    c["sprite"] = sprite;
    if (sliced) c["imageType"] = 1;
    if (color != nullptr) c["color"] = color;
    c["raycastTarget"] = raycastTarget;
    return c;
}

// A plain rectangle of one colour.
Json UIPlain(const char* color, bool raycastTarget) { return UIImage("", false, raycastTarget, color); }

enum UIAlign { UpperLeft = 0, UpperCenter = 1, MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5 };

Json UIText(const std::string& text, int fontSize, UIAlign alignment, const char* color) {
    Json c = UIComponent("Text");
    c["text"] = text;
    c["fontSize"] = fontSize;
    c["alignment"] = static_cast<int>(alignment);
    c["color"] = color;
    c["raycastTarget"] = false;
    return c;
}

// The word of a language id, refilled when the language changes.
Json UIWords(std::vector<int> ids) {
    Json c = UIComponent("LocalizationText");
    c["id"] = std::move(ids);
    return c;
}

// The lighter press and the grey of a button that takes no input come from these.
Json UIButton() {
    Json c = UIComponent("Button");
    c["pressedColor"] = "#D8C8B0";
    c["disabledColor"] = "#B8B0A8C0";
    return c;
}

// A label of language words filling its parent.
UINode UILabel(const std::string& name, int id, int fontSize, UIAlign alignment, const char* color, double inset = 0) {
    UINode label(name);
    label.Fill(inset).With(UIText("", fontSize, alignment, color)).With(UIWords({id}));
    return label;
}

// A bar: the slot, the fill the slider stretches (its path relative to the template root) and the percentage.
UINode UIBar(const std::string& name, const std::string& fillPath, UIVec anchor, UIVec position, UIVec size,
             bool withValue) {
    UINode bar(name);
    Json slider = UIComponent("Slider");
    slider["fillRect"] = fillPath;
    slider["interactable"] = false;
    bar.At(anchor, position, size).With(slider);
    bar.Add(std::move(UINode("Background").Fill().With(UIImage("ui/bar_bg", true, false))));
    UINode area("Fill Area");
    area.Fill(4);
    UINode fill("Fill");
    fill.Rect({0, 0}, {0, 1}, {0, 0.5}, {0, 0}, {0, 0}).With(UIImage("ui/bar_fill", true, false));
    area.Add(std::move(fill));
    bar.Add(std::move(area));
    if (withValue) {
        UINode value("value");
        value.Fill().With(UIText("0.00%", 34, MiddleCenter, kInk));
        bar.Add(std::move(value));
    }
    return bar;
}

// A panel's root: its whole layer, with the panel's component; `veil` dims the game below and takes its presses.
UINode UIPanelRoot(const char* name, bool veil) {
    UINode root(name);
    root.Fill();
    if (veil) root.With(UIPlain(kDim, true));
    root.With(UIComponent(name));
    return root;
}

// ---- the heads-up display

// The menu button in the upper right corner, across from the gold: three bars on a tab.
UINode MenuButton() {
    UINode button("MenuBtn");
    button.Rect({1, 1}, {1, 1}, {1, 1}, {-40, -70}, {140, 120})
        .With(UIImage("ui/tab_off", true, true))
        .With(UIButton())
        .With(UIComponent("PauseMenuButton"));
    for (int i = 0; i < 3; ++i) {
        UINode bar("bar" + std::to_string(i));
        bar.At({0.5, 0.5}, {0, 26.0 - 26.0 * i}, {72, 12}).With(UIPlain(kInk, false));
        button.Add(std::move(bar));
    }
    return button;
}

Json MainPanelTemplate() {
    UINode root = UIPanelRoot("MainPanel", false);
    // The gold counter in the upper left corner, below the status bar of a phone.
    UINode gold("GoldInfo");
    gold.Rect({0, 1}, {0, 1}, {0, 1}, {40, -70}, {400, 120}).With(UIImage("ui/tab_off", true, false));
    UINode coin("icon");
    coin.Rect({0, 0.5}, {0, 0.5}, {0.5, 0.5}, {60, 0}, {104, 104}).With(UIImage("ui/coin", false, false));
    gold.Add(std::move(coin));
    UINode caption("label");
    caption.Rect({0, 1}, {1, 1}, {0, 1}, {124, -10}, {-144, 40}).With(UIText("", 28, UpperLeft, kMuted));
    caption.With(UIWords({910001}));
    gold.Add(std::move(caption));
    UINode value("value");
    value.Rect({0, 0}, {1, 1}, {0, 0}, {124, 0}, {-144, -36}).With(UIText("0", 56, MiddleLeft, kInk));
    gold.Add(std::move(value));
    root.Add(std::move(gold));

    // The tutorial: the hint of the step under way in a banner below the gold, and the pointers at the screen's
    // edge toward what the step is about when it is out of view. The frame covers the panel (its centre is where
    // the pointers are placed from); GuideHint shows and places them.
    UINode guide("Guide");
    guide.Fill().With(UIComponent("GuideHint"));
    UINode hint("Hint");
    hint.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -215}, {1000, 124}).Inactive().With(UIImage("ui/hint_bg", true, false));
    UINode words("text");
    words.Fill(24).With(UIText("", 46, MiddleCenter, kCream)).With(UIWords({}));
    hint.Add(std::move(words));
    guide.Add(std::move(hint));
    for (const char* name : {"Pointer1", "Pointer2"}) {
        UINode pointer(name);
        pointer.At({0.5, 0.5}, {0, 0}, {132, 132}).Inactive().With(UIImage("ui/edge_arrow", false, false));
        guide.Add(std::move(pointer));
    }
    root.Add(std::move(guide));
    // The toast: hidden until a message comes; its own canvas draws it over every layer, and it takes no presses.
    UINode toast("Toast");
    Json above = UIComponent("Canvas");
    above["overrideSorting"] = true;
    above["sortingOrder"] = 60;
    Json fade = UIComponent("CanvasGroup");
    fade["interactable"] = false;
    fade["blocksRaycasts"] = false;
    toast.At({0.5, 0}, {0, 300}, {760, 130})
        .Inactive()
        .With(above)
        .With(fade)
        .With(UIImage("ui/tab_off", true, false, kToastGround))
        .With(UIComponent("Toast"));
    UINode message("text");
    message.Fill(12).With(UIText("", 50, MiddleCenter, kCream));
    toast.Add(std::move(message));
    root.Add(std::move(toast));
    root.Add(MenuButton());
    return root.Build();
}

// ---- the loading bar

Json LoadingPanelTemplate() {
    UINode root("LoadingPanel");
    root.Fill().With(UIPlain("#3B1F0E", true)).With(UIComponent("LoadingPanel"));
    UINode bg("bgImage");
    bg.At({0.5, 0.5}, {0, -120}, {860, 260}).With(UIImage("ui/panel", true, false));
    bg.Add(UILabel("label", 910002, 48, UpperCenter, kInk, 30));
    bg.Add(UIBar("Slider", "bgImage/Slider/Fill Area/Fill", {0.5, 0}, {0, 80}, {760, 56}, false));
    root.Add(std::move(bg));
    return root.Build();
}

// ---- the tips dialog

UINode TipsButton(const char* name, const char* labelName, const std::string& sprite, int id) {
    UINode button(name);
    Json size = UIComponent("LayoutElement");
    size["preferredWidth"] = 320;
    size["preferredHeight"] = 124;
    button.Rect({0, 0.5}, {0, 0.5}, {0.5, 0.5}, {0, 0}, {320, 124})
        .With(UIImage(sprite, true, true))
        .With(UIButton())
        .With(size);
    button.Add(UILabel(labelName, id, 48, MiddleCenter, kCream, 8));
    return button;
}

Json CommonTipsPanelTemplate() {
    UINode root = UIPanelRoot("CommonTipsPanel", true);
    // The card grows with its texts: the layout stacks title, body and buttons, the fitter sets the height.
    UINode content("content");
    Json stack = UIComponent("VerticalLayoutGroup");
    stack["padding"] = Json::array({70, 70, 70, 70});
    stack["spacing"] = 44;
    stack["childAlignment"] = static_cast<int>(UpperCenter);
    stack["childControlWidth"] = true;
    stack["childControlHeight"] = true;
    stack["childForceExpandWidth"] = true;
    stack["childForceExpandHeight"] = false;
    Json fit = UIComponent("ContentSizeFitter");
    fit["verticalFit"] = 2;
    content.At({0.5, 0.5}, {0, 0}, {860, 560}).With(UIImage("commontipsbg/0", true, true)).With(stack).With(fit);

    UINode title("TitleText");
    title.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, -70}, {-140, 80}).With(UIText("", 60, UpperCenter, kInk));
    title.With(UIWords({900007}));
    content.Add(std::move(title));
    UINode tips("TipsText");
    tips.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, -194}, {-140, 150}).With(UIText("", 44, MiddleCenter, kInk));
    tips.With(UIWords({930001}));
    content.Add(std::move(tips));

    UINode buttons("Btns");
    Json row = UIComponent("HorizontalLayoutGroup");
    row["spacing"] = 60;
    row["childAlignment"] = static_cast<int>(MiddleCenter);
    row["childForceExpandWidth"] = false;
    row["childForceExpandHeight"] = false;
    Json rowSize = UIComponent("LayoutElement");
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
constexpr double kWindowHeight = 1310;
constexpr double kRowHeight = 230;
constexpr double kRowSpacing = 18;
constexpr double kListPadding = 16;

// One row: the upgrade's name, what the next level gives, its progress, the level above the buy button (gold with
// the price, or an advert).
UINode UpgradeRow(const std::string& listPath, const std::string& name, int nameId, int index) {
    const std::string self = listPath + "/Viewport/Content/" + name;
    UINode row(name);
    row.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, -(kListPadding + index * (kRowHeight + kRowSpacing))},
             {-2 * kListPadding, kRowHeight})
        .With(UIImage("ui/tab_off", true, false));
    UINode title("name");
    title.Rect({0, 1}, {1, 1}, {0, 1}, {36, -18}, {-420, 60}).With(UIText("", 44, UpperLeft, kInk));
    title.With(UIWords({nameId}));
    row.Add(std::move(title));
    UINode next("next");
    next.Rect({0, 1}, {1, 1}, {0, 1}, {36, -86}, {-400, 44}).With(UIText("", 34, MiddleLeft, kMuted));
    row.Add(std::move(next));
    row.Add(UIBar("progress", self + "/progress/Fill Area/Fill", {0, 0}, {36 + 220, 62}, {440, 56}, true));
    UINode level("level");
    level.Rect({1, 1}, {1, 1}, {1, 1}, {-30, -12}, {300, 44}).With(UIText("", 34, MiddleCenter, kInk));
    row.Add(std::move(level));

    UINode buy("upgradeBtn");
    buy.Rect({1, 0.5}, {1, 0.5}, {1, 0.5}, {-30, -18}, {300, 124});
    UINode gold("goldBtn");
    gold.Fill().With(UIImage("ui/button_gold", true, true)).With(UIButton());
    UINode price("value");
    price.Rect({0, 0}, {1, 1}, {0, 0}, {92, 0}, {-112, 0}).With(UIText(" 0", 46, MiddleCenter, kGoldInk));
    gold.Add(std::move(price));
    buy.Add(std::move(gold));
    UINode advert("adBtn");
    advert.Fill().Inactive().With(UIImage("ui/button_ad", true, true)).With(UIButton());
    UINode watch("label");
    watch.Rect({0, 0}, {1, 1}, {0, 0}, {92, 0}, {-112, 0}).With(UIText("", 38, MiddleCenter, kCream));
    watch.With(UIWords({920006}));
    advert.Add(std::move(watch));
    buy.Add(std::move(advert));
    row.Add(std::move(buy));
    return row;
}

// A tab's list: a viewport that clips and takes drags, and the rows stacked in it.
UINode UpgradeList(const std::string& name, const std::vector<std::pair<std::string, int>>& rows, bool shown) {
    UINode list(name);
    Json scroll = UIComponent("ScrollRect");
    scroll["content"] = name + "/Viewport/Content";
    scroll["viewport"] = name + "/Viewport";
    scroll["horizontal"] = false;
    scroll["vertical"] = true;
    scroll["movementType"] = 2;  // clamped: a short list does not spring
    list.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -450}, {kWindowWidth - 80, kWindowHeight - 300}).With(scroll);
    if (!shown) list.Inactive();
    UINode viewport("Viewport");
    viewport.Fill().With(UIPlain(kClear, true)).With(UIComponent("RectMask"));
    // The rows are fixed and placed here: no layout group has to place them again every frame.
    UINode content("Content");
    const double height = 2 * kListPadding + rows.size() * kRowHeight + (rows.size() - 1) * kRowSpacing;
    content.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, 0}, {0, height});
    for (std::size_t i = 0; i < rows.size(); ++i)
        content.Add(UpgradeRow(name, rows[i].first, rows[i].second, static_cast<int>(i)));
    viewport.Add(std::move(content));
    list.Add(std::move(viewport));
    return list;
}

UINode UpgradeTab(const char* name, int labelId, double x, bool on) {
    UINode tab(name);
    Json toggle = UIComponent("Toggle");
    toggle["group"] = "ToggleGroup";
    toggle["graphic"] = std::string("ToggleGroup/") + name + "/on";
    toggle["isOn"] = on;
    tab.Rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {x, 0}, {380, 104})
        .With(UIImage("ui/tab_off", true, true))
        .With(toggle);
    tab.Add(std::move(UINode("on").Fill().With(UIImage("ui/tab_on", true, false))));
    tab.Add(UILabel("label", labelId, 46, MiddleCenter, kInk, 6));
    return tab;
}

Json UpgradePanelTemplate() {
    UINode root = UIPanelRoot("UpgradePanel", true);
    // The window's frame and title; the panel's own widgets follow at the paths it binds.
    UINode window("bg");
    window.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -180}, {kWindowWidth, kWindowHeight})
        .With(UIImage("ui/panel", true, true));
    root.Add(std::move(window));
    UINode title("title");
    title.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -215}, {600, 90}).With(UIText("", 68, MiddleCenter, kInk));
    title.With(UIWords({920001}));
    root.Add(std::move(title));

    UINode tabs("ToggleGroup");
    Json group = UIComponent("ToggleGroup");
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

    UINode close("CloseBtn");
    close.Rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {kWindowWidth / 2 - 20, -200}, {124, 124})
        .With(UIImage("ui/button_close", false, true))
        .With(UIButton());
    root.Add(std::move(close));
    return root.Build();
}

// ---- the pause menu and the settings

// A wide button with words, centred in a column.
UINode MenuWideButton(const char* name, const std::string& sprite, int id, double y, const char* ink) {
    UINode button(name);
    button.Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, y}, {560, 124}).With(UIImage(sprite, true, true)).With(UIButton());
    button.Add(UILabel("label", id, 50, MiddleCenter, ink, 8));
    return button;
}

UINode MenuTitle(int id, double y) {
    UINode title("title");
    title.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, y}, {-120, 90}).With(UIText("", 68, MiddleCenter, kInk)).With(UIWords({id}));
    return title;
}

Json PauseMenuPanelTemplate() {
    UINode root = UIPanelRoot("PauseMenuPanel", true);
    UINode content("content");
    content.At({0.5, 0.5}, {0, 0}, {760, 720}).With(UIImage("ui/panel", true, true));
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
UINode SettingsRow(const char* name, int nameId, int index) {
    UINode row(name);
    row.Rect({0, 1}, {1, 1}, {0.5, 1}, {0, kSettingsRowTop - index * kSettingsRowStep}, {-100, kSettingsRowHeight})
        .With(UIImage("ui/tab_off", true, false));
    UINode label("name");
    label.Rect({0, 0}, {1, 1}, {0, 0.5}, {36, 0}, {-420, 0}).With(UIText("", 44, MiddleLeft, kInk)).With(UIWords({nameId}));
    row.Add(std::move(label));
    return row;
}

// An on/off switch: orange and "On" when on, pale and "Off" when off (the panel sets the words).
UINode SettingsSwitch(const std::string& rowPath) {
    UINode toggle("Toggle");
    Json component = UIComponent("Toggle");
    component["graphic"] = rowPath + "/Toggle/on";
    toggle.Rect({1, 0.5}, {1, 0.5}, {1, 0.5}, {-20, 0}, {220, 96}).With(UIImage("ui/bar_bg", true, true)).With(component);
    toggle.Add(std::move(UINode("on").Fill().With(UIImage("ui/tab_on", true, false))));
    toggle.Add(UILabel("label", 950021, 42, MiddleCenter, kInk, 4));
    return toggle;
}

UINode SettingsChoice(const char* name, int id, double x, bool on) {
    UINode choice(name);
    Json toggle = UIComponent("Toggle");
    toggle["group"] = "content/Language/Choices";
    toggle["graphic"] = std::string("content/Language/Choices/") + name + "/on";
    toggle["isOn"] = on;
    choice.Rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {x, 0}, {190, 96}).With(UIImage("ui/bar_bg", true, true)).With(toggle);
    choice.Add(std::move(UINode("on").Fill().With(UIImage("ui/tab_on", true, false))));
    choice.Add(UILabel("label", id, 40, MiddleCenter, kInk, 4));
    return choice;
}

UINode SettingsSmallButton(const char* name, const char* sign, double x) {
    UINode button(name);
    button.Rect({1, 0.5}, {1, 0.5}, {0.5, 0.5}, {x, 0}, {84, 84}).With(UIImage("ui/tab_on", true, true)).With(UIButton());
    UINode label("label");
    label.Fill().With(UIText(sign, 56, MiddleCenter, kInk));
    button.Add(std::move(label));
    return button;
}

Json SettingsPanelTemplate() {
    UINode root = UIPanelRoot("SettingsPanel", true);
    UINode content("content");
    content.At({0.5, 0.5}, {0, 0}, {960, 1620}).With(UIImage("ui/panel", true, true));
    content.Add(MenuTitle(950010, -50));

    const std::pair<const char*, int> switches[] = {{"SoundEffects", 950011}, {"Music", 950012}};
    int index = 0;
    for (const auto& [name, id] : switches) {
        UINode row = SettingsRow(name, id, index++);
        row.Add(SettingsSwitch(std::string("content/") + name));
        content.Add(std::move(row));
    }
    // The master volume: a bar to drag, steps of a tenth on either side, the percentage beside the name.
    UINode volume = SettingsRow("Volume", 950013, index++);
    UINode value("value");
    value.Rect({0, 0}, {0, 1}, {0, 0.5}, {260, 0}, {120, 0}).With(UIText("100%", 40, MiddleLeft, kMuted));
    volume.Add(std::move(value));
    volume.Add(SettingsSmallButton("Minus", "-", -426));
    Json slider = UIComponent("Slider");
    slider["fillRect"] = "content/Volume/Slider/Fill Area/Fill";
    slider["interactable"] = true;
    slider["value"] = 1;
    UINode bar("Slider");
    bar.Rect({1, 0.5}, {1, 0.5}, {0.5, 0.5}, {-248, 0}, {240, 48}).With(UIImage("ui/bar_bg", true, true)).With(slider);
    UINode area("Fill Area");
    area.Fill(4);
    UINode fill("Fill");
    fill.Rect({0, 0}, {1, 1}, {0, 0.5}, {0, 0}, {0, 0}).With(UIImage("ui/bar_fill", true, false));
    area.Add(std::move(fill));
    bar.Add(std::move(area));
    volume.Add(std::move(bar));
    volume.Add(SettingsSmallButton("Plus", "+", -70));
    content.Add(std::move(volume));

    UINode language = SettingsRow("Language", 950014, index++);
    UINode choices("Choices");
    Json group = UIComponent("ToggleGroup");
    group["allowSwitchOff"] = false;
    choices.Rect({1, 0.5}, {1, 0.5}, {1, 0.5}, {-20, 0}, {400, 96}).With(group);
    choices.Add(SettingsChoice("English", 950022, -100, true));
    choices.Add(SettingsChoice("Chinese", 950023, 100, false));
    language.Add(std::move(choices));
    content.Add(std::move(language));

    const std::pair<const char*, int> windowSwitches[] = {{"MuteOnFocusLoss", 950015}, {"Fullscreen", 950016}};
    for (const auto& [name, id] : windowSwitches) {
        UINode row = SettingsRow(name, id, index++);
        row.Add(SettingsSwitch(std::string("content/") + name));
        content.Add(std::move(row));
    }
    // The drawing's quality: a step down, the choice (pressed: the next one), a step up; the panel sets the words.
    UINode quality = SettingsRow("Quality", 950040, index++);
    quality.Add(SettingsSmallButton("Lower", "<", -426));
    UINode choice("value");
    choice.Rect({1, 0.5}, {1, 0.5}, {0.5, 0.5}, {-248, 0}, {260, 96})
        .With(UIImage("ui/bar_bg", true, true))
        .With(UIButton());
    choice.Add(UILabel("label", 950041, 36, MiddleCenter, kInk, 4));
    quality.Add(std::move(choice));
    quality.Add(SettingsSmallButton("Higher", ">", -70));
    content.Add(std::move(quality));
    const double below = kSettingsRowTop - index * kSettingsRowStep - 30;
    content.Add(MenuWideButton("StartOverBtn", "ui/tab_on", 950017, below, kInk));
    content.Add(MenuWideButton("BackBtn", "ui/button_green", 950018, below - 160, kCream));
    root.Add(std::move(content));
    return root.Build();
}

// ---- writing

// Short arrays on one line, objects one member a line: small diffs when a layout changes.
bool UIIsFlat(const Json& value) {
    if (!value.is_array()) return !value.is_object();
    for (const Json& element : value)
        if (element.is_object() || element.is_array()) return false;
    return true;
}

bool UIOneLine(const Json& value) { return UIIsFlat(value) || value.empty(); }

bool UIWrite(const std::filesystem::path& file, const Json& json) {
    return tooljson::WriteFile("make_ui_templates", file, json, UIOneLine);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ui_templates <res folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Res" / "Prefab" / "UI";
    bool ok = UIWrite(folder / "MainPanel.json", MainPanelTemplate());
    ok = UIWrite(folder / "LoadingPanel.json", LoadingPanelTemplate()) && ok;
    ok = UIWrite(folder / "CommonTipsPanel.json", CommonTipsPanelTemplate()) && ok;
    ok = UIWrite(folder / "UpgradePanel.json", UpgradePanelTemplate()) && ok;
    ok = UIWrite(folder / "PauseMenuPanel.json", PauseMenuPanelTemplate()) && ok;
    ok = UIWrite(folder / "SettingsPanel.json", SettingsPanelTemplate()) && ok;
    return ok ? 0 : 1;
}
