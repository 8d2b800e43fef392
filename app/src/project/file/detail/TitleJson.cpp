// The title object (text, style and animation of a title clip, of a title-animation
// effect parameter and of a caption look) and the per-unit motion, marquee and unit
// program objects its animation holds.

#include <algorithm>
#include <memory>

#include "framework/core/Unicode.h"
#include "project/TitleAnimationKey.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

// 100 days of ticks either way: the range a title animation's times may take.
constexpr int64_t kMaxAnimationTicks = 2194698240000000000;
constexpr size_t kMaxAnimationMarks = 4096;

const zk::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

const char* AlignKey(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
      return "left";
    case TextAlign::Right:
      return "right";
    case TextAlign::Justify:
      return "justify";
    default:
      return "center";
  }
}

const char* VerticalAlignKey(TextVerticalAlign align) {
  switch (align) {
    case TextVerticalAlign::Top:
      return "top";
    case TextVerticalAlign::Bottom:
      return "bottom";
    default:
      return "middle";
  }
}

const char* UnitKey(TitleAnimationUnit unit) {
  switch (unit) {
    case TitleAnimationUnit::Word:
      return "word";
    case TitleAnimationUnit::Line:
      return "line";
    default:
      return "character";
  }
}

const char* EaseKey(TitleUnitEase ease) {
  switch (ease) {
    case TitleUnitEase::OutCubic:
      return "outCubic";
    case TitleUnitEase::OutBack:
      return "outBack";
    case TitleUnitEase::InOutCubic:
      return "inOutCubic";
    default:
      return "linear";
  }
}

TitleUnitEase EaseFromKey(std::string_view key) {
  if (key == "outCubic") return TitleUnitEase::OutCubic;
  if (key == "outBack") return TitleUnitEase::OutBack;
  if (key == "inOutCubic") return TitleUnitEase::InOutCubic;
  return TitleUnitEase::Linear;
}

const char* OrderKey(TitleUnitOrder order) {
  switch (order) {
    case TitleUnitOrder::Reverse:
      return "reverse";
    case TitleUnitOrder::CenterOut:
      return "centerOut";
    case TitleUnitOrder::EdgesIn:
      return "edgesIn";
    case TitleUnitOrder::Shuffled:
      return "shuffled";
    default:
      return "forward";
  }
}

TitleUnitOrder OrderFromKey(std::string_view key) {
  if (key == "reverse") return TitleUnitOrder::Reverse;
  if (key == "centerOut") return TitleUnitOrder::CenterOut;
  if (key == "edgesIn") return TitleUnitOrder::EdgesIn;
  if (key == "shuffled") return TitleUnitOrder::Shuffled;
  return TitleUnitOrder::Forward;
}

const char* DirectionKey(TitleMarqueeDirection direction) {
  switch (direction) {
    case TitleMarqueeDirection::Right:
      return "right";
    case TitleMarqueeDirection::Up:
      return "up";
    case TitleMarqueeDirection::Down:
      return "down";
    default:
      return "left";
  }
}

const char* CadenceKey(TitleMarqueeCadence cadence) {
  switch (cadence) {
    case TitleMarqueeCadence::Character:
      return "character";
    case TitleMarqueeCadence::Word:
      return "word";
    case TitleMarqueeCadence::Sentence:
      return "sentence";
    default:
      return "pixel";
  }
}

const char* MarqueeAlignmentKey(TitleMarqueeAlignment alignment) {
  switch (alignment) {
    case TitleMarqueeAlignment::Start:
      return "start";
    case TitleMarqueeAlignment::End:
      return "end";
    default:
      return "center";
  }
}

// The "end" a file carries: the stored end when it is after begin, else the end the
// entrance duration gives, else 0.
int64_t WrittenEnd(const TitleAnimation& animation) {
  if (animation.end > animation.begin) return animation.end;
  if (animation.entranceDuration > 0) return animation.begin + animation.entranceDuration;
  return 0;
}

bool ReadMarks(const Json& value, const char* tooMany, std::vector<int64_t>* out, std::string* error) {
  if (!value.IsArray()) return true;
  if (value.Size() > kMaxAnimationMarks) return Fail(error, tooMany);
  out->reserve(value.Size());
  for (const Json& element : value.AsArray()) {
    int64_t mark = 0;
    if (!ReadAnimationTicks(element, "mark", &mark, error)) return false;
    out->push_back(mark);
  }
  return true;
}

