#include "project/effects/EffectTypeTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

TEST(EffectTypeTable, RowIDescribesTypeI) {
  const auto& table = EffectTypeTable();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kEffectTypeCount));
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    EXPECT_EQ(static_cast<std::int32_t>(table[static_cast<std::size_t>(t)].type), t);
    EXPECT_EQ(FindEffectType(static_cast<EffectType>(t)), &table[static_cast<std::size_t>(t)]);
  }
  EXPECT_EQ(FindEffectType(static_cast<EffectType>(-1)), nullptr);
  EXPECT_EQ(FindEffectType(static_cast<EffectType>(kEffectTypeCount)), nullptr);
}

// Family indices run 0, 1, 2 ... in type order; a type outside every family has none.
TEST(EffectTypeTable, FamilyIndicesAreDenseInTypeOrder) {
  std::map<EffectFamily, std::int32_t> next;
  for (const EffectTypeDescriptor& row : EffectTypeTable()) {
    if (row.family == EffectFamily::None) {
      EXPECT_EQ(row.familyIndex, -1) << row.key;
      continue;
    }
    EXPECT_EQ(row.familyIndex, next[row.family]++) << row.key;
  }
  EXPECT_EQ(next[EffectFamily::Tape], 5);
  EXPECT_EQ(next[EffectFamily::Creative], 12);
  EXPECT_EQ(next[EffectFamily::Overlay], 10);
  EXPECT_EQ(next[EffectFamily::Backdrop], 83);
  EXPECT_EQ(next[EffectFamily::Lens], 5);
  EXPECT_EQ(next[EffectFamily::PostFx], 30);
}

TEST(EffectTypeTable, KeysOlderKeysAndBrowserPlacesAreUnique) {
  std::set<std::string_view> keys;
  std::set<std::int32_t> places;
  for (const EffectTypeDescriptor& row : EffectTypeTable()) {
    EXPECT_TRUE(keys.insert(row.key).second) << row.key;
    for (std::string_view older : row.olderKeys) EXPECT_TRUE(keys.insert(older).second) << older;
    if (row.browserPosition >= 0) {
      EXPECT_TRUE(places.insert(row.browserPosition).second) << row.key;
    }
    // Every type's list lives in its row, the captions' whole style included.
    EXPECT_EQ(row.params.empty(), MakeEffect(row.type, 1).params.empty()) << row.key;
    EXPECT_EQ(row.backdrop.tier >= 0, row.family == EffectFamily::Backdrop) << row.key;
  }
}

// A made effect points at its row's descriptors, and so does every copy: copying
// an effect copies values and pointers, never names, ranges or labels.
TEST(EffectTypeTable, EffectsShareTheirRowsDescriptors) {
  const EffectTypeDescriptor& row = *FindEffectType(EffectType::Look);
  const Effect made = MakeEffect(EffectType::Look, 1);
  const Effect copy = made;
  const Effect other = MakeEffect(EffectType::Look, 2);
  ASSERT_EQ(made.params.size(), row.params.size());
  for (std::size_t i = 0; i < row.params.size(); ++i) {
    EXPECT_EQ(&made.params[i].Descriptor(), &row.params[i]);
    EXPECT_EQ(&copy.params[i].Descriptor(), &row.params[i]);
    EXPECT_EQ(&other.params[i].Descriptor(), &row.params[i]);
  }
}

// Changing one parameter's description gives that parameter a descriptor of its
// own; the table and every other effect keep theirs.
TEST(EffectTypeTable, WritingADescriptorLeavesTheTableAlone) {
  Effect e = MakeEffect(EffectType::GaussianBlur, 1);
  const Effect before = e;
  EffectParam& radius = *e.Find(L"Radius");
  radius.value.constant = 12;
  radius.WriteDescriptor().maximum = 900;
  EXPECT_EQ(radius.Descriptor().maximum, 900.0);
  EXPECT_EQ(radius.Descriptor().name, L"Radius");
  EXPECT_EQ(radius.value.constant, 12.0);
  EXPECT_EQ(FindEffectType(EffectType::GaussianBlur)->params[1].maximum, 500.0);
  EXPECT_EQ(before.Find(L"Radius")->Descriptor().maximum, 500.0);
  EXPECT_EQ(MakeEffect(EffectType::GaussianBlur, 2).Find(L"Radius")->Descriptor().maximum, 500.0);
  EXPECT_FALSE(e.params == before.params);
}

// Gradients are shared too: a Gradient parameter starts with its descriptor's
// gradient, every other parameter with one empty gradient. A curve resolved for
// writing lives in a gradient of the parameter's own.
TEST(EffectTypeTable, GradientsAreSharedUntilWritten) {
  const EffectTypeDescriptor& row = *FindEffectType(EffectType::Border);
  Effect e = MakeEffect(EffectType::Border, 1);
  const Effect copy = e;
  const EffectParam& color = *e.Find(L"Color");
  EXPECT_EQ(&*color.gradient, &row.params[6].defaultGradient);
  EXPECT_EQ(&*copy.Find(L"Color")->gradient, &row.params[6].defaultGradient);
  EXPECT_EQ(&*e.Find(L"Thickness")->gradient, &*e.Find(L"Opacity")->gradient);

  zk::Curve* angle = ResolveEffectCurve(e, L"Color/Angle");
  ASSERT_NE(angle, nullptr);
  angle->SetKey(10, 45.0, zk::Interpolation::Linear);
  EXPECT_EQ(&e.Find(L"Color")->gradient->angle, angle);
  EXPECT_EQ(ResolveEffectCurve(e, L"Color/Angle"), angle);  // already its own
  EXPECT_TRUE(row.params[6].defaultGradient.angle.keys.empty());
  EXPECT_TRUE(copy.Find(L"Color")->gradient->angle.keys.empty());
  EXPECT_TRUE(MakeEffect(EffectType::Border, 2).Find(L"Color")->gradient->angle.keys.empty());
  EXPECT_FALSE(e.params == copy.params);
}

}  // namespace
}  // namespace mt::project
