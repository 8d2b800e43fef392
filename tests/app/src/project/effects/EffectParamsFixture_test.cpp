// Every effect type's default parameter list, as MakeEffect builds it, checked
// field by field against a second, independently typed copy of the tables
// (tests/data/effect_params.tsv; its first lines describe the format). A slip
// in either copy shows up as a mismatch naming the type key, the position and
// the field; all mismatches are collected so that one run shows them all.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Unicode.h"
#include "project/effects/Effect.h"
#include "project/effects/Gradient.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

struct ExpectedRow {
  int line = 0;  // in the fixture, for messages
  std::string name;
  EffectParamKind kind = EffectParamKind::Number;
  double defaultValue = 0.0;
  double minimum = 0.0;
  double maximum = 1.0;
  double step = 0.01;
  std::vector<std::string> labels;
  bool percent = false;
  bool angle = false;
  bool boolean = false;
  bool hue = false;
  bool logarithmic = false;
  bool controlsChoiceMask = false;
  std::string text;  // a Text row's starting text (UTF-8)
  std::string unit;
  std::uint64_t mask = 0;
  Gradient gradient;         // from @gradient; the record default otherwise
  std::string gradientText;  // the @gradient stops as written, for messages
  bool hasGradient = false;
};

struct Fixture {
  std::map<std::string, std::vector<ExpectedRow>> lists;  // by type key
  std::set<std::string> external;                         // lists owned by other libraries
  std::vector<std::string> errors;                        // problems of the file itself
};

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool ParseDouble(std::string_view text, double& out) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseKind(std::string_view text, EffectParamKind& out) {
  static const std::map<std::string_view, EffectParamKind> kKinds = {
      {"Number", EffectParamKind::Number},     {"Choice", EffectParamKind::Choice},
      {"Gradient", EffectParamKind::Gradient}, {"Reference", EffectParamKind::Reference},
      {"Text", EffectParamKind::Text},         {"Animation", EffectParamKind::Animation}};
  const auto it = kKinds.find(text);
  if (it == kKinds.end()) return false;
  out = it->second;
  return true;
}

// "0,2,5-7" -> bits 0, 2, 5, 6, 7.
bool ParseMask(std::string_view text, std::uint64_t& out) {
  out = 0;
  for (const std::string& part : Split(text, ',')) {
    const std::size_t dash = part.find('-');
    int first = 0;
    int last = 0;
    if (dash == std::string::npos) {
      if (!ParseInt(part, first)) return false;
      last = first;
    } else if (!ParseInt(std::string_view(part).substr(0, dash), first) ||
               !ParseInt(std::string_view(part).substr(dash + 1), last)) {
      return false;
    }
    if (first < 0 || last > 63 || first > last) return false;
    for (int bit = first; bit <= last; ++bit) out |= std::uint64_t{1} << bit;
  }
  return true;
}

bool ParseExtras(std::string_view text, ExpectedRow& row, std::string& error) {
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    if (word == "%") {
      row.percent = true;
    } else if (word == "deg") {
      row.angle = true;
    } else if (word == "bool") {
      row.boolean = true;
    } else if (word == "hue") {
      row.hue = true;
    } else if (word == "log") {
      row.logarithmic = true;
    } else if (word == "ctl") {
      row.controlsChoiceMask = true;
    } else if (word.rfind("text=", 0) == 0 && word.size() > 5) {
      row.text = word.substr(5);
    } else if (word.rfind("u=", 0) == 0 && word.size() > 2) {
      row.unit = word.substr(2);
    } else if (word.rfind("for=", 0) == 0) {
      if (!ParseMask(std::string_view(word).substr(4), row.mask)) {
        error = "bad mask '" + word + "'";
        return false;
      }
    } else {
      error = "unknown extra '" + word + "'";
      return false;
    }
  }
  return true;
}

