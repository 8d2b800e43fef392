#include "project/effects/TransitionTypeTable.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(TransitionTypeTable, RowIDescribesTypeIAndOnlyTheCrossfadesAreAudio) {
  const auto& table = TransitionTypeTable();
  ASSERT_EQ(table.size(), kTransitionTypeCount);
  for (std::uint32_t t = 0; t < table.size(); ++t) {
    SCOPED_TRACE(t);
    const TransitionTypeDescriptor& row = table[t];
    EXPECT_EQ(static_cast<std::uint32_t>(row.type), t);
    EXPECT_EQ(FindTransitionType(row.type), &row);
    EXPECT_EQ(row.audio, t == 55 || t == 56);
    EXPECT_EQ(IsAudioTransition(row.type), row.audio);
    EXPECT_EQ(row.inCatalog, t != 57);
    // Only the wipes, the 3D types and the kinetic types carry parameters.
    EXPECT_EQ(!row.params.empty(), t >= 4 && t <= 14);
  }
  EXPECT_EQ(FindTransitionType(static_cast<TransitionType>(58)), nullptr);
}

TEST(TransitionTypeTable, TransitionsPointAtTheRowsDescriptors) {
  const Transition a = MakeTransition(TransitionType::cardFlip, 1);
  const Transition b = MakeTransition(TransitionType::cardFlip, 2);
  ASSERT_EQ(a.params.size(), 3u);
  // Copies hold values; the descriptions are the table's, shared by every instance.
  EXPECT_EQ(&a.params[1].Descriptor(), &b.params[1].Descriptor());
  EXPECT_EQ(&a.params[1].Descriptor(), &FindTransitionType(TransitionType::cardFlip)->params[1]);
}

}  // namespace
}  // namespace mt::project
