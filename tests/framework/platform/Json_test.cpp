#include "framework/platform/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using zk::platform::Json;
using Kind = Json::Kind;

// ---- Construction from native values -------------------------------------------

TEST(JsonValue, NativeTypesTakeTheirKind) {
  // Guards against an integer type falling into the wrong kind (or into
  // bool) through an implicit conversion; int64_t is `long` here.
  struct Case {
    const char* name;
    Json value;
    Kind kind;
  };
  const Case cases[] = {
      {"int", Json(3), Kind::Int},
      {"short", Json(static_cast<short>(-3)), Kind::Int},
      {"long", Json(3L), Kind::Int},
      {"long long", Json(3LL), Kind::Int},
      {"int64_t", Json(std::int64_t{-3}), Kind::Int},
      {"unsigned", Json(3U), Kind::Uint},
      {"unsigned long", Json(3UL), Kind::Uint},
      {"unsigned long long", Json(3ULL), Kind::Uint},
      {"size_t", Json(std::size_t{3}), Kind::Uint},
      {"uint64_t", Json(std::uint64_t{3}), Kind::Uint},
      {"uint8_t", Json(std::uint8_t{3}), Kind::Uint},
      {"bool true", Json(true), Kind::Bool},
      {"bool false", Json(false), Kind::Bool},
      {"double", Json(2.5), Kind::Double},
      {"float", Json(2.5f), Kind::Double},
      {"C string", Json("x"), Kind::String},
      {"std::string", Json(std::string("x")), Kind::String},
      {"string_view", Json(std::string_view("x")), Kind::String},
      {"nullptr", Json(nullptr), Kind::Null},
      {"default", Json(), Kind::Null},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.GetKind(), c.kind) << c.name;
  }
  static_assert(!std::is_constructible_v<Json, const int*>, "pointers must not become booleans");
  EXPECT_EQ(Json("true").AsStringRef(), "true");
  EXPECT_EQ(Json(static_cast<const char*>(nullptr)).AsStringRef(), "");
  EXPECT_EQ(Json(std::numeric_limits<std::uint64_t>::max()).AsUint(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(Json(std::numeric_limits<std::int64_t>::min()).AsInt(), std::numeric_limits<std::int64_t>::min());
}

TEST(JsonValue, CopyIsDeepAndMoveLeavesNull) {
  Json a = Json::MakeObject().Set("list", Json().Push(1).Push(2));
  Json b = a;
  b.Set("list", Json().Push(9));
  EXPECT_EQ(a["list"].Size(), 2u);
  EXPECT_EQ(b["list"].Size(), 1u);
  Json c = std::move(a);
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(c["list"][1].AsInt(), 2);
  // Assigning a value from inside itself must not read freed memory.
  c = c["list"];
  EXPECT_TRUE(c.IsArray());
  EXPECT_EQ(c.Size(), 2u);
  Json d = Json::MakeObject().Set("x", Json().Push("kept"));
  d = std::move(const_cast<Json&>(d["x"]));
  EXPECT_EQ(d[0].AsStringRef(), "kept");
}

// ---- Containers --------------------------------------------------------------------

// Members in key order as "key=value;" pairs, so one comparison shows order and content.
std::string Listing(const Json::ObjectType& members) {
  std::string text;
  for (const auto& [key, value] : members) text += key + "=" + value.Write() + ";";
  return text;
}

TEST(JsonObjectType, InsertsAndLooksUpAsAMapKeyedByString) {
  // The map rules callers lean on: insert, emplace and try_emplace keep an
  // existing value, insert_or_assign and operator[] replace it.
  Json::ObjectType members;
  members["b"] = Json(2);
  members["a"] = Json(1);
  EXPECT_TRUE(members.insert({"c", Json(3)}).second);
  EXPECT_FALSE(members.insert({"a", Json(9)}).second);
  EXPECT_FALSE(members.emplace("b", Json(9)).second);
  EXPECT_FALSE(members.try_emplace("b", Json(9)).second);
  const auto [assigned, inserted] = members.insert_or_assign("c", Json(30));
  EXPECT_FALSE(inserted);
  EXPECT_EQ(assigned->second, Json(30));
  EXPECT_TRUE(members.try_emplace("").second);
  EXPECT_EQ(Listing(members), "=null;a=1;b=2;c=30;");

  EXPECT_EQ(members.count("a"), 1u);
  EXPECT_FALSE(members.contains("A"));
  EXPECT_EQ(members.find(std::string("b"))->second, Json(2));
  EXPECT_EQ(members.erase("a"), 1u);
  EXPECT_EQ(members.erase("a"), 0u);
  const auto next = members.erase(members.find("b"));
  ASSERT_NE(next, members.end());
  EXPECT_EQ(next->first, "c");
  EXPECT_EQ(Json(members).Write(), R"({"":null,"c":30})");
  EXPECT_EQ(members.rbegin()->first, "c");

  // As std::map's constructor does, a repeated key keeps its first value.
  const Json::ObjectType listed{{"y", Json(1)}, {"x", Json(2)}, {"y", Json(3)}};
  EXPECT_EQ(Listing(listed), "x=2;y=1;");
}

TEST(JsonObjectType, KeysStayValidWhileMembersMove) {
  // Inserting in front moves every later member; each member's key is held
  // apart from the sequence, so keys and values must still match afterwards.
  Json::ObjectType members;
  for (int i = 99; i >= 0; --i) {
    char key[24];
    std::snprintf(key, sizeof key, "key number %03d of many", i);  // past the inline size of a string
    members[key] = Json(i);
  }
  ASSERT_EQ(members.size(), 100u);
  int expected = 0;
  for (const auto& [key, value] : members) {
    char text[24];
    std::snprintf(text, sizeof text, "key number %03d of many", expected);
    EXPECT_EQ(key, text);
    EXPECT_EQ(value.AsInt(-1), expected);
    ++expected;
  }
  Json::ObjectType copy = members;
  members.clear();
  EXPECT_TRUE(members.empty());
  EXPECT_EQ(copy.find("key number 042 of many")->second, Json(42));
}

TEST(JsonArrayType, GrowsAndShrinksAsAVector) {
  Json::ArrayType items{Json(1), Json("two")};
  items.push_back(Json(3));
  items.emplace_back(4.5);
  items.insert(items.begin(), Json(0));
  items.erase(items.begin() + 2);
  // An element of the array itself, appended while the array may grow.
  for (int i = 0; i < 20; ++i) items.push_back(items[1]);
  EXPECT_EQ(items.size(), 24u);
  items.erase(items.begin() + 4, items.end());
  EXPECT_EQ(Json(items).Write(), "[0,1,3,4.5]");
  items.resize(2);
  items.pop_back();
  EXPECT_EQ(items.front(), Json(0));
  EXPECT_EQ(items.back(), Json(0));
  EXPECT_EQ(std::vector<Json>(items.rbegin(), items.rend()).size(), 1u);
  EXPECT_EQ(Json::ArrayType(3).size(), 3u);
  EXPECT_EQ(Json::ArrayType{}, Json::ArrayType());
}

// ---- Accessors -------------------------------------------------------------------

TEST(JsonValue, AsIntConversions) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* name;
    Json value;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"bool true", Json(true), 1},
      {"signed", Json(-7), -7},
      {"unsigned at limit", Json(static_cast<std::uint64_t>(kMax)), kMax},
      {"unsigned past limit", Json(static_cast<std::uint64_t>(kMax) + 1), -99},
      {"2.5 rounds away", Json(2.5), 3},
      {"-2.5 rounds away", Json(-2.5), -3},
      {"2.4 rounds down", Json(2.4), 2},
      {"1e300 saturates", Json(1e300), kMax},
      {"-1e300 saturates", Json(-1e300), kMin},
      {"NaN gives 0", Json(std::nan("")), 0},
      {"string falls back", Json("12"), -99},
      {"null falls back", Json(), -99},
      {"array falls back", Json().Push(1), -99},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.AsInt(-99), c.expected) << c.name;
  }
}

