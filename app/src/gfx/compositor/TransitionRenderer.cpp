#include "gfx/compositor/TransitionRenderer.h"

#include <algorithm>
#include <cmath>

namespace mt::gfx {

namespace {

const TransitionInputFrame* MainInput(const TransitionRenderRequest& request, TransitionInputSide side) {
  for (const TransitionInputFrame& input : request.inputs)
    if (input.side == side && input.moment == TransitionInputMoment::Main && input.picture.texture &&
        input.width >= 1 && input.height >= 1)
      return &input;
  return nullptr;
}

// The input stretched over the whole output.
CompositeLayer FullFrame(const TransitionInputFrame& input, std::int32_t width, std::int32_t height) {
  CompositeLayer layer;
  layer.source = input.picture;
  layer.sourceWidth = input.width;
  layer.sourceHeight = input.height;
  layer.sourceTransfer = input.transfer;
  layer.sourcePrimaries = input.primaries;
  layer.sourcePremultiplied = true;
  layer.position = {width / 2.0f, height / 2.0f};
  layer.anchor = {input.width / 2.0f, input.height / 2.0f};
  layer.scale = {static_cast<float>(width) / static_cast<float>(input.width),
                 static_cast<float>(height) / static_cast<float>(input.height)};
  return layer;
}

}  // namespace

std::optional<TransitionPicture> RenderDissolveTransition(const TransitionRenderRequest& request,
                                                          VideoCompositor& compositor, std::string* error) {
  const TransitionInputFrame* a = MainInput(request, TransitionInputSide::Outgoing);
  const TransitionInputFrame* b = MainInput(request, TransitionInputSide::Incoming);
  if (!a && !b) {
    *error = "The transition has no side pictures to draw; render the clips on both sides of the cut first.";
    return std::nullopt;
  }
  CompositeRequest composite;
  composite.width = std::max(request.width, 1);
  composite.height = std::max(request.height, 1);
  composite.transparentBackground = true;
  composite.outputTransfer = CompositeTransfer::Linear;
  composite.outputPrimaries = CompositePrimaries::Bt709;
  composite.bitDepth = request.bitDepth;
  // NaN progress reads as the start of the transition.
  const double progress = std::isnan(request.progress) ? 0.0 : std::clamp(request.progress, 0.0, 1.0);
  if (a) composite.layers.push_back(FullFrame(*a, composite.width, composite.height));
  if (b) {
    composite.layers.push_back(FullFrame(*b, composite.width, composite.height));
    composite.layers.back().opacity = static_cast<float>(progress);
  }
  std::optional<CompositeSurface> surface = compositor.Composite(composite, true);
  if (!surface) {
    *error = compositor.LastError();
    return std::nullopt;
  }
  TransitionPicture picture;
  picture.surface = std::move(*surface);
  picture.bitDepth = request.bitDepth;
  return picture;
}

TransitionRenderer::TransitionRenderer() = default;
TransitionRenderer::~TransitionRenderer() = default;

void TransitionRenderer::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  if (device == device_) return;
  compositor_.Configure(device);
  device_ = std::move(device);
  lastError_.clear();
}

void TransitionRenderer::SetProgram(const std::string& packageId, TransitionProgram program) {
  if (program)
    programs_[packageId] = std::move(program);
  else
    programs_.erase(packageId);
}

std::optional<TransitionPicture> TransitionRenderer::Render(const TransitionRenderRequest& request) {
  lastError_.clear();
  if (!device_) {
    lastError_ = "No graphics device is configured for transitions; choose a graphics adapter in Settings.";
    return std::nullopt;
  }
  auto found = programs_.find(request.packageId);
  std::string error;
  std::optional<TransitionPicture> picture = found != programs_.end()
                                                 ? found->second(request, compositor_, &error)
                                                 : RenderDissolveTransition(request, compositor_, &error);
  if (!picture) {
    lastError_ = error.empty() ? "The transition could not be drawn." : std::move(error);
    return std::nullopt;
  }
  return picture;
}

void TransitionRenderer::StepResidency() {
  ++residencySteps_;
}

}  // namespace mt::gfx
