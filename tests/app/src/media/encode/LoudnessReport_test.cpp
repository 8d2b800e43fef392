#include "media/encode/LoudnessPass.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace mt::media {
namespace {

project::LoudnessSettings WithReport() {
  project::LoudnessSettings s;
  s.enabled = true;
  s.writeReport = true;
  return s;
}

TEST(LoudnessReport, SilentProgrammeReportIsWrittenBesideTheOutput) {
  zk::test::TempDir dir("vu-loudness-report");
  LoudnessReport report;  // what a pass whose meter said nothing returns
  report.sampleRate = 48000;
  report.channels = 2;
  report.sampleFrames = 96000;
  std::string error;
  ASSERT_TRUE(WriteLoudnessReportXml(dir / "film.mov", WithReport(), report, &error)) << error;
  std::ifstream in(dir / "film_LoudnessLog.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ZulLoudnessReport version=\"1\">\n"
            "  <OutputFile>film.mov</OutputFile>\n"
            "  <Standard>ATSC A/85</Standard>\n"
            "  <TargetLufs>-24.000</TargetLufs>\n"
            "  <IntegratedLufs>-99.000</IntegratedLufs>\n"
            "  <LoudnessRangeLu>0.000</LoudnessRangeLu>\n"
            "  <MaximumTruePeakDbtp>-99.000</MaximumTruePeakDbtp>\n"
            "  <SampleRate>48000</SampleRate>\n"
            "  <Channels>2</Channels>\n"
            "  <SampleFrames>96000</SampleFrames>\n"
            "</ZulLoudnessReport>\n");
}

TEST(LoudnessReport, FileNamesAreEscaped) {
  struct Case {
    const char* name;
    std::string file;
    std::string escaped;
  };
  const Case cases[] = {
      {"specials", "Tom & Jerry's <cut>.mov", "Tom &amp; Jerry&apos;s &lt;cut&gt;.mov"},
      {"quote", "a\"b.mov", "a&quot;b.mov"},
      {"control byte", "a\x01.mov", "a\xEF\xBF\xBD.mov"},
      {"tab kept, non-ASCII kept", "a\t\xC3\xA9.mov", "a\t\xC3\xA9.mov"},
  };
  for (const Case& c : cases) {
    const std::string xml = LoudnessReportXml(std::filesystem::path("/out") / c.file, WithReport(), LoudnessReport{});
    EXPECT_NE(xml.find("<OutputFile>" + c.escaped + "</OutputFile>"), std::string::npos) << c.name << "\n" << xml;
  }
}

TEST(LoudnessReport, RequestsWithoutReportOrOutputAreRefused) {
  zk::test::TempDir dir("vu-loudness-report");
  struct Case {
    const char* name;
    bool enabled, writeReport, hasPath;
  };
  for (const Case& c : {Case{"report off", true, false, true}, Case{"normalization off", false, true, true},
                        Case{"no output", true, true, false}}) {
    project::LoudnessSettings s = WithReport();
    s.enabled = c.enabled;
    s.writeReport = c.writeReport;
    std::string error;
    EXPECT_FALSE(WriteLoudnessReportXml(c.hasPath ? dir / "f.mov" : std::filesystem::path(), s, {}, &error)) << c.name;
    EXPECT_EQ(error, "The loudness report request is invalid.") << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A report folder that cannot be made fails the installation.
  project::LoudnessSettings s = WithReport();
  { std::ofstream(dir / "blocker") << "x"; }
  s.reportDirectory = dir / "blocker" / "reports";
  std::string error;
  EXPECT_FALSE(WriteLoudnessReportXml(dir / "f.mov", s, {}, &error));
  EXPECT_EQ(error, "The loudness report could not be installed.");
}

}  // namespace
}  // namespace mt::media
