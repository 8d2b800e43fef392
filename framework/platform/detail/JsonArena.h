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
#include <string>
#include <vector>

namespace zk::platform {
class JsonArray;
class JsonObject;
}  // namespace zk::platform

namespace zk::platform::detail {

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
};

// The shared empty containers and string. The parser points empty values of a
// document at them instead of giving each its own storage.
const JsonArray& EmptyJsonArray() noexcept;
const JsonObject& EmptyJsonObject() noexcept;
const std::string& EmptyJsonString() noexcept;

}  // namespace zk::platform::detail