void WriteSegment(JsonStreamWriter& out, const TitleUnitSegment& segment) {
  out.BeginObject();
  out.Member("begin", segment.begin);
  out.Member("end", segment.end);
  if (!segment.marks.empty()) {
    out.BeginArray("marks");
    for (int64_t mark : segment.marks) out.Value(mark);
    out.EndArray();
  }
  out.Key("motion");
  WriteUnitMotion(out, segment.motion);
  if (segment.period != 0) out.Member("period", segment.period);
  if (segment.motion.preset != TitleAnimationPreset::None) {
    out.Member("preset", TitleAnimationKey(segment.motion.preset));
  }
  if (segment.repeat != 1) out.Member("repeat", static_cast<int64_t>(segment.repeat));
  if (segment.shape != TitleSegmentShape::Once) out.Member("shape", "cycle");
  if (segment.timing == TitleUnitTiming::Marks) out.Member("timing", "marks");
  out.EndObject();
}

bool ReadSegment(const Json& value, TitleUnitSegment* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a title unit segment object.");
  TitleUnitSegment segment;
  if (!ReadAnimationTicks(value["begin"], "segment begin", &segment.begin, error) ||
      !ReadAnimationTicks(value["end"], "segment end", &segment.end, error) ||
      !ReadAnimationTicks(value["period"], "segment period", &segment.period, error)) {
    return false;
  }
  if (value["timing"].AsStringView() == "marks") segment.timing = TitleUnitTiming::Marks;
  if (!ReadMarks(value["marks"], "A title animation segment carries more marks than a project can hold.",
                 &segment.marks, error)) {
    return false;
  }
  if (value["shape"].AsStringView() == "cycle") segment.shape = TitleSegmentShape::Cycle;
  const int64_t repeat = value["repeat"].AsInt(1);
  if (repeat < 0 || repeat > INT32_MAX) {
    return Fail(error, "A title animation segment repeats a number of times a project cannot hold.");
  }
  segment.repeat = static_cast<int32_t>(repeat);
  if (value.Has("motion") && !ReadUnitMotion(value["motion"], &segment.motion, error)) return false;
  // After the motion, whose read resets its preset.
  if (value.Has("preset")) TitleAnimationFromKey(value["preset"].AsStringView(), &segment.motion.preset);
  *out = std::move(segment);
  return true;
}

bool ReadGroup(const Json& value, TitleUnitGroup* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a title unit group object.");
  TitleUnitGroup group;
  if (const Json& spans = value["spans"]; spans.IsArray()) {
    for (const Json& span : spans.AsArray()) {
      if (!span.IsObject()) return Fail(error, "A title unit group has an invalid range.");
      const int64_t begin = span["begin"].AsInt(0);
      const int64_t end = span["end"].AsInt(0);
      if (begin < 0 || end < 0) return Fail(error, "A title unit group has a negative range.");
      group.spans.emplace_back(begin, end);
    }
  }
  group.match = value["match"].AsWide();
  group.unit = ReadUnitKindKey(value["unit"].AsStringView());
  if (value.Has("treatment")) {
    const Json& treatment = value["treatment"];
    if (!treatment.IsObject()) return Fail(error, "Expected a title unit treatment object.");
    group.colorEnabled = treatment["colorEnabled"].AsBool(false);
    // A colour the reader refuses leaves the tint white rather than failing the program.
    if (treatment.Has("color") && !ReadColor(treatment["color"], &group.color, nullptr)) group.color = kWhite;
    group.opacity = treatment["opacity"].AsDouble(1.0);
    group.scale = treatment["scale"].AsDouble(1.0);
  }
  if (const Json& segments = value["segments"]; segments.IsArray()) {
    group.segments.reserve(segments.Size());
    for (const Json& element : segments.AsArray()) {
      TitleUnitSegment segment;
      if (!ReadSegment(element, &segment, error)) return false;
      group.segments.push_back(std::move(segment));
    }
  }
  *out = std::move(group);
  return true;
}

}  // namespace

bool ReadTextAlign(std::string_view key, TextAlign* out) {
  TextAlign align;
  if (key == "left") {
    align = TextAlign::Left;
  } else if (key == "center") {
    align = TextAlign::Center;
  } else if (key == "right") {
    align = TextAlign::Right;
  } else if (key == "justify") {
    align = TextAlign::Justify;
  } else {
    return false;
  }
  if (out) *out = align;
  return out != nullptr;
}

