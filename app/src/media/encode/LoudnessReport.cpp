#include "framework/core/Unicode.h"
#include "framework/core/XmlText.h"
#include "framework/platform/DurableFile.h"
#include "media/encode/LoudnessPass.h"
#include "project/exporting/ExportDisplayNames.h"
#include "project/exporting/OutputPaths.h"

#include <fstream>
#include <sstream>

namespace mt::media {

std::string LoudnessReportXml(const std::filesystem::path& outputPath, const project::LoudnessSettings& loudness,
                              const LoudnessReport& report) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(3);
  text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<ZulLoudnessReport version=\"1\">\n"
       << "  <OutputFile>" << zk::EscapeXml(outputPath.filename().string()) << "</OutputFile>\n"
       << "  <Standard>" << zk::ToUtf8(project::LoudnessStandardDisplayName(loudness.standard)) << "</Standard>\n"
       << "  <TargetLufs>" << report.targetLufs << "</TargetLufs>\n"
       << "  <IntegratedLufs>" << report.integratedLufs << "</IntegratedLufs>\n"
       << "  <LoudnessRangeLu>" << report.loudnessRangeLu << "</LoudnessRangeLu>\n"
       << "  <MaximumTruePeakDbtp>" << report.maximumTruePeakDbtp << "</MaximumTruePeakDbtp>\n"
       << "  <SampleRate>" << report.sampleRate << "</SampleRate>\n"
       << "  <Channels>" << report.channels << "</Channels>\n"
       << "  <SampleFrames>" << report.sampleFrames << "</SampleFrames>\n"
       << "</ZulLoudnessReport>\n";
  return text.str();
}

bool WriteLoudnessReportXml(const std::filesystem::path& outputPath, const project::LoudnessSettings& loudness,
                            const LoudnessReport& report, std::string* error) {
  if (outputPath.empty() || !loudness.enabled || !loudness.writeReport) {
    if (error) *error = "The loudness report request is invalid.";
    return false;
  }
  const std::string text = LoudnessReportXml(outputPath, loudness, report);
  const bool installed = zk::platform::CreateFileAtomically(
      project::LoudnessReportPath(outputPath, loudness), [&text](const std::filesystem::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        return static_cast<bool>(out);
      });
  if (!installed) {
    if (error) *error = "The loudness report could not be installed.";
    return false;
  }
  return true;
}

}  // namespace mt::media
