#include "framework/platform/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zk::platform::Json;
using Kind = Json::Kind;

std::string ParseError(std::string_view text) {
  Json out = Json("untouched");
  std::string error;
  EXPECT_FALSE(Json::Parse(text, &out, &error)) << text;
  EXPECT_EQ(out.AsStringRef(), "untouched") << "a failed parse must leave the value alone: " << text;
  return error;
}

std::string Nested(int levels, const std::string& inner) {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

TEST(JsonParse, ErrorMessagesCarryTheBytePosition) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", "unexpected end of input at byte 0"},
      {"only spaces", "   \t", "unexpected end of input at byte 4"},
      {"trailing content", "[1,2]x", "trailing content at byte 5"},
      {"two values", "1 2", "trailing content at byte 2"},
      {"bad true", "tru", "expected true at byte 0"},
      {"bad false", "[fals]", "expected false at byte 1"},
      {"bad null", "nul", "expected null at byte 0"},
      {"unterminated array", "[1", "unterminated array at byte 2"},
      {"array separator", "[1 2]", "expected , or ] in array at byte 3"},
      {"comma before bracket", "[1,]", "invalid number at byte 3"},
      {"comma before brace", R"({"a":1,})", "expected a quoted key at byte 7"},
      {"unquoted key", "{a:1}", "expected a quoted key at byte 1"},
      {"open brace at end", "{", "expected a quoted key at byte 1"},
      {"missing colon", R"({"a" 1})", "expected : after key at byte 5"},
      {"unterminated object", R"({"a":1)", "unterminated object at byte 6"},
      {"object separator", R"({"a":1 "b":2})", "expected , or } in object at byte 7"},
      {"missing value", R"({"a":})", "invalid number at byte 5"},
      {"unterminated string", R"("abc)", "unterminated string at byte 4"},
      {"unterminated escape", "\"ab\\", "unterminated escape at byte 3"},
      {"unknown escape", R"("\x")", "unknown escape at byte 2"},
      {"short unicode escape", R"("\u12")", "bad \\u escape at byte 3"},
      {"non-hex unicode escape", R"("\u12G4")", "bad \\u escape at byte 3"},
      {"bad second surrogate", R"("\uD83D\uZZZZ")", "bad \\u escape at byte 9"},
      // Raw U+0000..U+001F may appear in JSON strings only as escapes.
      {"raw NUL in a string", std::string("\"a\0b\"", 5), "control character in string at byte 2"},
      {"raw line feed in a string", "[\"line\none\"]", "control character in string at byte 6"},
      {"raw tab in a key", "{\"a\tb\":1}", "control character in string at byte 3"},
      {"raw unit separator after an escape", "\"\\n\x1f\"", "control character in string at byte 3"},
      {"raw escape character", "\"\x1b[0m\"", "control character in string at byte 1"},
      {"leading zero", "01", "invalid number at byte 1"},
      {"leading plus", "+1", "invalid number at byte 0"},
      {"point without digits", "1.", "invalid number at byte 2"},
      {"point first", ".5", "invalid number at byte 0"},
      {"exponent without digits", "1e", "invalid number at byte 2"},
      {"exponent sign only", "1e+", "invalid number at byte 3"},
      {"bare minus", "-", "invalid number at byte 1"},
      {"letters", "x", "invalid number at byte 0"},
      {"overflowing double", "1e999", "number out of range at byte 0"},
      {"overflowing negative double", "[-1e999]", "number out of range at byte 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseError(c.text), c.expected) << c.name;
  }
}

TEST(JsonParse, AcceptsAndTypesNumbers) {
  struct Case {
    const char* name;
    std::string text;
    Json expected;
  };
  const Case cases[] = {
      {"zero", "0", Json(0)},
      {"minus zero integer", "-0", Json(0)},
      {"largest signed", "9223372036854775807", Json(std::numeric_limits<std::int64_t>::max())},
      {"2^63 is unsigned", "9223372036854775808", Json(std::uint64_t{9223372036854775808ULL})},
      {"largest unsigned", "18446744073709551615", Json(std::numeric_limits<std::uint64_t>::max())},
      {"smallest signed", "-9223372036854775808", Json(std::numeric_limits<std::int64_t>::min())},
      {"2^64 becomes double", "18446744073709551616", Json(18446744073709551616.0)},
      {"below -2^63 becomes double", "-9223372036854775809", Json(-9223372036854775809.0)},
      {"many digits become double", "123456789012345678901234567890", Json(1.2345678901234568e29)},
      {"1.0 is double", "1.0", Json(1.0)},
      {"1e0 is double", "1e0", Json(1.0)},
      {"exponent forms", "[1E2,1e+2,1e-2,-0.5]", Json().Push(100.0).Push(100.0).Push(0.01).Push(-0.5)},
  };
  for (const auto& c : cases) {
    Json out;
    std::string error;
    ASSERT_TRUE(Json::Parse(c.text, &out, &error)) << c.name << ": " << error;
    EXPECT_EQ(out, c.expected) << c.name << ": " << out.Write();
  }
}

