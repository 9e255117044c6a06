// The UI step of a world: scalers and layout, drawing order, hit testing and pointer dispatch.
#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/scene/Input.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/scene/Object.h"
#include "platform/ui/RaycastFilter.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Time.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/UIState.h"
#include "platform/scene/World.h"

namespace platform {

PLATFORM_DEFINE_ENGINE_STATE(UIState)

template <>
void InheritEngineSettings<UIState>(UIState& child, UIState& parent) {
    child.defaultFontPath = parent.defaultFontPath;
}

namespace {

int UIDepthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p != nullptr; p = p->parent()) ++depth;
    return depth;
}

// Calls fn on every active, enabled component of the object implementing H.
template <typename H, typename Fn>
void UIForEachHandler(GameObject* object, Fn fn) {
    if (object == nullptr) return;
    for (std::size_t i = 1; i < object->componentCount(); ++i) {
        Component& c = object->componentAt(i);
        if (c.destroyed() || !c.isActiveAndEnabled() || !HandlerAcceptsPointer(c)) continue;
        if (auto* h = dynamic_cast<H*>(&c)) fn(*h);
    }
}

template <typename H, typename Fn>
void UISendTo(GameObject* object, Fn fn) {
    UIForEachHandler<H>(object, fn);
}

}  // namespace

// ---- the world's instance

UISystem& UISystem::Of(World& world) {
    UIState& state = world.context().ui();
    if (auto existing = state.system.lock(); existing && state.world == &world) return *existing;
    // The world's phase hook owns the system, so it goes with the world's hooks, after its objects.
    auto system = std::make_shared<UISystem>(world);
    world.AddPhaseHook(FramePhase::UIInput, [system] { system->Step(); });
    state.world = &world;
    state.system = system;
    return *system;
}

UISystem* UISystem::Current() {
    EngineContext* context = EngineContext::CurrentOrNull();
    if (context == nullptr || !World::HasCurrent()) return nullptr;
    UIState& state = context->ui();
    auto existing = state.system.lock();
    if (!existing || state.world != &World::Current()) return nullptr;
    return existing.get();  // the hook keeps it alive
}

UISystem::UISystem(World& world) : world_(world) {}
UISystem::~UISystem() = default;

void UISystem::Step() {
    UpdateLayout();
    ProcessPointer();
}

void UISystem::UpdateLayoutOnce() {
    if (layoutFrame_ == Time::frameCount()) return;
    UpdateLayout();
}

// ---- registration

void UISystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
        unread_.push_back(&canvas);
    }
    orderDirty_ = true;
    scalersDirty_ = true;
}

void UISystem::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
    std::erase(scalers_, &canvas);
    std::erase(overlays_, &canvas);
    std::erase(unread_, &canvas);
    orderDirty_ = true;
    scalersDirty_ = true;
}

void UISystem::AddGraphic(Graphic& graphic) {
    if (std::find(graphics_.begin(), graphics_.end(), &graphic) == graphics_.end()) graphics_.push_back(&graphic);
    orderDirty_ = true;
}

void UISystem::RemoveGraphic(Graphic& graphic) {
    std::erase(graphics_, &graphic);
    orderDirty_ = true;
}

void UISystem::AddLayout(Component& controller) {
    if (std::find(layouts_.begin(), layouts_.end(), &controller) == layouts_.end()) layouts_.push_back(&controller);
    layoutsDirty_ = true;
}

void UISystem::RemoveLayout(Component& controller) {
    std::erase(layouts_, &controller);
    layoutsDirty_ = true;
}

// ---- layout

