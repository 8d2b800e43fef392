// JSON writing and parsing. Four documents, each parsed by our parser, by
// nlohmann::json and by simdjson's DOM parser in the same run:
//   project   a project-like document of about 50 MB written by our writer;
//   tweets    a social feed: nested users and entities, long non-ASCII text,
//             escapes, ids as numbers and as strings, pretty-printed;
//   catalog   an event catalog: thousands of small objects keyed by ids,
//             short arrays of integers, many nulls, pretty-printed;
//   geometry  polygon rings that are nearly all 17-digit coordinates, compact.
// The three generated documents follow the shapes of the usual public JSON
// benchmark files; they are generated here, deterministically, so the figures
// are comparable between runs and machines. At the end the program prints our
// parse throughput over simdjson's for each document.

#include "framework/platform/Json.h"

#include "framework/core/Time.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zk::platform::Json;

// ---- Documents -----------------------------------------------------------------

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

// A fixed pseudo-random sequence (splitmix64), so every run sees the same text.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  bool OneIn(std::uint64_t n) { return Below(n) == 0; }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// Writes JSON text by hand, in the member order given (not sorted, as other
// programs write), with an optional indentation.
class TextWriter {
 public:
  explicit TextWriter(int indent) : indent_(indent) {}

  TextWriter& Open(char bracket) {
    Separate();
    out_.push_back(bracket);
    first_.push_back(true);
    return *this;
  }
  TextWriter& Close(char bracket) {
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) Break();
    out_.push_back(bracket);
    return *this;
  }
  TextWriter& Key(std::string_view key) {
    Separate();
    Quoted(key);
    out_ += indent_ > 0 ? ": " : ":";
    afterKey_ = true;
    return *this;
  }
  // A string value, escaped the way feeds are: quotes, backslashes, slashes
  // and control characters.
  TextWriter& String(std::string_view text) {
    Separate();
    Quoted(text);
    return *this;
  }
  // Text already in JSON form: a number, true, false, null or an escaped string.
  TextWriter& Raw(std::string_view text) {
    Separate();
    out_ += text;
    return *this;
  }
  TextWriter& Int(std::int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return Raw(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  }
  TextWriter& Fixed(double value, int decimals) {
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return Raw(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  }
  TextWriter& Null() { return Raw("null"); }
  TextWriter& Bool(bool value) { return Raw(value ? "true" : "false"); }
  TextWriter& Member(std::string_view key, std::string_view text) { return Key(key).String(text); }
  TextWriter& MemberInt(std::string_view key, std::int64_t value) { return Key(key).Int(value); }
  TextWriter& MemberRaw(std::string_view key, std::string_view raw) { return Key(key).Raw(raw); }

  std::size_t Size() const { return out_.size(); }
  std::string Take() { return std::move(out_); }

 private:
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
    Break();
  }
  void Break() {
    if (indent_ <= 0) return;
    out_.push_back('\n');
    out_.append(first_.size() * static_cast<std::size_t>(indent_), ' ');
  }
  void Quoted(std::string_view text) {
    out_.push_back('"');
    for (const char c : text) {
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '/':
          out_ += "\\/";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          out_.push_back(c);
          break;
      }
    }
    out_.push_back('"');
  }

  int indent_;
  std::string out_;
  std::vector<bool> first_;
  bool afterKey_ = false;
};

std::string Digits(Random& random, int count) {
  std::string text;
  text.push_back(static_cast<char>('1' + random.Below(9)));
  for (int i = 1; i < count; ++i) text.push_back(static_cast<char>('0' + random.Below(10)));
  return text;
}

std::string Word(Random& random, std::size_t minLength, std::size_t maxLength) {
  const std::size_t length = minLength + random.Below(maxLength - minLength + 1);
  std::string word;
  for (std::size_t i = 0; i < length; ++i) word.push_back(static_cast<char>('a' + random.Below(26)));
  return word;
}

