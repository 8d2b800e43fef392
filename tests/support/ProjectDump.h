#pragma once
// A canonical text dump of a whole project value for tests, to show where two documents
// differ: one line per object, fields in declaration order. Whether they differ is
// decided by the records' equality (support/SameDocument.h); the dump is for messages,
// and for clips until they have an equality of their own.
//
//   EXPECT_TRUE(SameDocument(project, before)) << DocumentDifference(project, before);
//
// DumpOptions::idCounter = false leaves the id counter out (undo keeps drawn ids, so the
// counter legitimately differs after an undo).
//
// Every field of the document is written, so that a failure can show it; for a clip this
// is also what decides, so a clip field left out would make the command law blind to a
// command that changes it and an undo that forgets it. Numbers are written with full
// precision. Deep values whose own operator== compares every field (titles, transcripts,
// effect parameters, mask tracking) are written as their equality class: the index of
// the first equal value met in this test process, so two dumps agree exactly when the
// values are equal, also for fields added to those types later. Shared sample lists are
// written by content. Only the project's font-file cache is left out: it is derived from
// the media and filled lazily.

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "framework/core/Unicode.h"
#include "project/Project.h"

namespace mt::project::testing {

struct DumpOptions {
  bool idCounter = true;
};

// The index of the first value equal to `value` seen so far in this process (tests run
// on one thread). Equal values give equal indices in every dump.
template <typename T>
size_t EqualityClass(const T& value) {
  static std::vector<T> seen;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == value) return i;
  }
  seen.push_back(value);
  return seen.size() - 1;
}

class ProjectDumper {
 public:
  explicit ProjectDumper(DumpOptions options) : options_(options) { out_ << std::setprecision(17); }

  std::string Dump(const Project& p) {
    Line("project");
    F("name", p.Name());
    F("path", p.Path().native());
    F("fileState", p.FileState().path + "|" + std::to_string(p.FileState().size) + "|" +
                       std::to_string(p.FileState().hash) + "|" + std::to_string(p.FileState().observed));
    if (options_.idCounter) F("idCounter", p.IdCounter());
    F("active", p.ActiveSequenceId());
    F("modified", p.Modified());
    for (size_t i = 0; i < p.Media().size(); ++i) Media(*p.Media()[i], p, i);
    for (const Bin& bin : p.Bins()) BinLine(bin);
    for (const GraphicDefinition& d : p.GraphicDefinitions()) {
      Line("graphicDefinition");
      F("id", d.id);
      F("preset", d.presetId);
      F("version", d.presetVersion);
      F("hash", d.sourceHash);
      F("duration", d.defaultDuration);
      F("name", d.name);
      F("canvas", std::to_string(d.canvasWidth) + "x" + std::to_string(d.canvasHeight));
      F("nodes", d.nodes.size());
      F("bindings", d.bindings.size());
      F("sounds", d.sounds.size());
      F("fonts", d.fonts.size());
      for (const GraphicParameter& parameter : d.parameters) {
        out_ << " parameter=" << parameter.id << ":" << static_cast<int>(parameter.type);
        GraphicValue(parameter.defaultValue);
      }
    }
    for (const CaptionStyle& s : p.CaptionStyles()) {
      Line("captionStyle");
      F("id", s.id);
      F("name", s.name);
      F("preset", s.builtIn);
    }
    for (const Sequence& s : p.Sequences()) SequenceLines(s);
    return out_.str();
  }

  std::string DumpClip(const Clip& c) {
    ClipLines(c);
    return out_.str();
  }

