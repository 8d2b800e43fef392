#pragma once
// A canonical text dump of a whole project value for tests: two projects with the same
// dump hold the same document. One line per object, fields in declaration order, so a
// failing EXPECT_EQ on two dumps shows where they differ.
//
//   std::string before = DumpProject(project);
//   ... apply and undo ...
//   EXPECT_EQ(DumpProject(project), before);
//
// DumpOptions::idCounter = false leaves the id counter out (undo keeps drawn ids, so the
// counter legitimately differs after an undo). Media analyses are summarised by their
// sizes and present flags; everything a command can edit is written out.

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/Curve.h"
#include "core/Unicode.h"
#include "project/Project.h"

namespace mt::project::testing {

struct DumpOptions {
    bool idCounter = true;
};

class ProjectDumper {
public:
    explicit ProjectDumper(DumpOptions options) : options_(options) {}

    std::string Dump(const Project& p) {
        Line("project");
        F("name", p.Name());
        F("path", p.Path().string());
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
            F("duration", d.duration);
            F("parameters", d.parameters.size());
        }
        for (const CaptionStyle& s : p.CaptionStyles()) {
            Line("captionStyle");
            F("id", s.id);
            F("name", s.name);
            F("preset", s.isPreset);
        }
        for (const Sequence& s : p.Sequences()) SequenceLines(s);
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
    void F(const char* name, T v) {
        out_ << " " << name << "=" << +v;
    }
    template <typename E>
        requires std::is_enum_v<E>
    void F(const char* name, E v) {
        out_ << " " << name << "=" << static_cast<int64_t>(v);
    }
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
    void F(const char* name, const std::vector<uint64_t>& ids) {
        out_ << " " << name << "=[";
        for (uint64_t id : ids) out_ << id << ",";
        out_ << "]";
    }

    void Media(const MediaItem& m, const Project& p, size_t position) {
        Line("media");
        F("id", m.id);
        const auto at = p.MediaIdPositions().find(m.id);
        F("indexed", at != p.MediaIdPositions().end() && at->second == position);
        F("pathIndexed", p.MediaIndexByPath(m.path) != Project::kNoPosition);
        F("sound", m.bundledSoundId);
        F("path", m.path.string());
        F("name", m.name);
        F("fileName", m.fileName);
        F("relative", m.relativePath.string());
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
        F("still", m.stillImage);
        F("aspect", m.pixelAspect);
        F("fieldOrder", m.fieldOrder);
        F("alpha", m.alphaMode);
        F("rotation", m.rotationDegrees);
        F("geometryKnown", m.geometryKnown);
        F("interpretation", m.interpretation.frameRate);
        F("offline", m.offline);
        F("offlineReason", m.offlineReason);
        F("label", m.labelColor);
        F("poster", m.posterFrame);
        F("optimized", m.optimizedPath.string());
        F("optimizedState", m.optimizedState);
        F("beats", m.beats.present ? m.beats.ticks.size() : size_t{0});
        F("scenes", m.sceneColors.present ? m.sceneColors.runs.size() : size_t{0});
        F("targets", m.trackedTargets.size());
        F("stabilization", m.stabilizationState);
        F("extracted", m.extracted);
        F("origin", std::to_string(m.originMediaId) + "/" + std::to_string(m.originClipId) + "/" +
                        std::to_string(m.originSourceIn) + "/" + std::to_string(m.originSourceOut));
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
            for (const FreeformItemPlacement& i : l.items) out_ << i.itemId << "@" << i.x << "," << i.y << ";";
        }
        F("activeLayout", b.activeFreeformLayout);
    }