// "c1@0=0.1,0.2,0.3 o3@0=100 space=sRGB": colour stops (id, offset, red, green,
// blue), opacity stops (id, offset, alpha) and a colour space other than the
// record's; every stop has midpoint 50 and linear interpolation.
bool ParseGradient(std::string_view text, Gradient& out) {
  out = Gradient();
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    if (word.rfind("space=", 0) == 0) {
      if (!GradientSpaceFromName(zk::ToWide(word.substr(6)), out.space)) return false;
      continue;
    }
    const std::size_t at = word.find('@');
    const std::size_t equals = word.find('=');
    if (word.size() < 2 || at == std::string::npos || equals == std::string::npos || equals < at) return false;
    int id = 0;
    double offset = 0.0;
    if (!ParseInt(std::string_view(word).substr(1, at - 1), id) || id < 1 ||
        !ParseDouble(std::string_view(word).substr(at + 1, equals - at - 1), offset)) {
      return false;
    }
    std::vector<double> values;
    for (const std::string& part : Split(std::string_view(word).substr(equals + 1), ',')) {
      double value = 0.0;
      if (!ParseDouble(part, value)) return false;
      values.push_back(value);
    }
    if (word[0] == 'c' && values.size() == 3) {
      out.colorStops.push_back(
          MakeGradientColorStop(static_cast<std::uint64_t>(id), offset, values[0], values[1], values[2]));
    } else if (word[0] == 'o' && values.size() == 1) {
      out.opacityStops.push_back(MakeGradientOpacityStop(static_cast<std::uint64_t>(id), offset, values[0]));
    } else {
      return false;
    }
  }
  return true;
}

// Reads a row's fields after the key and index (name .. extras).
bool ParseRow(const std::vector<std::string>& f, const std::map<std::string, std::vector<std::string>>& labelLists,
              ExpectedRow& row, std::string& error) {
  row.name = f[2];
  if (row.name.empty()) return error = "empty name", false;
  if (!ParseKind(f[3], row.kind)) return error = "unknown kind '" + f[3] + "'", false;
  if (!ParseDouble(f[4], row.defaultValue)) return error = "bad default '" + f[4] + "'", false;
  if (!ParseDouble(f[5], row.minimum)) return error = "bad minimum '" + f[5] + "'", false;
  if (!ParseDouble(f[6], row.maximum)) return error = "bad maximum '" + f[6] + "'", false;
  if (!ParseDouble(f[7], row.step)) return error = "bad step '" + f[7] + "'", false;
  if (!f[8].empty() && f[8][0] == '@') {
    const auto it = labelLists.find(f[8].substr(1));
    if (it == labelLists.end()) return error = "unknown label list '" + f[8] + "'", false;
    row.labels = it->second;
  } else if (!f[8].empty()) {
    row.labels = Split(f[8], '|');
  }
  return ParseExtras(f[9], row, error);
}

