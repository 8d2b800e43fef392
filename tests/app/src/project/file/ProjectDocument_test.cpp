#include "project/file/ProjectDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "project/file/ProjectFile.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

using zk::platform::Json;

constexpr const char* kRootBin =
    R"({"id":1,"name":"Project","parentId":0,"mediaIds":[],"sequenceIds":[],"childBinIds":[]})";

Json Parse(const std::string& text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &value, &error)) << error << " in " << text;
  return value;
}

// A minimal readable document with `extra` members added to its root (text without braces).
std::string Document(const std::string& extra, const std::string& bins = std::string("[") + kRootBin + "]") {
  std::string text = R"({"version":15,"media":[],"sequences":[],"bins":)" + bins;
  if (!extra.empty()) text += "," + extra;
  return text + "}";
}

struct ReadResult {
  bool ok = false;
  std::string error;
  Project project;
  ProjectReadOutcome outcome;
};

ReadResult Read(const std::string& text) {
  ReadResult result;
  result.ok = ReadProjectJson(Parse(text), "/projects/Cut.montra", &result.project, &result.error, &result.outcome);
  return result;
}

struct MessageCase {
  const char* name;
  std::string document;
  std::string message;
};

void ExpectMessages(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    Project untouched;
    untouched.SetName(L"untouched");
    std::string error = "previous";
    const bool ok = ReadProjectJson(Parse(c.document), "/p/Cut.montra", &untouched, &error, nullptr);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(untouched.Name(), L"untouched") << c.name << ": a failed read must leave the output alone";
  }
}

TEST(ProjectDocumentTest, RootReaderMessages) {
  const std::string newer = "This project was saved by a newer version of Vedir Udedez. Update " +
                            zk::ToUtf8(zk::GetAppInfo().displayName) + " to open it.";
  const std::string tooOld = "This project was saved by a version of Vedir Udedez that is too old to open here.";
  const std::string bins = std::string("[") + kRootBin + "]";
  ExpectMessages({
      {"root array", "[]", "The project root is not an object."},
      {"no version", R"({"media":[],"sequences":[],"bins":)" + bins + "}", "The project does not declare a version."},
      {"double version", R"({"version":15.0,"media":[],"sequences":[],"bins":)" + bins + "}",
       "The project does not declare a version."},
      {"string version", R"({"version":"15","media":[],"sequences":[],"bins":)" + bins + "}",
       "The project does not declare a version."},
      {"version 16", R"({"version":16,"media":[],"sequences":[],"bins":)" + bins + "}", newer},
      {"version above int64", R"({"version":18446744073709551615,"media":[],"sequences":[],"bins":)" + bins + "}",
       newer},
      {"version 0", R"({"version":0,"media":[],"sequences":[],"bins":)" + bins + "}", tooOld},
      {"version -3", R"({"version":-3,"media":[],"sequences":[],"bins":)" + bins + "}", tooOld},
      {"no bins", R"({"version":15,"media":[],"sequences":[]})", "The project is missing a required collection."},
      {"bins object", R"({"version":15,"media":[],"sequences":[],"bins":{}})",
       "The project is missing a required collection."},
      {"media missing", R"({"version":15,"sequences":[],"bins":)" + bins + "}",
       "The project is missing a required collection."},
      {"sequences null", R"({"version":15,"media":[],"sequences":null,"bins":)" + bins + "}",
       "The project is missing a required collection."},
      {"empty bins", Document("", "[]"), "The project has no root bin."},
      {"caption styles object", Document(R"("captionStyles":{})"), "Caption styles must be an array."},
      {"graphic definitions number", Document(R"("graphicDefinitions":5)"), "Graphic definitions must be an array."},
      {"graphic definition without a canvas", Document(R"("graphicDefinitions":[{"id":3}])"),
       "A Graphic definition has invalid canvas dimensions."},
      {"negative active sequence", Document(R"("activeSequenceId":-2)"),
       "A sequence has a negative id, which is not an id."},
      {"active sequence too large", Document(R"("activeSequenceId":281474976710657)"),
       "A sequence has an id outside the range a project can hold."},
      {"root bin with a parent",
       Document("", R"([{"id":1,"parentId":7,"mediaIds":[],"sequenceIds":[],"childBinIds":[]}])"),
       "The project violates model invariants."},
      {"bin listing a missing media item",
       Document("", R"([{"id":1,"parentId":0,"mediaIds":[5],"sequenceIds":[],"childBinIds":[]}])"),
       "The project violates model invariants."},
  });
}

