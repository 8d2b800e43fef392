#include "project/edit/Refusal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace mt::project {
namespace {

// Every code has a key of its own and a sentence; keys are what automation returns.
TEST(Refusal, EveryCodeHasOneKeyAndASentence) {
  std::set<std::string> keys;
  for (int32_t code = static_cast<int32_t>(RefusalCode::Refused);
       code <= static_cast<int32_t>(RefusalCode::SoundUnavailable); ++code) {
    SCOPED_TRACE(code);
    const RefusalCode value = static_cast<RefusalCode>(code);
    EXPECT_TRUE(keys.insert(RefusalKey(value)).second) << "the key " << RefusalKey(value) << " is taken twice";
    EXPECT_FALSE(RefusalSentence(value).empty());
  }
  EXPECT_STREQ(RefusalKey(RefusalCode::None), "none");
  EXPECT_TRUE(RefusalSentence(RefusalCode::None).empty());
  EXPECT_STREQ(RefusalKey(static_cast<RefusalCode>(-1)), "refused") << "a value outside the table";
  EXPECT_EQ(RefusalSentence(static_cast<RefusalCode>(-1)), RefusalSentence(RefusalCode::Refused));
}

TEST(Refusal, HelpersFillTheCodesOwnSentence) {
  Refusal why;
  EXPECT_EQ(Refuse(why, RefusalCode::ClipMissing, ClipRef(7)), EditResult::Failed);
  EXPECT_EQ(why.code, RefusalCode::ClipMissing);
  EXPECT_EQ(why.sentence, RefusalSentence(RefusalCode::ClipMissing));
  EXPECT_EQ(why.object, ClipRef(7));

  Refusal fromFactory;
  EXPECT_EQ(RefuseCommand(&fromFactory, RefusalCode::NoClipsGiven), nullptr);
  EXPECT_EQ(fromFactory, MakeRefusal(RefusalCode::NoClipsGiven));
  EXPECT_EQ(RefuseCommand(nullptr, RefusalCode::NoClipsGiven), nullptr) << "the reason is optional";

  const Refusal broken = BrokenInvariantRefusal(InvariantRule::ClipSourceRange, SequenceRef(3));
  EXPECT_EQ(broken.code, RefusalCode::BreaksInvariant);
  EXPECT_EQ(broken.rule, InvariantRule::ClipSourceRange);
  EXPECT_STREQ(InvariantRuleName(broken.rule), "clip.source_range");
}

}  // namespace
}  // namespace mt::project
