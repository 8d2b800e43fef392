#pragma once
// The root element of a window that draws its own chrome: an optional caption strip on
// top, an optional menu band under it and the content under that, all inside the
// insets the current chrome painter keeps for a window frame. Its children are the
// three present, in that order.
//
//   +------------------------------+
//   | caption (captionHeight)      |
//   | band (menu bar or toolbar)   |
//   | content (the rest)           |
//   +------------------------------+
//
// Threads: the interface thread.

#include <memory>

#include "framework/ui/element/Element.h"

namespace zk::ui {

class HostedWindowRoot : public Element {
 public:
  HostedWindowRoot(std::shared_ptr<Element> caption, std::shared_ptr<Element> menuBand,
                   std::shared_ptr<Element> content);

  const std::shared_ptr<Element>& Caption() const { return caption_; }
  const std::shared_ptr<Element>& MenuBand() const { return menuBand_; }
  const std::shared_ptr<Element>& Content() const { return content_; }

  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void OnPaint(Renderer& renderer) override;

 private:
  std::shared_ptr<Element> caption_;
  std::shared_ptr<Element> menuBand_;
  std::shared_ptr<Element> content_;
};

}  // namespace zk::ui
