#include "project/graphics/LottieLoop.h"

#include <gtest/gtest.h>

#include "project/graphics/GraphicValidation.h"
#include "support/GraphicFixtures.h"

namespace mt::project {
namespace {

GraphicParameterOverride Toggle(const char* id, bool on) {
  GraphicParameterOverride entry;
  entry.parameterId = id;
  entry.value.type = GraphicParameterType::Toggle;
  entry.value.toggle = on;
  return entry;
}

TEST(LottieLoop, OverrideThenDefaultThenOn) {
  GraphicDefinition lottie;
  lottie.presetId = "lottie.x";
  GraphicInstance instance;
  EXPECT_TRUE(LottieLoopEnabled(lottie, instance));  // nothing says otherwise

  GraphicParameter loop;
  loop.id = "loop";
  loop.type = GraphicParameterType::Toggle;
  loop.defaultValue.type = GraphicParameterType::Toggle;
  loop.defaultValue.toggle = false;
  lottie.parameters.push_back(loop);
  EXPECT_FALSE(LottieLoopEnabled(lottie, instance));

  instance.overrides.push_back(Toggle("speed", true));
  instance.overrides.push_back(Toggle("loop", true));
  instance.overrides.push_back(Toggle("loop", false));  // the first override wins
  EXPECT_TRUE(LottieLoopEnabled(lottie, instance));

  struct Case {
    const char* presetId;
    bool lottie;
  };
  const Case cases[] = {
      {"lottie.", true}, {"lottie", false}, {"Lottie.x", false}, {"", false}, {"lower.lottie.", false}};
  for (const Case& c : cases) {
    GraphicDefinition definition;
    definition.presetId = c.presetId;
    EXPECT_EQ(LottieLoopEnabled(definition, GraphicInstance{}), c.lottie) << c.presetId;
  }
}

TEST(GraphicValidation, DefinitionsAndInstances) {
  GraphicDefinition definition = support::ValidGraphicDefinition(4);
  GraphicParameter text;
  text.id = "headline";
  text.label = L"Headline";
  text.type = GraphicParameterType::Text;
  definition.parameters.push_back(text);
  std::string error;
  EXPECT_TRUE(ValidateGraphicDefinition(definition, &error));
  definition.parameters.push_back(text);
  EXPECT_FALSE(ValidateGraphicDefinition(definition, &error));
  EXPECT_EQ(error, "A Graphic definition has an invalid parameter.");
  definition.parameters.pop_back();
  EXPECT_EQ(FindGraphicParameter(definition, "headline"), &definition.parameters[0]);
  EXPECT_EQ(FindGraphicParameter(definition, "missing"), nullptr);

  GraphicInstance instance;
  instance.definitionId = 4;
  GraphicParameterOverride entry;
  entry.parameterId = "headline";
  entry.value.type = GraphicParameterType::Text;
  entry.value.text = L"Hello";
  instance.overrides.push_back(entry);
  EXPECT_TRUE(ValidateGraphicInstance(definition, instance, nullptr));
  EXPECT_EQ(FindGraphicOverride(instance, "headline"), &instance.overrides[0]);

  struct Case {
    const char* name;
    void (*edit)(GraphicInstance&);
  };
  const Case cases[] = {
      {"other definition", [](GraphicInstance& i) { i.definitionId = 5; }},
      {"unknown parameter", [](GraphicInstance& i) { i.overrides[0].parameterId = "nope"; }},
      {"wrong value type", [](GraphicInstance& i) { i.overrides[0].value.type = GraphicParameterType::Number; }},
      {"set twice", [](GraphicInstance& i) { i.overrides.push_back(i.overrides[0]); }},
  };
  for (const Case& c : cases) {
    GraphicInstance broken = instance;
    c.edit(broken);
    error.clear();
    EXPECT_FALSE(ValidateGraphicInstance(definition, broken, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace mt::project