 private:
  void Line(const char* kind) { out_ << "\n" << kind << ":"; }
  void F(const char* name, const std::wstring& v) { out_ << " " << name << "=" << zk::ToUtf8(v); }
  void F(const char* name, const std::string& v) { out_ << " " << name << "=" << v; }
  void F(const char* name, const char* v) { out_ << " " << name << "=" << v; }
  void F(const char* name, bool v) { out_ << " " << name << "=" << (v ? 1 : 0); }
  void F(const char* name, double v) { out_ << " " << name << "=" << v; }
  void F(const char* name, float v) { out_ << " " << name << "=" << v; }
  template <typename T>
  requires std::is_integral_v<T>
  void F(const char* name, T v) { out_ << " " << name << "=" << +v; }
  template <typename E>
  requires std::is_enum_v<E>
  void F(const char* name, E v) { out_ << " " << name << "=" << static_cast<int64_t>(v); }
  void F(const char* name, zk::Rational r) { out_ << " " << name << "=" << r.num << "/" << r.den; }
  void F(const char* name, const zk::Color& c) {
    out_ << " " << name << "=" << c.r << "," << c.g << "," << c.b << "," << c.a;
  }
  void F(const char* name, const zk::Curve& c) {
    out_ << " " << name << "=";
    if (c.keys.empty()) {
      out_ << c.constant;
      return;
    }
    out_ << "[";
    for (const zk::Keyframe& k : c.keys) {
      out_ << k.time << ":" << k.value << ":" << static_cast<int>(k.interpolation) << ":" << k.outHandleX << ":"
           << k.outHandleY << ":" << k.inHandleX << ":" << k.inHandleY << ";";
    }
    out_ << "]";
  }
  template <typename T>
  requires std::is_arithmetic_v<T>
  void F(const char* name, const std::vector<T>& values) {
    out_ << " " << name << "=[";
    for (const T& v : values) out_ << +v << ",";
    out_ << "]";
  }
  void F(const char* name, const std::vector<std::wstring>& values) {
    out_ << " " << name << "=[";
    for (const std::wstring& v : values) out_ << zk::ToUtf8(v) << "|";
    out_ << "]";
  }
  void F(const char* name, const std::map<std::wstring, zk::Curve>& curves) {
    out_ << " " << name << "={";
    for (const auto& [key, curve] : curves) F(zk::ToUtf8(key).c_str(), curve);
    out_ << " }";
  }
  template <typename T>
  void Class(const char* name, const T& value) {
    out_ << " " << name << "=#" << EqualityClass(value);
  }
  void Params(const char* name, const std::vector<EffectParam>& params) {
    out_ << " " << name << "={";
    for (const EffectParam& p : params) {
      out_ << " " << zk::ToUtf8(p.Name());
      F("v", p.value);
      Class("all", p);
    }
    out_ << " }";
  }
  void ColorInfoField(const char* name, const ColorInfo& c) {
    out_ << " " << name << "=" << +c.matrix << "/" << +c.range << "/" << +c.transfer << "/" << +c.primaries << "/"
         << +c.bitDepth;
  }

