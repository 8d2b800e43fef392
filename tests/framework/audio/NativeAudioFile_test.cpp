// The native WAV / AIFF reader and writer: header bytes, limits, messages, and
// the write-then-read law over every format the writer produces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/audio/NativeAudioReader.h"
#include "framework/audio/NativeAudioWriter.h"
#include "support/TempDir.h"

#ifdef VU_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace zk::audio {
namespace {

constexpr const char* kUnsupported = "The WAV or AIFF structure or sample format is unsupported.";
constexpr const char* kInvalidFormat = "The native audio output format is invalid.";

using Bytes = std::vector<std::uint8_t>;

void Le(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Be(Bytes& b, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Id(Bytes& b, const char* id) {
  b.insert(b.end(), id, id + 4);
}

Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteAll(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A canonical PCM WAV: fmt (16 bytes), optional extra chunks, then data.
Bytes Wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& data,
          const Bytes& extra = {}) {
  Bytes b;
  Id(b, "RIFF");
  Le(b, 0, 4);
  Id(b, "WAVE");
  Id(b, "fmt ");
  Le(b, 16, 4);
  Le(b, tag, 2);
  Le(b, channels, 2);
  Le(b, rate, 4);
  Le(b, rate * channels * bits / 8, 4);
  Le(b, channels * bits / 8, 2);
  Le(b, bits, 2);
  b.insert(b.end(), extra.begin(), extra.end());
  Id(b, "data");
  Le(b, data.size(), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes AiffC(const char* compression, std::uint16_t channels, std::uint16_t bits, std::uint32_t frames,
            const Bytes& data) {
  Bytes b;
  Id(b, "FORM");
  Be(b, 0, 4);
  Id(b, "AIFC");
  Id(b, "COMM");
  Be(b, 22, 4);
  Be(b, channels, 2);
  Be(b, frames, 4);
  Be(b, bits, 2);
  const std::uint8_t rate48k[10] = {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), rate48k, rate48k + 10);
  Id(b, compression);
  Id(b, "SSND");
  Be(b, data.size() + 8, 4);
  Be(b, 0, 4);
  Be(b, 0, 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

struct ReaderFixture : ::testing::Test {
  zk::test::TempDir dir{"native-audio"};
  std::filesystem::path Put(const Bytes& b, const char* name = "in.wav") {
    WriteAll(dir / name, b);
    return dir / name;
  }
  std::vector<float> ReadFloats(NativeAudioReader& r) {
    std::vector<float> out(r.FrameCount() * r.Format().channels);
    EXPECT_EQ(r.ReadFrames(out.data(), r.FrameCount()), r.FrameCount());
    return out;
  }
};

TEST_F(ReaderFixture, RefusalsCarryTheirFixedTexts) {
  Bytes riff12;
  Id(riff12, "RIFF");
  Le(riff12, 4, 4);
  Id(riff12, "WAVE");
  Bytes eleven(riff12.begin(), riff12.begin() + 11);
  Bytes overlong = Wav(1, 1, 48000, 16, {});
  overlong[overlong.size() - 4] = 100;  // the data chunk claims more than the file holds
  Bytes partialFrame = Wav(1, 2, 48000, 16, Bytes(6, 0));
  Bytes badAlign = Wav(1, 2, 48000, 16, Bytes(8, 0));
  badAlign[32] = 3;
  Bytes rifx = Wav(1, 1, 48000, 16, Bytes(2, 0));
  rifx[3] = 'X';
  const struct {
    const char* name;
    Bytes bytes;
    const char* text;
  } cases[] = {
      {"eleven bytes", eleven, "The native audio file is missing or too short."},
      {"bare RIFF header", riff12, kUnsupported},
      {"data past the end", overlong, kUnsupported},
      {"trailing partial frame", partialFrame, kUnsupported},
      {"block align mismatch", badAlign, kUnsupported},
      {"RIFX", rifx, kUnsupported},
      {"12-bit PCM", Wav(1, 1, 48000, 12, Bytes(4, 0)), kUnsupported},
      {"65 channels", Wav(1, 65, 48000, 8, Bytes(65, 0)), kUnsupported},
      {"rate 0", Wav(1, 1, 0, 16, Bytes(2, 0)), kUnsupported},
      {"rate above 768000", Wav(1, 1, 768001, 16, Bytes(2, 0)), kUnsupported},
      {"ADPCM tag", Wav(2, 1, 48000, 16, Bytes(2, 0)), kUnsupported},
  };
  for (const auto& c : cases) {
    NativeAudioReader reader;
    EXPECT_FALSE(reader.Open(Put(c.bytes))) << c.name;
    EXPECT_EQ(reader.LastError(), c.text) << c.name;
    EXPECT_FALSE(reader.IsOpen()) << c.name;
  }
  NativeAudioReader reader;
  EXPECT_FALSE(reader.Open(dir / "absent.wav"));
  EXPECT_EQ(reader.LastError(), "The native audio file is missing or too short.");
}

TEST_F(ReaderFixture, OddListChunkNeedsItsPadByteAndIsPreserved) {
  Bytes list;
  Id(list, "LIST");
  Le(list, 3, 4);
  list.insert(list.end(), {'a', 'b', 'c'});
  Bytes withoutPad;
  {
    Bytes b = Wav(1, 1, 48000, 16, Bytes(4, 0));
    b.insert(b.end(), list.begin(), list.end());
    withoutPad = b;
  }
  NativeAudioReader reader;
  EXPECT_FALSE(reader.Open(Put(withoutPad)));
  EXPECT_EQ(reader.LastError(), kUnsupported);
  withoutPad.push_back(0);
  ASSERT_TRUE(reader.Open(Put(withoutPad))) << reader.LastError();
  ASSERT_EQ(reader.PreservedChunks().size(), 1u);
  EXPECT_EQ(std::string(reader.PreservedChunks()[0].id.data(), 4), "LIST");
  EXPECT_EQ(reader.PreservedChunks()[0].payload, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(reader.FrameCount(), 2u);
}

TEST_F(ReaderFixture, EightBitSamplesMapToTheirSignedValues) {
  NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(Put(Wav(1, 1, 8000, 8, Bytes{0, 128, 255, 0}))));
  const auto wav = ReadFloats(reader);
  EXPECT_EQ(wav, (std::vector<float>{-1.0f, 0.0f, 127.0f / 128.0f, -1.0f}));
  ASSERT_TRUE(reader.Open(Put(AiffC("NONE", 1, 8, 0, Bytes{0x80, 0x00, 0x7F, 0x00}), "in.aif")));
  EXPECT_EQ(reader.FrameCount(), 4u);  // COMM frame count 0 takes the SSND size
  EXPECT_EQ(ReadFloats(reader), (std::vector<float>{-1.0f, 0.0f, 127.0f / 128.0f, 0.0f}));
}

TEST_F(ReaderFixture, SowtAiffReadsTheSameAsLittleEndianWav) {
  Bytes le;
  for (int i = 0; i < 64; ++i) Le(le, static_cast<std::uint16_t>(static_cast<std::int16_t>(i * 997 - 30000)), 2);
  NativeAudioReader wav;
  NativeAudioReader aiff;
  ASSERT_TRUE(wav.Open(Put(Wav(1, 2, 48000, 16, le))));
  ASSERT_TRUE(aiff.Open(Put(AiffC("sowt", 2, 16, 32, le), "in.aifc"))) << aiff.LastError();
  EXPECT_EQ(aiff.Format().sampleRate, 48000u);
  EXPECT_EQ(ReadFloats(wav), ReadFloats(aiff));
  NativeAudioReader mismatch;
  EXPECT_FALSE(mismatch.Open(Put(AiffC("sowt", 2, 16, 31, le), "bad.aifc")));
  EXPECT_FALSE(mismatch.Open(Put(AiffC("ulaw", 2, 16, 32, le), "ulaw.aifc")));
}

TEST_F(ReaderFixture, ExtensibleSixChannel24BitOpensWhateverItsMask) {
  Bytes b;
  Id(b, "RIFF");
  Le(b, 0, 4);
  Id(b, "WAVE");
  Id(b, "fmt ");
  Le(b, 40, 4);
  Le(b, 0xFFFE, 2);
  Le(b, 6, 2);
  Le(b, 48000, 4);
  Le(b, 48000 * 18, 4);
  Le(b, 18, 2);
  Le(b, 24, 2);
  Le(b, 22, 2);
  Le(b, 24, 2);
  Le(b, 0xDEADBEEF, 4);  // an odd mask is not examined
  Le(b, 1, 2);
  for (int i = 0; i < 14; ++i) b.push_back(0);
  Id(b, "data");
  Le(b, 18, 4);
  for (int c = 0; c < 6; ++c) Le(b, c == 0 ? 0x800000u : 0x400000u, 3);
  NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(Put(b))) << reader.LastError();
  EXPECT_EQ(reader.Format().channels, 6);
  const auto f = ReadFloats(reader);
  EXPECT_EQ(f[0], -1.0f);
  EXPECT_EQ(f[1], 0.5f);
}

TEST_F(ReaderFixture, SeekToTheEndIsAllowedButNotBeyond) {
  NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(Put(Wav(1, 1, 48000, 16, Bytes(20, 0)))));
  EXPECT_TRUE(reader.SeekFrame(reader.FrameCount()));
  float x[4];
  EXPECT_EQ(reader.ReadFrames(x, 4), 0u);
  EXPECT_FALSE(reader.SeekFrame(reader.FrameCount() + 1));
  EXPECT_TRUE(reader.SeekFrame(7));
  EXPECT_EQ(reader.ReadFrames(x, 4), 3u);
  EXPECT_EQ(reader.ReadFrames(nullptr, 4), 0u);
}

TEST_F(ReaderFixture, OversizedUnknownChunkIsRefusedNotAllocated) {
  // The header claims a chunk past the 64 MiB cap; a sparse file makes it real
  // without writing its bytes.
  Bytes b = Wav(1, 1, 48000, 16, Bytes(4, 0));
  Bytes big;
  Id(big, "junk");
  const std::uint64_t size = kNativeAudioMaxPreservedChunkBytes + 2;
  Le(big, size, 4);
  b.insert(b.end(), big.begin(), big.end());
  const auto path = Put(b);
  std::filesystem::resize_file(path, b.size() + size);
  NativeAudioReader reader;
  EXPECT_FALSE(reader.Open(path));
  EXPECT_EQ(reader.LastError(), kUnsupported);
}

// ---- Writer -------------------------------------------------------------------

struct WriterFixture : ReaderFixture {
  NativeAudioFormat Format(NativeAudioContainer c, NativeSampleEncoding e, std::uint16_t ch, std::uint16_t bits,
                           std::uint32_t rate = 48000) {
    return NativeAudioFormat{c, e, rate, ch, bits};
  }
};

TEST_F(WriterFixture, StereoSixteenBitWavHasTheCanonicalHeader) {
  NativeAudioWriter writer;
  const auto dest = dir / "out.wav";
  ASSERT_TRUE(writer.Open(dest, Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 2, 16)));
  const float frames[4] = {0.5f, -0.5f, 1.0f, -1.0f};
  ASSERT_TRUE(writer.WriteFrames(frames, 2));
  ASSERT_TRUE(writer.Finish()) << writer.LastError();
  const Bytes b = ReadAll(dest);
  ASSERT_EQ(b.size(), 44u + 8u);
  Bytes expect;
  Id(expect, "RIFF");
  Le(expect, 44, 4);
  Id(expect, "WAVE");
  Id(expect, "fmt ");
  Le(expect, 16, 4);
  Le(expect, 1, 2);
  Le(expect, 2, 2);
  Le(expect, 48000, 4);
  Le(expect, 192000, 4);
  Le(expect, 4, 2);
  Le(expect, 16, 2);
  Id(expect, "data");
  Le(expect, 8, 4);
  Le(expect, 16384, 2);
  Le(expect, static_cast<std::uint16_t>(-16384), 2);
  Le(expect, 32767, 2);
  Le(expect, static_cast<std::uint16_t>(-32767), 2);
  EXPECT_EQ(b, expect);
}

TEST_F(WriterFixture, SixChannelWavIsExtensibleWithItsMask) {
  NativeAudioWriter writer;
  const auto dest = dir / "six.wav";
  ASSERT_TRUE(writer.Open(dest, Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 6, 24)));
  ASSERT_TRUE(writer.Finish());
  const Bytes b = ReadAll(dest);
  ASSERT_GE(b.size(), 68u);
  EXPECT_EQ(b[16], 40);
  EXPECT_EQ(b[20] | (b[21] << 8), 0xFFFE);
  EXPECT_EQ(b[38] | (b[39] << 8), 24);
  EXPECT_EQ(b[40], 0x3F);
  const std::uint8_t subformat[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  EXPECT_EQ(0, std::memcmp(b.data() + 44, subformat, 16));
  const struct {
    int channels;
    std::uint32_t mask;
  } masks[] = {{1, 0x4}, {2, 0x3}, {3, 0xB}, {4, 0x33}, {5, 0x37}, {6, 0x3F}, {7, 0x70F}, {8, 0x63F}, {9, 0}};
  for (const auto& m : masks) EXPECT_EQ(StandardWaveChannelMask(m.channels), m.mask) << m.channels;
}

TEST_F(WriterFixture, AiffRateIsExtendedAndEightBitBytesDifferFromWav) {
  const float frames[3] = {-1.0f, 0.0f, 1.0f};
  NativeAudioWriter writer;
  ASSERT_TRUE(writer.Open(dir / "a.aif", Format(NativeAudioContainer::Aiff, NativeSampleEncoding::Integer, 1, 8)));
  ASSERT_TRUE(writer.WriteFrames(frames, 3));
  ASSERT_TRUE(writer.Finish());
  const Bytes aiff = ReadAll(dir / "a.aif");
  const std::uint8_t rate[10] = {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(aiff.data() + 28, rate, 10));
  EXPECT_EQ(aiff[25], 3);  // COMM frame count completed at finish
  const std::size_t ssnd = 38 + 16;
  EXPECT_EQ(Bytes(aiff.begin() + ssnd, aiff.begin() + ssnd + 3), (Bytes{0x81, 0x00, 0x7F}));

  ASSERT_TRUE(writer.Open(dir / "a.wav", Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 1, 8)));
  ASSERT_TRUE(writer.WriteFrames(frames, 3));
  ASSERT_TRUE(writer.Finish());
  const Bytes wav = ReadAll(dir / "a.wav");
  ASSERT_EQ(wav.size(), 48u);
  EXPECT_EQ(Bytes(wav.begin() + 44, wav.end()), (Bytes{0x01, 0x80, 0xFF, 0x00}));
}

TEST_F(WriterFixture, InvalidFormatsAreRefused) {
  const NativeAudioFormat cases[] = {
      Format(NativeAudioContainer::Aiff, NativeSampleEncoding::Float, 2, 32),
      Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 2, 12),
      Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 65, 16),
      Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 2, 16, 0),
  };
  for (const auto& f : cases) {
    NativeAudioWriter writer;
    EXPECT_FALSE(writer.Open(dir / "x.wav", f));
    EXPECT_EQ(writer.LastError(), kInvalidFormat);
  }
  NativeAudioWriter writer;
  EXPECT_FALSE(writer.Open({}, Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 2, 16)));
  EXPECT_EQ(writer.LastError(), kInvalidFormat);
  EXPECT_TRUE(writer.WriteFrames(nullptr, 0));
  const float x = 0;
  EXPECT_FALSE(writer.WriteFrames(&x, 1));
  EXPECT_EQ(writer.LastError(), kInvalidFormat);  // a closed writer sets no text of its own
}