// A numeric facet with a decimal comma and digit grouping, as many locales have.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(JsonParse, NumbersIgnoreTheProcessLocale) {
  // Neither the C locale nor the global C++ locale may change how numbers
  // are read or written.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
  Json out;
  const bool ok = Json::Parse("[1.5,2.25e1,1234567]", &out);
  const std::string written = Json().Push(0.5).Push(1234567).Write();
  std::locale::global(savedGlobal);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(ok);
  EXPECT_EQ(out, Json().Push(1.5).Push(22.5).Push(1234567));
  EXPECT_EQ(written, "[0.5,1234567]");
}

TEST(JsonParse, StringsAndEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"simple escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"BMP escape either case", R"("\u00e9\u00C9")", "\xC3\xA9\xC3\x89"},
      {"NUL escape", R"("a\u0000b")", std::string("a\0b", 3)},
      {"surrogate pair", R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {"highest pair", R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {"lone low surrogate", R"("\uDC00x")", "\xEF\xBF\xBDx"},
      {"high surrogate then text", R"("\uD800x")", "\xEF\xBF\xBDx"},
      {"high surrogate at end", R"("\uD800")", "\xEF\xBF\xBD"},
      {"high then other escape", R"("\uD800\n")", "\xEF\xBF\xBD\n"},
      {"DEL and invalid UTF-8 kept", "\"\x7f\xFF\xC3\"", "\x7f\xFF\xC3"},
      {"raw UTF-8", "\"h\xC3\xA9\"", "h\xC3\xA9"},
  };
  for (const auto& c : cases) {
    Json out;
    std::string error;
    ASSERT_TRUE(Json::Parse(c.text, &out, &error)) << c.name << ": " << error;
    EXPECT_EQ(out.AsStringRef(), c.expected) << c.name;
  }
}

TEST(JsonParse, EscapesAmidRunsOfEveryLength) {
  // Text after an escape is copied in blocks of 16 bytes; runs of every
  // length around that size must come out whole, and a raw control
  // character anywhere in them must still be found where it is.
  for (std::size_t run = 0; run <= 40; ++run) {
    const std::string plain(run, 'p');
    const std::string text = "\"" + plain + "\\n" + plain + "\\u00e9" + plain + "\\\"" + plain + "\"";
    Json out;
    std::string error;
    ASSERT_TRUE(Json::Parse(text, &out, &error)) << run << ": " << error;
    EXPECT_EQ(out.AsStringRef(), plain + "\n" + plain + "\xC3\xA9" + plain + "\"" + plain) << run;

    const std::string broken = "\"\\t" + plain + "\x01" + plain + "\"";
    EXPECT_EQ(ParseError(broken), "control character in string at byte " + std::to_string(3 + run)) << run;
    EXPECT_EQ(ParseError("\"\\t" + plain), "unterminated string at byte " + std::to_string(3 + run)) << run;
  }
}

TEST(JsonParse, UnpairedSurrogatesBecomeReplacementWithoutLosingWhatFollows) {
  // Each unpaired UTF-16 unit gives U+FFFD on its own; the unit after it is
  // read as what it is, never swallowed with it.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"pair", R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {"lowest pair", R"("\uD800\uDC00")", "\xF0\x90\x80\x80"},
      {"high then BMP escape keeps it", R"("\uD800\u0041")", fffd + "A"},
      {"high then BMP escape then text", R"("\uD800\u0041B")", fffd + "AB"},
      {"high then NUL escape keeps it", R"("\uD800\u0000")", fffd + std::string(1, '\0')},
      {"high then high", R"("\uD800\uD800")", fffd + fffd},
      {"high then a whole pair", R"("\uD800\uD83D\uDE00")", fffd + "\xF0\x9F\x98\x80"},
      {"high then high then text", R"("\uDBFF\uDBFFz")", fffd + fffd + "z"},
      {"high then text", R"("\uD800x")", fffd + "x"},
      {"high then other escape", R"("\uD800\n")", fffd + "\n"},
      {"high at the end", R"("\uD800")", fffd},
      {"lone low", R"("\uDC00x")", fffd + "x"},
      {"low then high then low", R"("\uDFFF\uD83D\uDE00")", fffd + "\xF0\x9F\x98\x80"},
      {"low then low", R"("\uDC00\uDC00")", fffd + fffd},
      {"pair reversed", R"("\uDE00\uD83D")", fffd + fffd},
      {"high then raw UTF-8", "\"\\uD800\xC3\xA9\"", fffd + "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    Json out;
    std::string error;
    ASSERT_TRUE(Json::Parse(c.text, &out, &error)) << c.name << ": " << error;
    EXPECT_EQ(out.AsStringRef(), c.expected) << c.name;
  }
  // The unit after a high surrogate is still checked as an escape.
  EXPECT_EQ(ParseError(R"("\uD800\u00G0")"), "bad \\u escape at byte 9");
}

TEST(JsonParse, WrittenTextNeverHoldsARawControlCharacter) {
  // Every byte below 0x20 in strings and keys leaves the writer escaped, so
  // what the program writes always reads back under the strict string rule.
  std::string all;
  for (int c = 0; c < 0x20; ++c) all.push_back(static_cast<char>(c));
  const Json doc = Json::MakeObject().Set(all, all).Set("list", Json().Push(all + "x"));
  for (int indent : {0, 2}) {
    const std::string text = doc.Write(indent);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (indent > 0 && c == '\n') continue;  // the layout's own line breaks, outside strings
      EXPECT_GE(c, 0x20u) << "raw byte " << static_cast<int>(c) << " at " << i << " (indent " << indent << ")";
    }
    Json back;
    std::string error;
    ASSERT_TRUE(Json::Parse(text, &back, &error)) << error;
    EXPECT_EQ(back, doc) << indent;
  }
}