// Sentences mixing ASCII, accented Latin, Japanese, Cyrillic and emoji.
std::string Sentence(Random& random, std::size_t words) {
  static const char* const kPieces[] = {
      "the",
      "edit",
      "timeline",
      "caf\xC3\xA9",
      "na\xC3\xAFve",
      "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",
      "\xE6\x98\xA0\xE7\x94\xBB\xE3\x82\x92\xE7\xB7\xA8\xE9\x9B\x86",
      "\xE3\x81\x82\xE3\x82\x8A\xE3\x81\x8C\xE3\x81\xA8\xE3\x81\x86",
      "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
      "\xF0\x9F\x8E\xAC",
      "\xF0\x9F\x98\x80",
      "#film",
      "@editor",
      "\"quoted\"",
  };
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    if (i > 0) text.push_back(random.OneIn(12) ? '\n' : ' ');
    text += random.OneIn(3) ? Word(random, 2, 9) : std::string(random.Pick(kPieces));
  }
  return text;
}

std::string Date(Random& random) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d +0000 20%02d", random.Pick(kDays), random.Pick(kMonths),
                static_cast<int>(random.Below(28) + 1), static_cast<int>(random.Below(24)),
                static_cast<int>(random.Below(60)), static_cast<int>(random.Below(60)),
                static_cast<int>(random.Below(15) + 8));
  return buf;
}

void WriteUser(TextWriter& w, Random& random) {
  const std::string id = Digits(random, 10);
  w.Open('{');
  w.MemberRaw("id", id).Member("id_str", id);
  w.Member("name", Sentence(random, 2)).Member("screen_name", Word(random, 5, 14));
  w.Member("location", random.OneIn(2) ? Sentence(random, 2) : std::string());
  w.Member("description", Sentence(random, 6 + random.Below(14)));
  if (random.OneIn(3))
    w.Member("url", "http://t.co/" + Word(random, 10, 10));
  else
    w.Key("url").Null();
  w.Key("entities").Open('{').Key("description").Open('{').Key("urls").Open('[').Close(']').Close('}').Close('}');
  w.Key("protected").Bool(false);
  w.MemberInt("followers_count", static_cast<std::int64_t>(random.Below(100000)));
  w.MemberInt("friends_count", static_cast<std::int64_t>(random.Below(5000)));
  w.MemberInt("listed_count", static_cast<std::int64_t>(random.Below(100)));
  w.Member("created_at", Date(random));
  w.MemberInt("favourites_count", static_cast<std::int64_t>(random.Below(20000)));
  w.Key("utc_offset").Null().Key("time_zone").Null();
  w.Key("geo_enabled").Bool(random.OneIn(4)).Key("verified").Bool(false);
  w.MemberInt("statuses_count", static_cast<std::int64_t>(random.Below(200000)));
  w.Member("lang", "ja");
  w.Key("contributors_enabled").Bool(false).Key("is_translator").Bool(false);
  w.Member("profile_background_color", "C0DEED");
  w.Member("profile_background_image_url", "http://abs.twimg.com/images/themes/theme1/bg.png");
  w.Member("profile_image_url",
           "http://pbs.twimg.com/profile_images/" + Digits(random, 18) + "/" + Word(random, 6, 12) + "_normal.jpeg");
  w.Member("profile_link_color", "0084B4").Member("profile_text_color", "333333");
  w.Key("profile_use_background_image").Bool(true).Key("default_profile").Bool(random.OneIn(2));
  w.Key("following").Bool(false).Key("follow_request_sent").Bool(false).Key("notifications").Bool(false);
  w.Close('}');
}

void WriteEntities(TextWriter& w, Random& random) {
  w.Open('{');
  w.Key("hashtags").Open('[');
  for (std::uint64_t i = random.Below(3); i > 0; --i) {
    w.Open('{').Member("text", Sentence(random, 1)).Key("indices").Open('[');
    w.Int(static_cast<std::int64_t>(random.Below(100))).Int(static_cast<std::int64_t>(random.Below(140)));
    w.Close(']').Close('}');
  }
  w.Close(']');
  w.Key("symbols").Open('[').Close(']');
  w.Key("urls").Open('[');
  for (std::uint64_t i = random.Below(2); i > 0; --i) {
    const std::string shortUrl = "http://t.co/" + Word(random, 10, 10);
    w.Open('{').Member("url", shortUrl).Member("expanded_url", "http://example.com/" + Word(random, 5, 30));
    w.Member("display_url", "example.com/" + Word(random, 5, 12)).Key("indices").Open('[');
    w.Int(static_cast<std::int64_t>(random.Below(100))).Int(static_cast<std::int64_t>(random.Below(140)));
    w.Close(']').Close('}');
  }
  w.Close(']');
  w.Key("user_mentions").Open('[');
  for (std::uint64_t i = random.Below(3); i > 0; --i) {
    const std::string id = Digits(random, 10);
    w.Open('{').Member("screen_name", Word(random, 5, 14)).Member("name", Sentence(random, 2));
    w.MemberRaw("id", id).Member("id_str", id).Key("indices").Open('[');
    w.Int(static_cast<std::int64_t>(random.Below(100))).Int(static_cast<std::int64_t>(random.Below(140)));
    w.Close(']').Close('}');
  }
  w.Close(']');
  w.Close('}');
}