bool ReadVerticalAlign(std::string_view key, TextVerticalAlign* out) {
  TextVerticalAlign align;
  if (key == "top") {
    align = TextVerticalAlign::Top;
  } else if (key == "middle") {
    align = TextVerticalAlign::Middle;
  } else if (key == "bottom") {
    align = TextVerticalAlign::Bottom;
  } else {
    return false;
  }
  if (out) *out = align;
  return out != nullptr;
}

const char* TextAlignKey(TextAlign align) {
  return AlignKey(align);
}

const char* TextVerticalAlignKey(TextVerticalAlign align) {
  return VerticalAlignKey(align);
}

TitleAnimationUnit ReadUnitKindKey(std::string_view key) {
  if (key == "word") return TitleAnimationUnit::Word;
  if (key == "line") return TitleAnimationUnit::Line;
  return TitleAnimationUnit::Character;
}

const char* TitleAnimationUnitKey(TitleAnimationUnit unit) {
  return UnitKey(unit);
}

bool ReadAnimationTicks(const Json& value, const char* label, int64_t* out, std::string* error) {
  const int64_t ticks = value.AsInt(0);
  if (ticks < -kMaxAnimationTicks || ticks > kMaxAnimationTicks) {
    return Fail(error,
                std::string("A title animation ") + (label ? label : "") + " is outside the range a project can hold.");
  }
  if (out) *out = ticks;
  return true;
}

void WriteUnitMotion(JsonStreamWriter& out, const UnitMotion& motion) {
  out.BeginObject();
  out.Key("color");
  WriteColor(out, motion.color);
  out.Member("colorMix", motion.colorMix);
  out.Member("ease", EaseKey(motion.ease));
  out.Member("offsetX", motion.offsetX);
  out.Member("offsetY", motion.offsetY);
  out.Member("opacity", motion.opacity);
  out.Member("order", OrderKey(motion.order));
  out.Member("overlap", motion.overlap);
  out.Member("preState", motion.preState == TitleUnitPreState::Neutral ? "neutral" : "entrance");
  out.Member("rotation", motion.rotation);
  out.Member("scaleX", motion.scaleX);
  out.Member("scaleY", motion.scaleY);
  out.Member("seed", static_cast<int64_t>(motion.seed));
  out.Member("skewX", motion.skewX);
  out.Member("skewY", motion.skewY);
  out.Member("syncOffset", motion.syncOffset);
  out.Member("unitDuration", motion.unitDuration);
  out.EndObject();
}

bool ReadUnitMotion(const Json& value, UnitMotion* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a title unit motion object.");
  UnitMotion motion;
  motion.ease = EaseFromKey(value["ease"].AsStringView());
  if (value["preState"].AsStringView() == "neutral") motion.preState = TitleUnitPreState::Neutral;
  motion.order = OrderFromKey(value["order"].AsStringView());
  motion.seed = static_cast<uint32_t>(static_cast<uint64_t>(value["seed"].AsInt(0)));
  motion.overlap = value["overlap"].AsDouble(0.55);
  if (!ReadAnimationTicks(value["syncOffset"], "sync offset", &motion.syncOffset, error) ||
      !ReadAnimationTicks(value["unitDuration"], "unit duration", &motion.unitDuration, error)) {
    return false;
  }
  motion.offsetX = value["offsetX"].AsDouble(0.0);
  motion.offsetY = value["offsetY"].AsDouble(0.0);
  motion.scaleX = value["scaleX"].AsDouble(1.0);
  motion.scaleY = value["scaleY"].AsDouble(1.0);
  motion.rotation = value["rotation"].AsDouble(0.0);
  motion.skewX = value["skewX"].AsDouble(0.0);
  motion.skewY = value["skewY"].AsDouble(0.0);
  motion.opacity = value["opacity"].AsDouble(1.0);
  motion.colorMix = value["colorMix"].AsDouble(0.0);
  // A tint the colour reader refuses stays white; the motion itself still reads.
  if (value.Has("color") && !ReadColor(value["color"], &motion.color, nullptr)) motion.color = kWhite;
  if (out) *out = motion;
  return true;
}