Fixture ReadFixture(const std::string& path) {
  Fixture fixture;
  std::ifstream in(path);
  if (!in) {
    fixture.errors.push_back("cannot open " + path);
    return fixture;
  }
  std::map<std::string, std::vector<std::string>> labelLists;
  std::map<std::string, std::vector<ExpectedRow>> blocks;
  struct PendingGradient {
    int line;
    std::string key;
    int index;
    std::string stops;
  };
  std::vector<PendingGradient> gradients;  // applied once every row is read
  std::string openBlock;                   // name of the block being read, empty outside one
  std::string text;
  int line = 0;
  auto fail = [&](const std::string& message) {
    fixture.errors.push_back("line " + std::to_string(line) + ": " + message);
  };
  // Appends `row` to `key`'s list, which must grow without gaps.
  auto append = [&](const std::string& key, int index, ExpectedRow row) {
    std::vector<ExpectedRow>& list = fixture.lists[key];
    if (index != static_cast<int>(list.size())) {
      fail(key + " index " + std::to_string(index) + " where " + std::to_string(list.size()) + " is next");
      return;
    }
    list.push_back(std::move(row));
  };

  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> f = Split(text, '\t');
    if (f[0] == "@labels") {
      if (f.size() != 3) {
        fail("@labels needs a name and a list");
        continue;
      }
      labelLists[f[1]] = Split(f[2], '|');
    } else if (f[0] == "@block") {
      if (f.size() != 2 || !openBlock.empty()) {
        fail("bad @block");
        continue;
      }
      openBlock = f[1];
      blocks[openBlock].clear();
    } else if (f[0] == "@end") {
      if (openBlock.empty()) fail("@end outside a block");
      openBlock.clear();
    } else if (f[0] == "@use") {
      int start = 0;
      if (f.size() != 4 || !ParseInt(f[3], start)) {
        fail("@use needs block, key, start");
        continue;
      }
      const auto block = blocks.find(f[1]);
      if (block == blocks.end()) {
        fail("unknown block " + f[1]);
        continue;
      }
      for (std::size_t i = 0; i < block->second.size(); ++i)
        append(f[2], start + static_cast<int>(i), block->second[i]);
    } else if (f[0] == "@gradient") {
      int index = 0;
      if (f.size() != 4 || !ParseInt(f[2], index)) {
        fail("@gradient needs key, index, stops");
        continue;
      }
      gradients.push_back({line, f[1], index, f[3]});
    } else if (f[0] == "@external") {
      if (f.size() != 2) {
        fail("@external needs a key");
        continue;
      }
      fixture.external.insert(f[1]);
    } else if (f[0].rfind('@', 0) == 0) {
      fail("unknown directive " + f[0]);
    } else {
      if (f.size() != 10) {
        fail("expected 10 fields, found " + std::to_string(f.size()));
        continue;
      }
      int index = 0;
      ExpectedRow row;
      row.line = line;
      std::string error;
      if (!ParseInt(f[1], index)) {
        fail("bad index '" + f[1] + "'");
        continue;
      }
      if (!ParseRow(f, labelLists, row, error)) {
        fail(error);
        continue;
      }
      if (!openBlock.empty()) {
        if (f[0] != "*") {
          fail("block rows take '*' as key");
          continue;
        }
        std::vector<ExpectedRow>& rows = blocks[openBlock];
        if (index != static_cast<int>(rows.size())) {
          fail("block offsets must run 0, 1, 2 ...");
          continue;
        }
        rows.push_back(std::move(row));
      } else {
        append(f[0], index, std::move(row));
      }
    }
  }
  if (!openBlock.empty()) fixture.errors.push_back("block " + openBlock + " has no @end");
  for (const PendingGradient& g : gradients) {
    line = g.line;
    const auto list = fixture.lists.find(g.key);
    if (list == fixture.lists.end() || g.index < 0 || g.index >= static_cast<int>(list->second.size())) {
      fail("@gradient names no row");
      continue;
    }
    ExpectedRow& row = list->second[static_cast<std::size_t>(g.index)];
    if (row.kind != EffectParamKind::Gradient || row.hasGradient) {
      fail("@gradient for a row that is no Gradient or has one already");
      continue;
    }
    if (!ParseGradient(g.stops, row.gradient)) {
      fail("bad gradient '" + g.stops + "'");
      continue;
    }
    row.gradientText = g.stops;
    row.hasGradient = true;
  }
  for (const auto& [key, rows] : fixture.lists) {
    for (const ExpectedRow& row : rows) {
      if (row.kind == EffectParamKind::Gradient && !row.hasGradient) {
        fixture.errors.push_back(key + " row \"" + row.name + "\" (line " + std::to_string(row.line) +
                                 ") is a Gradient without @gradient");
      }
    }
  }
  return fixture;
}

std::string Join(const std::vector<std::string>& labels) {
  std::string joined;
  for (std::size_t i = 0; i < labels.size(); ++i) joined += (i ? "|" : "") + labels[i];
  return joined;
}