TEST(JsonParse, WriteThenParseGivesTheSameValue) {
  Json doc = Json::MakeObject()
                 .Set("s", std::string("q\"\\\x01\x7f\xC3\xA9\0z", 9))
                 .Set("i", -5)
                 .Set("u", std::numeric_limits<std::uint64_t>::max())
                 .Set("d", 0.1)
                 .Set("b", false)
                 .Set("n", nullptr)
                 .Set("a", Json().Push(Json::MakeObject()).Push(Json::MakeArray()).Push(1.5))
                 .Set("", "empty key");
  for (int indent : {0, 1, 4}) {
    Json back;
    std::string error;
    ASSERT_TRUE(Json::Parse(doc.Write(indent), &back, &error)) << error;
    EXPECT_EQ(back, doc) << indent;
  }
}

TEST(JsonParse, ByteOrderMarkIsSkippedAndPositionsCountAfterIt) {
  Json out;
  ASSERT_TRUE(Json::Parse("\xEF\xBB\xBF{\"a\":1}", &out));
  EXPECT_EQ(out["a"].AsInt(), 1);
  EXPECT_EQ(ParseError("\xEF\xBB\xBF[1]x"), "trailing content at byte 3");
  EXPECT_EQ(ParseError("\xEF\xBB\xBF"), "unexpected end of input at byte 0");
  ASSERT_TRUE(Json::Parse("[1,2]\n", &out));
}

TEST(JsonParse, NestingLimit) {
  Json out;
  std::string error;
  // 101 empty arrays: the innermost sits at depth 100.
  EXPECT_TRUE(Json::Parse(Nested(101, ""), &out, &error)) << error;
  EXPECT_EQ(ParseError(Nested(101, "1")), "nesting too deep at byte 101");
  EXPECT_EQ(ParseError(Nested(102, "")), "nesting too deep at byte 101");
  // Objects at the limit are read down to their innermost member; one more level is refused.
  std::string objects;
  for (int i = 0; i < 100; ++i) objects += "{\"k\":";
  objects += "1";
  objects += std::string(100, '}');
  ASSERT_TRUE(Json::Parse(objects, &out, &error)) << error;
  const Json* inner = &out;
  for (int i = 0; i < 100; ++i) inner = &(*inner)["k"];
  EXPECT_EQ(*inner, Json(1));
  EXPECT_EQ(out.Write(), objects);
  EXPECT_EQ(ParseError("{\"k\":" + objects + "}"), "nesting too deep at byte 505");
  // Far deeper input must fail cleanly rather than exhaust the stack.
  EXPECT_NE(ParseError(std::string(1000000, '[')).find("nesting too deep"), std::string::npos);
}