void WriteTweet(TextWriter& w, Random& random, bool allowRetweet) {
  const std::string id = Digits(random, 18);
  w.Open('{');
  w.Key("metadata").Open('{').Member("result_type", "recent").Member("iso_language_code", "ja").Close('}');
  w.Member("created_at", Date(random));
  w.MemberRaw("id", id).Member("id_str", id);
  w.Member("text", Sentence(random, 8 + random.Below(20)));
  w.Member("source", "<a href=\"http://twitter.com/download/iphone\" rel=\"nofollow\">Twitter for iPhone</a>");
  w.Key("truncated").Bool(false);
  if (random.OneIn(3)) {
    const std::string reply = Digits(random, 18);
    w.MemberRaw("in_reply_to_status_id", reply).Member("in_reply_to_status_id_str", reply);
  } else {
    w.Key("in_reply_to_status_id").Null().Key("in_reply_to_status_id_str").Null();
  }
  w.Key("user");
  WriteUser(w, random);
  w.Key("geo").Null().Key("coordinates").Null().Key("place").Null().Key("contributors").Null();
  if (allowRetweet && random.OneIn(3)) {
    w.Key("retweeted_status");
    WriteTweet(w, random, false);
  }
  w.MemberInt("retweet_count", static_cast<std::int64_t>(random.Below(1000)));
  w.MemberInt("favorite_count", static_cast<std::int64_t>(random.Below(1000)));
  w.Key("entities");
  WriteEntities(w, random);
  w.Key("favorited").Bool(false).Key("retweeted").Bool(false);
  w.Key("possibly_sensitive").Bool(false).Member("lang", "ja");
  w.Close('}');
}

std::string MakeTweetsText(std::size_t targetBytes) {
  Random random(20140831);
  TextWriter w(2);
  w.Open('{').Key("statuses").Open('[');
  while (w.Size() < targetBytes) WriteTweet(w, random, true);
  w.Close(']');
  w.Key("search_metadata").Open('{');
  w.Key("completed_in").Raw("0.087").MemberRaw("max_id", "505874924095815681");
  w.Member("query", "%E4%B8%80").Member("refresh_url", "?since_id=505874924095815681&q=%E4%B8%80");
  w.MemberInt("count", 100).MemberRaw("since_id", "0").Close('}');
  w.Close('}');
  return w.Take();
}