TEST(JsonValue, AsUintConversions) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* name;
    Json value;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"bool", Json(true), 1},
      {"signed positive", Json(7), 7},
      {"signed negative", Json(-1), 42},
      {"unsigned above 2^63", Json(kMax), kMax},
      {"-0.5 falls back", Json(-0.5), 42},
      {"2^65 falls back", Json(36893488147419103232.0), 42},
      {"2^64 saturates", Json(18446744073709551616.0), kMax},
      {"2.5 rounds up", Json(2.5), 3},
      {"NaN gives 0", Json(std::nan("")), 0},
      {"string falls back", Json("1"), 42},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.AsUint(42), c.expected) << c.name;
  }
}

TEST(JsonValue, AsBoolAndAsDouble) {
  EXPECT_TRUE(Json(5).AsBool(false));
  EXPECT_FALSE(Json(0U).AsBool(true));
  EXPECT_TRUE(Json(1.0).AsBool(true));  // double: fallback
  EXPECT_FALSE(Json(1.0).AsBool(false));
  EXPECT_FALSE(Json("true").AsBool(false));
  EXPECT_EQ(Json(true).AsDouble(9), 1.0);
  EXPECT_EQ(Json(-3).AsDouble(9), -3.0);
  EXPECT_EQ(Json(3U).AsDouble(9), 3.0);
  EXPECT_EQ(Json("1.5").AsDouble(9), 9.0);
}

