#pragma once
// Values of the object types are one-word handles to reference-counted bodies.
// Copy adds a reference; assignment adds the new reference before releasing the
// old one (so self-assignment is safe); writers call MakeUnique first.
// A handle never holds null: without a value of its own it points at its
// type's shared empty body, which is never freed.
#include <cstdint>

namespace kolvo {

// Bodies that point into the loaded container start with this count, so that
// releasing all their handles never frees them; expanding such a body into
// memory of its own subtracts the bias again.
constexpr int32_t kStaticBodyBias = 0x40000000;

// The common head of every body type.
struct SharedBody {
  int32_t refs;
};

// Traits supply, for a body type B:
//   static B* Empty();              the type's shared empty body
//   static void Destroy(B*);        free owned resources and the body
//   static B* Clone(const B&);      a private copy, returned with refs == 1
template <class Body, class Traits>
class SharedHandle {
 public:
  SharedHandle() : body_(Traits::Empty()) { ++body_->refs; }
  explicit SharedHandle(Body* body) : body_(body) { ++body_->refs; }
  SharedHandle(const SharedHandle& other) : body_(other.body_) { ++body_->refs; }
  SharedHandle(SharedHandle&& other) noexcept : body_(other.body_) {
    other.body_ = Traits::Empty();
    ++other.body_->refs;
  }
  SharedHandle& operator=(const SharedHandle& other) {
    Body* next = other.body_;
    ++next->refs;
    Release();
    body_ = next;
    return *this;
  }
  SharedHandle& operator=(SharedHandle&& other) noexcept {
    if (this != &other) {
      Release();
      body_ = other.body_;
      other.body_ = Traits::Empty();
      ++other.body_->refs;
    }
    return *this;
  }
  ~SharedHandle() { Release(); }

  // Points at `body`, adding a reference (the loader pushes its bodies this way).
  void Attach(Body* body) {
    ++body->refs;
    Release();
    body_ = body;
  }
  void ResetToEmpty() { Attach(Traits::Empty()); }

  // Before every write: a shared body is replaced by a private copy.
  void MakeUnique() {
    if (body_->refs > 1) {
      Body* copy = Traits::Clone(*body_);
      --body_->refs;
      body_ = copy;
    }
  }

  Body* body() const { return body_; }
  bool SameBody(const SharedHandle& other) const { return body_ == other.body_; }

 protected:
  void Release() {
    if (--body_->refs == 0) Traits::Destroy(body_);
  }

  Body* body_;
};

}  // namespace kolvo