void UISystem::UpdateLayout() {
    layoutFrame_ = Time::frameCount();
    if (Screen::width() != scalersWidth_ || Screen::height() != scalersHeight_) overlaysDirty_ = true;
    if (overlaysDirty_ || scalersDirty_ || scalersHierarchyVersion_ != world_.hierarchyVersion()) {
        if (overlaysDirty_) {
            overlays_.clear();
            for (Canvas* canvas : canvases_) {
                if (canvas->screenSpaceOverlay()) overlays_.push_back(canvas);
            }
        } else {
            for (Canvas* canvas : unread_) {
                if (canvas->screenSpaceOverlay()) overlays_.push_back(canvas);
            }
        }
        unread_.clear();
        scalers_.clear();
        for (Canvas* canvas : overlays_) {
            if (canvas->ApplyScaler()) scalers_.push_back(canvas);
        }
        scalersDirty_ = false;
        overlaysDirty_ = false;
        scalersWidth_ = Screen::width();
        scalersHeight_ = Screen::height();
        scalersHierarchyVersion_ = world_.hierarchyVersion();
    } else {
        // Roots still: which canvases are roots changes only with the canvases or the hierarchy.
        for (Canvas* canvas : scalers_) canvas->ApplyRootScaler();
    }
    if (layouts_.empty()) return;
    if (layoutsDirty_ || layoutHierarchyVersion_ != world_.hierarchyVersion()) {
        // Parents first: a parent sets its children's sizes before their own layouts read them.
        layoutOrder_.clear();
        for (Component* c : layouts_) {
            LayoutEntry e{dynamic_cast<HorizontalOrVerticalLayoutGroup*>(c), dynamic_cast<ContentSizeFitter*>(c),
                          UIDepthOf(c->transform())};
            if (e.fitter != nullptr && e.fitter->gameObject().GetComponent<HorizontalOrVerticalLayoutGroup>() != nullptr) {
                continue;  // the group beside it applies it
            }
            layoutOrder_.push_back(e);
        }
        std::stable_sort(layoutOrder_.begin(), layoutOrder_.end(),
                         [](const LayoutEntry& a, const LayoutEntry& b) { return a.depth < b.depth; });
        layoutsDirty_ = false;
        layoutHierarchyVersion_ = world_.hierarchyVersion();
    }
    // A nested layout may need a second pass to see the sizes its parent just gave it; a frame in which nothing
    // changed stops after the first.
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        for (const LayoutEntry& e : layoutOrder_) {
            if (e.group != nullptr) {
                changed = e.group->LayoutIfChanged() || changed;
            } else if (e.fitter != nullptr) {
                changed = e.fitter->Fit() || changed;
            }
        }
        if (!changed) break;
    }
}

// ---- drawing order

bool UISystem::OrderStale() const {
    if (orderDirty_ || orderHierarchyVersion_ != world_.hierarchyVersion()) return true;
    if (orderCanvasSorting_.size() != canvases_.size() * 3) return true;
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        const Canvas& c = *canvases_[i];
        if (orderCanvasSorting_[i * 3] != c.sortingOrder || orderCanvasSorting_[i * 3 + 1] != (c.overrideSorting ? 1 : 0) ||
            orderCanvasSorting_[i * 3 + 2] != static_cast<int>(c.renderMode)) {
            return true;
        }
    }
    return false;
}