TEST(JsonValue, MissingLookupsYieldSharedNull) {
  const Json array = Json().Push(1);
  const Json object = Json::MakeObject().Set("y", 1);
  for (const Json* v : {&array, &object}) {
    const Json& missing = (*v)["x"];
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(missing.Size(), 0u);
    EXPECT_EQ(missing.AsString("d"), "d");
    EXPECT_EQ(missing["a"]["b"][3].AsInt(4), 4);
  }
  EXPECT_TRUE(array[1].IsNull());
  EXPECT_TRUE(array[-1].IsNull());
  EXPECT_TRUE(object[0].IsNull());
  EXPECT_FALSE(array.Has("x"));
  EXPECT_TRUE(object.Has("y"));
  EXPECT_FALSE(object.Has("Y"));  // exact bytes, no case folding
  EXPECT_TRUE(Json(3).AsArray().empty());
  EXPECT_TRUE(Json(3).AsObject().empty());
  EXPECT_EQ(Json(3).AsStringRef(), "");
  EXPECT_EQ(Json("h\xC3\xA9").AsWide(L"x"), L"h\u00E9");
  EXPECT_EQ(Json(1).AsWide(L"x"), L"x");
}

TEST(JsonValue, SetAndPushReplaceOtherKinds) {
  Json v = Json().Push(1).Push(2);
  v.Set("a", 1);
  EXPECT_TRUE(v.IsObject());
  EXPECT_EQ(v.Size(), 1u);
  v.Push("x");
  EXPECT_TRUE(v.IsArray());
  EXPECT_EQ(v.Size(), 1u);
  Json o = Json::MakeObject().Set("k", 1).Set("k", 2);
  EXPECT_EQ(o.Size(), 1u);
  EXPECT_EQ(o["k"].AsInt(), 2);
}

// ---- Writer ------------------------------------------------------------------------

