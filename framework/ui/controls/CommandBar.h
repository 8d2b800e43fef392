#pragma once
// A horizontal bar of commands, in its least form: children are laid out left
// to right at their desired widths; a child that does not fit in the rest of
// the row is hidden for lack of room (arranged with no area) and recorded, so
// audits can tell it from a layout fault.
//
// Threads: the interface thread.

#include <set>

#include "framework/ui/element/Element.h"

namespace zk::ui {

class CommandBar : public Element {
 public:
  CommandBar();

  // Whether the bar had room for the child in its last layout; true for a
  // child it has no record of.
  bool ChildFitted(const Element* child) const { return unfitted_.count(child) == 0; }

  Size OnMeasure(const Constraints& constraints) override;
  void ArrangeChildren(const Rect& content) override;

 private:
  std::set<const Element*> unfitted_;
};

}  // namespace zk::ui