TEST(JsonParse, RepeatedKeys) {
  Json out;
  std::string error;
  ASSERT_TRUE(Json::Parse(R"({"a":1,"b":0,"a":2})", &out, &error));
  EXPECT_EQ(out.Size(), 2u);
  EXPECT_EQ(out["a"].AsInt(), 2);
  ASSERT_TRUE(Json::Parse(R"({"a":{"x":1},"a":[2]})", &out, &error));
  EXPECT_EQ(out["a"], Json().Push(2));

  Json kept = Json("untouched");
  EXPECT_FALSE(Json::Parse(R"({"a":1,"a":2})", &kept, &error, {}, {}, true));
  EXPECT_EQ(error, "duplicate object key at byte 10");
  EXPECT_EQ(kept.AsStringRef(), "untouched");
  EXPECT_TRUE(Json::Parse(R"({"b":1,"a":2})", &kept, &error, {}, {}, true));
  // Once an object is out of order, a later key above the last one may still
  // repeat an earlier key.
  EXPECT_FALSE(Json::Parse(R"({"c":1,"a":2,"c":3})", &kept, &error, {}, {}, true));
  EXPECT_EQ(error, "duplicate object key at byte 16");
  EXPECT_FALSE(Json::Parse(R"({"b":1,"a":2,"\u0062":3})", &kept, &error, {}, {}, true));
  EXPECT_EQ(error, "duplicate object key at byte 21");
  EXPECT_TRUE(Json::Parse(R"({"c":1,"a":2,"b":3,"d":4})", &kept, &error, {}, {}, true));
  EXPECT_EQ(kept.Write(), R"({"a":2,"b":3,"c":1,"d":4})");
}

TEST(JsonParse, ObjectsComeOutInKeyOrderWithTheLastValueOfARepeatedKey) {
  // Written text is sorted whatever order the keys were read in; objects of
  // one shape share the order found for the first, which must not leak into
  // objects of another shape.
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"in order", R"({"a":1,"b":2})", R"({"a":1,"b":2})"},
      {"reversed", R"({"c":1,"b":2,"a":3})", R"({"a":3,"b":2,"c":1})"},
      {"repeat in place", R"({"a":1,"a":2})", R"({"a":2})"},
      {"repeat out of order", R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
      {"three of one key", R"({"k":1,"j":0,"k":2,"k":3})", R"({"j":0,"k":3})"},
      {"a prefix sorts first", R"({"ab":1,"a":2,"":3})", R"({"":3,"a":2,"ab":1})"},
      {"NUL after a prefix", R"({"a\u0000":1,"a":2})", R"({"a":2,"a\u0000":1})"},
      {"bytes above 0x7F last", "{\"\xC3\xA9\":1,\"z\":2}", "{\"z\":2,\"\xC3\xA9\":1}"},
      {"escaped and plain spelling are one key", R"({"\u0061":1,"a":2})", R"({"a":2})"},
      {"long keys that differ only inside", R"({"key_0000_Z_0000_key":1,"key_0000_A_0000_key":2})",
       R"({"key_0000_A_0000_key":2,"key_0000_Z_0000_key":1})"},
      {"one shape twice", R"([{"b":1,"a":2},{"b":3,"a":4}])", R"([{"a":2,"b":1},{"a":4,"b":3}])"},
      {"a shape and a longer one", R"([{"b":1,"a":2},{"b":3,"a":4,"c":5},{"b":6,"a":7}])",
       R"([{"a":2,"b":1},{"a":4,"b":3,"c":5},{"a":7,"b":6}])"},
      {"same keys in another order", R"([{"c":1,"a":2,"b":3},{"b":4,"c":5,"a":6}])",
       R"([{"a":2,"b":3,"c":1},{"a":6,"b":4,"c":5}])"},
      {"a shape with a repeat, twice", R"([{"b":1,"a":2,"b":3},{"b":4,"a":5,"b":6}])",
       R"([{"a":2,"b":3},{"a":5,"b":6}])"},
      {"nested objects out of order", R"({"z":{"y":1,"x":2},"a":{"d":[{"q":1,"p":2}],"c":3}})",
       R"({"a":{"c":3,"d":[{"p":2,"q":1}]},"z":{"x":2,"y":1}})"},
  };
  for (const auto& c : cases) {
    Json out;
    std::string error;
    ASSERT_TRUE(Json::Parse(c.text, &out, &error)) << c.name << ": " << error;
    EXPECT_EQ(out.Write(), c.expected) << c.name;
  }
  // Lookups search the sorted members.
  Json out;
  ASSERT_TRUE(Json::Parse(R"({"m":1,"c":2,"x":3,"a":4,"q":5})", &out));
  for (const auto& [key, value] :
       std::initializer_list<std::pair<const char*, int>>{{"a", 4}, {"c", 2}, {"m", 1}, {"q", 5}, {"x", 3}}) {
    EXPECT_EQ(out[key].AsInt(-1), value) << key;
  }
  EXPECT_FALSE(out.Has("b"));
}