TEST(ProjectDocumentTest, BinAndFreeformMessages) {
  const auto withBin = [](const std::string& bin) { return Document("", "[" + bin + "]"); };
  const std::string lists = R"("mediaIds":[],"sequenceIds":[],"childBinIds":[])";
  ExpectMessages({
      {"bin not object", withBin("5"), "Expected a bin object."},
      {"bin id 0", withBin(R"({"id":0,)" + lists + "}"), "A bin has an invalid id."},
      {"bin id as text", withBin(R"({"id":"12",)" + lists + "}"), "A bin has an invalid id."},
      {"bin id negative", withBin(R"({"id":-1,)" + lists + "}"), "A bin has a negative id, which is not an id."},
      {"bin id above 2^48", withBin(R"({"id":281474976710657,)" + lists + "}"),
       "A bin has an id outside the range a project can hold."},
      {"negative parent", withBin(R"({"id":1,"parentId":-1,)" + lists + "}"),
       "A bin parent has a negative id, which is not an id."},
      {"no media ids", withBin(R"({"id":1,"sequenceIds":[],"childBinIds":[]})"), "Bin references must be arrays."},
      {"child ids object", withBin(R"({"id":1,"mediaIds":[],"sequenceIds":[],"childBinIds":{}})"),
       "Bin references must be arrays."},
      {"zero reference", withBin(R"({"id":1,"mediaIds":[],"sequenceIds":[],"childBinIds":[4,0]})"),
       "A bin contains an invalid reference."},
      {"negative reference", withBin(R"({"id":1,"mediaIds":[-4],"sequenceIds":[],"childBinIds":[]})"),
       "A bin reference has a negative id, which is not an id."},
      {"icon order not array", withBin(R"({"id":1,)" + lists + R"(,"iconOrder":7})"), "Bin references must be arrays."},
      {"freeform items object", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":{}})"),
       "Freeform items must be an array."},
      {"freeform items null", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":null})"),
       "Freeform items must be an array."},
      {"freeform item number", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":[5]})"),
       "Expected a Freeform item object."},
      {"freeform item id 0", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":[{"itemId":0}]})"),
       "A Freeform item contains invalid metadata."},
      {"freeform x 2^31", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":[{"itemId":3,"x":2147483648}]})"),
       "A Freeform item contains invalid metadata."},
      {"freeform y below int32", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":[{"itemId":3,"y":-2147483649}]})"),
       "A Freeform item contains invalid metadata."},
      {"freeform size huge", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":[{"itemId":3,"size":"huge"}]})"),
       "A Freeform item contains invalid metadata."},
      {"freeform size empty", withBin(R"({"id":1,)" + lists + R"(,"freeformItems":[{"itemId":3,"size":""}]})"),
       "A Freeform item contains invalid metadata."},
      {"layouts object", withBin(R"({"id":1,)" + lists + R"(,"freeformLayouts":{}})"),
       "Freeform layouts must be an array."},
      {"layout without items", withBin(R"({"id":1,)" + lists + R"(,"freeformLayouts":[{"name":"a"}]})"),
       "A Freeform layout is invalid."},
      {"layout not object", withBin(R"({"id":1,)" + lists + R"(,"freeformLayouts":[[]]})"),
       "A Freeform layout is invalid."},
      {"layout item bad",
       withBin(R"({"id":1,)" + lists + R"(,"freeformLayouts":[{"name":"a","items":[{"itemId":0}]}]})"),
       "A Freeform item contains invalid metadata."},
  });
}

