#include "engine/export/ExportRequestBuilder.h"

#include "framework/core/Unicode.h"
#include "project/exporting/ExportDisplayNames.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"
#include "support/TestProject.h"

#include <functional>
#include <string>

namespace mt::engine {
namespace {

using project::PreflightCode;
using project::testing::F;

project::RenderSettings ValidSettings() {
  project::RenderSettings s;
  s.version = project::kCurrentRenderSettingsVersion;
  return s;
}

// One sequence of 50 frames over media 1 (online, with a path) at 1920 x 1080, 25 fps.
struct Fixture {
  project::Project project;
  uint64_t sequenceId = 0;
  Fixture() {
    project::testing::AddTestMedia(project, 1, "/media/a.mov");
    project::testing::SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(50), 0, 1);
    project::Sequence s = b.Build();
    s.Write().workAreaIn = F(10);
    s.Write().workAreaOut = F(20);
    sequenceId = project::testing::AddTestSequence(project, std::move(s));
  }
  ExportRequestOptions Options() const {
    ExportRequestOptions o;
    o.sequenceId = sequenceId;
    o.outputPath = "/out/film.mp4";
    o.settings = ValidSettings();
    return o;
  }
};

TEST(ExportRequestBuilder, ChecksRunInTheirOrder) {
  Fixture fx;
  const std::wstring range =
      L"Set an export range that starts and ends within the sequence, with the end after the start.";
  const std::wstring level = L"Vuzer level " + project::VideoLevelDisplayName(project::ExportVideoCodec::H264, 30) +
                             L" cannot carry the resolved output size, frame rate, profile, and bitrate.";
  struct Case {
    const char* name;
    std::function<void(Fixture&, ExportRequestOptions&)> change;
    PreflightCode code;
    std::wstring message;
  };
  const Case cases[] = {
      {"a missing sequence before an empty output path",
       [](Fixture&, ExportRequestOptions& o) {
         o.sequenceId = 999;
         o.outputPath.clear();
       },
       PreflightCode::NoSequence, L"That sequence is not in the project."},
      {"an empty sequence",
       [](Fixture& f, ExportRequestOptions& o) {
         project::testing::SequenceBuilder b(zk::Rational{25, 1}, 7000);
         b.Video(L"V1");
         o.sequenceId = project::testing::AddTestSequence(f.project, b.Build());
         o.outputPath.clear();
       },
       PreflightCode::EmptySequence, L"The sequence has nothing to export."},
      {"no output path", [](Fixture&, ExportRequestOptions& o) { o.outputPath.clear(); }, PreflightCode::NoDestination,
       L"An export needs an output path."},
      {"a range past the end, before invalid settings",
       [](Fixture&, ExportRequestOptions& o) {
         o.rangeEnd = F(50) + 1;
         o.settings.version = 0;
       },
       PreflightCode::SettingsInvalid, range},
      {"a negative range start", [](Fixture&, ExportRequestOptions& o) { o.rangeStart = -1; },
       PreflightCode::SettingsInvalid, range},
      {"a range ending before it starts",
       [](Fixture&, ExportRequestOptions& o) {
         o.rangeStart = F(5);
         o.rangeEnd = F(4);
       },
       PreflightCode::SettingsInvalid, range},
      {"a level refusal before missing transcript cues",
       [](Fixture&, ExportRequestOptions& o) {
         o.settings.videoLevel = 30;
         o.settings.caption.exportMode = project::CaptionExportMode::Sidecar;
         o.settings.caption.useProjectTranscript = true;
       },
       PreflightCode::SettingsInvalid, level},
      {"no transcript cues",
       [](Fixture&, ExportRequestOptions& o) {
         o.settings.caption.exportMode = project::CaptionExportMode::Sidecar;
         o.settings.caption.useProjectTranscript = true;
       },
       PreflightCode::SettingsInvalid, L"The sequence has no transcript cues to export."},
      {"media findings last",
       [](Fixture& f, ExportRequestOptions&) {
         f.project.MutableMediaList().clear();
         f.project.RebuildMediaIndices();
       },
       PreflightCode::MediaMissing,
       L"1 clip reads something the project no longer holds: Clip 1002. Replace or remove it in the timeline, then "
       L"export again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ExportRequestOptions o = f.Options();
    c.change(f, o);
    const ExportRequestResult result = BuildExportRequest(f.project, o);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(zk::ToUtf8(result.message), zk::ToUtf8(c.message));
    EXPECT_EQ(result.request.sequenceId, 0u);  // a default request
  }
}

TEST(ExportRequestBuilder, RangesAndTheRequestItBuilds) {
  Fixture fx;
  struct Case {
    const char* name;
    int64_t start, end;
    bool workArea;
    bool ok;
    int64_t wantStart, wantEnd;
  };
  const Case cases[] = {
      {"no range", 0, 0, false, true, 0, 0},
      {"the whole sequence", 0, F(50), false, true, 0, F(50)},
      {"one tick past the end", 0, F(50) + 1, false, false, 0, 0},
      {"the work area when no range is given", 0, 0, true, true, F(10), F(20)},
      {"a given range wins over the work area", F(1), F(2), true, true, F(1), F(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRequestOptions o = fx.Options();
    o.rangeStart = c.start;
    o.rangeEnd = c.end;
    o.rangeFromWorkArea = c.workArea;
    const ExportRequestResult result = BuildExportRequest(fx.project, o);
    ASSERT_EQ(result.ok, c.ok) << zk::ToUtf8(result.message);
    if (!c.ok) continue;
    EXPECT_EQ(result.code, PreflightCode::Ok);
    EXPECT_EQ(result.request.rangeStart, c.wantStart);
    EXPECT_EQ(result.request.rangeEnd, c.wantEnd);
  }

  ExportRequestOptions o = fx.Options();
  o.requireHardwareEncode = true;
  o.settings.exportAudio = false;
  o.settings.videoEncodingPerformance = project::VideoEncodingPerformance::Software;
  o.settings.gifColors = 256;
  ExportRequestResult result = BuildExportRequest(fx.project, o);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.request.sequenceId, fx.sequenceId);
  EXPECT_EQ(result.request.outputPath, "/out/film.mp4");
  EXPECT_TRUE(result.request.requireHardwareEncode);
  EXPECT_EQ(result.request.audioCodec, project::ExportAudioCodec::None);
  EXPECT_FALSE(result.request.allowHardwareEncode);
  EXPECT_TRUE(result.request.referenceGraphics);
  EXPECT_NE(result.request.project.DataIdentity(), fx.project.DataIdentity());  // a private snapshot

  // Without video no level is checked, whatever the level.
  o = fx.Options();
  o.settings.videoLevel = 30;
  EXPECT_FALSE(BuildExportRequest(fx.project, o).ok);
  o.settings.exportVideo = false;
  result = BuildExportRequest(fx.project, o);
  EXPECT_TRUE(result.ok) << zk::ToUtf8(result.message);
  EXPECT_EQ(result.request.videoCodec, project::ExportVideoCodec::None);
}

TEST(ExportRequestBuilder, ALutThatCannotBeLoadedFailsTheBuild) {
  Fixture fx;
  zk::test::TempDir temp("vu-request-lut");
  ExportRequestOptions o = fx.Options();
  o.settings.outputLook.enabled = true;
  o.settings.outputLook.source = project::OutputLookSource::CubeFile;
  o.settings.outputLook.lutPath = temp.path() / "missing.cube";
  std::string loader;
  zk::look::CubeLut unused;
  ASSERT_FALSE(zk::look::LoadCubeLut(o.settings.outputLook.lutPath, &unused, &loader));
  ExportRequestResult result = BuildExportRequest(fx.project, o);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, PreflightCode::SettingsInvalid);
  EXPECT_EQ(zk::ToUtf8(result.message), "Export settings are invalid: The applied LUT could not be loaded: " + loader);

  zk::test::WriteText(temp.path() / "ok.cube",
                      "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
  o.settings.outputLook.lutPath = temp.path() / "ok.cube";
  result = BuildExportRequest(fx.project, o);
  ASSERT_TRUE(result.ok) << zk::ToUtf8(result.message);
  ASSERT_NE(result.request.outputLookLut, nullptr);
}

TEST(ExportRequestBuilder, ApplyRenderSettings) {
  std::string error = "untouched";
  EXPECT_FALSE(ApplyRenderSettings(ValidSettings(), nullptr, &error));
  EXPECT_EQ(error, "No export request destination was provided.");
  ExportRequest request;
  request.outputWidth = 77;
  project::RenderSettings invalid;  // version 0
  EXPECT_FALSE(ApplyRenderSettings(invalid, &request, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(request.outputWidth, 77);  // untouched
  project::RenderSettings s = ValidSettings();
  s.outputWidth = 1280;
  s.outputHeight = 720;
  s.exportAudio = false;
  s.gifLoop = -1;
  s.gifColors = 16;
  error = "untouched";
  ASSERT_TRUE(ApplyRenderSettings(s, &request, &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(request.outputWidth, 1280);
  EXPECT_EQ(request.audioCodec, project::ExportAudioCodec::None);
  EXPECT_TRUE(request.allowHardwareEncode);
  EXPECT_FALSE(request.referenceGraphics);
  EXPECT_EQ(request.gifLoop, -1);
  EXPECT_EQ(request.gifColors, 16);
}

TEST(ExportRequestBuilder, AnimatedGifEstimate) {
  EXPECT_EQ(EstimateAnimatedGifBytes(480, 270, {12, 1}, 2'540'160'000'000, 256), 11'975'040u);
  // Rate 0/0 and no duration: 12 frames of one second.
  EXPECT_EQ(EstimateAnimatedGifBytes(480, 270, {0, 0}, 0, 256), static_cast<uint64_t>(0.77 * 480 * 270 * 12));
  EXPECT_EQ(EstimateAnimatedGifBytes(0, -5, {1, 1}, 0, 1), static_cast<uint64_t>(0.22 + 0.55 * 2.0 / 256.0));
}

}  // namespace
}  // namespace mt::engine