std::string Number(double value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

// Appends one message per field of `actual` that differs from `expected`.
void CompareRow(const std::string& where, const ExpectedRow& expected, const EffectParam& actual,
                std::vector<std::string>& mismatches) {
  auto report = [&](const char* field, const std::string& want, const std::string& got) {
    mismatches.push_back(where + " field " + field + ": fixture (line " + std::to_string(expected.line) + ") " + want +
                         ", code " + got);
  };
  auto compareNumber = [&](const char* field, double want, double got) {
    if (want != got) report(field, Number(want), Number(got));
  };
  auto compareFlag = [&](const char* field, bool want, bool got) {
    if (want != got) report(field, want ? "true" : "false", got ? "true" : "false");
  };

  const EffectParamDescriptor& d = actual.Descriptor();
  const std::string name = zk::ToUtf8(d.name);
  if (name != expected.name) report("name", '"' + expected.name + '"', '"' + name + '"');
  if (d.kind != expected.kind)
    report("kind", std::to_string(static_cast<int>(expected.kind)), std::to_string(static_cast<int>(d.kind)));
  compareNumber("default", expected.defaultValue, d.defaultValue);
  if (!actual.value.keys.empty()) report("value keys", "none", std::to_string(actual.value.keys.size()));
  compareNumber("value", expected.defaultValue, actual.value.constant);
  compareNumber("minimum", expected.minimum, d.minimum);
  compareNumber("maximum", expected.maximum, d.maximum);
  compareNumber("step", expected.step, d.step);
  std::vector<std::string> labels;
  for (const std::wstring& label : d.choices) labels.push_back(zk::ToUtf8(label));
  if (labels != expected.labels) report("labels", '"' + Join(expected.labels) + '"', '"' + Join(labels) + '"');
  compareFlag("percent", expected.percent, d.percent);
  compareFlag("angle", expected.angle, d.angle);
  compareFlag("boolean", expected.boolean, d.boolean);
  compareFlag("hue", expected.hue, d.hue);
  compareFlag("logarithmic", expected.logarithmic, d.logarithmic);
  compareFlag("controlsChoiceMask", expected.controlsChoiceMask, d.controlsChoiceMask);
  const std::string unit = zk::ToUtf8(d.unit);
  if (unit != expected.unit) report("unit", '"' + expected.unit + '"', '"' + unit + '"');
  if (d.appliesToChoiceMask != expected.mask)
    report("appliesToChoiceMask", std::to_string(expected.mask), std::to_string(d.appliesToChoiceMask));
  // A Gradient row starts with the fixture's gradient, every other row with the
  // record default; no effect type starts with a reference or an animation, and a Text
  // row starts with the fixture's text.
  if (!(actual.gradient == expected.gradient))
    report("gradient", '"' + expected.gradientText + '"', "another gradient");
  if (d.defaultGradient != expected.gradient)
    report("default gradient", '"' + expected.gradientText + '"', "another gradient");
  if (actual.reference != 0 || actual.referenceScope != 0) report("reference", "none", "a reference");
  if (zk::ToUtf8(actual.text) != expected.text || zk::ToUtf8(d.defaultText) != expected.text)
    report("text", '"' + expected.text + '"', '"' + zk::ToUtf8(actual.text) + '"');
  if (!actual.animation.empty()) report("animation", "none", "an animation");
}

std::string ListMessages(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += "  " + message + "\n";
  return text;
}

const Fixture& TheFixture() {
  static const Fixture fixture = ReadFixture(std::string(VU_TEST_DATA_DIR) + "/effect_params.tsv");
  return fixture;
}

TEST(EffectParamsFixture, FixtureReadsCleanlyAndNamesRealTypes) {
  const Fixture& fixture = TheFixture();
  ASSERT_TRUE(fixture.errors.empty()) << ListMessages(fixture.errors);

  // A key must be the one the type writes today, so that a type never escapes
  // the comparison below under an old or misspelt key.
  std::vector<std::string> problems;
  std::set<std::string> keys;
  for (const auto& [key, rows] : fixture.lists) keys.insert(key);
  keys.insert(fixture.external.begin(), fixture.external.end());
  for (const std::string& key : keys) {
    EffectType type{};
    if (!EffectTypeFromKey(key, type) || EffectTypeKey(type) != key)
      problems.push_back(key + " is not the current key of an effect type");
  }
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    const std::string key(EffectTypeKey(static_cast<EffectType>(t)));
    if (!keys.count(key)) problems.push_back(key + " (type " + std::to_string(t) + ") has no rows");
  }
  EXPECT_TRUE(problems.empty()) << ListMessages(problems);
}

TEST(EffectParamsFixture, EveryTypeListMatchesTheFixtureFieldByField) {
  const Fixture& fixture = TheFixture();
  ASSERT_TRUE(fixture.errors.empty()) << ListMessages(fixture.errors);

  std::vector<std::string> mismatches;
  int compared = 0;
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    const auto type = static_cast<EffectType>(t);
    const std::string key(EffectTypeKey(type));
    if (fixture.external.count(key)) continue;
    const auto found = fixture.lists.find(key);
    if (found == fixture.lists.end()) continue;  // reported by the test above
    const std::vector<ExpectedRow>& expected = found->second;
    const Effect effect = MakeEffect(type, 7);
    ++compared;

    if (effect.params.size() != expected.size())
      mismatches.push_back(key + ": fixture has " + std::to_string(expected.size()) + " parameters, code " +
                           std::to_string(effect.params.size()));
    const std::size_t common = std::min(effect.params.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i)
      CompareRow(key + " #" + std::to_string(i) + " (" + expected[i].name + ")", expected[i], effect.params[i],
                 mismatches);
    for (std::size_t i = common; i < expected.size(); ++i)
      mismatches.push_back(key + " #" + std::to_string(i) + ": fixture row \"" + expected[i].name + "\" (line " +
                           std::to_string(expected[i].line) + ") missing in code");
    for (std::size_t i = common; i < effect.params.size(); ++i)
      mismatches.push_back(key + " #" + std::to_string(i) + ": code row \"" + zk::ToUtf8(effect.params[i].Name()) +
                           "\" not in fixture");
  }
  EXPECT_EQ(compared, kEffectTypeCount - static_cast<int>(fixture.external.size()));
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " mismatches:\n" << ListMessages(mismatches);
}

}  // namespace
}  // namespace mt::project