TEST(ProjectDocumentTest, CaptionStyleMessages) {
  const auto withStyle = [](const std::string& style) { return Document(R"("captionStyles":[)" + style + "]"); };
  std::string colorMessage;
  zk::Color color{};
  ASSERT_FALSE(ReadColor(Json(3), &color, &colorMessage));
  ExpectMessages({
      {"style not object", withStyle("5"), "Expected a caption style object."},
      {"style without id", withStyle(R"({"name":"a"})"), "A caption style has no id."},
      {"style negative id", withStyle(R"({"id":-1})"), "A caption style has a negative id, which is not an id."},
      {"look not object", withStyle(R"({"id":4,"look":3})"), "Expected a title object."},
      {"placement number", withStyle(R"({"id":4,"placement":3})"), "A caption style placement must be an object."},
      {"anchor capital", withStyle(R"({"id":4,"placement":{"anchor":"Bottom"}})"),
       "A caption style has an unknown placement anchor."},
      {"highlight array", withStyle(R"({"id":4,"highlight":[]})"), "A caption style highlight must be an object."},
      {"highlight colour passes its message on", withStyle(R"({"id":4,"highlight":{"spokenFill":3}})"), colorMessage},
      {"window capital", withStyle(R"({"id":4,"window":"Word"})"), "A caption style has an unknown window."},
      {"text case unknown", withStyle(R"({"id":4,"textCase":"Upper"})"), "A caption style has an unknown text case."},
      // A look this version's caption model cannot hold is refused, never dropped.
      {"look present", withStyle(R"({"id":4,"look":{"text":"x"}})"),
       "Caption style looks cannot be opened by this version of Vedir Udedez yet; open the project in a newer "
       "version."},
      {"valid placement present", withStyle(R"({"id":4,"placement":{"anchor":"top"}})"),
       "Caption style looks cannot be opened by this version of Vedir Udedez yet; open the project in a newer "
       "version."},
  });
}

TEST(ProjectDocumentTest, ReadsNamesIdsAndDefaults) {
  struct Case {
    const char* name;
    std::string extra;
    std::wstring expectedName;
  };
  const Case cases[] = {
      {"missing name", "", L"Untitled Project"},
      {"numeric name", R"("name":42)", L"Untitled Project"},
      {"empty name", R"("name":"")", L""},
      {"utf-8 name", R"("name":"Schnitt \u00e4 \ud83c\udfac")", L"Schnitt \u00e4 \U0001F3AC"},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(Document(c.extra));
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.project.Name(), c.expectedName) << c.name;
    EXPECT_EQ(r.project.Path(), std::filesystem::path("/projects/Cut.montra"));
    EXPECT_FALSE(r.project.Modified());
    EXPECT_EQ(r.outcome.fileVersion, 15);
  }

  // Versions 1 to 15 are accepted.
  for (int version = 1; version <= 15; ++version) {
    const std::string text =
        R"({"version":)" + std::to_string(version) + R"(,"media":[],"sequences":[],"bins":[)" + kRootBin + "]}";
    const ReadResult r = Read(text);
    EXPECT_TRUE(r.ok) << version << ": " << r.error;
    EXPECT_EQ(r.outcome.fileVersion, version);
  }
}

TEST(ProjectDocumentTest, IdCounterRisesToTheLargestIdRead) {
  struct Case {
    const char* name;
    uint64_t binId;
    uint64_t counter;
  };
  const Case cases[] = {{"ordinary id", 900, 900}, {"largest id", uint64_t{1} << 48, uint64_t{1} << 48}};
  for (const Case& c : cases) {
    const std::string bin =
        R"([{"id":)" + std::to_string(c.binId) + R"(,"parentId":0,"mediaIds":[],"sequenceIds":[],"childBinIds":[]}])";
    ReadResult r = Read(Document(R"("captionStyles":[{"id":40,"name":"Style"}])", bin));
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.project.IdCounter(), c.counter) << c.name;
    if (c.binId == 900) {
      EXPECT_EQ(r.project.AllocateId(), 901u);
    }
  }
}

