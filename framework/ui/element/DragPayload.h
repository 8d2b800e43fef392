#pragma once
// What an in-window drag carries and what drop targets receive.
//
// Threads: the interface thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"
#include "framework/ui/element/Input.h"

namespace zk::ui {

class Renderer;

struct DragPayload {
  std::string kind;                // type tag of `data`, e.g. "zoa/media"
  std::shared_ptr<void> data;      // in-application data; the receiver checks `kind` first
  std::vector<std::string> items;  // item strings, e.g. file paths
  bool internal = false;           // set by the host: the drag began inside the application

  // Neither data nor items: never started.
  bool Empty() const { return data == nullptr && items.empty(); }
};

struct DragEvent {
  Point position;  // host coordinates
  const DragPayload* payload = nullptr;
  KeyMod modifiers = kModNone;
};

// Paints the drag image at the pointer position.
using GhostPainter = std::function<void(Renderer&, Point)>;

}  // namespace zk::ui