  void Media(const MediaItem& m, const Project& p, size_t position) {
    Line("media");
    F("id", m.id);
    const auto at = p.MediaIdPositions().find(m.id);
    F("indexed", at != p.MediaIdPositions().end() && at->second == position);
    F("pathIndexed", p.MediaIndexByPath(m.path) != Project::kNoPosition);
    F("sound", m.bundledSoundId);
    F("path", m.path.native());
    F("name", m.name);
    F("fileName", m.fileName);
    F("relative", m.relativePath.native());
    F("identity", std::to_string(m.identityHigh) + "/" + std::to_string(m.identityLow));
    F("size", m.fileSize);
    F("stamps", std::to_string(m.sourceWriteStamp) + "/" + std::to_string(m.sourceChangeStamp));
    F("duration", m.duration);
    F("videoDuration", m.videoDuration);
    F("rate", m.frameRate);
    F("w", m.width);
    F("h", m.height);
    F("streams", std::to_string(m.videoStreams) + "/" + std::to_string(m.audioStreams));
    F("sampleRate", m.sampleRate);
    F("channels", m.channelCount);
    F("codec", m.codec);
    F("pixelFormat", m.pixelFormat);
    F("bitDepth", m.videoBitDepth);
    F("profile", std::to_string(m.codecProfile) + "/" + std::to_string(m.codecLevel));
    F("still", m.stillImage);
    F("animated", m.animatedImage);
    F("loops", m.animatedImageLoopCount);
    F("fonts", m.fontFamilies);
    F("aspect", m.pixelAspect);
    F("fieldOrder", m.fieldOrder);
    F("alpha", m.alphaMode);
    F("rotation", m.rotationDegrees);
    const MediaInterpretation& i = m.interpretation;
    F("interpretation", i.frameRate);
    F("interpretedAspect", i.pixelAspect);
    out_ << "/" << static_cast<int>(i.fieldOrder) << "/" << static_cast<int>(i.alpha) << "/"
         << static_cast<int>(i.rotation) << "/" << static_cast<int>(i.audioChannels) << "/" << i.audioStreamIndex;
    F("geometryKnown", m.geometryKnown);
    ColorInfoField("color", m.color);
    ColorInfoField("colorOverride", m.colorOverride);
    const MediaMetadata& meta = m.metadata;
    F("metadata", meta.title + L"|" + meta.creator + L"|" + meta.description + L"|" + meta.rights + L"|" + meta.date +
                      L"|" + meta.keywords);
    F("offline", m.offline);
    F("offlineReason", m.offlineReason);
    F("softwareDecode", m.softwareDecodeOnly);
    F("label", m.labelColor);
    F("poster", m.posterFrame);
    F("optimized", m.optimizedPath.native());
    F("optimizedState", m.optimizedState);
    F("optimizedSize", std::to_string(m.optimizedWidth) + "x" + std::to_string(m.optimizedHeight));
    F("optimizedCodec", m.optimizedCodec);
    F("optimizedError", m.optimizedError);
    F("beats", m.beats.present);
    F("beatTicks", m.beats.ticks);
    F("bpm", m.beats.bpm);
    F("beatConfidence", m.beats.confidence);
    F("beatStream", m.beats.streamIndex);
    F("stabilize", m.stabilize.present);
    F("stabilizeTicks", m.stabilize.ticks);
    F("stabilizeX", m.stabilize.x);
    F("stabilizeY", m.stabilize.y);
    F("stabilizeStream", m.stabilize.streamIndex);
    F("scenes", m.sceneColors.present);
    out_ << " sceneRuns=";
    for (const SceneColorRun& r : m.sceneColors.runs) {
      out_ << +r.red << "," << +r.green << "," << +r.blue << "+" << r.duration << ";";
    }
    F("sceneInterval", m.sceneColors.sampleInterval);
    F("sceneStream", m.sceneColors.streamIndex);
    for (const MediaTrackedTarget& t : m.trackedTargets) {
      out_ << " target=" << t.version << "/" << t.id << "/" << zk::ToUtf8(t.name) << "/" << t.streamIndex << "/"
           << t.frameRate.num << ":" << t.frameRate.den << "/" << t.rangeStart << "/" << t.frameCount << "/"
           << t.seedTime << "/" << t.seedX << "," << t.seedY << "," << t.seedWidth << "," << t.seedHeight << "/"
           << t.analyzedWidth << "x" << t.analyzedHeight << "/" << t.identityHigh << ":" << t.identityLow
           << " samples=";
      if (t.samples) {
        for (const TrackedTargetSample& s : *t.samples) {
          out_ << s.x << "," << s.y << "," << +s.found << "," << +s.flags << ";";
        }
      } else {
        out_ << "none";
      }
    }
    F("stabilization", m.stabilizationState);
    if (m.stabilization) {
      const MediaStabilization& s = *m.stabilization;
      out_ << " stabilizationData=" << s.version << "/" << static_cast<int>(s.model) << "/" << s.streamIndex << "/"
           << s.frameRate.num << ":" << s.frameRate.den << "/" << s.frameCount << "/" << s.analyzedWidth << "x"
           << s.analyzedHeight << "/" << s.identityHigh << ":" << s.identityLow << " samples=";
      if (s.samples) {
        for (const StabilizationSample& x : *s.samples) {
          out_ << x.motionX << "," << x.motionY << "," << x.motionA << "," << x.motionB << "," << +x.flags << ";";
        }
      } else {
        out_ << "none";
      }
    }
    F("stabilizationMessage", m.stabilizationMessage);
    F("extracted", m.extracted);
    F("origin", std::to_string(m.originMediaId) + "/" + std::to_string(m.originClipId) + "/" +
                    std::to_string(m.originSourceIn) + "/" + std::to_string(m.originSourceOut) + "/" +
                    std::to_string(m.extractStart) + "/" + std::to_string(m.handleTicks) + "/" +
                    std::to_string(m.originStreamIndex));
  }

