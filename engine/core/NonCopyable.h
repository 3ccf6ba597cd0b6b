#pragma once
/// A base for lifecycle objects that must not be copied or moved: an engine, a guard that holds a
/// process-wide installation, a service that others point into. Derive from it (privately is
/// enough) instead of deleting the copy constructor and assignment in each class.
namespace rk {

class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;
};

}  // namespace rk
