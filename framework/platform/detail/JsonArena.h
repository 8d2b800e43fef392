#pragma once
// The storage of one parsed JSON document: containers, strings and keys are
// carved from a few large blocks instead of one heap allocation each, and the
// whole tree goes with the blocks in one step. Only the heap buffers of long
// strings (those std::string keeps outside itself) are freed one by one.
//
// The arena is counted: the parsed document and every value sharing its tree
// hold one reference each; the last release frees it. The count is atomic, as
// values sharing one arena may be released on different threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {
class JsonArray;
class JsonObject;
}  // namespace zk::platform

namespace zk::platform::detail {

// A long string of a parsed document: its bytes sit in the arena, and the
// std::string that Json::AsStringRef answers is made on first use, so a parse
// allocates nothing per string and text that is only copied, compared or
// written never needs one. Whichever thread asks first makes it; a thread that
// asks meanwhile waits for it.
struct JsonText {
  const char* data;
  std::size_t size;
  std::atomic<std::uint32_t> state{0};  // kNone, kMaking, kMade
  alignas(std::string) unsigned char storage[sizeof(std::string)];

  static constexpr std::uint32_t kNone = 0;
  static constexpr std::uint32_t kMaking = 1;
  static constexpr std::uint32_t kMade = 2;

  JsonText(const char* bytes, std::size_t count) noexcept : data(bytes), size(count) {}
  std::string_view View() const noexcept { return {data, size}; }
  // The bytes as a std::string; made on the first call. Out of memory while
  // making it ends the program, as AsStringRef cannot fail.
  const std::string& Text() noexcept;
  // Destroys the std::string if it was made; called with the arena.
  void Destroy() noexcept;
};

struct JsonArena {
  // Starts with one reference; `firstBlockBytes` sizes the first block.
  explicit JsonArena(std::size_t firstBlockBytes) noexcept : nextBlock_(firstBlockBytes) {}
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  // `bytes` of storage aligned for any JSON node (8 bytes). Throws
  // std::bad_alloc as operator new does.
  void* Allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(end_ - next_) < bytes) return AllocateBlock(bytes);
    void* p = next_;
    next_ += bytes;
    return p;
  }

  // A string placed in this arena whose bytes live on the heap; it is
  // destroyed with the arena.
  void KeepString(std::string* text) { longStrings_.push_back(text); }
  // A long string whose std::string, once made, is destroyed with the arena.
  void KeepText(JsonText* text) { texts_.push_back(text); }

  void Retain() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  ~JsonArena();
  void* AllocateBlock(std::size_t bytes);

  std::atomic<std::size_t> refs_{1};
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextBlock_;
  std::vector<void*> blocks_;
  std::vector<std::string*> longStrings_;
  std::vector<JsonText*> texts_;
};

// The shared empty containers and string. The parser points empty values of a
// document at them instead of giving each its own storage.
const JsonArray& EmptyJsonArray() noexcept;
const JsonObject& EmptyJsonObject() noexcept;
const std::string& EmptyJsonString() noexcept;

}  // namespace zk::platform::detail