  void BinLine(const Bin& b) {
    Line("bin");
    F("id", b.id);
    F("name", b.name);
    F("parent", b.parentId);
    F("media", b.mediaIds);
    F("sequences", b.sequenceIds);
    F("children", b.childBinIds);
    F("icons", b.iconOrder);
    F("manual", b.manualIconOrder);
    out_ << " freeform=";
    for (const FreeformItemPlacement& i : b.freeformItems) {
      out_ << i.itemId << "@" << i.x << "," << i.y << "#" << static_cast<int>(i.size) << ";";
    }
    for (const FreeformLayout& l : b.freeformLayouts) {
      out_ << " layout=" << zk::ToUtf8(l.name) << ":";
      for (const FreeformItemPlacement& i : l.items) {
        out_ << i.itemId << "@" << i.x << "," << i.y << "#" << static_cast<int>(i.size) << ";";
      }
    }
    F("activeLayout", b.activeFreeformLayout);
  }

  void SequenceLines(const Sequence& s) {
    const Sequence::Data& d = s.Read();
    Line("sequence");
    F("id", d.id);
    F("name", d.settings.name);
    F("rate", d.settings.frameRate);
    F("w", d.settings.width);
    F("h", d.settings.height);
    F("aspect", d.settings.pixelAspect);
    F("sampleRate", d.settings.sampleRate);
    F("channels", d.settings.channelCount);
    F("blend", d.settings.blendSpace);
    F("divisors", std::to_string(d.settings.previewDivisor) + "/" + std::to_string(d.settings.pausedDivisor));
    F("kind", d.kind);
    F("activeTracks", std::to_string(d.activeVideoTrack) + "/" + std::to_string(d.activeTranscriptTrack) + "/" +
                          std::to_string(d.activeAudioTrack));
    F("locale", d.transcriptLocale);
    F("captions", std::to_string(d.captions.enabled) + "/" + std::to_string(d.captions.sourceTrack) + "/" +
                      std::to_string(d.captions.style));
    F("rules", d.readingRules.has_value());
    if (d.readingRules) {
      const TranscriptRules& r = *d.readingRules;
      out_ << "=" << r.charsPerLine << "/" << r.maxLines << "/" << r.minDuration << "/" << r.maxDuration << "/"
           << r.minGap << "/" << r.charsPerSecond;
    }
    F("playhead", d.playhead);
    F("marks", std::to_string(d.inPoint) + ".." + std::to_string(d.outPoint));
    F("workArea", std::to_string(d.workAreaIn) + ".." + std::to_string(d.workAreaOut));
    F("selection", d.selection);
    for (const Marker& m : s.Markers()) {
      Line("marker");
      F("id", m.id);
      F("time", m.time);
      F("duration", m.duration);
      F("name", m.name);
      F("comment", m.comment);
      F("color", m.color);
      F("kind", m.kind);
    }
    for (const TranscriptGroup& g : s.TranscriptGroups()) {
      Line("group");
      F("id", g.id);
      F("name", g.name);
      F("color", g.color);
      F("collapsed", g.collapsed);
      F("range", std::to_string(g.start) + ".." + std::to_string(g.end));
    }
    for (const Track* t : s.AllTracks()) TrackLines(*t);
  }