TEST_F(WriterFixture, CarriedChunksArePaddedAndStructuralOnesSkipped) {
  std::vector<NativeAudioChunk> chunks(3);
  chunks[0].id = {'L', 'I', 'S', 'T'};
  chunks[0].payload = {1, 2, 3};
  chunks[1].id = {'f', 'm', 't', ' '};
  chunks[1].payload = {9, 9};
  chunks[2].id = {'d', 'a', 't', 'a'};
  NativeAudioWriter writer;
  const auto dest = dir / "c.wav";
  ASSERT_TRUE(writer.Open(dest, Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 1, 16), chunks));
  const float x[2] = {0.25f, -0.25f};
  ASSERT_TRUE(writer.WriteFrames(x, 2));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(ReadAll(dest).size(), 44u + 12u + 4u);
  NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(dest));
  ASSERT_EQ(reader.PreservedChunks().size(), 1u);
  EXPECT_EQ(reader.PreservedChunks()[0], chunks[0]);
}

TEST_F(WriterFixture, ClampsAndZeroesOutOfRangeSamples) {
  NativeAudioWriter writer;
  const auto dest = dir / "clamp.wav";
  ASSERT_TRUE(writer.Open(dest, Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 1, 16)));
  const float x[3] = {1.5f, NAN, -7.0f};
  ASSERT_TRUE(writer.WriteFrames(x, 3));
  ASSERT_TRUE(writer.Finish());
  NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(dest));
  EXPECT_EQ(ReadFloats(reader), (std::vector<float>{32767.0f / 32768.0f, 0.0f, -32767.0f / 32768.0f}));
}