bool ReadMarquee(const Json& value, TitleMarquee* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a title marquee object.");
  TitleMarquee marquee;
  const std::string_view direction = value["direction"].AsStringView();
  if (direction == "right") marquee.direction = TitleMarqueeDirection::Right;
  if (direction == "up") marquee.direction = TitleMarqueeDirection::Up;
  if (direction == "down") marquee.direction = TitleMarqueeDirection::Down;
  const std::string_view cadence = value["cadence"].AsStringView();
  if (cadence == "character") marquee.cadence = TitleMarqueeCadence::Character;
  if (cadence == "word") marquee.cadence = TitleMarqueeCadence::Word;
  if (cadence == "sentence") marquee.cadence = TitleMarqueeCadence::Sentence;
  const std::string_view alignment = value["alignment"].AsStringView();
  if (alignment == "start") marquee.alignment = TitleMarqueeAlignment::Start;
  if (alignment == "end") marquee.alignment = TitleMarqueeAlignment::End;
  // std::clamp keeps a NaN, which AsDouble cannot give: parsed numbers are finite.
  marquee.speed = std::clamp(value["speed"].AsDouble(0.2), 0.01, 4.0);
  marquee.pauseSeconds = std::clamp(value["pauseSeconds"].AsDouble(0.0), 0.0, 60.0);
  marquee.rotation = std::clamp(value["rotation"].AsDouble(0.0), -180.0, 180.0);
  if (out) *out = marquee;
  return true;
}