TEST(JsonParse, ValuesTakenFromADocumentOutliveIt) {
  // The document's storage must live as long as anything taken from it, and
  // nothing taken may point into it once it is gone (the sanitizer checks).
  const std::string text =
      R"({"list":[1,{"deep":"a string well past sixteen bytes","n":2.5}],"name":"short","empty":{}})";
  Json whole;
  Json moved;
  Json member;
  Json movedMember;
  Json element;
  Json longString;
  std::vector<Json> many;
  {
    Json doc;
    ASSERT_TRUE(Json::Parse(text, &doc));
    whole = doc;
    member = doc["list"];
    element = doc["list"][1];
    longString = doc["list"][1]["deep"];
    movedMember = std::move(const_cast<Json&>(doc["list"][1]));
    for (int i = 0; i < 3; ++i) many.push_back(doc);
    moved = std::move(doc);
    EXPECT_TRUE(doc.IsNull());
  }
  EXPECT_EQ(whole.Write(),
            R"({"empty":{},"list":[1,{"deep":"a string well past sixteen bytes","n":2.5}],"name":"short"})");
  EXPECT_EQ(moved, whole);
  EXPECT_EQ(member.Write(), R"([1,{"deep":"a string well past sixteen bytes","n":2.5}])");
  EXPECT_EQ(element, movedMember);
  EXPECT_EQ(longString.AsStringRef(), "a string well past sixteen bytes");
  EXPECT_EQ(movedMember["deep"].AsStringRef(), "a string well past sixteen bytes");
  whole = Json();
  moved = Json();
  many.clear();
  // The member moved out keeps the storage alive on its own.
  EXPECT_EQ(movedMember["n"].AsDouble(), 2.5);
  EXPECT_TRUE(movedMember["deep"].AsStringView() == "a string well past sixteen bytes");
}

TEST(JsonParse, ChangingAParsedDocumentLeavesItsCopiesAlone) {
  const std::string text = R"({"a":{"s":"a string well past sixteen bytes","x":1},"b":[1,[2,3]]})";
  Json doc;
  ASSERT_TRUE(Json::Parse(text, &doc));
  const Json copy = doc;
  doc.Set("c", 3).Set("a", Json("replaced"));
  Json inner = copy["b"];
  inner.Push(4);
  Json nested = copy["b"][1];
  nested.Push(5);
  EXPECT_EQ(copy.Write(), text);
  EXPECT_EQ(doc.Write(), R"({"a":"replaced","b":[1,[2,3]],"c":3})");
  EXPECT_EQ(inner.Write(), "[1,[2,3],4]");
  EXPECT_EQ(nested.Write(), "[2,3,5]");

  // A parsed array changed, then its document dropped: the elements it kept
  // from the document stay readable.
  Json list;
  ASSERT_TRUE(Json::Parse(R"([{"k":"a string well past sixteen bytes"},[7]])", &list));
  list.Push(8);
  Json::ObjectType members = list[0].AsObject();
  members["more"] = Json(true);
  list.Set("now", "an object");  // the array itself is replaced
  EXPECT_EQ(Json(members).Write(), R"({"k":"a string well past sixteen bytes","more":true})");
  EXPECT_EQ(list.Write(), R"({"now":"an object"})");
}

