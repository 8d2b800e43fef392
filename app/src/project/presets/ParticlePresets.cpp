#include "project/presets/ParticlePresets.h"

#include <initializer_list>
#include <vector>

#include "project/effects/Gradient.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

struct ColorStopSpec {
  double position;  // percent
  double red, green, blue;
};

struct OpacityStopSpec {
  double position;  // percent
  double opacity;   // percent
};

// A gradient in Oklab from the stops in order: colour stops take ids from 1,
// opacity stops continue the count; midpoints 50, linear blends.
Gradient BuildGradient(std::initializer_list<ColorStopSpec> colors, std::initializer_list<OpacityStopSpec> opacities) {
  Gradient gradient;
  gradient.space = zk::look::GradientSpace::Oklab;
  std::uint64_t id = 1;
  for (const ColorStopSpec& c : colors) {
    gradient.colorStops.push_back(MakeGradientColorStop(id++, c.position, c.red, c.green, c.blue));
  }
  for (const OpacityStopSpec& o : opacities) {
    gradient.opacityStops.push_back(MakeGradientOpacityStop(id++, o.position, o.opacity));
  }
  return gradient;
}

Gradient SnowGradient() {
  return BuildGradient({{0, 1, 1, 1}, {100, 0.88, 0.93, 1}}, {{0, 100}, {100, 100}});
}
Gradient RainGradient() {
  return BuildGradient({{0, 0.82, 0.88, 0.96}, {100, 0.72, 0.8, 0.92}}, {{0, 55}, {100, 55}});
}
Gradient EmberGradient() {
  return BuildGradient({{0, 1, 0.95, 0.62}, {35, 1, 0.52, 0.13}, {100, 0.55, 0.09, 0.03}},
                       {{0, 100}, {70, 85}, {100, 0}});
}
Gradient SparkGradient() {
  return BuildGradient({{0, 1, 1, 0.92}, {40, 1, 0.78, 0.3}, {100, 0.9, 0.24, 0.06}}, {{0, 100}, {100, 0}});
}
Gradient SmokeGradient() {
  return BuildGradient({{0, 0.72, 0.73, 0.76}, {100, 0.5, 0.51, 0.55}}, {{0, 0}, {25, 42}, {100, 0}});
}
Gradient DustGradient() {
  return BuildGradient({{0, 1, 0.97, 0.88}, {100, 0.92, 0.9, 0.84}}, {{0, 70}, {100, 70}});
}
Gradient BubbleGradient() {
  return BuildGradient({{0, 0.78, 0.93, 1}, {100, 0.62, 0.86, 0.98}}, {{0, 60}, {100, 60}});
}
Gradient FireflyGradient() {
  return BuildGradient({{0, 0.96, 1, 0.62}, {100, 0.72, 0.95, 0.35}}, {{0, 0}, {30, 100}, {70, 100}, {100, 0}});
}
Gradient BokehGradient() {
  return BuildGradient({{0, 1, 0.94, 0.82}, {100, 0.86, 0.9, 1}}, {{0, 0}, {20, 42}, {80, 42}, {100, 0}});
}
Gradient ConfettiGradient() {
  return BuildGradient({{0, 0.98, 0.32, 0.42}, {100, 0.98, 0.32, 0.42}}, {{0, 100}, {100, 100}});
}
Gradient MagicGradient() {
  return BuildGradient({{0, 0.98, 0.92, 1}, {45, 0.66, 0.55, 1}, {100, 0.3, 0.72, 1}}, {{0, 100}, {100, 0}});
}
Gradient StarGradient() {
  return BuildGradient({{0, 1, 1, 1}, {100, 0.86, 0.9, 1}}, {{0, 90}, {100, 90}});
}
Gradient AshGradient() {
  return BuildGradient({{0, 0.62, 0.6, 0.56}, {100, 0.38, 0.37, 0.35}}, {{0, 70}, {100, 0}});
}
Gradient FountainGradient() {
  return BuildGradient({{0, 0.78, 0.92, 1}, {100, 0.42, 0.72, 0.96}}, {{0, 80}, {100, 20}});
}
Gradient SprayGradient() {
  return BuildGradient({{0, 0.9, 0.96, 1}, {100, 0.7, 0.84, 0.94}}, {{0, 55}, {100, 10}});
}
Gradient DripGradient() {
  return BuildGradient({{0, 0.55, 0.78, 0.96}, {100, 0.32, 0.58, 0.82}}, {{0, 90}, {100, 70}});
}
Gradient PetalGradient() {
  return BuildGradient({{0, 1, 0.78, 0.86}, {100, 0.96, 0.52, 0.62}}, {{0, 100}, {100, 80}});
}
Gradient LeafGradient() {
  return BuildGradient({{0, 0.86, 0.42, 0.16}, {55, 0.78, 0.22, 0.1}, {100, 0.42, 0.18, 0.08}}, {{0, 100}, {100, 75}});
}
Gradient PollenGradient() {
  return BuildGradient({{0, 1, 0.92, 0.55}, {100, 0.96, 0.78, 0.32}}, {{0, 0}, {25, 80}, {100, 0}});
}
Gradient SteamGradient() {
  return BuildGradient({{0, 0.92, 0.94, 0.96}, {100, 0.72, 0.74, 0.76}}, {{0, 0}, {20, 38}, {100, 0}});
}
Gradient CinderGradient() {
  return BuildGradient({{0, 1, 0.82, 0.38}, {50, 0.82, 0.28, 0.08}, {100, 0.28, 0.08, 0.04}}, {{0, 100}, {100, 0}});
}
Gradient GlitterGradient() {
  return BuildGradient({{0, 1, 0.96, 0.72}, {50, 0.72, 0.92, 1}, {100, 1, 0.62, 0.86}},
                       {{0, 0}, {20, 100}, {80, 100}, {100, 0}});
}
Gradient FireworkGradient() {
  return BuildGradient({{0, 1, 0.95, 0.72}, {40, 1, 0.42, 0.28}, {100, 0.55, 0.22, 1}}, {{0, 100}, {100, 0}});
}
Gradient OrbitGradient() {
  return BuildGradient({{0, 0.55, 0.92, 1}, {100, 0.72, 0.42, 1}}, {{0, 90}, {100, 20}});
}
Gradient VortexGradient() {
  return BuildGradient({{0, 0.42, 0.95, 0.82}, {100, 0.18, 0.45, 1}}, {{0, 80}, {100, 0}});
}
Gradient MeteorGradient() {
  return BuildGradient({{0, 1, 0.98, 0.88}, {40, 1, 0.72, 0.32}, {100, 0.72, 0.22, 0.08}}, {{0, 100}, {100, 0}});
}
Gradient StardustGradient() {
  return BuildGradient({{0, 0.86, 0.92, 1}, {100, 0.62, 0.72, 1}}, {{0, 0}, {30, 90}, {70, 90}, {100, 0}});
}

