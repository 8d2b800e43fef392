#pragma once
// The contract between an element that edits text and the platform's text
// entry (input methods with marked text, dictation, accessibility ranges).
// Indices are offsets into the client's wide text, 0-based; a range is
// (start, length) unless said otherwise. Being a TextInputClient also makes a
// focused element own printable keys.
//
// Threads: the interface thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"

namespace zk::ui {

struct TextInputReplacement {
  std::size_t start = 0;
  std::size_t length = 0;  // model characters replaced
  std::wstring text;
  std::size_t insertionOffset = 0;  // where the caller's own text starts inside `text`

  friend bool operator==(const TextInputReplacement&, const TextInputReplacement&) = default;
};

class TextInputClient {
 public:
  using Range = std::pair<std::size_t, std::size_t>;

  virtual ~TextInputClient() = default;

  virtual void SetComposition(const std::wstring& text, std::size_t selectedStart, std::size_t selectedLength,
                              std::size_t replaceStart, std::size_t replaceLength) = 0;
  virtual void CommitText(const std::wstring& text) = 0;
  virtual void ClearComposition() = 0;
  virtual bool HasComposition() const = 0;
  virtual void ReplaceTextInputRange(std::size_t start, std::size_t length, const std::wstring& text) = 0;
  // The text as shown, composition included.
  virtual std::wstring TextForTextInput() const = 0;
  // (start, end), start not after end.
  virtual Range TextInputSelectionRange() const = 0;
  // (anchor, caret); base: the selection range.
  virtual Range TextInputSelectionEndpoints() const { return TextInputSelectionRange(); }
  // The caret's line end (forward: the index of the line break or the length)
  // or start.
  virtual std::size_t TextInputLineBoundary(bool forward) const;
  virtual void SetTextInputSelectionRange(std::size_t start, std::size_t end) = 0;
  // Where the composition sits in TextForTextInput; (not found, 0) without one.
  virtual Range CompositionRange() const = 0;
  // The model range the composition replaces.
  virtual Range CompositionReplacementRange() const = 0;
  virtual Rect TextInputCaretRect() const = 0;
  virtual std::size_t TextInputIndexFromX(float x) const = 0;
  virtual Rect TextInputRectForIndex(std::size_t index) const = 0;
  virtual std::size_t TextInputIndexFromPoint(Point point) const = 0;
  virtual std::vector<Rect> TextInputRectsForRange(std::size_t start, std::size_t end) const = 0;

  // The replacement that puts `text` over (start, length), clamped to the
  // text and grown to fold a pending composition into it.
  TextInputReplacement PrepareTextInputReplacement(std::size_t start, std::size_t length,
                                                   const std::wstring& text) const;
};

}  // namespace zk::ui