// The write scale is 2^(bits-1) - 1 and the read scale 2^(bits-1): full scale
// comes back quieter by exactly that ratio, float output comes back exact.
TEST_F(WriterFixture, WriteThenReadKeepsTheScalingAsymmetry) {
  const struct {
    NativeAudioContainer container;
    NativeSampleEncoding encoding;
    std::uint16_t bits;
    double fullScale;
  } cases[] = {
      {NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 8, 127.0 / 128.0},
      {NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 16, 32767.0 / 32768.0},
      {NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 24, 8388607.0 / 8388608.0},
      {NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 32, 2147483647.0 / 2147483648.0},
      {NativeAudioContainer::Aiff, NativeSampleEncoding::Integer, 8, 127.0 / 128.0},
      {NativeAudioContainer::Aiff, NativeSampleEncoding::Integer, 16, 32767.0 / 32768.0},
      {NativeAudioContainer::Aiff, NativeSampleEncoding::Integer, 24, 8388607.0 / 8388608.0},
      {NativeAudioContainer::Aiff, NativeSampleEncoding::Integer, 32, 2147483647.0 / 2147483648.0},
      {NativeAudioContainer::Wav, NativeSampleEncoding::Float, 32, 1.0},
      {NativeAudioContainer::Wav, NativeSampleEncoding::Float, 64, 1.0},
  };
  const float in[6] = {1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 1.0f};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " aiff " << (c.container == NativeAudioContainer::Aiff));
    NativeAudioWriter writer;
    const auto dest = dir / (c.container == NativeAudioContainer::Aiff ? "law.aif" : "law.wav");
    ASSERT_TRUE(writer.Open(dest, Format(c.container, c.encoding, 3, c.bits, 44100)));
    ASSERT_TRUE(writer.WriteFrames(in, 2));
    ASSERT_TRUE(writer.Finish()) << writer.LastError();
    NativeAudioReader reader;
    ASSERT_TRUE(reader.Open(dest)) << reader.LastError();
    EXPECT_EQ(reader.Format(), Format(c.container, c.encoding, 3, c.bits, 44100));
    EXPECT_EQ(reader.FrameCount(), 2u);
    const auto out = ReadFloats(reader);
    EXPECT_EQ(out[0], static_cast<float>(c.fullScale));
    EXPECT_EQ(out[1], static_cast<float>(-c.fullScale));
    EXPECT_EQ(out[2], 0.0f);
  }
}