struct PresetOverride {
  const wchar_t* parameter;  // a particle system parameter
  double value;              // in the parameter's own units; choices as option indexes
};

struct PresetDefinition {
  const wchar_t* name;
  const wchar_t* description;
  const wchar_t* category;
  const wchar_t* keywords;
  Gradient (*gradient)();
  std::vector<PresetOverride> overrides;  // applied in order
};

const std::vector<PresetDefinition>& PresetDefinitions() {
  // clang-format off
  static const std::vector<PresetDefinition> definitions = {
      {L"Snow", L"Slow flakes drifting down with a light cross wind", L"Weather", L"winter flakes falling white", SnowGradient,
       {{L"Particles", 320}, {L"Life", 7}, {L"Life Variation", 35}, {L"Emitter", 2}, {L"Emitter X", 50}, {L"Emitter Y", -8}, {L"Emitter Width", 140}, {L"Emitter Height", 6}, {L"Direction", 270}, {L"Spread", 30}, {L"Speed", 14}, {L"Speed Variation", 45}, {L"Gravity", 1}, {L"Wind X", 3}, {L"Turbulence", 6}, {L"Turbulence Scale", 40}, {L"Turbulence Speed", 25}, {L"Shape", 0}, {L"Size", 0.75}, {L"Size Variation", 55}, {L"Softness", 85}, {L"Fade In", 6}, {L"Fade Out", 12}, {L"Blend Mode", 0}}},
      {L"Rain", L"Fast streaks falling at a slant", L"Weather", L"storm water drops falling streaks", RainGradient,
       {{L"Particles", 420}, {L"Life", 1.4}, {L"Life Variation", 20}, {L"Emitter", 2}, {L"Emitter Y", -10}, {L"Emitter Width", 190}, {L"Emitter Height", 4}, {L"Direction", 260}, {L"Spread", 4}, {L"Speed", 150}, {L"Speed Variation", 25}, {L"Gravity", 40}, {L"Shape", 5}, {L"Size", 0.5}, {L"Size Variation", 40}, {L"Softness", 60}, {L"Align to Motion", 1}, {L"Stretch", 120}, {L"Fade In", 5}, {L"Fade Out", 5}, {L"Blend Mode", 0}, {L"Opacity", 65}}},
      {L"Embers", L"Hot flecks rising off a fire, cooling as they go", L"Fire", L"sparks fire cinders rising orange", EmberGradient,
       {{L"Particles", 260}, {L"Life", 3.2}, {L"Life Variation", 45}, {L"Emitter", 2}, {L"Emitter Y", 96}, {L"Emitter Width", 70}, {L"Emitter Height", 8}, {L"Direction", 90}, {L"Spread", 55}, {L"Speed", 22}, {L"Speed Variation", 55}, {L"Gravity", 3}, {L"Gravity Angle", 90}, {L"Drag", 0.5}, {L"Turbulence", 9}, {L"Turbulence Scale", 55}, {L"Turbulence Speed", 60}, {L"Shape", 0}, {L"Size", 0.55}, {L"Size Variation", 60}, {L"Grow", 60}, {L"Softness", 75}, {L"Fade In", 8}, {L"Fade Out", 55}, {L"Blend Mode", 12}, {L"Opacity", 90}}},
      {L"Sparks", L"A shower of hot sparks thrown from one point", L"Fire", L"weld grinder sparks burst hot", SparkGradient,
       {{L"Particles", 300}, {L"Life", 1.6}, {L"Life Variation", 55}, {L"Emitter", 0}, {L"Emitter X", 50}, {L"Emitter Y", 60}, {L"Direction", 75}, {L"Spread", 120}, {L"Speed", 95}, {L"Speed Variation", 70}, {L"Gravity", 70}, {L"Drag", 1.1}, {L"Shape", 5}, {L"Size", 0.4}, {L"Size Variation", 50}, {L"Grow", 40}, {L"Softness", 55}, {L"Align to Motion", 1}, {L"Stretch", 180}, {L"Fade In", 2}, {L"Fade Out", 45}, {L"Blend Mode", 12}}},
      {L"Smoke", L"Broad soft puffs climbing and spreading out", L"Fire", L"smoke steam fog rising puffs", SmokeGradient,
       {{L"Particles", 60}, {L"Life", 6.5}, {L"Life Variation", 40}, {L"Emitter", 1}, {L"Emitter Y", 92}, {L"Emitter Width", 22}, {L"Direction", 90}, {L"Spread", 25}, {L"Speed", 9}, {L"Speed Variation", 50}, {L"Drag", 0.12}, {L"Turbulence", 12}, {L"Turbulence Scale", 35}, {L"Turbulence Speed", 20}, {L"Shape", 0}, {L"Size", 12}, {L"Size Variation", 40}, {L"Grow", 260}, {L"Softness", 100}, {L"Fade In", 18}, {L"Fade Out", 45}, {L"Blend Mode", 0}, {L"Opacity", 55}}},
      {L"Dust Motes", L"Fine specks hanging in a shaft of light", L"Atmosphere", L"dust air motes floating specks", DustGradient,
       {{L"Particles", 220}, {L"Life", 12}, {L"Life Variation", 40}, {L"Emitter", 2}, {L"Emitter Width", 120}, {L"Emitter Height", 120}, {L"Direction", 20}, {L"Spread", 360}, {L"Speed", 1.6}, {L"Speed Variation", 70}, {L"Turbulence", 3}, {L"Turbulence Scale", 70}, {L"Turbulence Speed", 12}, {L"Shape", 0}, {L"Size", 0.32}, {L"Size Variation", 65}, {L"Softness", 90}, {L"Fade In", 15}, {L"Fade Out", 20}, {L"Blend Mode", 2}, {L"Opacity", 70}}},
      {L"Bubbles", L"Rings rising and wobbling as they climb", L"Atmosphere", L"water underwater rings rising", BubbleGradient,
       {{L"Particles", 120}, {L"Life", 6}, {L"Life Variation", 40}, {L"Emitter", 2}, {L"Emitter Y", 104}, {L"Emitter Width", 110}, {L"Emitter Height", 6}, {L"Direction", 90}, {L"Spread", 18}, {L"Speed", 16}, {L"Speed Variation", 55}, {L"Turbulence", 5}, {L"Turbulence Scale", 60}, {L"Turbulence Speed", 30}, {L"Shape", 2}, {L"Size", 2.2}, {L"Size Variation", 60}, {L"Grow", 130}, {L"Softness", 45}, {L"Fade In", 10}, {L"Fade Out", 20}, {L"Blend Mode", 2}, {L"Opacity", 75}}},
      {L"Fireflies", L"Soft lights wandering and blinking in and out", L"Atmosphere", L"night insects glow wander", FireflyGradient,
       {{L"Particles", 70}, {L"Life", 4.5}, {L"Life Variation", 55}, {L"Emitter", 2}, {L"Emitter Width", 110}, {L"Emitter Height", 90}, {L"Direction", 0}, {L"Spread", 360}, {L"Speed", 3.5}, {L"Speed Variation", 70}, {L"Turbulence", 7}, {L"Turbulence Scale", 90}, {L"Turbulence Speed", 45}, {L"Shape", 0}, {L"Size", 0.9}, {L"Size Variation", 45}, {L"Softness", 95}, {L"Fade In", 25}, {L"Fade Out", 30}, {L"Blend Mode", 12}, {L"Opacity", 85}}},
      {L"Bokeh Drift", L"Large out-of-focus discs floating up through the frame", L"Atmosphere", L"lights defocus discs drift glow", BokehGradient,
       {{L"Particles", 45}, {L"Life", 10}, {L"Life Variation", 45}, {L"Emitter", 2}, {L"Emitter Y", 108}, {L"Emitter Width", 120}, {L"Emitter Height", 12}, {L"Direction", 95}, {L"Spread", 30}, {L"Speed", 7}, {L"Speed Variation", 65}, {L"Turbulence", 4}, {L"Turbulence Scale", 40}, {L"Turbulence Speed", 15}, {L"Shape", 0}, {L"Size", 9}, {L"Size Variation", 65}, {L"Softness", 30}, {L"Fade In", 20}, {L"Fade Out", 25}, {L"Blend Mode", 2}, {L"Opacity", 80}}},
      {L"Confetti", L"Paper squares falling and tumbling", L"Celebration", L"party paper squares falling colorful", ConfettiGradient,
       {{L"Particles", 240}, {L"Life", 7}, {L"Life Variation", 30}, {L"Emitter", 2}, {L"Emitter Y", -6}, {L"Emitter Width", 130}, {L"Emitter Height", 6}, {L"Direction", 270}, {L"Spread", 40}, {L"Speed", 20}, {L"Speed Variation", 45}, {L"Gravity", 14}, {L"Drag", 0.8}, {L"Turbulence", 8}, {L"Turbulence Scale", 45}, {L"Turbulence Speed", 40}, {L"Shape", 3}, {L"Size", 1.5}, {L"Size Variation", 35}, {L"Aspect", 160}, {L"Spin", 220}, {L"Spin Variation", 80}, {L"Softness", 0}, {L"Fade In", 3}, {L"Fade Out", 10}, {L"Color Variation", 100}, {L"Blend Mode", 0}}},
      {L"Magic Burst", L"Repeating outward releases of colored sparks", L"Celebration", L"burst explosion radial spell", MagicGradient,
       {{L"Particles", 340}, {L"Emit", 2}, {L"Life", 2.2}, {L"Life Variation", 35}, {L"Emitter", 3}, {L"Emitter Width", 4}, {L"Emitter Height", 4}, {L"Radial", 100}, {L"Spread", 360}, {L"Speed", 60}, {L"Speed Variation", 60}, {L"Drag", 2.2}, {L"Gravity", 8}, {L"Shape", 4}, {L"Size", 1.3}, {L"Size Variation", 55}, {L"Grow", 30}, {L"Spin", 180}, {L"Spin Variation", 90}, {L"Softness", 45}, {L"Fade In", 2}, {L"Fade Out", 50}, {L"Color Variation", 35}, {L"Blend Mode", 12}}},
      {L"Star Field", L"Points drifting past the camera, faster near the edges", L"Space", L"stars space travel drift", StarGradient,
       {{L"Particles", 400}, {L"Life", 6}, {L"Life Variation", 50}, {L"Emitter", 3}, {L"Emitter Width", 8}, {L"Emitter Height", 8}, {L"Radial", 100}, {L"Spread", 360}, {L"Speed", 12}, {L"Speed Variation", 85}, {L"Shape", 1}, {L"Size", 0.28}, {L"Size Variation", 60}, {L"Grow", 220}, {L"Softness", 40}, {L"Fade In", 12}, {L"Fade Out", 10}, {L"Blend Mode", 12}}},
      {L"Ash", L"Fine gray flakes tumbling down through still air", L"Weather", L"ash soot falling gray fire aftermath", AshGradient,
       {{L"Particles", 180}, {L"Life", 8}, {L"Life Variation", 40}, {L"Emitter", 2}, {L"Emitter Y", -8}, {L"Emitter Width", 140}, {L"Emitter Height", 8}, {L"Direction", 270}, {L"Spread", 28}, {L"Speed", 10}, {L"Speed Variation", 50}, {L"Gravity", 6}, {L"Wind X", 4}, {L"Turbulence", 8}, {L"Turbulence Scale", 50}, {L"Turbulence Speed", 18}, {L"Shape", 3}, {L"Size", 0.9}, {L"Size Variation", 55}, {L"Aspect", 130}, {L"Spin", 40}, {L"Spin Variation", 80}, {L"Softness", 35}, {L"Fade In", 8}, {L"Fade Out", 20}, {L"Blend Mode", 0}, {L"Opacity", 70}}},
      {L"Blizzard", L"Dense driven snow streaking across the frame", L"Weather", L"blizzard storm snow wind driven streaks", SnowGradient,
       {{L"Particles", 700}, {L"Life", 2.2}, {L"Life Variation", 25}, {L"Emitter", 2}, {L"Emitter X", 20}, {L"Emitter Y", -12}, {L"Emitter Width", 160}, {L"Emitter Height", 10}, {L"Direction", 240}, {L"Spread", 10}, {L"Speed", 95}, {L"Speed Variation", 30}, {L"Gravity", 12}, {L"Wind X", 38}, {L"Shape", 5}, {L"Size", 0.42}, {L"Size Variation", 45}, {L"Softness", 50}, {L"Align to Motion", 1}, {L"Stretch", 90}, {L"Fade In", 4}, {L"Fade Out", 8}, {L"Blend Mode", 0}, {L"Opacity", 80}}},
      {L"Fountain", L"Water rising from one point and falling back in an arc", L"Water", L"fountain water spray jet splash rising", FountainGradient,
       {{L"Particles", 280}, {L"Life", 2.4}, {L"Life Variation", 25}, {L"Emitter", 0}, {L"Emitter X", 50}, {L"Emitter Y", 92}, {L"Direction", 90}, {L"Spread", 26}, {L"Speed", 58}, {L"Speed Variation", 35}, {L"Gravity", 52}, {L"Shape", 2}, {L"Size", 1.3}, {L"Size Variation", 40}, {L"Grow", 70}, {L"Softness", 45}, {L"Fade In", 4}, {L"Fade Out", 30}, {L"Blend Mode", 2}, {L"Opacity", 75}}},
      {L"Spray", L"A tight jet of droplets thrown from one point", L"Water", L"spray mist hose nozzle droplets jet", SprayGradient,
       {{L"Particles", 240}, {L"Life", 1.1}, {L"Life Variation", 30}, {L"Emitter", 0}, {L"Emitter X", 50}, {L"Emitter Y", 72}, {L"Direction", 78}, {L"Spread", 16}, {L"Speed", 92}, {L"Speed Variation", 35}, {L"Gravity", 28}, {L"Shape", 5}, {L"Size", 0.38}, {L"Size Variation", 45}, {L"Softness", 55}, {L"Align to Motion", 1}, {L"Stretch", 150}, {L"Fade In", 3}, {L"Fade Out", 25}, {L"Blend Mode", 2}, {L"Opacity", 70}}},
      {L"Drips", L"Sparse drops falling in a slow, even curtain", L"Water", L"drips drops leak ceiling water falling", DripGradient,
       {{L"Particles", 48}, {L"Life", 3.6}, {L"Life Variation", 35}, {L"Emitter", 1}, {L"Emitter Y", -4}, {L"Emitter Width", 90}, {L"Direction", 270}, {L"Spread", 6}, {L"Speed", 16}, {L"Speed Variation", 40}, {L"Gravity", 32}, {L"Shape", 1}, {L"Size", 0.7}, {L"Size Variation", 35}, {L"Softness", 25}, {L"Fade In", 6}, {L"Fade Out", 12}, {L"Blend Mode", 0}, {L"Opacity", 85}}},
      {L"Petals", L"Soft petals tumbling down with a light drift", L"Nature", L"petals blossom flower falling spring", PetalGradient,
       {{L"Particles", 90}, {L"Life", 8}, {L"Life Variation", 40}, {L"Emitter", 2}, {L"Emitter Y", -8}, {L"Emitter Width", 130}, {L"Emitter Height", 8}, {L"Direction", 270}, {L"Spread", 22}, {L"Speed", 8}, {L"Speed Variation", 50}, {L"Gravity", 5}, {L"Wind X", 8}, {L"Turbulence", 5}, {L"Turbulence Scale", 55}, {L"Shape", 3}, {L"Size", 2}, {L"Size Variation", 45}, {L"Aspect", 150}, {L"Spin", 70}, {L"Spin Variation", 70}, {L"Softness", 20}, {L"Fade In", 8}, {L"Fade Out", 18}, {L"Color Variation", 25}, {L"Blend Mode", 0}}},
      {L"Leaves", L"Broad leaves spinning down on a cross wind", L"Nature", L"leaves autumn fall foliage wind tumbling", LeafGradient,
       {{L"Particles", 70}, {L"Life", 9}, {L"Life Variation", 40}, {L"Emitter", 2}, {L"Emitter Y", -10}, {L"Emitter Width", 140}, {L"Emitter Height", 8}, {L"Direction", 250}, {L"Spread", 30}, {L"Speed", 12}, {L"Speed Variation", 50}, {L"Gravity", 8}, {L"Wind X", 14}, {L"Turbulence", 10}, {L"Turbulence Scale", 60}, {L"Turbulence Speed", 22}, {L"Shape", 3}, {L"Size", 2.8}, {L"Size Variation", 50}, {L"Aspect", 180}, {L"Spin", 120}, {L"Spin Variation", 80}, {L"Softness", 8}, {L"Fade In", 6}, {L"Fade Out", 16}, {L"Color Variation", 55}, {L"Blend Mode", 0}}},
      {L"Pollen", L"Tiny grains drifting up through a shaft of light", L"Nature", L"pollen dust grains floating sunlight spring", PollenGradient,
       {{L"Particles", 200}, {L"Life", 10}, {L"Life Variation", 45}, {L"Emitter", 2}, {L"Emitter Width", 120}, {L"Emitter Height", 110}, {L"Direction", 90}, {L"Spread", 360}, {L"Speed", 2.4}, {L"Speed Variation", 70}, {L"Turbulence", 4}, {L"Turbulence Scale", 80}, {L"Turbulence Speed", 14}, {L"Shape", 0}, {L"Size", 0.28}, {L"Size Variation", 60}, {L"Softness", 90}, {L"Fade In", 18}, {L"Fade Out", 22}, {L"Blend Mode", 2}, {L"Opacity", 75}}},
      {L"Steam", L"A fast column of vapor rising and thinning out", L"Fire", L"steam vapor kettle vent rising white", SteamGradient,
       {{L"Particles", 70}, {L"Life", 3.4}, {L"Life Variation", 35}, {L"Emitter", 1}, {L"Emitter Y", 96}, {L"Emitter Width", 18}, {L"Direction", 90}, {L"Spread", 16}, {L"Speed", 22}, {L"Speed Variation", 45}, {L"Drag", 0.2}, {L"Turbulence", 10}, {L"Turbulence Scale", 28}, {L"Turbulence Speed", 35}, {L"Shape", 0}, {L"Size", 4}, {L"Size Variation", 40}, {L"Grow", 280}, {L"Softness", 100}, {L"Fade In", 12}, {L"Fade Out", 50}, {L"Blend Mode", 2}, {L"Opacity", 42}}},
      {L"Cinders", L"Cooling flakes falling from a fire overhead", L"Fire", L"cinders falling sparks cooling fire ash", CinderGradient,
       {{L"Particles", 240}, {L"Life", 3}, {L"Life Variation", 45}, {L"Emitter", 2}, {L"Emitter Y", -6}, {L"Emitter Width", 70}, {L"Emitter Height", 8}, {L"Direction", 270}, {L"Spread", 22}, {L"Speed", 18}, {L"Speed Variation", 50}, {L"Gravity", 22}, {L"Turbulence", 6}, {L"Shape", 5}, {L"Size", 0.48}, {L"Size Variation", 55}, {L"Grow", 50}, {L"Softness", 60}, {L"Align to Motion", 1}, {L"Stretch", 90}, {L"Fade In", 4}, {L"Fade Out", 45}, {L"Blend Mode", 12}}},
      {L"Glitter", L"Tiny sparkles flashing across the whole picture", L"Celebration", L"glitter sparkle shine twinkle sequin", GlitterGradient,
       {{L"Particles", 280}, {L"Life", 1.2}, {L"Life Variation", 50}, {L"Emitter", 2}, {L"Emitter Width", 120}, {L"Emitter Height", 90}, {L"Direction", 0}, {L"Spread", 360}, {L"Speed", 2}, {L"Speed Variation", 70}, {L"Shape", 4}, {L"Size", 0.35}, {L"Size Variation", 55}, {L"Softness", 40}, {L"Fade In", 20}, {L"Fade Out", 50}, {L"Color Variation", 100}, {L"Blend Mode", 12}, {L"Opacity", 90}}},
      {L"Firework", L"Repeating bursts of colored sparks from one point", L"Celebration", L"firework burst explosion night sparks celebration", FireworkGradient,
       {{L"Particles", 320}, {L"Emit", 2}, {L"Life", 1.8}, {L"Life Variation", 35}, {L"Emitter", 0}, {L"Emitter X", 50}, {L"Emitter Y", 58}, {L"Radial", 100}, {L"Spread", 360}, {L"Speed", 48}, {L"Speed Variation", 55}, {L"Drag", 1.8}, {L"Gravity", 14}, {L"Shape", 4}, {L"Size", 1.1}, {L"Size Variation", 50}, {L"Grow", 40}, {L"Spin", 90}, {L"Spin Variation", 80}, {L"Softness", 40}, {L"Fade In", 2}, {L"Fade Out", 55}, {L"Color Variation", 80}, {L"Blend Mode", 12}}},
      {L"Orbit", L"Lights circling a center in a steady ring", L"Magic", L"orbit ring circle magic energy halo", OrbitGradient,
       {{L"Particles", 160}, {L"Life", 4}, {L"Life Variation", 20}, {L"Emitter", 4}, {L"Emitter Width", 28}, {L"Emitter Height", 22}, {L"Direction", 0}, {L"Spread", 360}, {L"Speed", 3}, {L"Speed Variation", 30}, {L"Orbit", 90}, {L"Shape", 0}, {L"Size", 0.7}, {L"Size Variation", 40}, {L"Softness", 80}, {L"Fade In", 12}, {L"Fade Out", 18}, {L"Blend Mode", 12}, {L"Opacity", 90}}},
      {L"Vortex", L"A spinning well that draws sparks into its center", L"Magic", L"vortex swirl spiral portal energy well", VortexGradient,
       {{L"Particles", 280}, {L"Life", 5}, {L"Life Variation", 30}, {L"Emitter", 3}, {L"Emitter Width", 10}, {L"Emitter Height", 10}, {L"Radial", 55}, {L"Spread", 360}, {L"Speed", 16}, {L"Speed Variation", 40}, {L"Orbit", 140}, {L"Drag", 0.4}, {L"Shape", 0}, {L"Size", 0.55}, {L"Size Variation", 50}, {L"Grow", 160}, {L"Softness", 75}, {L"Fade In", 10}, {L"Fade Out", 35}, {L"Blend Mode", 12}, {L"Opacity", 85}}},
      {L"Meteors", L"Bright streaks crossing the frame on a shared slant", L"Space", L"meteors shooting stars streaks night sky", MeteorGradient,
       {{L"Particles", 80}, {L"Life", 1.6}, {L"Life Variation", 40}, {L"Emitter", 2}, {L"Emitter X", 72}, {L"Emitter Y", -10}, {L"Emitter Width", 90}, {L"Emitter Height", 8}, {L"Direction", 245}, {L"Spread", 12}, {L"Speed", 110}, {L"Speed Variation", 30}, {L"Shape", 5}, {L"Size", 0.45}, {L"Size Variation", 50}, {L"Softness", 55}, {L"Align to Motion", 1}, {L"Stretch", 220}, {L"Fade In", 4}, {L"Fade Out", 30}, {L"Blend Mode", 12}}},
      {L"Stardust", L"A slow field of distant points fading in and out", L"Space", L"stardust twinkle distant stars field night", StardustGradient,
       {{L"Particles", 350}, {L"Life", 6}, {L"Life Variation", 50}, {L"Emitter", 2}, {L"Emitter Width", 120}, {L"Emitter Height", 110}, {L"Direction", 0}, {L"Spread", 360}, {L"Speed", 1.2}, {L"Speed Variation", 70}, {L"Shape", 1}, {L"Size", 0.22}, {L"Size Variation", 65}, {L"Softness", 50}, {L"Fade In", 30}, {L"Fade Out", 30}, {L"Blend Mode", 12}, {L"Opacity", 85}}},
  };
  // clang-format on
  return definitions;
}

}  // namespace