  void TrackLines(const Track& t) {
    const Track::Data& d = t.Read();
    Line("track");
    F("id", d.id);
    F("kind", d.kind);
    F("name", d.name);
    F("flags", std::string() + (d.enabled ? "e" : "-") + (d.locked ? "l" : "-") + (d.syncLocked ? "s" : "-") +
                   (d.muted ? "m" : "-") + (d.soloed ? "o" : "-") + (d.targeted ? "t" : "-") +
                   (d.showSceneColors ? "c" : "-"));
    F("height", d.height);
    bool indexed = true;
    for (size_t i = 0; i < t.Clips().size(); ++i) {
      indexed = indexed && t.IndexOf(t.Clips()[i]->id) == static_cast<int32_t>(i);
    }
    F("indexed", indexed);
    for (const Track::ClipPtr& c : t.Clips()) ClipLines(*c);
    for (const Transition& x : t.Transitions()) {
      Line("transition");
      F("id", x.id);
      F("type", x.type);
      F("cut", x.cutPoint);
      F("duration", x.duration);
      F("alignment", x.alignment);
      F("clips", std::to_string(x.outgoingClipId) + ">" + std::to_string(x.incomingClipId));
      F("package", x.package);
      F("packageVersion", x.packageVersion);
      F("seed", x.packageSeed);
      F("sound", x.soundId + "/" + std::to_string(x.soundMediaId));
      F("freeze", x.freeze);
      F("phase", x.freezePhase);
      Params("params", x.params);
    }
  }

  void Curves(const char* name, const zk::Curve& a, const zk::Curve& b) {
    out_ << " " << name << ":";
    F("x", a);
    F("y", b);
  }

  void GraphicValue(const GraphicParameterValue& v) {
    F("type", v.type);
    F("text", v.text);
    F("number", v.number);
    F("red", v.color.red);
    F("green", v.color.green);
    F("blue", v.color.blue);
    F("alpha", v.color.alpha);
    F("toggle", v.toggle);
    F("choice", v.choice);
    Curves("point", v.x, v.y);
    F("soundId", v.sound);
    F("media", v.mediaId);
    F("sourceIn", v.sourceIn);
    F("sourceOut", v.sourceOut);
  }

  void MotionFields(const Motion& m) {
    F("scaleMode", m.scaleMode);
    F("scaleFilter", m.scaleFilter);
    F("background", m.background);
    F("x", m.positionX);
    F("y", m.positionY);
    out_ << " spatial=";
    for (const SpatialPositionKey& k : m.positionSpatial) {
      out_ << k.time << ":" << static_cast<int>(k.interpolation) << ":" << k.outTangentX << ":" << k.outTangentY << ":"
           << k.inTangentX << ":" << k.inTangentY << ";";
    }
    F("spatialAspect", m.positionSpatialAspect);
    F("scale", m.scale);
    F("scaleWidth", m.scaleWidth);
    F("uniform", m.uniformScale);
    F("rotation", m.rotation);
    F("anchorX", m.anchorX);
    F("anchorY", m.anchorY);
    const UvTransform& uv = m.uv;
    F("uv", uv.enabled);
    F("offsetU", uv.offsetU);
    F("offsetV", uv.offsetV);
    F("velocityU", uv.velocityU);
    F("velocityV", uv.velocityV);
    F("tileU", uv.tileU);
    F("tileV", uv.tileV);
    F("uvRotation", uv.rotation);
    F("wrap", uv.wrap);
  }