TEST(ProjectDocumentTest, AMarkerWithoutIdNeverSharesAnIdWithAnObjectReadAfterIt) {
  // The sequence carries ids up to 3; the bins after it carry 4 and 5. A marker
  // numbered while its sequence is read would take 4, the id of a bin.
  const std::string sequence = R"({"id":2,"name":"S","frameRate":{"num":25,"den":1},"pixelAspect":{"num":1,"den":1},)"
                               R"("videoTracks":[{"id":3,"kind":"video","clips":[]}],"audioTracks":[],)"
                               R"("markers":[{"time":0}],"transcriptGroups":[{"start":0,"end":9}]})";
  const std::string bins =
      R"([{"id":1,"name":"Project","parentId":0,"mediaIds":[],"sequenceIds":[2],"childBinIds":[4]},)"
      R"({"id":4,"name":"A","parentId":1,"mediaIds":[],"sequenceIds":[],"childBinIds":[5]},)"
      R"({"id":5,"name":"B","parentId":4,"mediaIds":[],"sequenceIds":[],"childBinIds":[]}])";
  std::string text = R"({"version":15,"media":[],"sequences":[)" + sequence + R"(],"bins":)" + bins + "}";
  ReadResult r = Read(text);
  ASSERT_TRUE(r.ok) << r.error;
  const Sequence& read = r.project.Sequences()[0];
  ASSERT_EQ(read.Markers().size(), 1u);
  EXPECT_EQ(read.Markers()[0].id, 6u);
  EXPECT_EQ(read.TranscriptGroups()[0].id, 7u);
  EXPECT_EQ(r.project.IdCounter(), 7u);
}

TEST(ProjectDocumentTest, ManySequencesReadAsOneAfterAnother) {
  // Sequences are read side by side; what the read gives must not show it: the first
  // sequence in the document that fails names the fault, and every sequence's ids
  // raise the id counter whichever is read last.
  const auto sequence = [](uint64_t id, const std::string& kind = "timeline") {
    const std::string n = std::to_string(id);
    return R"({"id":)" + n + R"(,"name":"S)" + n + R"(","kind":")" + kind +
           R"(","frameRate":{"num":25,"den":1},"pixelAspect":{"num":1,"den":1},"videoTracks":[{"id":)" +
           std::to_string(id + 1000) + R"(,"kind":"video","clips":[]}],"audioTracks":[]})";
  };
  const auto document = [](const std::vector<std::string>& sequences, const std::vector<uint64_t>& ids) {
    std::string list;
    std::string idList;
    for (size_t i = 0; i < sequences.size(); ++i) list += (i ? "," : "") + sequences[i];
    for (size_t i = 0; i < ids.size(); ++i) idList += (i ? "," : "") + std::to_string(ids[i]);
    return R"({"version":15,"media":[],"sequences":[)" + list +
           R"(],"bins":[{"id":1,"name":"Project","parentId":0,"mediaIds":[],"sequenceIds":[)" + idList +
           R"(],"childBinIds":[]}]})";
  };
  constexpr const char* kBadKind = "A sequence has an unsupported kind.";
  constexpr const char* kBadId = "A sequence has an invalid id.";
  struct Case {
    const char* name;
    std::vector<std::string> sequences;  // 16 of them, so that several threads take part
    const char* message;                 // empty: the read succeeds
  };
  std::vector<std::string> good;
  std::vector<uint64_t> ids;
  for (uint64_t id = 10; id < 26; ++id) {
    good.push_back(sequence(id));
    ids.push_back(id);
  }
  std::vector<std::string> kindThenId = good;
  kindThenId[3] = sequence(13, "storyboard");
  kindThenId[12] = R"({"id":0})";
  std::vector<std::string> idThenKind = good;
  idThenKind[3] = R"({"id":0})";
  idThenKind[12] = sequence(22, "storyboard");
  std::vector<std::string> lastFails = good;
  lastFails[15] = sequence(25, "storyboard");
  const Case cases[] = {
      {"all read", good, ""},
      {"an unknown kind before a missing id", kindThenId, kBadKind},
      {"a missing id before an unknown kind", idThenKind, kBadId},
      {"only the last fails", lastFails, kBadKind},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(document(c.sequences, ids));
    EXPECT_EQ(r.ok, std::string(c.message).empty()) << c.name << ": " << r.error;
    if (!r.ok) {
      EXPECT_EQ(r.error, c.message) << c.name;
      continue;
    }
    ASSERT_EQ(r.project.Sequences().size(), 16u) << c.name;
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(r.project.Sequences()[i].Id(), ids[i]) << c.name;
    EXPECT_EQ(r.project.IdCounter(), 1025u) << c.name << ": the last sequence's track id";
  }

  // The largest id in the middle of the list, the last sequence's smaller.
  std::vector<std::string> middleLargest = good;
  middleLargest[7] = sequence(5000);
  std::vector<uint64_t> middleIds = ids;
  middleIds[7] = 5000;
  const ReadResult r = Read(document(middleLargest, middleIds));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.project.IdCounter(), 6000u);
}

