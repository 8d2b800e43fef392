#include "project/exporting/CaptionSrtReader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/FileText.h"
#include "support/TempDir.h"

namespace mt::project {
namespace {

constexpr int64_t MS = zk::kTicksPerSecond / 1000;

TEST(CaptionSrtReader, ParsesLineEndingsBomNumbersAndEntities) {
  struct Case {
    const char* name;
    std::string text;
    CaptionTrack cues;
    SrtParseReport report;
  };
  const CaptionTrack two = {{1000 * MS, 3500 * MS, L"Hello there\nsecond line"}, {4000 * MS, 5000 * MS, L"A & <b>"}};
  const std::vector<Case> cases = {
      {"LF",
       "1\n00:00:01,000 --> 00:00:03,500\nHello there\nsecond line\n\n2\n00:00:04,000 --> 00:00:05,000\nA &amp; "
       "&lt;b&gt;\n",
       two,
       {2, 0}},
      {"CR LF with a byte order mark",
       "\xEF\xBB\xBF"
       "1\r\n00:00:01,000 --> 00:00:03,500\r\nHello there\r\nsecond line\r\n\r\n2\r\n00:00:04,000 --> "
       "00:00:05,000\r\nA &amp; &lt;b&gt;\r\n",
       two,
       {2, 0}},
      {"CR alone, no numbers, full stops, extra blank lines",
       "\r\r00:00:01.000 --> 00:00:03.500\rHello there\rsecond line\r\r\r00:00:04.000 --> 00:00:05.000 X1:0\rA & <b>",
       two,
       {2, 0}},
      {"a block without a time line and a reversed cue are skipped",
       "1\nnot a time\nword\n\n2\n00:00:05,000 --> 00:00:04,000\nback\n\n3\n00:00:01,000 --> 00:00:01,000\n\n",
       {{1000 * MS, 1000 * MS, L""}},
       {1, 2}},
      {"minutes past 59 are no time", "00:61:00,000 --> 00:62:00,000\nx\n", {}, {0, 1}},
      {"hours are not wrapped",
       "100:00:00,000 --> 100:00:01,000\nlate\n",
       {{360000000 * MS, 360001000 * MS, L"late"}},
       {1, 0}},
      {"non-ASCII text",
       "00:00:00,000 --> 00:00:01,000\n\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9\n",
       {{0, 1000 * MS, L"\u65E5\u672C \u00E9t\u00E9"}},
       {1, 0}},
      {"empty text", "", {}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SrtParseReport report;
    EXPECT_EQ(ParseSrt(c.text, &report), c.cues);
    EXPECT_EQ(report, c.report);
  }
}

// What the writer produces, the reader gives back (at whole milliseconds).
TEST(CaptionSrtReader, ReadsWhatFormatSrtWrites) {
  const CaptionTrack track = {{0, 1500 * MS, L"one & two"}, {2000 * MS, 4000 * MS, L"<three>\nfour"}};
  EXPECT_EQ(ParseSrt(FormatSrt(track)), track);
}

TEST(CaptionSrtReader, LoadRefusesWithOneSentence) {
  zk::test::TempDir dir{"srt-reader"};
  zk::test::WriteText(dir / "talk.vtt", "WEBVTT\n\n00:00.000 --> 00:01.000\nhi\n");
  zk::test::WriteText(dir / "vtt-inside.srt", "\xEF\xBB\xBFWEBVTT\n");
  zk::test::WriteText(dir / "empty.srt", "");
  zk::test::WriteText(dir / "huge.srt", std::string(kMaxSrtFileBytes + 1, 'a'));
  // Exactly at the limit: one cue whose text line is padded with spaces the reader trims.
  const std::string cue = "00:00:00,000 --> 00:00:01,000\nhi";
  zk::test::WriteText(dir / "limit.srt", cue + std::string(kMaxSrtFileBytes - cue.size(), ' '));
  struct Case {
    const char* file;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {"missing.srt", false, "The SubRip caption file does not exist."},
      {"talk.vtt", false, "WebVTT is not supported. Use SRT."},
      {"vtt-inside.srt", false, "WebVTT is not supported. Use SRT."},
      {"empty.srt", false, "The SubRip caption file is empty or larger than 16 MiB."},
      {"huge.srt", false, "The SubRip caption file is empty or larger than 16 MiB."},
      {"limit.srt", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CaptionTrack cues = {{1, 2, L"kept"}};
    std::string error;
    EXPECT_EQ(LoadSrtCaptions(dir / c.file, cues, &error), c.ok);
    EXPECT_EQ(error, c.error);
    if (c.ok) {
      EXPECT_EQ(cues, (CaptionTrack{{0, 1000 * MS, L"hi"}}));
    } else {
      EXPECT_EQ(cues, (CaptionTrack{{1, 2, L"kept"}})) << "a refusal leaves the cues alone";
    }
  }
}

}  // namespace
}  // namespace mt::project