TEST(JsonParse, LongStringsReadTheSameEveryWay) {
  // Strings too long to sit inside a std::string are kept as bytes until
  // AsStringRef asks; every accessor must see the same text.
  const std::string fifteen(15, 'f');
  const std::string sixteen(16, 's');
  const std::string escaped = R"(tab\there, quote \" and \u00e9 past sixteen bytes)";
  const std::string text =
      "[\"" + fifteen + "\",\"" + sixteen + "\",\"" + escaped + "\",\"" + std::string(5000, 'x') + "\"]";
  const std::string expected[] = {fifteen, sixteen, "tab\there, quote \" and \xC3\xA9 past sixteen bytes",
                                  std::string(5000, 'x')};
  Json doc;
  ASSERT_TRUE(Json::Parse(text, &doc));
  ASSERT_EQ(doc.Size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& value = doc[i];
    EXPECT_EQ(value.AsStringView(), expected[i]) << i;
    EXPECT_EQ(value.AsString(), expected[i]) << i;
    EXPECT_EQ(&value.AsStringRef(), &value.AsStringRef()) << i;
    EXPECT_EQ(value.AsStringRef(), expected[i]) << i;
    EXPECT_EQ(value, Json(expected[i])) << i;
    EXPECT_EQ(Json(value).AsStringRef(), expected[i]) << i;
    EXPECT_EQ(value.AsWide().size(), value.AsStringView().size() - (i == 2 ? 1 : 0)) << i;
  }
  EXPECT_TRUE(Json(1).AsStringView().empty());
  Json back;
  ASSERT_TRUE(Json::Parse(doc.Write(), &back));
  EXPECT_EQ(back, doc);
  // A top-level string is a value of its own.
  ASSERT_TRUE(Json::Parse("\"" + sixteen + "\"", &back));
  EXPECT_EQ(back.AsStringRef(), sixteen);
}

