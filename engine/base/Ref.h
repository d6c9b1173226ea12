// Intrusive reference counting: every engine object that the scene graph shares is a Ref.
// A new Ref has count 1 and belongs to whoever created it; autorelease() hands that
// reference to the per-frame pool, which releases it at the end of the frame.
#pragma once

#include <cassert>
#include <functional>
#include <utility>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: the scene visit retains every child it walks, every frame.
    void retain() {
        assert(referenceCount_ > 0 && "retain on a dead object");
        ++referenceCount_;
    }
    // Deletes the object when the count reaches zero.
    void release() {
        assert(referenceCount_ > 0 && "release on a dead object");
        if (--referenceCount_ == 0) delete this;
    }
    // Queues one release for the end of the current frame; returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    unsigned int referenceCount_ = 1;
};

// Two-phase creation: allocate, run an initialiser on the new object with the arguments, hand
// it back autoreleased, or delete it and return null when the initialiser fails. The
// initialiser is a member function or anything callable with the object first:
//   createAutoreleasedWith<Label>(&Label::initWithTTF, text, font, size, box, h, v)
template <class T, class Init, class... Args>
T* createAutoreleasedWith(Init&& init, Args&&... args) {
    T* object = new T();
    if (std::invoke(std::forward<Init>(init), object, std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The same with the class's init: createAutoreleased<MoveBy>(duration, delta).
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    auto init = [](T* object, auto&&... a) { return object->init(std::forward<decltype(a)>(a)...); };
    return createAutoreleasedWith<T>(init, std::forward<Args>(args)...);
}

// Owning handle that retains what it holds; for members that keep a Ref alive.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : ptr_(p) { if (ptr_) ptr_->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : ptr_(o.ptr_) { if (ptr_) ptr_->retain(); }
    RefPtr(RefPtr&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
    ~RefPtr() { if (ptr_) ptr_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(ptr_, o.ptr_); return *this; }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(ptr_, o.ptr_); }

private:
    T* ptr_ = nullptr;
};

}  // namespace eng
