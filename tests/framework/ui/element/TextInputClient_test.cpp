#include "framework/ui/element/TextInputClient.h"

#include <gtest/gtest.h>

#include <limits>

namespace zk::ui {
namespace {

// The least client: a text, a caret and an optional composition.
struct Client final : TextInputClient {
  std::wstring text;
  std::size_t caret = 0;
  bool composing = false;
  Range composition{std::numeric_limits<std::size_t>::max(), 0};
  Range replaced{0, 0};

  void SetComposition(const std::wstring&, std::size_t, std::size_t, std::size_t, std::size_t) override {}
  void CommitText(const std::wstring&) override {}
  void ClearComposition() override {}
  bool HasComposition() const override { return composing; }
  void ReplaceTextInputRange(std::size_t, std::size_t, const std::wstring&) override {}
  std::wstring TextForTextInput() const override { return text; }
  Range TextInputSelectionRange() const override { return {caret, caret}; }
  void SetTextInputSelectionRange(std::size_t, std::size_t) override {}
  Range CompositionRange() const override { return composition; }
  Range CompositionReplacementRange() const override { return replaced; }
  Rect TextInputCaretRect() const override { return {}; }
  std::size_t TextInputIndexFromX(float) const override { return 0; }
  Rect TextInputRectForIndex(std::size_t) const override { return {}; }
  std::size_t TextInputIndexFromPoint(Point) const override { return 0; }
  std::vector<Rect> TextInputRectsForRange(std::size_t, std::size_t) const override { return {}; }
};

TEST(TextInputClient, LineBoundaries) {
  struct Case {
    const char* name;
    std::wstring text;
    std::size_t caret;
    std::size_t forward, backward;
  };
  const Case cases[] = {
      {"caret right after a line feed", L"ab\ncd", 3, 5, 3}, {"last line ends at the length", L"ab\ncd", 4, 5, 3},
      {"between CR and LF", L"ab\r\ncd", 3, 3, 3},           {"first line", L"ab\ncd", 1, 2, 0},
      {"caret past the end is clamped", L"ab", 9, 2, 0},
  };
  for (const Case& c : cases) {
    Client client;
    client.text = c.text;
    client.caret = c.caret;
    EXPECT_EQ(client.TextInputLineBoundary(true), c.forward) << c.name;
    EXPECT_EQ(client.TextInputLineBoundary(false), c.backward) << c.name;
  }
}

TEST(TextInputClient, ReplacementClampsAndFoldsTheComposition) {
  Client plain;
  plain.text = L"abcd";
  EXPECT_EQ(plain.PrepareTextInputReplacement(10, 5, L"x"), (TextInputReplacement{4, 0, L"x", 0}));
  EXPECT_EQ(plain.PrepareTextInputReplacement(1, 9, L"x"), (TextInputReplacement{1, 3, L"x", 0}));

  Client composing;
  composing.text = L"abKANd";
  composing.composing = true;
  composing.composition = {2, 3};
  composing.replaced = {2, 1};
  EXPECT_EQ(composing.PrepareTextInputReplacement(3, 0, L"x"), (TextInputReplacement{2, 1, L"KxAN", 1}));
}

}  // namespace
}  // namespace zk::ui