void WriteUnitProgram(JsonStreamWriter& out, const std::vector<TitleUnitGroup>& groups) {
  out.BeginObject();
  out.BeginArray("groups");
  for (const TitleUnitGroup& group : groups) {
    out.BeginObject();
    if (!group.match.empty()) out.Member("match", zk::ToUtf8(group.match));
    if (!group.segments.empty()) {
      out.BeginArray("segments");
      for (const TitleUnitSegment& segment : group.segments) WriteSegment(out, segment);
      out.EndArray();
    }
    if (!group.spans.empty()) {
      out.BeginArray("spans");
      for (const auto& [begin, end] : group.spans) {
        out.BeginObject();
        out.Member("begin", begin);
        out.Member("end", end);
        out.EndObject();
      }
      out.EndArray();
    }
    const bool tinted = group.color != kWhite;
    if (tinted || group.opacity != 1.0 || group.colorEnabled || group.scale != 1.0) {
      out.BeginObject("treatment");
      if (group.colorEnabled || tinted) {
        out.Key("color");
        WriteColor(out, group.color);
      }
      if (group.colorEnabled) out.Member("colorEnabled", true);
      if (group.opacity != 1.0) out.Member("opacity", group.opacity);
      if (group.scale != 1.0) out.Member("scale", group.scale);
      out.EndObject();
    }
    out.Member("unit", UnitKey(group.unit));
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

bool ReadUnitProgram(const Json& value, std::unique_ptr<std::vector<TitleUnitGroup>>* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a title unit program object.");
  const Json& groups = value["groups"];
  if (!groups.IsArray()) return Fail(error, "A title unit program has no group list.");
  std::vector<TitleUnitGroup> read;
  read.reserve(groups.Size());
  for (const Json& element : groups.AsArray()) {
    TitleUnitGroup group;
    if (!ReadGroup(element, &group, error)) return false;
    read.push_back(std::move(group));
  }
  // An empty list holds no program and leaves what the destination held.
  if (!read.empty() && out) *out = std::make_unique<std::vector<TitleUnitGroup>>(std::move(read));
  return true;
}

void WriteTitleAnimation(JsonStreamWriter& out, const TitleAnimation& animation) {
  out.BeginObject();
  out.Member("begin", animation.begin);
  out.Member("enabled", animation.enabled);
  out.Member("end", WrittenEnd(animation));
  if (!animation.marks.empty()) {
    out.BeginArray("marks");
    for (int64_t mark : animation.marks) out.Value(mark);
    out.EndArray();
  }
  if (animation.marquee != TitleMarquee{}) {
    const TitleMarquee& marquee = animation.marquee;
    out.BeginObject("marquee");
    out.Member("alignment", MarqueeAlignmentKey(marquee.alignment));
    out.Member("cadence", CadenceKey(marquee.cadence));
    out.Member("direction", DirectionKey(marquee.direction));
    out.Member("pauseSeconds", marquee.pauseSeconds);
    out.Member("rotation", marquee.rotation);
    out.Member("speed", marquee.speed);
    out.EndObject();
  }
  if (animation.motion != UnitMotion{}) {
    out.Key("motion");
    WriteUnitMotion(out, animation.motion);
  }
  out.Member("preset", TitleAnimationKey(animation.preset));
  if (animation.program && !animation.program->empty()) {
    out.Key("program");
    WriteUnitProgram(out, *animation.program);
  }
  if (animation.timing != TitleUnitTiming::Stagger) out.Member("timing", "marks");
  out.Member("unit", UnitKey(animation.unit));
  out.EndObject();
}

bool ReadTitleAnimation(const Json& value, TitleAnimation* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a title animation object.");
  TitleAnimation animation;
  animation.enabled = value["enabled"].AsBool(false);
  if (!TitleAnimationFromKey(value["preset"].AsStringView(), &animation.preset)) {
    animation.preset = TitleAnimationPreset::None;
  }
  animation.unit = ReadUnitKindKey(value["unit"].AsStringView());
  if (!ReadAnimationTicks(value["entranceDuration"], "entrance duration", &animation.entranceDuration, error) ||
      !ReadAnimationTicks(value["begin"], "begin", &animation.begin, error) ||
      !ReadAnimationTicks(value["end"], "end", &animation.end, error)) {
    return false;
  }
  if (animation.entranceDuration < 0) return Fail(error, "A title animation has a negative entrance duration.");
  // Both ends lie within 100 days, so neither sum nor difference overflows.
  if (animation.end > animation.begin) {
    animation.entranceDuration = animation.end - animation.begin;
  } else if (animation.entranceDuration != 0) {
    animation.end = animation.begin + animation.entranceDuration;
  }
  if (value["timing"].AsStringView() == "marks") animation.timing = TitleUnitTiming::Marks;
  if (!ReadMarks(value["marks"], "A title animation carries more marks than a project can hold.", &animation.marks,
                 error)) {
    return false;
  }
  if (value.Has("motion") && !ReadUnitMotion(value["motion"], &animation.motion, error)) return false;
  if (value.Has("marquee") && !ReadMarquee(value["marquee"], &animation.marquee, error)) return false;
  if (value.Has("program") && !ReadUnitProgram(value["program"], &animation.program, error)) return false;
  if (out) *out = std::move(animation);
  return true;
}

void WriteTitle(JsonStreamWriter& out, const TitleText& title) {
  out.BeginObject();
  out.Member("align", AlignKey(title.align));
  out.Key("animation");
  WriteTitleAnimation(out, title.animation);
  out.Key("backgroundColor");
  WriteColor(out, title.backgroundColor);
  out.Member("backgroundEnabled", title.backgroundEnabled);
  const char* fit = "box";
  if (title.backgroundFit == TitleBackgroundFit::Text) fit = "text";
  if (title.backgroundFit == TitleBackgroundFit::Lines) fit = "lines";
  out.Member("backgroundFit", fit);
  out.Member("backgroundRadius", title.backgroundRadius);
  out.Member("bold", title.bold);
  out.Member("boxHeight", title.boxHeight);
  out.Member("boxWidth", title.boxWidth);
  out.Member("boxX", title.boxX);
  out.Member("boxY", title.boxY);
  out.Key("fill");
  WriteColor(out, title.fill);
  out.Member("fontFamily", zk::ToUtf8(title.fontFamily));
  if (title.fontMediaId != 0) out.Member("fontMediaId", title.fontMediaId);
  out.Member("fontSize", title.fontSize);
  out.Member("hugText", title.hugText);
  out.Member("italic", title.italic);
  out.Member("lineHeight", title.lineHeight);
  out.Member("multiline", title.multiline);
  out.Member("paddingBottom", title.paddingBottom);
  out.Member("paddingLeft", title.paddingLeft);
  out.Member("paddingRight", title.paddingRight);
  out.Member("paddingTop", title.paddingTop);
  out.Member("shadowBlur", title.shadowBlur);
  out.Key("shadowColor");
  WriteColor(out, title.shadowColor);
  out.Member("shadowEnabled", title.shadowEnabled);
  out.Member("shadowOffsetX", title.shadowOffsetX);
  out.Member("shadowOffsetY", title.shadowOffsetY);
  out.Member("shadowOpacity", title.shadowOpacity);
  out.Key("strokeColor");
  WriteColor(out, title.strokeColor);
  out.Member("strokeEnabled", title.strokeEnabled);
  out.Member("strokeWidth", title.strokeWidth);
  out.Member("text", zk::ToUtf8(title.text));
  out.Member("tracking", title.tracking);
  out.Member("verticalAlign", VerticalAlignKey(title.verticalAlign));
  out.Member("wordWrap", title.wordWrap);
  out.EndObject();
}

bool ReadTitle(const Json& value, TitleText* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a title object.");
  TitleText title;
  title.text = value["text"].AsWide(L"Title");
  title.fontFamily = value["fontFamily"].AsWide(L"Urbanist");
  title.fontMediaId = value["fontMediaId"].AsUint(0);
  title.fontSize = value["fontSize"].AsDouble(title.fontSize);
  title.bold = value["bold"].AsBool(title.bold);
  title.italic = value["italic"].AsBool(title.italic);
  title.tracking = value["tracking"].AsDouble(title.tracking);
  title.lineHeight = value["lineHeight"].AsDouble(title.lineHeight);
  title.multiline = value["multiline"].AsBool(title.multiline);
  title.wordWrap = value["wordWrap"].AsBool(title.wordWrap);
  title.boxX = value["boxX"].AsDouble(title.boxX);
  title.boxY = value["boxY"].AsDouble(title.boxY);
  title.boxWidth = value["boxWidth"].AsDouble(title.boxWidth);
  title.boxHeight = value["boxHeight"].AsDouble(title.boxHeight);
  if (!ReadTextAlign(value["align"].IsString() ? value["align"].AsStringView() : "center", &title.align)) {
    return Fail(error, "A title has an unknown horizontal alignment.");
  }
  if (!ReadVerticalAlign(value["verticalAlign"].IsString() ? value["verticalAlign"].AsStringView() : "middle",
                         &title.verticalAlign)) {
    return Fail(error, "A title has an unknown vertical alignment.");
  }
  title.paddingLeft = value["paddingLeft"].AsDouble(title.paddingLeft);
  title.paddingTop = value["paddingTop"].AsDouble(title.paddingTop);
  title.paddingRight = value["paddingRight"].AsDouble(title.paddingRight);
  title.paddingBottom = value["paddingBottom"].AsDouble(title.paddingBottom);
  title.hugText = value["hugText"].AsBool(false);
  if (value.Has("fill") && !ReadColor(value["fill"], &title.fill, error)) return false;
  title.strokeEnabled = value["strokeEnabled"].AsBool(title.strokeEnabled);
  title.strokeWidth = value["strokeWidth"].AsDouble(title.strokeWidth);
  if (value.Has("strokeColor") && !ReadColor(value["strokeColor"], &title.strokeColor, error)) return false;
  title.shadowEnabled = value["shadowEnabled"].AsBool(title.shadowEnabled);
  title.shadowOffsetX = value["shadowOffsetX"].AsDouble(title.shadowOffsetX);
  title.shadowOffsetY = value["shadowOffsetY"].AsDouble(title.shadowOffsetY);
  title.shadowBlur = value["shadowBlur"].AsDouble(title.shadowBlur);
  title.shadowOpacity = value["shadowOpacity"].AsDouble(title.shadowOpacity);
  if (value.Has("shadowColor") && !ReadColor(value["shadowColor"], &title.shadowColor, error)) return false;
  title.backgroundEnabled = value["backgroundEnabled"].AsBool(title.backgroundEnabled);
  if (value.Has("backgroundColor") && !ReadColor(value["backgroundColor"], &title.backgroundColor, error)) {
    return false;
  }
  title.backgroundRadius = value["backgroundRadius"].AsDouble(title.backgroundRadius);
  const std::string_view fit = value["backgroundFit"].IsString() ? value["backgroundFit"].AsStringView() : "box";
  if (fit == "text") {
    title.backgroundFit = TitleBackgroundFit::Text;
  } else if (fit == "lines") {
    title.backgroundFit = TitleBackgroundFit::Lines;
  } else if (fit != "box") {
    return Fail(error, "A title has an unknown plate fit.");
  }
  if (!value["animation"].IsNull() && !ReadTitleAnimation(value["animation"], &title.animation, error)) return false;
  if (out) *out = std::move(title);
  return true;
}

}  // namespace mt::project
