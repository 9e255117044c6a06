// Base of everything in the scene graph: a destroy flag and a life token for weak references.
#pragma once

#include <memory>

namespace platform {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // True as soon as Destroy was requested; the object itself lives on until the end of the frame.
    bool destroyed() const { return destroyRequested_; }

protected:
    Object();

private:
    friend class World;
    template <typename T>
    friend class Ref;

    // Expires when the object is freed; Ref<T> watches it.
    const std::shared_ptr<int>& lifeToken() const { return life_; }
    void MarkDestroyRequested() { destroyRequested_ = true; }

    std::shared_ptr<int> life_;
    bool destroyRequested_ = false;
};

// A weak reference to a GameObject or Component: get() is nullptr once the object was actually destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) { Reset(object); }  // NOLINT: implicit on purpose, like a pointer
    Ref(T& object) { Reset(&object); }  // NOLINT

    T* get() const { return (ptr_ != nullptr && !life_.expired()) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    void Reset(T* object = nullptr) {
        ptr_ = object;
        if (object != nullptr) {
            const Object& base = *object;
            life_ = base.lifeToken();
        } else {
            life_.reset();
        }
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<int> life_;
};

// Watches a plain pointer field that scenes and code set (a widget's target graphic, a list's content): Check
// gives the field's object, or clears the field and gives nullptr once that object was freed. The field must be
// checked once while its object lives (widgets check in LateUpdate, before the frame's destroys).
template <typename T>
class FieldWatch {
public:
    T* Check(T*& field) {
        if (field != seen_) {
            seen_ = field;
            ref_.Reset(field);
        }
        if (field != nullptr && ref_.get() == nullptr) {
            field = nullptr;
            seen_ = nullptr;
        }
        return field;
    }

private:
    T* seen_ = nullptr;
    Ref<T> ref_;
};

}  // namespace platform