TEST(JsonWriter, CompactText) {
  struct Case {
    const char* name;
    Json value;
    std::string expected;
  };
  const Case cases[] = {
      {"null", Json(), "null"},
      {"booleans", Json().Push(true).Push(false), "[true,false]"},
      {"no whitespace", Json::MakeObject().Set("b", Json().Push(true).Push(nullptr)).Set("a", 1),
       R"({"a":1,"b":[true,null]})"},
      {"keys in byte order", Json::MakeObject().Set("b", 1).Set("a", 2).Set("aa", 3).Set("B", 4).Set("\xC3\xA9", 5),
       "{\"B\":4,\"a\":2,\"aa\":3,\"b\":1,\"\xC3\xA9\":5}"},
      {"nested empties", Json().Push(Json::MakeObject()).Push(Json::MakeArray()), "[{},[]]"},
      {"array of empty object", Json().Push(Json::MakeObject()), "[{}]"},
      {"signed extremes", Json().Push(std::numeric_limits<std::int64_t>::min()).Push(-1), "[-9223372036854775808,-1]"},
      {"unsigned max", Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"integral double", Json(2.0), "2"},
      {"one tenth", Json(0.1), "0.10000000000000001"},
      {"large double", Json(1e300), "1.0000000000000001e+300"},
      {"small double", Json(-1.5e-7), "-1.4999999999999999e-07"},
      {"infinity", Json(std::numeric_limits<double>::infinity()), "0"},
      {"NaN", Json(std::nan("")), "0"},
      {"escapes", Json(std::string("\"\\\b\f\n\r\t/\x01\x1f\x7f", 11)),
       R"("\"\\\b\f\n\r\t/\u0001\u001f)"
       "\x7f\""},
      {"UTF-8 copied raw", Json("\xC3\xA9"), "\"\xC3\xA9\""},
      {"invalid UTF-8 copied raw", Json("\xFF"), "\"\xFF\""},
      {"embedded NUL", Json(std::string("a\0b", 3)), R"("a\u0000b")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.Write(), c.expected) << c.name;
    EXPECT_EQ(c.value.Write(0), c.value.Write(-3)) << c.name;
  }
}

TEST(JsonWriter, IndentedText) {
  struct Case {
    const char* name;
    Json value;
    int indent;
    std::string expected;
  };
  const Case cases[] = {
      {"scalar gets final newline", Json(1), 2, "1\n"},
      {"empty containers stay short", Json::MakeObject().Set("a", Json::MakeArray()), 2, "{\n  \"a\": []\n}\n"},
      {"nested", Json::MakeObject().Set("a", Json().Push(1).Push(Json::MakeObject().Set("b", nullptr))), 2,
       "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ]\n}\n"},
      {"indent one", Json().Push(1).Push(2), 1, "[\n 1,\n 2\n]\n"},
      {"empty object top level", Json::MakeObject(), 4, "{}\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.Write(c.indent), c.expected) << c.name;
  }
}

TEST(JsonWriter, DoublesRoundTrip) {
  const double values[] = {
      0.1,  1.0 / 3.0, -2.2250738585072014e-308, 4.9406564584124654e-324, 1.7976931348623157e308, 123456789.125, -0.0,
      1e21, 5e-324};
  for (double v : values) {
    Json parsed;
    ASSERT_TRUE(Json::Parse(Json(v).Write(), &parsed)) << v;
    EXPECT_EQ(parsed.AsDouble(), v) << Json(v).Write();
  }
}

Json BigDocument() {
  Json doc = Json::MakeObject();
  for (int i = 0; i < 400; ++i) {
    doc.Set("key" + std::to_string(i), Json::MakeObject().Set("text", std::string(40, 'x')).Set("n", i));
  }
  return doc;
}

TEST(JsonWriter, BoundedMatchesPlainAndKeepsOutputOnFailure) {
  const Json doc = BigDocument();
  for (int indent : {0, 2}) {
    const std::string plain = doc.Write(indent);
    std::string out = "old";
    std::string error = "stale";
    ASSERT_TRUE(doc.WriteBounded(&out, plain.size(), &error, {}, indent));
    EXPECT_EQ(out, plain);
    EXPECT_EQ(error, "");

    out = "old";
    EXPECT_FALSE(doc.WriteBounded(&out, plain.size() - 1, &error, {}, indent));
    EXPECT_EQ(error, "JSON exceeds the write size limit");
    EXPECT_EQ(out, "old");
  }
  std::string out = "old";
  std::string error;
  EXPECT_FALSE(Json(1).WriteBounded(&out, 0, &error));
  EXPECT_EQ(error, "JSON exceeds the write size limit");
  EXPECT_FALSE(Json(1).WriteBounded(nullptr, 100, &error));
  EXPECT_EQ(error, "no JSON byte destination was provided");
}

TEST(JsonWriter, BoundedCancellation) {
  const Json doc = BigDocument();
  const std::size_t total = doc.Write().size();
  ASSERT_GT(total, 3 * 4096u);
  struct Case {
    const char* name;
    int trueFromCall;  // the n-th call (1-based) answers true; 0 never
    bool ok;
  };
  const Case cases[] = {
      {"already cancelled: nothing written", 1, false},
      {"cancelled at a checkpoint", 3, false},
      {"cancelled at the final check", 0, true},
  };
  for (const auto& c : cases) {
    int calls = 0;
    auto cancelled = [&] {
      ++calls;
      return c.trueFromCall != 0 && calls >= c.trueFromCall;
    };
    std::string out = "old";
    std::string error;
    EXPECT_EQ(doc.WriteBounded(&out, 1 << 30, &error, cancelled), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(error, "JSON write canceled") << c.name;
      EXPECT_EQ(out, "old") << c.name;
      EXPECT_EQ(calls, c.trueFromCall) << c.name;
    } else {
      // Polled once before, about every 4096 bytes, and once after.
      EXPECT_GE(calls, static_cast<int>(total / 4096)) << c.name;
      EXPECT_LE(calls, static_cast<int>(total / 4096) + 3) << c.name;
    }
  }
}

TEST(JsonValue, EqualityIsDeepAndKindSensitive) {
  EXPECT_EQ(BigDocument(), BigDocument());
  EXPECT_NE(Json(1), Json(1U));
  EXPECT_NE(Json(1), Json(1.0));
  EXPECT_NE(Json::MakeObject().Set("a", 1), Json::MakeObject().Set("a", 2));
}

}  // namespace