std::string MakeCatalogText(std::size_t targetBytes) {
  Random random(20130701);
  TextWriter w(4);
  auto idOf = [](std::uint64_t base, std::uint64_t n) { return std::to_string(base + n * 7919); };
  auto names = [&](std::string_view key, std::uint64_t base, std::uint64_t count) {
    w.Key(key).Open('{');
    for (std::uint64_t i = 0; i < count; ++i) w.Member(idOf(base, i), Sentence(random, 1 + random.Below(4)));
    w.Close('}');
  };
  w.Open('{');
  names("areaNames", 205705993, 17);
  names("audienceSubCategoryNames", 337100890, 1);
  w.Key("blockNames").Open('{').Close('}');
  // About a third of the text is events, two thirds performances.
  w.Key("events").Open('{');
  std::vector<std::uint64_t> events;
  for (std::uint64_t e = 0; w.Size() < targetBytes / 3; ++e) {
    events.push_back(138586341 + e * 104729);
    w.Key(std::to_string(events.back())).Open('{');
    w.Key("description").Null().MemberInt("id", static_cast<std::int64_t>(events.back())).Key("logo");
    if (random.OneIn(2))
      w.String("/images/UE0AAAAACEKo6QAAAA" + Word(random, 4, 4) + "DAAAA");
    else
      w.Null();
    w.Member("name", Sentence(random, 2 + random.Below(5))).Key("subTopicIds").Open('[');
    for (std::uint64_t i = 1 + random.Below(3); i > 0; --i) w.Raw(idOf(337184262, random.Below(40)));
    w.Close(']').Key("subjectCode").Null().Key("subtitle").Null().Key("topicIds").Open('[');
    for (std::uint64_t i = 1 + random.Below(2); i > 0; --i) w.Raw(idOf(107888604, random.Below(30)));
    w.Close(']').Close('}');
  }
  w.Close('}');
  w.Key("performances").Open('[');
  for (std::uint64_t p = 0; w.Size() < targetBytes * 19 / 20; ++p) {
    w.Open('{').MemberInt("eventId", static_cast<std::int64_t>(events[random.Below(events.size())]));
    w.MemberInt("id", static_cast<std::int64_t>(339887544 + p * 31)).Key("logo").Null().Key("name").Null();
    const std::uint64_t categories = 1 + random.Below(5);
    w.Key("prices").Open('[');
    for (std::uint64_t c = 0; c < categories; ++c) {
      w.Open('{').MemberInt("amount", static_cast<std::int64_t>(9000 + random.Below(200) * 250));
      w.MemberRaw("audienceSubCategoryId", "337100890").MemberRaw("seatCategoryId", idOf(338937295, c));
      w.Close('}');
    }
    w.Close(']').Key("seatCategories").Open('[');
    for (std::uint64_t c = 0; c < categories; ++c) {
      w.Open('{').Key("areas").Open('[');
      for (std::uint64_t a = 1 + random.Below(6); a > 0; --a) {
        w.Open('{').MemberRaw("areaId", idOf(205705993, random.Below(17))).Key("blockIds").Open('[');
        w.Close(']').Close('}');
      }
      w.Close(']').MemberRaw("seatCategoryId", idOf(338937295, c)).Close('}');
    }
    w.Close(']').Key("seatMapImage").Null();
    w.MemberInt("start", static_cast<std::int64_t>(1372701600000 + random.Below(400) * 86400000));
    w.Member("venueCode", "PLEYEL_PLEYEL").Close('}');
  }
  w.Close(']');
  names("seatCategoryNames", 338937295, 64);
  names("subTopicNames", 337184262, 40);
  w.Key("subjectNames").Open('{').Close('}');
  names("topicNames", 107888604, 30);
  w.Key("topicSubTopics").Open('{');
  for (std::uint64_t t = 0; t < 30; ++t) {
    w.Key(idOf(107888604, t)).Open('[');
    for (std::uint64_t i = 1 + random.Below(4); i > 0; --i) w.Raw(idOf(337184262, random.Below(40)));
    w.Close(']');
  }
  w.Close('}');
  w.Key("venueNames").Open('{').Member("PLEYEL_PLEYEL", "Salle Pleyel").Close('}');
  w.Close('}');
  return w.Take();
}

std::string MakeGeometryText(std::size_t targetBytes) {
  Random random(1867);
  TextWriter w(0);
  w.Open('{').Member("type", "FeatureCollection").Key("features").Open('[');
  w.Open('{').Member("type", "Feature").Key("properties").Open('{').Member("name", "Canada").Close('}');
  w.Key("geometry").Open('{').Member("type", "Polygon").Key("coordinates").Open('[');
  while (w.Size() < targetBytes) {
    w.Open('[');
    // A ring wanders from a random start in small steps, as a coastline does;
    // coordinates carry 15 decimals, so most have 17 significant digits.
    double x = -140.0 + static_cast<double>(random.Below(8000)) / 100.0;
    double y = 42.0 + static_cast<double>(random.Below(3000)) / 100.0;
    for (std::uint64_t points = 20 + random.Below(600); points > 0; --points) {
      x += (static_cast<double>(random.Below(20001)) - 10000.0) * 1e-7;
      y += (static_cast<double>(random.Below(20001)) - 10000.0) * 1e-7;
      w.Open('[').Fixed(x, 15).Fixed(y, 15).Close(']');
    }
    w.Close(']');
  }
  w.Close(']').Close('}').Close('}').Close(']').Close('}');
  return w.Take();
}