TEST(JsonParse, ThreadsAskingForOneLongStringGetTheSameOne) {
  Json doc;
  std::string text = "[";
  for (int i = 0; i < 64; ++i) text += (i ? ",\"" : "\"") + std::string(40, static_cast<char>('a' + i % 26)) + "\"";
  text += "]";
  ASSERT_TRUE(Json::Parse(text, &doc));
  std::vector<std::vector<const std::string*>> seen(8);
  std::vector<std::thread> threads;
  for (auto& addresses : seen) {
    threads.emplace_back([&doc, &addresses] {
      for (const Json& value : doc.AsArray()) addresses.push_back(&value.AsStringRef());
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& addresses : seen) EXPECT_EQ(addresses, seen[0]);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(*seen[0][i], std::string(40, static_cast<char>('a' + i % 26))) << i;
}

TEST(JsonParse, LargeDocuments) {
  // More distinct keys than the parser stores once, in scrambled order, and
  // an array whose elements alone outgrow the parser's blocks.
  constexpr int kKeys = 70000;
  std::vector<int> order(kKeys);
  for (int i = 0; i < kKeys; ++i) order[static_cast<std::size_t>(i)] = static_cast<int>((i * 7919L) % kKeys);
  std::string text = "{";
  for (int i : order) {
    char member[40];
    std::snprintf(member, sizeof member, "%s\"key %06d\":%d", text.size() > 1 ? "," : "", i, i);
    text += member;
  }
  text += "}";
  Json doc;
  std::string error;
  ASSERT_TRUE(Json::Parse(text, &doc, &error)) << error;
  ASSERT_EQ(doc.Size(), static_cast<std::size_t>(kKeys));
  int expected = 0;
  for (const auto& [key, value] : doc.AsObject()) {
    char name[16];
    std::snprintf(name, sizeof name, "key %06d", expected);
    ASSERT_EQ(key, name);
    ASSERT_EQ(value.AsInt(-1), expected);
    ++expected;
  }
  EXPECT_EQ(doc["key 069999"].AsInt(-1), 69999);
  EXPECT_EQ(doc["key 000000"].AsInt(-1), 0);

  constexpr std::size_t kElements = 1500000;  // 24 MB of values
  std::string numbers = "[";
  for (std::size_t i = 0; i < kElements; ++i) {
    numbers += std::to_string(i % 1000);
    numbers += ',';
  }
  numbers.back() = ']';
  ASSERT_TRUE(Json::Parse(numbers, &doc, &error)) << error;
  ASSERT_EQ(doc.Size(), kElements);
  EXPECT_EQ(doc[kElements - 1].AsInt(), static_cast<std::int64_t>((kElements - 1) % 1000));
  EXPECT_EQ(doc[123456].AsInt(), 456);
}

TEST(JsonParse, NullOutputFailsWithoutMessage) {
  std::string error = "unchanged";
  EXPECT_FALSE(Json::Parse("1", nullptr, &error));
  EXPECT_EQ(error, "unchanged");
}

TEST(JsonParse, CancellationIsPolledEvery4096Bytes) {
  std::string text = "[";
  while (text.size() < 20000) text += "\"" + std::string(100, 'x') + "\",";
  text += "1]";

  int calls = 0;
  Json out;
  std::string error;
  ASSERT_TRUE(Json::Parse(text, &out, &error, [&] {
    ++calls;
    return false;
  }));
  EXPECT_GE(calls, static_cast<int>(text.size() / 4096));
  EXPECT_LE(calls, static_cast<int>(text.size() / 4096) + 2);

  // One long string still gets polled while it is scanned, as is a long
  // stretch of layout or of escapes.
  const std::string longString = "\"" + std::string(50000, 'y') + "\"";
  calls = 0;
  ASSERT_TRUE(Json::Parse(longString, &out, &error, [&] {
    ++calls;
    return false;
  }));
  EXPECT_GE(calls, 12);
  std::string escapes = "\"";
  for (int i = 0; i < 25000; ++i) escapes += "\\n";
  escapes += "\"";
  const std::string layoutThenEscapes = "[" + std::string(50000, ' ') + escapes + "\n\t\r ]";
  calls = 0;
  ASSERT_TRUE(Json::Parse(layoutThenEscapes, &out, &error, [&] {
    ++calls;
    return false;
  }));
  EXPECT_GE(calls, static_cast<int>(layoutThenEscapes.size() / 4096));
  EXPECT_LE(calls, static_cast<int>(layoutThenEscapes.size() / 4096) + 2);
  EXPECT_EQ(out[0].AsStringRef(), std::string(25000, '\n'));

  struct Case {
    const char* name;
    int trueFromCall;
    std::string expectedPrefix;
  };
  const Case cases[] = {
      {"cancelled before reading", 1, "canceled at byte 0"},
      {"cancelled mid-way", 3, "canceled at byte "},
  };
  for (const auto& c : cases) {
    calls = 0;
    Json kept = Json("untouched");
    EXPECT_FALSE(Json::Parse(text, &kept, &error, [&] { return ++calls >= c.trueFromCall; })) << c.name;
    EXPECT_EQ(error.rfind(c.expectedPrefix, 0), 0u) << c.name << ": " << error;
    EXPECT_EQ(kept.AsStringRef(), "untouched") << c.name;
  }
}

TEST(JsonParse, StorageAdmission) {
  const std::string text = R"({"list":[1,2,3,"some text",1.5],"k":"v"})";
  std::size_t asked = 0;
  Json out;
  std::string error;
  ASSERT_TRUE(Json::Parse(text, &out, &error, {}, [&](std::size_t bytes) {
    asked += bytes;
    return true;
  }));
  EXPECT_GT(asked, 0u);

  struct Case {
    const char* name;
    std::string text;
    std::size_t refuseAbove;  // requests larger than this are refused
  };
  const Case cases[] = {
      {"object start", "{}", 0},
      {"array element", "[1]", 0},
      {"array growth", "[1,2,3,4,5]", 200},
      {"string growth", "\"" + std::string(300, 'a') + "\"", 200},
      {"double", "12345.5e3", 4},
  };
  for (const auto& c : cases) {
    Json kept = Json("untouched");
    EXPECT_FALSE(Json::Parse(c.text, &kept, &error, {}, [&](std::size_t bytes) { return bytes <= c.refuseAbove; }))
        << c.name;
    EXPECT_EQ(error.rfind("storage admission refused at byte ", 0), 0u) << c.name << ": " << error;
    EXPECT_EQ(kept.AsStringRef(), "untouched") << c.name;
  }
}

}  // namespace