  void ClipLines(const Clip& c) {
    const ClipExtras& x = c.Extras();
    Line("clip");
    F("id", c.id);
    F("kind", c.kind);
    F("source", c.sourceId);
    F("stream", c.streamIndex);
    F("nestedDuration", x.nestedSourceDuration);
    F("fontMedia", x.title.fontMediaId);
    Class("title", x.title);
    Class("transcript", x.transcript);
    F("words", x.transcript.words.size());
    F("graphic", std::to_string(x.graphic.definitionId) + "+" + std::to_string(x.graphic.syncOffset));
    F("backdrop", x.backdrop.type);
    Params("backdropParams", x.backdrop.params);
    Params("particle", x.particle.params);
    F("caption", std::to_string(x.caption.transcriptClip) + "/" + std::to_string(x.caption.style));
    F("blank", x.blankColor);
    F("in", c.sourceIn);
    F("out", c.sourceOut);
    F("start", c.timelineStart);
    F("duration", c.timelineDuration);
    F("speed", c.speed.rate);
    F("reverse", c.speed.reverse);
    F("pitch", c.speed.preservePitch);
    F("cycle", std::to_string(c.animatedImage.cycleStart) + "+" + std::to_string(c.animatedImage.cycleDuration) + "x" +
                   std::to_string(c.animatedImage.playCount) + (c.animatedImage.pingPong ? "p" : "-"));
    F("freeze", std::to_string(c.freezeFrame) + "@" + std::to_string(c.freezeSourceTick));
    F("link", c.linkGroupId);
    F("group", c.groupId);
    F("onTrack", std::string() + (x.nestedAudioOnTrack ? "n" : "-") + (x.graphicAudioOnTrack ? "g" : "-"));
    F("cue", x.graphicCueId);
    F("host", x.graphicHostId);
    F("enabled", c.enabled);
    F("beats", x.showBeats);
    F("name", c.name);
    F("label", c.labelColor);
    F("opacity", c.opacity);
    F("blend", c.blendMode);
    F("cropLeft", c.crop.left);
    F("cropTop", c.crop.top);
    F("cropRight", c.crop.right);
    F("cropBottom", c.crop.bottom);
    F("gain", c.audio.gainDb);
    F("pan", c.audio.pan);
    F("channelLevels", c.audio.channelLevels);
    F("alphaMask", c.alphaMaskId);
    F("fades", std::to_string(c.fadeIn) + "/" + std::to_string(c.fadeOut) + "/" + std::to_string(c.fadeInOffset) + "/" +
                   std::to_string(c.fadeOutBeyond));
    Line("  motion");
    MotionFields(c.motion);
    for (const GraphicParameterOverride& o : x.graphic.overrides) {
      Line("  graphicOverride");
      F("parameter", o.parameterId);
      GraphicValue(o.value);
    }
    for (const Effect& e : c.effects) {
      Line("  effect");
      F("id", e.id);
      F("type", e.type);
      F("enabled", e.enabled);
      F("mask", e.maskId);
      F("maskInverted", e.maskInverted);
      F("denoiseProfile", e.denoiseProfile != nullptr);
      Params("params", e.params);
    }
    for (const Mask& m : c.masks) {
      Line("  mask");
      F("id", m.id);
      F("name", m.name);
      F("flags", std::string() + (m.enabled ? "e" : "-") + (m.antialias ? "a" : "-") + (m.invert ? "i" : "-"));
      F("falloff", m.falloff);
      F("direction", m.direction);
      F("feather", m.feather);
      F("expand", m.expand);
      F("opacity", m.opacity);
      F("threshold", m.threshold);
      F("options", m.optionCurves);
      for (const MaskContour& contour : m.contours) {
        Line("    contour");
        F("id", contour.id);
        F("shape", contour.shape);
        F("combine", contour.combine);
        F("enabled", contour.enabled);
        F("x", contour.x);
        F("y", contour.y);
        F("width", contour.width);
        F("height", contour.height);
        F("rotation", contour.rotation);
        F("brush", contour.brushSize);
        F("opacity", contour.opacity);
        F("blur", contour.blur);
        F("options", contour.optionCurves);
        F("scoreSize", std::to_string(contour.scoreWidth) + "x" + std::to_string(contour.scoreHeight));
        F("scores", contour.scores);
        F("analyzed", contour.analyzedSourceTime);
        F("model", contour.model);
        Class("tracking", contour.tracking);
        for (const MaskPoint& point : contour.points) {
          out_ << " point=" << point.id;
          Curves("at", point.x, point.y);
          Curves("in", point.inX, point.inY);
          Curves("out", point.outX, point.outY);
        }
      }
    }
  }

  DumpOptions options_;
  std::ostringstream out_;
};

inline std::string DumpProject(const Project& project, DumpOptions options = {}) {
  return ProjectDumper(options).Dump(project);
}

// The lines of one clip (with its motion, effects and masks), as DumpProject writes them.
inline std::string DumpClip(const Clip& clip) {
  return ProjectDumper({}).DumpClip(clip);
}

}  // namespace mt::project::testing