void UISystem::RebuildOrder() {
    order_.clear();
    orderCanvasSorting_.clear();
    for (const Canvas* c : canvases_) {
        orderCanvasSorting_.push_back(c->sortingOrder);
        orderCanvasSorting_.push_back(c->overrideSorting ? 1 : 0);
        orderCanvasSorting_.push_back(static_cast<int>(c->renderMode));
    }
    orderHierarchyVersion_ = world_.hierarchyVersion();
    orderDirty_ = false;
    if (graphics_.empty()) return;

    // The roots holding graphics, in the world's root order; then each one depth first.
    scratch_.clear();
    std::vector<const Transform*>& roots = orderRoots_;
    roots.clear();
    for (const Graphic* g : graphics_) {
        const Transform* root = &g->transform();
        while (root->parent() != nullptr) root = root->parent();
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    if (roots.size() > 1) {
        // By the world's root order; (rank, place) keys keep the found order among roots no longer in the world.
        world_.RootObjects(orderWorldRoots_);
        orderKeys_.clear();
        for (std::size_t i = 0; i < roots.size(); ++i) {
            const auto at = std::find(orderWorldRoots_.begin(), orderWorldRoots_.end(), &roots[i]->gameObject());
            orderKeys_.emplace_back(static_cast<int>(at - orderWorldRoots_.begin()), i);
        }
        std::sort(orderKeys_.begin(), orderKeys_.end());
        orderSortedRoots_.clear();
        for (const auto& key : orderKeys_) orderSortedRoots_.push_back(roots[key.second]);
        roots.swap(orderSortedRoots_);
    }

    std::vector<OrderFrame>& stack = orderStack_;
    stack.clear();
    for (const Transform* root : roots) {
        stack.push_back({root, 0, true, false});
        while (!stack.empty()) {
            OrderFrame f = stack.back();
            stack.pop_back();
            const GameObject& g = f.t->gameObject();
            if (!g.activeInHierarchy()) continue;
            for (std::size_t i = 1; i < g.componentCount(); ++i) {
                auto* canvas = dynamic_cast<Canvas*>(&g.componentAt(i));
                if (canvas == nullptr || !canvas->isActiveAndEnabled()) continue;
                if (!f.inCanvas) {
                    f.screenSpace = canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
                    f.sorting = canvas->sortingOrder;
                } else if (canvas->overrideSorting) {
                    f.sorting = canvas->sortingOrder;
                }
                f.inCanvas = true;
                break;
            }
            for (std::size_t i = 1; i < g.componentCount(); ++i) {
                auto* graphic = dynamic_cast<Graphic*>(&g.componentAt(i));
                if (graphic != nullptr && graphic->isActiveAndEnabled() && !graphic->destroyed()) {
                    order_.push_back({graphic, f.sorting, f.screenSpace});
                }
            }
            // Children pushed last first, so they pop in sibling order.
            for (int c = f.t->childCount() - 1; c >= 0; --c) {
                stack.push_back({f.t->GetChild(c), f.sorting, f.screenSpace, f.inCanvas});
            }
        }
    }
    // By sorting order, keeping the walk's order among equals: (order, place) keys sort the same as a stable
    // sort would, without the buffer a stable sort takes each time.
    orderKeys_.clear();
    for (std::size_t i = 0; i < order_.size(); ++i) orderKeys_.emplace_back(order_[i].sortingOrder, i);
    std::sort(orderKeys_.begin(), orderKeys_.end());
    orderSorted_.clear();
    for (const auto& key : orderKeys_) orderSorted_.push_back(order_[key.second]);
    order_.swap(orderSorted_);
}

const std::vector<UISystem::DrawItem>& UISystem::drawOrder() {
    if (OrderStale()) RebuildOrder();
    return order_;
}

// ---- hit testing

namespace {

bool UITakesHit(const UISystem::DrawItem& item, Vector2 point, const GameObject* ignore, UIHitFilter filter) {
    const Graphic& g = *item.graphic;
    if (!item.screenSpace || !g.raycastTarget || g.destroyed()) return false;
    if (!g.ContainsScreenPoint(point) || !g.isActiveAndEnabled()) return false;
    if (!PassesRaycastFilters(g.gameObject(), point)) return false;
    if (ignore != nullptr && g.transform().IsChildOf(ignore->transform())) return false;
    if (filter != nullptr && !filter(g)) return false;
    return RectMask::PassesMasks(g.gameObject(), point) && CanvasGroup::BlocksRaycastsAt(g.gameObject());
}

}  // namespace

Graphic* RaycastTopmost(Vector2 screenPoint, const GameObject* ignore, UIHitFilter filter) {
    UISystem* system = UISystem::Current();
    if (system == nullptr) return nullptr;
    system->UpdateLayoutOnce();
    const std::vector<UISystem::DrawItem>& order = system->drawOrder();
    const UIReadPass pass;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (UITakesHit(*it, screenPoint, ignore, filter)) return it->graphic;
    }
    return nullptr;
}

void RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& hits, const GameObject* ignore, UIHitFilter filter) {
    hits.clear();
    UISystem* system = UISystem::Current();
    if (system == nullptr) return;
    system->UpdateLayoutOnce();
    const std::vector<UISystem::DrawItem>& order = system->drawOrder();
    const UIReadPass pass;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (UITakesHit(*it, screenPoint, ignore, filter)) hits.push_back(it->graphic);
    }
}

bool IsPointerOverUI(Vector2 screenPoint, const GameObject* ignore, UIHitFilter filter) {
    return RaycastTopmost(screenPoint, ignore, filter) != nullptr;
}

// ---- pointer dispatch

