#pragma once
// Draws one picture of a smart transition from the pictures of its two sides.
//
// A transition is named by its package id; the renderer runs the program
// registered for that id, or, for a package without a program of its own, the
// stand-in: a cross dissolve in linear light of the two main pictures (the
// outgoing one whole, the incoming one over it at the transition's progress).
// Inputs arrive in linear-light BT.709; the picture leaves in the same space at
// the request's bit depth.
//
// Failures: Render answers nothing and LastError() holds one sentence.
// Threads: one renderer is used from one thread at a time (its owner's worker);
// results may be dropped on any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/compositor/CompositeRequest.h"
#include "gfx/compositor/VideoCompositor.h"

namespace mt::gfx {

enum class TransitionInputSide : std::uint32_t { Outgoing = 0, Incoming = 1 };
// Main: the side at the transition's time; Boundary: the side's frame at the
// cut; Position: the side at a fraction of the transition's span.
enum class TransitionInputMoment : std::uint32_t { Main = 0, Boundary = 1, Position = 2 };

struct TransitionInputFrame {
  TransitionInputSide side = TransitionInputSide::Outgoing;
  TransitionInputMoment moment = TransitionInputMoment::Main;
  double position = 0.0;  // 0..1, for the Position moment
  CompositeTextureRef picture;
  std::int32_t width = 0;
  std::int32_t height = 0;
  CompositeTransfer transfer = CompositeTransfer::Linear;
  CompositePrimaries primaries = CompositePrimaries::Bt709;
  bool last = true;  // the newest picture of this side and moment
};

struct TransitionRenderRequest {
  std::string packageId;          // chooses the program
  std::vector<float> parameters;  // the package's parameters, in its order
  std::int64_t time = 0;          // ticks
  double progress = 0.0;          // 0..1
  std::uint64_t seed = 0;         // deterministic per placed transition
  std::int32_t width = 0;         // output pixels; both at least 1
  std::int32_t height = 0;
  std::int32_t bitDepth = 16;                // of the picture, as CompositeRequest::bitDepth
  std::vector<TransitionInputFrame> inputs;  // in the order added
};

// The transition's picture and its encoding.
struct TransitionPicture {
  CompositeSurface surface;
  CompositeTransfer transfer = CompositeTransfer::Linear;
  CompositePrimaries primaries = CompositePrimaries::Bt709;
  std::int32_t bitDepth = 16;
};

// A package's program: draws `request` with `compositor`; on failure answers
// nothing and sets `*error` to a sentence.
using TransitionProgram = std::function<std::optional<TransitionPicture>(
    const TransitionRenderRequest& request, VideoCompositor& compositor, std::string* error)>;

class TransitionRenderer {
 public:
  TransitionRenderer();
  ~TransitionRenderer();
  TransitionRenderer(const TransitionRenderer&) = delete;
  TransitionRenderer& operator=(const TransitionRenderer&) = delete;

  // Binds the renderer to a device; another device drops what was made on the
  // old one.
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device);
  // Runs `program` for the package `packageId` from now on (an empty program
  // goes back to the stand-in).
  void SetProgram(const std::string& packageId, TransitionProgram program);

  std::optional<TransitionPicture> Render(const TransitionRenderRequest& request);
  const std::string& LastError() const { return lastError_; }

  // One frame has passed. The compositor's idle surfaces are trimmed by the
  // device's working-set budget, so a step only counts frames.
  void StepResidency();
  std::uint64_t ResidencyStepsForTest() const { return residencySteps_; }

 private:
  std::shared_ptr<zk::ui::GraphicsDevice> device_;
  VideoCompositor compositor_;
  std::map<std::string, TransitionProgram> programs_;
  std::string lastError_;
  std::uint64_t residencySteps_ = 0;
};

// The stand-in program: the outgoing main picture, then the incoming main
// picture over it at `progress`, each stretched to the output.
std::optional<TransitionPicture> RenderDissolveTransition(const TransitionRenderRequest& request,
                                                          VideoCompositor& compositor, std::string* error);

}  // namespace mt::gfx
