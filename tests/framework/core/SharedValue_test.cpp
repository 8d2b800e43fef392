#include "framework/core/SharedValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zk {
namespace {

using Numbers = std::vector<int>;

struct Record {
  int id = 0;
  SharedValue<Numbers> list = std::make_shared<Numbers>();
  friend bool operator==(const Record&, const Record&) = default;
};

TEST(SharedValueTest, SameValueComparesTheValuesNotTheStorage) {
  const auto shared = std::make_shared<Numbers>(Numbers{1, 2});
  struct Case {
    const char* name;
    std::shared_ptr<Numbers> a;
    std::shared_ptr<Numbers> b;
    bool same;
  };
  const Case cases[] = {
      {"the same object", shared, shared, true},
      {"equal values in other storage", shared, std::make_shared<Numbers>(Numbers{1, 2}), true},
      {"different values", shared, std::make_shared<Numbers>(Numbers{1, 3}), false},
      {"a value and an empty value", shared, std::make_shared<Numbers>(), false},
      {"both absent", nullptr, nullptr, true},
      {"absent and an empty value", nullptr, std::make_shared<Numbers>(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameValue(c.a, c.b), c.same);
    EXPECT_EQ(SameValue(c.b, c.a), c.same);
    EXPECT_EQ(SharedValue<Numbers>(c.a) == SharedValue<Numbers>(c.b), c.same);
  }
}

// A list of shared elements (a track's clips, a project's media) is equal to another
// holding equal elements in other storage, position by position.
TEST(SharedValueTest, ListsOfSharedElementsCompareElementByElement) {
  using List = std::vector<std::shared_ptr<const int>>;
  const auto one = std::make_shared<const int>(1);
  const SharedValue<List> list = std::make_shared<List>(List{one, std::make_shared<const int>(2)});
  struct Case {
    const char* name;
    List other;
    bool same;
  };
  const Case cases[] = {
      {"equal elements in other storage", {std::make_shared<const int>(1), std::make_shared<const int>(2)}, true},
      {"a changed element", {one, std::make_shared<const int>(3)}, false},
      {"an element missing", {one}, false},
      {"an absent element", {one, nullptr}, false},
      {"the elements swapped", {std::make_shared<const int>(2), one}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list == SharedValue<List>(std::make_shared<List>(c.other)), c.same);
  }
}

// Without an equality of its own a value can only be told equal by being the same
// object: the comparison may call equal values different, never different values equal.
TEST(SharedValueTest, AValueWithoutEqualityIsEqualOnlyToItself) {
  struct Opaque {
    int value = 0;
  };
  const auto a = std::make_shared<Opaque>();
  EXPECT_TRUE(SameValue(a, a));
  EXPECT_FALSE(SameValue(a, std::make_shared<Opaque>()));
}

// The reason for the type: a record holding its shared parts as SharedValue members
// defaults its equality and still compares what the parts hold, while copies keep
// sharing them.
TEST(SharedValueTest, ARecordWithSharedPartsDefaultsItsEquality) {
  Record a{1, std::make_shared<Numbers>(Numbers{4})};
  Record copy = a;
  EXPECT_EQ(copy.list.get(), a.list.get()) << "copies share the part";
  EXPECT_EQ(a.list.use_count(), 2);

  Record rebuilt{1, std::make_shared<Numbers>(Numbers{4})};
  EXPECT_EQ(a, rebuilt);
  rebuilt.list = std::make_shared<Numbers>(Numbers{5});
  EXPECT_NE(a, rebuilt);
  rebuilt = a;
  rebuilt.id = 2;
  EXPECT_NE(a, rebuilt);

  Record absent{1, nullptr};
  EXPECT_TRUE(absent.list == nullptr);
  EXPECT_FALSE(a.list == nullptr);
  EXPECT_NE(a, absent);
}

}  // namespace
}  // namespace zk
