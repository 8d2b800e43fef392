// JSON writing and parsing of a project-like document of about 50 MB, beside
// the same document written and parsed by nlohmann::json in the same run.

#include "framework/platform/Json.h"

#include "framework/core/Time.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace {

using zk::platform::Json;

// Media, sequences, tracks and clips with animation keys, much as a long
// project file holds them: many small objects, ids, ticks, doubles and text.
Json MakeProjectDocument(std::size_t targetBytes) {
  Json doc = Json::MakeObject();
  doc.Set("formatVersion", 15).Set("editorBuild", "1").Set("product", "Vedir Udedez").Set("name", "Benchmark");
  Json media = Json::MakeArray();
  for (std::uint64_t m = 1; m <= 500; ++m) {
    media.Push(Json::MakeObject()
                   .Set("id", m)
                   .Set("path", "/Users/editor/Movies/Shoot \xC3\xA9t\xC3\xA9/clip_" + std::to_string(m) + ".mov")
                   .Set("durationTicks", zk::kTicksPerSecond * static_cast<std::int64_t>(m % 90 + 10))
                   .Set("frameRate", Json::MakeObject().Set("num", 30000).Set("den", 1001))
                   .Set("width", 3840)
                   .Set("height", 2160)
                   .Set("hasAudio", m % 3 != 0));
  }
  doc.Set("media", std::move(media));

  Json sequences = Json::MakeArray();
  std::uint64_t id = 1000;
  std::size_t approx = 0;
  while (approx < targetBytes) {
    Json tracks = Json::MakeArray();
    for (int t = 0; t < 8; ++t) {
      Json clips = Json::MakeArray();
      for (int c = 0; c < 200; ++c) {
        Json keys = Json::MakeArray();
        for (int k = 0; k < 4; ++k) {
          keys.Push(Json::MakeObject()
                        .Set("t", std::int64_t{8467200000} * k)
                        .Set("v", 0.125 * k + 1.0 / (c + 3))
                        .Set("ease", "easeInOut"));
        }
        const std::uint64_t clipId = ++id;
        clips.Push(Json::MakeObject()
                       .Set("id", clipId)
                       .Set("kind", t < 4 ? 0 : 1)
                       .Set("mediaId", static_cast<std::uint64_t>(c % 500 + 1))
                       .Set("timelineStart", zk::kTicksPerSecond * c)
                       .Set("sourceIn", std::int64_t{84672000} * (c % 17))
                       .Set("duration", zk::kTicksPerSecond)
                       .Set("opacity", 100.0 - c % 7)
                       .Set("name", "Clip " + std::to_string(clipId) + " \"take\"\t\xE2\x9C\x93")
                       .Set("enabled", true)
                       .Set("opacityKeys", std::move(keys)));
        approx += 420;  // about the written size of one clip
      }
      tracks.Push(Json::MakeObject().Set("id", ++id).Set("kind", t < 4 ? 0 : 1).Set("clips", std::move(clips)));
    }
    sequences.Push(Json::MakeObject().Set("id", ++id).Set("name", "Sequence").Set("tracks", std::move(tracks)));
  }
  doc.Set("sequences", std::move(sequences));
  return doc;
}

const Json& Document() {
  static const Json doc = MakeProjectDocument(50u << 20);
  return doc;
}

const std::string& DocumentText() {
  static const std::string text = Document().Write();
  return text;
}

const nlohmann::json& NlohmannDocument() {
  static const nlohmann::json doc = nlohmann::json::parse(DocumentText());
  return doc;
}

void BM_JsonWrite(benchmark::State& state) {
  const Json& doc = Document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.Write();
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["document_MB"] = static_cast<double>(DocumentText().size()) / 1e6;
}

void BM_JsonParse(benchmark::State& state) {
  const std::string& text = DocumentText();
  for (auto _ : state) {
    Json value;
    const bool ok = Json::Parse(text, &value);
    if (!ok) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value.Size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannWrite(benchmark::State& state) {
  const nlohmann::json& doc = NlohmannDocument();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.dump();
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = DocumentText();
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NlohmannWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