enum class Doc { Project, Tweets, Catalog, Geometry };

// The project document as the program builds it before a save.
const Json& ProjectDocument() {
  static const Json doc = MakeProjectDocument(50u << 20);
  return doc;
}

const std::string& ProjectText() {
  static const std::string text = ProjectDocument().Write();
  return text;
}

const std::string& Text(Doc doc) {
  static const std::string tweets = MakeTweetsText(640u << 10);
  static const std::string catalog = MakeCatalogText(1700u << 10);
  static const std::string geometry = MakeGeometryText(2200u << 10);
  switch (doc) {
    case Doc::Project:
      return ProjectText();
    case Doc::Tweets:
      return tweets;
    case Doc::Catalog:
      return catalog;
    case Doc::Geometry:
      return geometry;
  }
  return tweets;
}

// ---- Writing the project document ----------------------------------------------

const nlohmann::json& NlohmannProjectDocument() {
  static const nlohmann::json doc = nlohmann::json::parse(ProjectText());
  return doc;
}

void BM_JsonWrite(benchmark::State& state) {
  const Json& doc = ProjectDocument();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.Write();
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["document_MB"] = static_cast<double>(ProjectText().size()) / 1e6;
}

void BM_NlohmannWrite(benchmark::State& state) {
  const nlohmann::json& doc = NlohmannProjectDocument();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.dump();
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// ---- Parsing every document with each parser -------------------------------------

void ParseOurs(benchmark::State& state, Doc doc) {
  const std::string& text = Text(doc);
  for (auto _ : state) {
    Json value;
    const bool ok = Json::Parse(text, &value);
    if (!ok) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value.Size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["document_MB"] = static_cast<double>(text.size()) / 1e6;
}

void ParseNlohmann(benchmark::State& state, Doc doc) {
  const std::string& text = Text(doc);
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// simdjson as it is meant to be used: one parser reused for every parse, the
// text copied once into its padded buffer outside the timed loop.
void ParseSimdjson(benchmark::State& state, Doc doc) {
  const std::string& text = Text(doc);
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

struct DocName {
  Doc doc;
  const char* name;
};
constexpr DocName kDocs[] = {
    {Doc::Project, "project"}, {Doc::Tweets, "tweets"}, {Doc::Catalog, "catalog"}, {Doc::Geometry, "geometry"}};

struct Peer {
  const char* name;
  void (*run)(benchmark::State&, Doc);
};
constexpr Peer kPeers[] = {{"ours", ParseOurs}, {"nlohmann", ParseNlohmann}, {"simdjson", ParseSimdjson}};

// Console output as usual, then our parse throughput over simdjson's per
// document (the median when repetitions were asked for).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      // A plain run is kept only until a median of the same benchmark arrives.
      const std::string& name = run.run_name.function_name;
      if (!aggregate && medians_.count(name)) continue;
      rates_[name] = it->second.value;
      if (aggregate) medians_[name] = true;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nparse throughput, ours / simdjson DOM:\n");
    for (const DocName& doc : kDocs) {
      const std::string base = std::string("BM_Parse/") + doc.name + "/";
      const auto ours = rates_.find(base + "ours");
      const auto peer = rates_.find(base + "simdjson");
      if (ours == rates_.end() || peer == rates_.end() || peer->second <= 0) continue;
      std::printf("  %-9s %6.1f MB/s / %7.1f MB/s = %.3f\n", doc.name, ours->second / 1e6, peer->second / 1e6,
                  ours->second / peer->second);
    }
    std::fflush(stdout);
  }

 private:
  std::map<std::string, double> rates_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_JsonWrite", BM_JsonWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
  benchmark::RegisterBenchmark("BM_NlohmannWrite", BM_NlohmannWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
  for (const DocName& doc : kDocs) {
    for (const Peer& peer : kPeers) {
      const std::string name = std::string("BM_Parse/") + doc.name + "/" + peer.name;
      benchmark::RegisterBenchmark(name.c_str(), peer.run, doc.doc)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(doc.doc == Doc::Project ? 2.0 : 0.5);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
