// The title object (text, style and animation of a title clip, of a title-animation
// effect parameter and of a caption look) and the per-unit motion, marquee and unit
// program objects its animation holds.

#include <algorithm>
#include <memory>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/TitleAnimationKey.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

// 100 days of ticks either way: the range a title animation's times may take.
constexpr int64_t kMaxAnimationTicks = 2194698240000000000;
constexpr size_t kMaxAnimationMarks = 4096;

const zk::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr zk::EnumKey<TextAlign> kAlignKeys[] = {{TextAlign::Left, "left"},
                                                 {TextAlign::Center, "center"},
                                                 {TextAlign::Right, "right"},
                                                 {TextAlign::Justify, "justify"}};
constexpr zk::EnumKey<TextVerticalAlign> kVerticalAlignKeys[] = {
    {TextVerticalAlign::Top, "top"}, {TextVerticalAlign::Middle, "middle"}, {TextVerticalAlign::Bottom, "bottom"}};
constexpr zk::EnumKey<TitleBackgroundFit> kFitKeys[] = {
    {TitleBackgroundFit::Box, "box"}, {TitleBackgroundFit::Text, "text"}, {TitleBackgroundFit::Lines, "lines"}};
constexpr zk::EnumKey<TitleAnimationUnit> kUnitKeys[] = {{TitleAnimationUnit::Character, "character"},
                                                         {TitleAnimationUnit::Word, "word"},
                                                         {TitleAnimationUnit::Line, "line"}};
constexpr zk::EnumKey<TitleUnitEase> kEaseKeys[] = {{TitleUnitEase::Linear, "linear"},
                                                    {TitleUnitEase::OutCubic, "outCubic"},
                                                    {TitleUnitEase::OutBack, "outBack"},
                                                    {TitleUnitEase::InOutCubic, "inOutCubic"}};
constexpr zk::EnumKey<TitleUnitPreState> kPreStateKeys[] = {{TitleUnitPreState::Entrance, "entrance"},
                                                            {TitleUnitPreState::Neutral, "neutral"}};
constexpr zk::EnumKey<TitleUnitOrder> kOrderKeys[] = {{TitleUnitOrder::Forward, "forward"},
                                                      {TitleUnitOrder::Reverse, "reverse"},
                                                      {TitleUnitOrder::CenterOut, "centerOut"},
                                                      {TitleUnitOrder::EdgesIn, "edgesIn"},
                                                      {TitleUnitOrder::Shuffled, "shuffled"}};
constexpr zk::EnumKey<TitleMarqueeDirection> kDirectionKeys[] = {{TitleMarqueeDirection::Left, "left"},
                                                                 {TitleMarqueeDirection::Right, "right"},
                                                                 {TitleMarqueeDirection::Up, "up"},
                                                                 {TitleMarqueeDirection::Down, "down"}};
constexpr zk::EnumKey<TitleMarqueeCadence> kCadenceKeys[] = {{TitleMarqueeCadence::Pixel, "pixel"},
                                                             {TitleMarqueeCadence::Character, "character"},
                                                             {TitleMarqueeCadence::Word, "word"},
                                                             {TitleMarqueeCadence::Sentence, "sentence"}};
constexpr zk::EnumKey<TitleMarqueeAlignment> kMarqueeAlignmentKeys[] = {{TitleMarqueeAlignment::Start, "start"},
                                                                        {TitleMarqueeAlignment::Center, "center"},
                                                                        {TitleMarqueeAlignment::End, "end"}};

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
  if (segment.shape != TitleSegmentShape::Once) {
    out.Member("shape", segment.shape == TitleSegmentShape::Cycle ? "cycle" : "once");
  }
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
  return out != nullptr && zk::FromKey(kAlignKeys, key, out);
}

bool ReadVerticalAlign(std::string_view key, TextVerticalAlign* out) {
  return out != nullptr && zk::FromKey(kVerticalAlignKeys, key, out);
}

const char* TextAlignKey(TextAlign align) {
  return zk::KeyOf(kAlignKeys, align, "center");
}

const char* TextVerticalAlignKey(TextVerticalAlign align) {
  return zk::KeyOf(kVerticalAlignKeys, align, "middle");
}

TitleAnimationUnit ReadUnitKindKey(std::string_view key) {
  return zk::FromKeyOr(kUnitKeys, key, TitleAnimationUnit::Character);
}

const char* TitleAnimationUnitKey(TitleAnimationUnit unit) {
  return zk::KeyOf(kUnitKeys, unit, "character");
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
  out.Member("ease", zk::KeyOf(kEaseKeys, motion.ease, "linear"));
  out.Member("offsetX", motion.offsetX);
  out.Member("offsetY", motion.offsetY);
  out.Member("opacity", motion.opacity);
  out.Member("order", zk::KeyOf(kOrderKeys, motion.order, "forward"));
  out.Member("overlap", motion.overlap);
  out.Member("preState", zk::KeyOf(kPreStateKeys, motion.preState, "entrance"));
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
  motion.ease = zk::FromKeyOr(kEaseKeys, value["ease"].AsStringView(), TitleUnitEase::Linear);
  motion.preState = zk::FromKeyOr(kPreStateKeys, value["preState"].AsStringView(), TitleUnitPreState::Entrance);
  motion.order = zk::FromKeyOr(kOrderKeys, value["order"].AsStringView(), TitleUnitOrder::Forward);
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
  marquee.direction = zk::FromKeyOr(kDirectionKeys, value["direction"].AsStringView(), TitleMarqueeDirection::Left);
  marquee.cadence = zk::FromKeyOr(kCadenceKeys, value["cadence"].AsStringView(), TitleMarqueeCadence::Pixel);
  marquee.alignment =
      zk::FromKeyOr(kMarqueeAlignmentKeys, value["alignment"].AsStringView(), TitleMarqueeAlignment::Center);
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
    out.Member("unit", zk::KeyOf(kUnitKeys, group.unit, "character"));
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
    out.Member("alignment", zk::KeyOf(kMarqueeAlignmentKeys, marquee.alignment, "center"));
    out.Member("cadence", zk::KeyOf(kCadenceKeys, marquee.cadence, "pixel"));
    out.Member("direction", zk::KeyOf(kDirectionKeys, marquee.direction, "left"));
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
  out.Member("unit", zk::KeyOf(kUnitKeys, animation.unit, "character"));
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
  out.Member("align", zk::KeyOf(kAlignKeys, title.align, "center"));
  out.Key("animation");
  WriteTitleAnimation(out, title.animation);
  out.Key("backgroundColor");
  WriteColor(out, title.backgroundColor);
  out.Member("backgroundEnabled", title.backgroundEnabled);
  out.Member("backgroundFit", zk::KeyOf(kFitKeys, title.backgroundFit, "box"));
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
  out.Member("verticalAlign", zk::KeyOf(kVerticalAlignKeys, title.verticalAlign, "middle"));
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
  if (!zk::FromKey(kFitKeys, value["backgroundFit"].IsString() ? value["backgroundFit"].AsStringView() : "box",
                   &title.backgroundFit)) {
    return Fail(error, "A title has an unknown plate fit.");
  }
  if (!value["animation"].IsNull() && !ReadTitleAnimation(value["animation"], &title.animation, error)) return false;
  if (out) *out = std::move(title);
  return true;
}

}  // namespace mt::project
