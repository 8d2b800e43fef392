// Caption style objects of the project document.

#include <string_view>

#include "framework/core/Color.h"
#include "framework/core/Unicode.h"
#include "project/file/ProjectDocument.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

// Every key of a caption style other than "id" and "name": content this version's
// caption model cannot hold yet.
constexpr std::string_view kLookKeys[] = {"look",      "fontSizeFraction", "opacity",  "placement",
                                          "highlight", "window",           "runWords", "textCase"};

constexpr const char* kUnsupportedLook =
    "Caption style looks cannot be opened by this version of Vedir Udedez yet; open the project in a newer "
    "version.";

bool IsAnchorToken(std::string_view token) {
  return token == "bottom" || token == "top" || token == "lowerThird" || token == "custom";
}

bool IsWindowToken(std::string_view token) {
  return token.empty() || token == "line" || token == "word" || token == "run";
}

bool IsTextCaseToken(std::string_view token) {
  return token.empty() || token == "asWritten" || token == "uppercase" || token == "titleCase" || token == "lowercase";
}

}  // namespace

Json CaptionStyleJson(const CaptionStyle& style) {
  Json object = Json::MakeObject();
  object.Set("id", style.id);
  object.Set("name", zk::ToUtf8(style.name));
  return object;
}

bool ReadCaptionStyle(const Json& element, CaptionStyle* out, Project* project, std::string* error) {
  if (!element.IsObject()) return Fail(error, "Expected a caption style object.");
  CaptionStyle style;
  if (!ReadDocumentId(element["id"], "caption style", &style.id, error)) return false;
  if (style.id == 0) return Fail(error, "A caption style has no id.");
  style.name = element["name"].AsWide();

  // The checks of the look keys, in reading order, so a damaged style is named for
  // what is wrong with it before it is refused as unsupported.
  if (element.Has("look") && !element["look"].IsObject()) return Fail(error, "Expected a title object.");
  const Json& placement = element["placement"];
  if (!placement.IsNull()) {
    if (!placement.IsObject()) return Fail(error, "A caption style placement must be an object.");
    if (!IsAnchorToken(placement["anchor"].AsString("bottom"))) {
      return Fail(error, "A caption style has an unknown placement anchor.");
    }
  }
  const Json& highlight = element["highlight"];
  if (!highlight.IsNull()) {
    if (!highlight.IsObject()) return Fail(error, "A caption style highlight must be an object.");
    zk::Color color{};
    if (highlight.Has("spokenFill") && !ReadColor(highlight["spokenFill"], &color, error)) return false;
    if (highlight.Has("saidFill") && !ReadColor(highlight["saidFill"], &color, error)) return false;
  }
  if (element.Has("window") && !IsWindowToken(element["window"].AsStringRef())) {
    return Fail(error, "A caption style has an unknown window.");
  }
  if (element.Has("textCase") && !IsTextCaseToken(element["textCase"].AsStringRef())) {
    return Fail(error, "A caption style has an unknown text case.");
  }
  for (std::string_view key : kLookKeys) {
    if (!element[key].IsNull()) return Fail(error, kUnsupportedLook);
  }

  if (project) NoteDocumentId(*project, style.id);
  if (out) *out = std::move(style);
  return true;
}

}  // namespace mt::project
