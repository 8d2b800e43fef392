#include "framework/platform/JsonStreamWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "framework/platform/Json.h"

namespace {

using zk::platform::Json;
using zk::platform::JsonStreamWriter;

// Writes a tree through the streaming calls, member by member in the tree's key order.
void Stream(JsonStreamWriter& out, const Json& value) {
  switch (value.GetKind()) {
    case Json::Kind::Null:
      out.Null();
      return;
    case Json::Kind::Bool:
      out.Value(value.AsBool());
      return;
    case Json::Kind::Int:
      out.Value(value.AsInt());
      return;
    case Json::Kind::Uint:
      out.Value(value.AsUint());
      return;
    case Json::Kind::Double:
      out.Value(value.AsDouble());
      return;
    case Json::Kind::String:
      out.Value(value.AsStringRef());
      return;
    case Json::Kind::Array:
      out.BeginArray();
      for (const Json& element : value.AsArray()) Stream(out, element);
      out.EndArray();
      return;
    case Json::Kind::Object:
      out.BeginObject();
      for (const auto& [key, member] : value.AsObject()) {
        out.Key(key);
        Stream(out, member);
      }
      out.EndObject();
      return;
  }
}

std::string Streamed(const Json& value, int indent) {
  std::string text;
  JsonStreamWriter out(&text, indent);
  Stream(out, value);
  return text;
}

Json Object(std::initializer_list<std::pair<const char*, Json>> members) {
  Json object = Json::MakeObject();
  for (const auto& [key, value] : members) object.Set(key, value);
  return object;
}

Json Array(std::initializer_list<Json> elements) {
  Json array = Json::MakeArray();
  for (const Json& element : elements) array.Push(element);
  return array;
}

std::string AllControlCharacters() {
  std::string text;
  for (char c = 0; c < 0x20; ++c) text.push_back(c);
  return text;
}

TEST(JsonStreamWriter, WritesTheBytesJsonWriteGives) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Json value;
  };
  const Case cases[] = {
      {"null", Json()},
      {"true", Json(true)},
      {"false", Json(false)},
      {"zero", Json(0)},
      {"smallest signed", Json(std::numeric_limits<int64_t>::min())},
      {"largest signed", Json(std::numeric_limits<int64_t>::max())},
      {"largest unsigned", Json(std::numeric_limits<uint64_t>::max())},
      {"whole double", Json(2.0)},
      {"tenth needs 17 digits", Json(0.1)},
      {"negative zero", Json(-0.0)},
      {"large double in exponent form", Json(1e21)},
      {"small double in exponent form", Json(1.5e-7)},
      {"largest double", Json(std::numeric_limits<double>::max())},
      {"smallest subnormal", Json(std::numeric_limits<double>::denorm_min())},
      {"not a number", Json(kNan)},
      {"infinity", Json(kInfinity)},
      {"negative infinity", Json(-kInfinity)},
      {"float widened", Json(0.1f)},
      {"empty string", Json("")},
      {"quote and backslash", Json(R"(say "a\b")")},
      {"named escapes", Json("\b\f\n\r\t")},
      {"every control character", Json(AllControlCharacters())},
      {"delete is not escaped", Json("\x7f")},
      {"embedded NUL", Json(std::string("a\0b", 3))},
      {"UTF-8 kept as bytes", Json("Schnitt \xc3\xa4 \xf0\x9f\x8e\xac")},
      {"invalid UTF-8 kept as bytes", Json("\xff\xc3")},
      {"slash is not escaped", Json("a/b")},
      {"empty object", Json::MakeObject()},
      {"empty array", Json::MakeArray()},
      {"keys in byte order", Object({{"b", 1}, {"a", 2}, {"ab", 3}, {"B", 4}, {"", 5}})},
      {"keys with escapes", Object({{"tab\tkey", 1}, {"quote\"key", Json("\n")}})},
      {"empty containers inside",
       Object({{"list", Json::MakeArray()}, {"map", Json::MakeObject()}, {"nested", Array({Json::MakeObject()})}})},
      {"mixed nesting", Array({Json(), Json(1), Json(-2.5), Json("x"), Array({Array({}), Array({Json(1), Json(2)})}),
                               Object({{"inner", Object({{"deeper", Array({Json(true)})}})}})})},
  };
  for (const Case& c : cases) {
    for (int indent : {0, 1, 2, 4}) {
      EXPECT_EQ(Streamed(c.value, indent), c.value.Write(indent)) << c.name << ", indent " << indent;
    }
  }
}

TEST(JsonStreamWriter, DeepNestingKeepsItsIndentation) {
  Json value = Json(7);
  for (int depth = 0; depth < 150; ++depth) {
    value = depth % 2 ? Array({value, Json::MakeObject()}) : Object({{"k", value}});
  }
  for (int indent : {0, 3}) EXPECT_EQ(Streamed(value, indent), value.Write(indent)) << "indent " << indent;
}

TEST(JsonStreamWriter, NativeValuesTakeTheKindJsonGivesThem) {
  // Each value is written once by the typed calls and once through the Json it
  // converts to; an integer type taken for the wrong kind (or for bool) shows here.
  std::string streamed;
  JsonStreamWriter out(&streamed);
  Json tree = Json::MakeArray();
  const auto both = [&](auto value) {
    out.Value(value);
    tree.Push(Json(value));
  };
  out.BeginArray();
  both(static_cast<signed char>(-3));
  both(static_cast<short>(-300));
  both(-7);
  both(-7L);
  both(static_cast<unsigned char>(200));
  both(static_cast<unsigned short>(60000));
  both(4000000000U);
  both(std::numeric_limits<std::size_t>::max());
  both(true);
  both(false);
  both(0.3f);
  both(0.3);
  both("text");
  both(static_cast<const char*>(nullptr));
  both(std::string("with\0NUL", 8));
  both(std::string_view("view"));
  out.Null();
  tree.Push(Json());
  out.EndArray();
  EXPECT_EQ(streamed, tree.Write(0));
}

TEST(JsonStreamWriter, MembersAndKeyedContainersAppendToTheText) {
  std::string text = "prefix ";
  JsonStreamWriter out(&text, 2);
  out.BeginObject();
  out.Member("count", 3u);
  out.BeginArray("items");
  out.Value(1);
  out.BeginObject();
  out.EndObject();
  out.EndArray();
  out.BeginObject("name");
  out.Member("first", "Ada");
  out.EndObject();
  out.EndObject();
  const Json expected =
      Object({{"count", 3u}, {"items", Array({Json(1), Json::MakeObject()})}, {"name", Object({{"first", "Ada"}})}});
  EXPECT_EQ(text, "prefix " + expected.Write(2));
}

}  // namespace
