// Layout for lists: a vertical layout group's padding, spacing, alignment and child size control, children that
// are left out, a content size fitter sizing the list to its rows, and wrapped texts as rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "UITestSupport.h"

namespace uilayouttest {

using platform::ContentSizeFitter;
using platform::Rect;
using platform::RectTransform;
using platform::TextAnchor;
using platform::VerticalLayoutGroup;

// A 300 x 400 list at the origin with rows of 100 x 50, 100 x 30 and 100 x 70.
class UILayoutTest : public testing::Test {
protected:
    void SetUp() override {
        list = &ui.Box("List", {0, 0}, {300, 400});
        group = &list->gameObject().AddComponent<VerticalLayoutGroup>();
        group->padding = {10, 10, 20, 5};
        group->spacing = 4;
        group->childForceExpandHeight = false;
        for (float h : {50.0f, 30.0f, 70.0f}) {
            rows.push_back(&ui.Box("Row" + std::to_string(rows.size()), {0, 0}, {100, h}, &list->gameObject()));
        }
    }

    uitest::UIScene ui;
    RectTransform* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    std::vector<RectTransform*> rows;
};

TEST_F(UILayoutTest, RowsStackFromTheTopWithPaddingSpacingAndAlignment) {
    struct AlignCase {
        const char* what;
        TextAnchor alignment;
        bool controlWidth;
        float x0, x1;   // every row's horizontal extent
        float top;      // the first row's top
    };
    const AlignCase cases[] = {
        {"upper left", TextAnchor::UpperLeft, false, 10, 110, 380},
        {"upper centre", TextAnchor::UpperCenter, false, 100, 200, 380},
        {"upper right", TextAnchor::UpperRight, false, 190, 290, 380},
        {"middle left", TextAnchor::MiddleLeft, false, 10, 110, 380 - (375 - 158) * 0.5f},
        {"lower left", TextAnchor::LowerLeft, false, 10, 110, 380 - (375 - 158)},
        {"widths controlled", TextAnchor::UpperLeft, true, 10, 290, 380},
    };
    for (const AlignCase& c : cases) {
        group->childAlignment = c.alignment;
        group->childControlWidth = c.controlWidth;
        ui.Step();
        float top = c.top;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Rect r = rows[i]->screenRect();
            const float h = i == 0 ? 50.0f : (i == 1 ? 30.0f : 70.0f);
            uitest::ExpectRectNear(r, {{c.x0, top - h}, {c.x1, top}}, std::string(c.what) + " row " + std::to_string(i));
            top -= h + 4;
        }
    }
}

TEST_F(UILayoutTest, ControlledHeightsComeFromLayoutElementsAndShareTheRest) {
    group->childControlHeight = true;
    for (RectTransform* row : rows) row->gameObject().AddComponent<platform::LayoutElement>().preferredHeight = 40;
    ui.Step();
    for (const RectTransform* row : rows) EXPECT_FLOAT_EQ(row->size().y, 40);
    EXPECT_FLOAT_EQ(rows[2]->screenRect().max.y, 380 - 2 * 44);

    group->childForceExpandHeight = true;
    ui.Step();
    // 375 inside the padding, less two gaps, in three equal rows.
    for (const RectTransform* row : rows) EXPECT_NEAR(row->size().y, (375 - 8) / 3.0f, 1e-3f);
    EXPECT_NEAR(rows[2]->screenRect().min.y, 5, 1e-3f);
}

TEST_F(UILayoutTest, InactiveAndIgnoredChildrenTakeNoPlaceAndReturningOnesDo) {
    rows[0]->gameObject().SetActive(false);
    ui.Step();
    EXPECT_FLOAT_EQ(rows[1]->screenRect().max.y, 380);
    rows[1]->gameObject().AddComponent<platform::LayoutElement>().ignoreLayout = true;
    rows[1]->transform().SetLocalPosition({0, 0, 0});
    ui.Step();
    EXPECT_FLOAT_EQ(rows[2]->screenRect().max.y, 380);
    EXPECT_FLOAT_EQ(rows[1]->screenRect().min.y, 0) << "an ignored child keeps its own place";
    rows[0]->gameObject().SetActive(true);
    ui.Step();
    EXPECT_FLOAT_EQ(rows[0]->screenRect().max.y, 380);
    EXPECT_FLOAT_EQ(rows[2]->screenRect().max.y, 380 - 54);
}

TEST_F(UILayoutTest, AFitterSizesTheListToItsRows) {
    list->pivot = {0, 1};
    list->transform().SetLocalPosition({0, 1000, 0});
    ContentSizeFitter& fitter = list->gameObject().AddComponent<ContentSizeFitter>();
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    ui.Step();
    EXPECT_FLOAT_EQ(list->size().y, 20 + 5 + 50 + 30 + 70 + 8);
    EXPECT_FLOAT_EQ(list->screenRect().max.y, 1000) << "the top stays where the pivot is";
    EXPECT_FLOAT_EQ(rows[2]->screenRect().min.y, 1000 - 183 + 5);
    EXPECT_FLOAT_EQ(group->GetPreferredSize(0), 10 + 10 + 100);

    rows.push_back(&ui.Box("Row3", {0, 0}, {100, 100}, &list->gameObject()));
    ui.Step();
    EXPECT_FLOAT_EQ(list->size().y, 183 + 104);
    EXPECT_FLOAT_EQ(list->size().x, 300) << "horizontal fit is off";
}

TEST_F(UILayoutTest, WrappedTextRowsGetTheirHeightFromTheirText) {
    group->childControlHeight = true;
    group->childControlWidth = true;
    group->childForceExpandWidth = true;
    ContentSizeFitter& fitter = list->gameObject().AddComponent<ContentSizeFitter>();
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    platform::Text& text = rows[0]->gameObject().AddComponent<platform::Text>();
    text.fontSize = 30;
    text.text = "short";
    ui.Step();
    const float oneLine = rows[0]->size().y;
    EXPECT_NEAR(oneLine, text.preferredHeight(), 1e-3f);
    EXPECT_FLOAT_EQ(rows[0]->size().x, 280);
    text.text = "a much longer line of text that cannot fit into two hundred and eighty units";
    ui.Step();
    EXPECT_GT(text.lineCount(), 1);
    EXPECT_GT(rows[0]->size().y, oneLine * 2);
    EXPECT_NEAR(list->size().y, 25 + rows[0]->size().y + 30 + 70 + 8, 1e-3f);
}

}  // namespace uilayouttest