void UISystem::SetEnter(GameObject* object) {
    GameObject* old = enter_.get();
    if (old == object) return;
    // Exit from the old object up to (not including) the first common ancestor, enter likewise on the new side.
    const Transform* common = nullptr;
    if (old != nullptr && object != nullptr) {
        for (const Transform* t = &object->transform(); t != nullptr && common == nullptr; t = t->parent()) {
            if (old->transform().IsChildOf(*t)) common = t;
        }
    }
    enter_.Reset(object);
    pointer_.pointerEnter = object;
    for (Transform* t = old != nullptr ? &old->transform() : nullptr; t != nullptr && t != common; t = t->parent()) {
        UISendTo<IPointerExitHandler>(&t->gameObject(), [this](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
    }
    for (Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr && t != common;
         t = t->parent()) {
        UISendTo<IPointerEnterHandler>(&t->gameObject(),
                                       [this](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
    }
}

void UISystem::RefreshPointerRefs() {
    // Objects destroyed since the last frame drop out of the pointer's state.
    pointer_.hitGraphic = hit_.get();
    pointer_.pointerEnter = enter_.get();
    pointer_.pointerPress = press_.get();
    pointer_.rawPointerPress = rawPress_.get();
    pointer_.pointerDrag = drag_.get();
}

void UISystem::HitUnderPointer() {
    Graphic* hit = RaycastTopmost(pointer_.position);
    hit_.Reset(hit);
    pointer_.hitGraphic = hit;
    SetEnter(hit != nullptr ? &hit->gameObject() : nullptr);
}

void UISystem::ProcessPointer() {
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    const Vector3 mouse = Input::mousePosition();
    const Vector2 position{mouse.x, mouse.y};
    RefreshPointerRefs();
    const bool moved = !hadPointer_ || !(position == pointer_.position);
    pointer_.delta = hadPointer_ ? position - pointer_.position : Vector2{};
    pointer_.position = position;
    hadPointer_ = true;
    bool hitDone = false;

    if (down && !pointer_.pressed) {
        HitUnderPointer();
        hitDone = true;
        pointer_.pressed = true;
        pointer_.pressPosition = position;
        pointer_.dragging = false;
        pointer_.eligibleForClick = true;
        pointer_.used = false;
        GameObject* target = pointer_.pointerEnter;
        rawPress_.Reset(target);
        pointer_.rawPointerPress = target;
        GameObject* press = FindEventHandlerObject<IPointerDownHandler>(target);
        if (press == nullptr) press = FindEventHandlerObject<IPointerClickHandler>(target);
        press_.Reset(press);
        pointer_.pointerPress = press;
        GameObject* drag = FindEventHandlerObject<IDragHandler>(target);
        drag_.Reset(drag);
        pointer_.pointerDrag = drag;
        UISendTo<IPointerDownHandler>(press, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
        UISendTo<IInitializePotentialDragHandler>(
            drag_.get(), [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
    } else if (pointer_.pressed && moved) {
        // A press on nothing (the joystick's drags) needs no hover tracking.
        if (press_.get() != nullptr || drag_.get() != nullptr) {
            HitUnderPointer();
            hitDone = true;
        }
        RefreshPointerRefs();
        if (drag_.get() != nullptr && !pointer_.dragging &&
            (position - pointer_.pressPosition).SqrMagnitude() >= dragThreshold * dragThreshold) {
            pointer_.dragging = true;
            UISendTo<IBeginDragHandler>(drag_.get(), [this](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
            if (press_.get() != drag_.get()) {
                // The drag belongs to another handler (a list under a button): the button's press ends unclicked.
                UISendTo<IPointerUpHandler>(press_.get(), [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
                pointer_.eligibleForClick = false;
                press_.Reset();
                pointer_.pointerPress = nullptr;
            }
        }
        RefreshPointerRefs();
        if (pointer_.dragging && drag_.get() != nullptr) {
            UISendTo<IDragHandler>(drag_.get(), [this](IDragHandler& h) { h.OnDrag(pointer_); });
        }
    } else if (!pointer_.pressed && moved && !up) {
        HitUnderPointer();
        hitDone = true;
    }

    if (up && pointer_.pressed) {
        if (!hitDone && (press_.get() != nullptr || drag_.get() != nullptr)) HitUnderPointer();
        RefreshPointerRefs();
        GameObject* press = press_.get();
        UISendTo<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
        GameObject* clickTarget = FindEventHandlerObject<IPointerClickHandler>(pointer_.pointerEnter);
        RefreshPointerRefs();
        if (press_.get() != nullptr && pointer_.eligibleForClick && clickTarget == press_.get()) {
            UISendTo<IPointerClickHandler>(press_.get(), [this](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
        }
        RefreshPointerRefs();
        if (pointer_.dragging && drag_.get() != nullptr) {
            UISendTo<IEndDragHandler>(drag_.get(), [this](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
        }
        pointer_.pressed = false;
        pointer_.dragging = false;
        pointer_.eligibleForClick = false;
        press_.Reset();
        rawPress_.Reset();
        drag_.Reset();
        RefreshPointerRefs();
        // A lifted finger hovers over nothing.
        hit_.Reset();
        pointer_.hitGraphic = nullptr;
        SetEnter(nullptr);
    }
}

}  // namespace platform