const std::vector<ParticlePreset>& ParticlePresets() {
  static const std::vector<ParticlePreset> presets = [] {
    std::vector<ParticlePreset> list;
    for (const PresetDefinition& d : PresetDefinitions()) {
      list.push_back({d.name, d.description, d.category, d.keywords});
    }
    return list;
  }();
  return presets;
}

Effect MakeParticlePreset(std::size_t index, std::uint64_t id) {
  Effect effect = MakeEffect(EffectType::ParticleSystem, id);
  const std::vector<PresetDefinition>& definitions = PresetDefinitions();
  if (index >= definitions.size()) return effect;
  const PresetDefinition& definition = definitions[index];
  for (const PresetOverride& o : definition.overrides) {
    if (EffectParam* param = effect.Find(o.parameter)) param->value = zk::ConstantCurve(o.value);
  }
  if (definition.gradient != nullptr) {
    if (EffectParam* color = effect.Find(L"Color")) color->gradient = definition.gradient();
  }
  return effect;
}

std::int32_t MatchingParticlePreset(const Effect& effect) {
  if (effect.type != EffectType::ParticleSystem) return -1;
  const std::size_t count = PresetDefinitions().size();
  for (std::size_t index = 0; index < count; ++index) {
    if (MakeParticlePreset(index, effect.id).params == effect.params) return static_cast<std::int32_t>(index);
  }
  return -1;
}

}  // namespace mt::project