TEST_F(WriterFixture, StagingFileOutlivesWriterOnlyWhenFinished) {
  std::filesystem::path staged;
  {
    NativeAudioWriter writer;
    ASSERT_TRUE(writer.Open(dir / "s.wav", Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 1, 16)));
    EXPECT_FALSE(writer.FinishStaged(nullptr));
    EXPECT_EQ(writer.LastError(), "The native audio staging destination is missing.");
    ASSERT_TRUE(writer.FinishStaged(&staged));
  }
  EXPECT_TRUE(std::filesystem::exists(staged));
  EXPECT_FALSE(std::filesystem::exists(dir / "s.wav"));
  NativeAudioWriter writer;
  ASSERT_TRUE(writer.Open(dir / "t.wav", Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 1, 16)));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  writer.Close();
  std::size_t after = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++after;
  EXPECT_EQ(after, files - 1);
}

TEST_F(WriterFixture, ThirtyTwoBitStereoStopsAtTheContainerLimit) {
  NativeAudioWriter writer;
  ASSERT_TRUE(writer.Open(dir / "big.wav", Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 2, 32)));
  std::vector<float> frames(2 * 2);
  // 536870911 frames fit; one more does not. Nothing is written on refusal.
  EXPECT_FALSE(writer.WriteFrames(frames.data(), 536870912));
  EXPECT_EQ(writer.LastError(), "The native audio file exceeds the 32-bit container limit.");
  EXPECT_EQ(writer.FramesWritten(), 0u);
}