TEST(ProjectDocumentTest, BinWithoutIconOrderOrdersChildrenSequencesThenMedia) {
  Bin bin;
  std::string error;
  ASSERT_TRUE(ReadBin(Parse(R"({"id":1,"childBinIds":[7],"sequenceIds":[5],"mediaIds":[2,3]})"), &bin, nullptr, &error))
      << error;
  EXPECT_EQ(bin.iconOrder, (std::vector<uint64_t>{7, 5, 2, 3}));

  FreeformItemPlacement item;
  for (const char* text : {R"({"itemId":3})", R"({"itemId":3,"size":3})"}) {
    ASSERT_TRUE(ReadFreeformItem(Parse(text), &item, &error)) << text;
    EXPECT_EQ(item.size, FreeformItemSize::Medium) << text;
  }
}

TEST(ProjectDocumentTest, WriterLeavesOutAbsentCaptionStylesAndRoundTrips) {
  Project project;
  const Json plain = Parse(ProjectDocumentText(project));
  EXPECT_FALSE(plain.Has("captionStyles"));
  EXPECT_TRUE(plain["graphicDefinitions"].IsArray());
  EXPECT_EQ(plain["version"], Json(int64_t{15}));
  EXPECT_EQ(plain["editorProduct"], Json("vedirudedez"));

  // Bins with every field, a nested bin and a caption style.
  Bin* child = project.AddBin(L"Sélection", 0);
  ASSERT_NE(child, nullptr);
  const uint64_t childId = child->id;
  Bin& root = project.MutableBins().front();
  root.freeformItems = {{childId, -120, 4000, FreeformItemSize::Large}};
  root.freeformLayouts = {{L"Review", {{childId, 16, -32, FreeformItemSize::Small}}}};
  root.activeFreeformLayout = L"Review";
  root.manualIconOrder = true;
  CaptionStyle style;
  style.id = project.AllocateId();
  style.name = L"Große Schrift";
  project.AppendCaptionStyleForProjectIO(style);
  project.SetName(L"Cut: Final");
  ASSERT_TRUE(project.CheckInvariants());

  const std::string first = ProjectDocumentText(project);
  EXPECT_EQ(Parse(first).Write(0), first) << "the document's members are not in key order";
  ASSERT_TRUE(Parse(first).Has("captionStyles"));
  Project read;
  std::string error;
  ASSERT_TRUE(ReadProjectJson(Parse(first), "/x/Cut.montra", &read, &error, nullptr)) << error;
  EXPECT_EQ(read.Bins(), project.Bins());
  ASSERT_EQ(read.CaptionStyles().size(), 1u);
  EXPECT_EQ(read.CaptionStyles()[0].name, L"Große Schrift");
  EXPECT_EQ(ProjectDocumentText(read), first);
}

}  // namespace
}  // namespace mt::project