    void SequenceLines(const Sequence& s) {
        const Sequence::Data& d = s.Read();
        Line("sequence");
        F("id", d.id);
        F("name", d.name);
        F("rate", d.frameRate);
        F("w", d.width);
        F("h", d.height);
        F("aspect", d.pixelAspect);
        F("sampleRate", d.sampleRate);
        F("channels", d.channelCount);
        F("blend", d.blendSpace);
        F("divisors", std::to_string(d.previewDivisor) + "/" + std::to_string(d.pausedDivisor));
        F("kind", d.kind);
        F("activeTracks", std::to_string(d.activeVideoTrack) + "/" + std::to_string(d.activeTranscriptTrack) + "/" +
                              std::to_string(d.activeAudioTrack));
        F("locale", d.transcriptLocale);
        F("captions", std::to_string(d.captions.enabled) + "/" + std::to_string(d.captions.sourceTrack) + "/" +
                          std::to_string(d.captions.style));
        F("rules", d.readingRules.has_value());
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
        F("indexed", t.Clips().empty() || t.IndexOf(t.Clips().back()->id) == static_cast<int32_t>(t.Clips().size() - 1));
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
            F("sound", x.soundId + "/" + std::to_string(x.soundMediaId));
            F("params", x.params.size());
        }
    }

    void ClipLines(const Clip& c) {
        Line("clip");
        F("id", c.id);
        F("kind", c.kind);
        F("source", c.sourceId);
        F("stream", c.streamIndex);
        F("nestedDuration", c.nestedSourceDuration);
        F("in", c.sourceIn);
        F("out", c.sourceOut);
        F("start", c.timelineStart);
        F("duration", c.timelineDuration);
        F("speed", c.speed.rate);
        F("reverse", c.speed.reverse);
        F("cycle", std::to_string(c.animatedImage.cycleStart) + "+" + std::to_string(c.animatedImage.cycleDuration));
        F("freeze", std::to_string(c.freezeFrame) + "@" + std::to_string(c.freezeSourceTick));
        F("link", c.linkGroupId);
        F("group", c.groupId);
        F("cue", c.graphicCueId);
        F("host", c.graphicHostId);
        F("enabled", c.enabled);
        F("name", c.name);
        F("label", c.labelColor);
        F("blank", c.blankColor);
        F("fontMedia", c.title.fontMediaId);
        F("caption", std::to_string(c.caption.transcriptClip) + "/" + std::to_string(c.caption.style));
        F("graphic", std::to_string(c.graphic.definitionId) + "+" + std::to_string(c.graphic.syncOffset) + "#" +
                         std::to_string(c.graphic.overrides.size()));
        F("words", c.transcript.words.size());
        F("opacity", c.opacity);
        F("blend", c.blendMode);
        F("x", c.motion.positionX);
        F("y", c.motion.positionY);
        F("scale", c.motion.scale);
        F("rotation", c.motion.rotation);
        F("anchor", c.motion.anchorX);
        F("gain", c.audio.gainDb);
        F("pan", c.audio.pan);
        F("crop", c.crop.left);
        F("alphaMask", c.alphaMaskId);
        F("fades", std::to_string(c.fadeIn) + "/" + std::to_string(c.fadeOut) + "/" + std::to_string(c.fadeInOffset) +
                       "/" + std::to_string(c.fadeOutBeyond));
        for (const Effect& e : c.effects) {
            Line("  effect");
            F("id", e.id);
            F("type", e.type);
            F("enabled", e.enabled);
            F("mask", e.maskId);
            for (const EffectParam& p : e.params) {
                out_ << " " << zk::ToUtf8(p.name) << "=";
                F("v", p.value);
                if (p.reference != 0 || p.referenceScope != 0) out_ << "@" << p.reference << "/" << p.referenceScope;
                if (!p.text.empty()) out_ << "'" << zk::ToUtf8(p.text) << "'";
            }
        }
        for (const Mask& m : c.masks) {
            Line("  mask");
            F("id", m.id);
            F("name", m.name);
            for (const MaskContour& contour : m.contours) {
                out_ << " contour=" << contour.id << ":";
                for (const MaskPoint& point : contour.points) out_ << point.id << ",";
            }
        }
    }

    DumpOptions options_;
    std::ostringstream out_;
};

inline std::string DumpProject(const Project& project, DumpOptions options = {}) {
    return ProjectDumper(options).Dump(project);
}

}  // namespace mt::project::testing
