// Motion graphics per frame: validating a definition, resolving a placed graphic at a time
// (bindings, text passes, repeaters, outlines), trimming an outline, and the SHA-256 of a
// shipped file's bytes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/core/Sha256.h"
#include "project/graphics/GraphicResolution.h"
#include "project/graphics/GraphicValidation.h"
#include "project/graphics/OutlineTrim.h"
#include "support/GraphicFixtures.h"

namespace {

using namespace mt::project;

// `shapes` rectangles under one group, a number parameter bound to each one's opacity,
// and, with `copies` above 0, the group repeating them with a sequential trim.
GraphicDefinition Scene(int shapes, int copies) {
  GraphicDefinition d = support::ValidGraphicDefinition();
  GraphicParameterDefinition fade;
  fade.id = "fade";
  fade.label = L"Fade";
  fade.type = GraphicParameterType::Number;
  fade.defaultValue.type = GraphicParameterType::Number;
  fade.defaultValue.number.constant = 50;
  fade.maximum = 100;
  d.parameters.push_back(fade);
  GraphicNode group;
  group.id = "group";
  group.name = L"Group";
  if (copies > 0) {
    group.repeater.enabled = true;
    group.repeater.copies.constant = copies;
    group.operators.trim.enabled = true;
    group.operators.trim.end.constant = 60;
    group.operators.trim.mode = GraphicTrimMode::Sequential;
  }
  d.nodes.push_back(group);
  for (int i = 0; i < shapes; ++i) {
    GraphicNode shape;
    shape.id = "shape" + std::to_string(i);
    shape.name = L"Shape";
    shape.kind = i % 2 == 0 ? GraphicNodeKind::Rectangle : GraphicNodeKind::Ellipse;
    shape.parentId = "group";
    shape.transform.positionX.SetKey(0, 0, zk::Interpolation::Linear);
    shape.transform.positionX.SetKey(zk::kTicksPerSecond, 100, zk::Interpolation::Bezier);
    d.nodes.push_back(shape);
    d.bindings.push_back({"fade", shape.id, "opacity"});
  }
  return d;
}

void BM_ValidateDefinition(benchmark::State& state) {
  const GraphicDefinition d = Scene(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) benchmark::DoNotOptimize(ValidateGraphicDefinition(d));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidateDefinition)->Arg(10)->Arg(1000);

void BM_ResolvePlainScene(benchmark::State& state) {
  const GraphicDefinition d = Scene(static_cast<int>(state.range(0)), 0);
  const GraphicInstance instance{d.id, {}, 0};
  std::vector<GraphicNode> nodes;
  for (auto _ : state) benchmark::DoNotOptimize(ResolveGraphicNodes(d, instance, zk::kTicksPerSecond / 2, &nodes));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolvePlainScene)->Arg(10)->Arg(1000);

void BM_ResolveRepeatedTrimmedScene(benchmark::State& state) {
  const GraphicDefinition d = Scene(10, static_cast<int>(state.range(0)));
  const GraphicInstance instance{d.id, {}, 0};
  std::vector<GraphicNode> nodes;
  for (auto _ : state) benchmark::DoNotOptimize(ResolveGraphicNodes(d, instance, zk::kTicksPerSecond / 2, &nodes));
  state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
}
BENCHMARK(BM_ResolveRepeatedTrimmedScene)->Arg(10)->Arg(100);

void BM_TrimCircle(benchmark::State& state) {
  const Outline circle = {EllipseOutline(200, 200, false)};
  for (auto _ : state) {
    Outline trimmed = circle;
    TrimOutlines({&trimmed}, 10, 70, 90, GraphicTrimMode::Simultaneous);
    benchmark::DoNotOptimize(trimmed);
  }
}
BENCHMARK(BM_TrimCircle);

void BM_Sha256(benchmark::State& state) {
  const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(zk::Sha256Hex(bytes));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(1 << 20);

}  // namespace
BENCHMARK_MAIN();