TEST_F(WriterFixture, UnwritableFolderGivesTheFolderText) {
  WriteAll(dir / "file", Bytes{1});
  NativeAudioWriter writer;
  EXPECT_FALSE(writer.Open(dir / "file" / "sub" / "x.wav",
                           Format(NativeAudioContainer::Wav, NativeSampleEncoding::Integer, 1, 16)));
  EXPECT_EQ(writer.LastError(), "The audio output directory could not be created.");
}

#ifdef VU_HAVE_SNDFILE
// Files written by libsndfile, an independent implementation, read to the same
// floats through this reader as through libsndfile's own.
TEST_F(ReaderFixture, ReadsWhatLibsndfileWritesAsLibsndfileReadsIt) {
  const struct {
    const char* name;
    int format;
  } cases[] = {
      {"wav-u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},     {"wav-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"wav-24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},     {"wav-32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
      {"wav-float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},   {"wav-double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
      {"aiff-s8", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},   {"aiff-16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"aiff-24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},   {"aiff-32", SF_FORMAT_AIFF | SF_FORMAT_PCM_32},
      {"aifc-float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
  };
  std::vector<float> noise(2 * 3000);
  std::uint32_t state = 12345;
  for (float& x : noise) {
    state = state * 1664525u + 1013904223u;
    x = static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f * 0.9f;
  }
  for (const auto& c : cases) {
    const auto path = (dir / c.name).string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = c.format;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << c.name << ": " << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_float(out, noise.data(), 3000), 3000) << c.name;
    sf_close(out);

    SF_INFO readInfo{};
    SNDFILE* in = sf_open(path.c_str(), SFM_READ, &readInfo);
    ASSERT_NE(in, nullptr) << c.name;
    std::vector<float> oracle(noise.size());
    ASSERT_EQ(sf_readf_float(in, oracle.data(), 3000), 3000) << c.name;
    sf_close(in);

    NativeAudioReader reader;
    ASSERT_TRUE(reader.Open(path)) << c.name << ": " << reader.LastError();
    EXPECT_EQ(reader.Format().sampleRate, 44100u) << c.name;
    ASSERT_EQ(reader.FrameCount(), 3000u) << c.name;
    EXPECT_EQ(ReadFloats(reader), oracle) << c.name;
  }
}
#endif

}  // namespace
}  // namespace zk::audio
