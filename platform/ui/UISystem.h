// The UI of one game world: the per-frame step (canvas scalers, layout, pointer dispatch) and the drawing order
// shared by the raycaster and a renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/ui/UIEvents.h"

namespace platform {

class Canvas;
class Graphic;
class HorizontalOrVerticalLayoutGroup;
class ContentSizeFitter;
class World;

class UISystem {
public:
    // The world's UI system, made (with its UIInput phase hook) on first use.
    static UISystem& Of(World& world);
    // The current world's, or nullptr when there is no world.
    static UISystem* Current();

    explicit UISystem(World& world);
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // One frame of UI: scalers and layout, then the primary pointer of platform::Input delivered as enter/exit,
    // press, potential drag, begin drag, drag, end drag, release and click to the handlers under it. The press
    // handler keeps the press and the drag handler the drag wherever the pointer goes.
    void Step();
    // Canvas scalers and layout groups and fitters whose inputs changed; cheap when nothing did.
    void UpdateLayout();
    // The same unless it already ran in this frame (hit tests ask before every test; the frame's UI step did it
    // before any Update, and plain rectangles are always current).
    void UpdateLayoutOnce();

    // Movement past which a press becomes a drag, in screen pixels.
    float dragThreshold = 10;
    const PointerEventData& pointer() const { return pointer_; }

    // Every active graphic in drawing order (first drawn first); rebuilt only after the hierarchy, activity or a
    // canvas's sorting changed.
    struct DrawItem {
        Graphic* graphic;
        int sortingOrder;
        bool screenSpace;  // on a screen-overlay canvas or on none
    };
    const std::vector<DrawItem>& drawOrder();

    // ---- Widgets report themselves (OnEnable / OnDisable).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void AddGraphic(Graphic& graphic);
    void RemoveGraphic(Graphic& graphic);
    void AddLayout(Component& controller);
    void RemoveLayout(Component& controller);
    // Something that changes drawing order or hit testing changed (masks, groups).
    void MarkOrderDirty() { orderDirty_ = true; }

private:
    void ProcessPointer();
    // The topmost hit under the pointer, with enter and exit for a change of hovered object.
    void HitUnderPointer();
    void SetEnter(GameObject* object);
    // The event's object pointers from the weak references, so a destroyed object is never handed out.
    void RefreshPointerRefs();
    bool OrderStale() const;
    void RebuildOrder();

    World& world_;
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;
    struct LayoutEntry {
        HorizontalOrVerticalLayoutGroup* group;
        ContentSizeFitter* fitter;  // one beside no group (a group applies its own)
        int depth;
    };
    std::vector<Component*> layouts_;  // groups and fitters
    std::vector<LayoutEntry> layoutOrder_;  // parents first
    std::vector<DrawItem> order_;
    std::vector<Graphic*> scratch_;
    // Working lists of RebuildOrder, kept so that a rebuild in play allocates nothing once they have grown.
    struct OrderFrame {
        const Transform* t;
        int sorting;
        bool screenSpace;
        bool inCanvas;
    };
    std::vector<const Transform*> orderRoots_;
    std::vector<const Transform*> orderSortedRoots_;
    std::vector<GameObject*> orderWorldRoots_;
    std::vector<OrderFrame> orderStack_;
    std::vector<std::pair<int, std::size_t>> orderKeys_;  // (rank, place) sort keys
    std::vector<DrawItem> orderSorted_;
    std::uint64_t orderHierarchyVersion_ = ~std::uint64_t{0};
    std::vector<int> orderCanvasSorting_;  // the canvases' sorting inputs the order was built with
    bool orderDirty_ = true;
    bool layoutsDirty_ = true;
    std::uint64_t layoutHierarchyVersion_ = ~std::uint64_t{0};
    PointerEventData pointer_;
    Ref<Graphic> hit_;
    Ref<GameObject> enter_;
    Ref<GameObject> press_;
    Ref<GameObject> rawPress_;
    Ref<GameObject> drag_;
    bool hadPointer_ = false;
    std::int64_t layoutFrame_ = -1;
    // The canvases that were screen-space overlays with a rectangle when last read: on enabling (at the next step)
    // or at the last screen change. Only these can be scalers, so a change of the canvases or the hierarchy (a guest
    // coming in, a bottle changing hands) re-reads them and leaves the many world-space canvases (one over each guest)
    // alone; a screen change reads every canvas.
    std::vector<Canvas*> overlays_;
    std::vector<Canvas*> unread_;  // enabled since the last step
    // The root overlay canvases the last pass over overlays_ found, and what that pass was for. While the screen,
    // the canvases and the hierarchy stay the same, only these can need scaling again (their own settings may change).
    std::vector<Canvas*> scalers_;
    bool scalersDirty_ = true;     // canvases came or went
    bool overlaysDirty_ = true;    // every canvas is to be read
    int scalersWidth_ = -1, scalersHeight_ = -1;
    std::uint64_t scalersHierarchyVersion_ = ~std::uint64_t{0};
};

}  // namespace platform
