// The built-in smart transition packages, in catalog order.
//
// The render programs read every value by parameter name, so the names here
// are part of the contract with them. Each row is written in the order the
// inspector shows it: "Intensity" first, then the package's own parameters.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/core/Time.h"
#include "project/effects/ParamRows.h"
#include "project/effects/SmartTransition.h"

namespace mt::project {
namespace {

using namespace param_rows;

constexpr TransitionType kEqualPower = TransitionType::constantPower;
constexpr TransitionType kLinearFade = TransitionType::constantGain;
constexpr std::uint32_t kExtraInputTimes = kTransitionPackageExtraInputTimes;

// Preferred durations are written in milliseconds; every one is a whole
// number of ticks (a millisecond is 254016000 ticks).
constexpr std::int64_t Ms(std::int64_t milliseconds) {
  return milliseconds * (zk::kTicksPerSecond / 1000);
}

// ---- Parameter rows ---------------------------------------------------------
// Arguments follow the way a range reads: minimum, maximum, then the default.

// A percentage; the inspector steps it by 0.4.
ParamRow Pct(const wchar_t* name, double minimum, double maximum, double defaultValue) {
  return Number(name, defaultValue, minimum, maximum, 0.4).Percent();
}

// An angle in degrees; 0.5 a step unless a package asks for another.
ParamRow Deg(const wchar_t* name, double minimum, double maximum, double defaultValue, double step = 0.5) {
  return Number(name, defaultValue, minimum, maximum, step).Angle();
}

// A number with no unit. Whole-number counts step by 0.05 or 0.06.
ParamRow Plain(const wchar_t* name, double minimum, double maximum, double defaultValue, double step = 0.4) {
  return Number(name, defaultValue, minimum, maximum, step);
}

// A choice that starts at its first option and steps by 0.05.
ParamRow Options(const wchar_t* name, std::initializer_list<const wchar_t*> labels) {
  ParamRow row = Choice(name, 0, labels);
  row.step = 0.05;
  return row;
}

ParamRow Intensity() {
  return Pct(L"Intensity", 0, 200, 100);
}

// ---- Packages ---------------------------------------------------------------

struct Timing {
  std::int64_t preferredDuration = 0;  // ticks; 0 = none
  double handover = 0.5;
  TransitionType audio = kEqualPower;
  std::uint32_t flags = 0;
};

// A package at the record defaults with the given texts and timing; its
// parameters are "Intensity" followed by `own`.
TransitionPackage Package(const char* id, const wchar_t* name, const wchar_t* category, Timing timing,
                          const wchar_t* description, const ParamList& own) {
  TransitionPackage package;
  package.id = id;
  package.name = name;
  package.category = category;
  package.description = description;
  package.flags = timing.flags;
  package.preferredDuration = timing.preferredDuration;
  package.handover = timing.handover;
  package.audioTransition = timing.audio;
  // Each package owns its descriptors; placed transitions share them.
  package.params.reserve(own.size() + 1);
  package.params.emplace_back(EffectParamDescriptor(Intensity()));
  for (const EffectParamDescriptor& descriptor : own) package.params.emplace_back(descriptor);
  return package;
}

// The motion pattern of the "Kinetic" and "Modern" packages.
ParamList Motion(double direction, double elasticity, double softness) {
  return {Deg(L"Direction", 0, 360, direction), Pct(L"Amount", 0, 200, 100), Pct(L"Elasticity", 0, 100, elasticity),
          Pct(L"Softness", 0, 100, softness)};
}

// The surface every material package opens with, then its own rows.
struct Surface {
  double softness;
  double texture;
  double glow;
};
constexpr Surface kPhotographic{60, 35, 55};
constexpr Surface kArchive{60, 30, 25};
constexpr Surface kProjector{65, 25, 20};
constexpr Surface kBurn{70, 45, 28};

ParamList Material(Surface surface, std::initializer_list<ParamRow> own) {
  ParamList params = {Pct(L"Softness", 0, 100, surface.softness), Pct(L"Texture", 0, 100, surface.texture),
                      Pct(L"Glow", 0, 100, surface.glow)};
  params.insert(params.end(), own.begin(), own.end());
  return params;
}

// A burning edge, then the one row that says what burns.
ParamList Burn(ParamRow material) {
  return Material(
      kBurn, {Pct(L"Embers", 0, 100, 18), Deg(L"Direction", 0, 360, 0), Pct(L"Edge Detail", 10, 250, 100), material});
}

ParamRow Desaturation() {
  return Pct(L"Desaturation", 0, 100, 100);
}
ParamRow GateWeave() {
  return Pct(L"Gate Weave", 0, 200, 100);
}

// Shared by the two glass plate packages.
ParamList GlassPlates() {
  return Material(kPhotographic,
                  {Pct(L"Travel", 0, 200, 100), Pct(L"Roundness", 0, 200, 100), Pct(L"Refraction", 0, 200, 100)});
}

// "Shape" of "shapeBand" drives which of "Angle", "Count" and "Stagger" show.
ParamList ShapeBandParams() {
  return {
      Options(L"Shape", {L"Slide", L"Steps",   L"Blinds", L"Iris",    L"Pop",   L"Corner",   L"Dots",
                         L"Sweep", L"Diamond", L"Arrow",  L"Shutter", L"Doors", L"Pinwheel", L"Clock",
                         L"Fan",   L"Swing",   L"Zigzag", L"Wave",    L"Grid",  L"Brush"})
          .ControlsChoiceMask(),
      Deg(L"Angle", 0, 360, 0).ShownFor({0, 1, 2, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19}),
      Plain(L"Count", 2, 24, 8, 0.05).ShownFor({1, 2, 6, 7, 10, 14, 16, 17, 18, 19}),
      Pct(L"Stagger", 0, 100, 70).ShownFor({1, 2, 6, 7, 18, 19}),
      Pct(L"Band", 0, 100, 50),
      Pct(L"Softness", 0, 100, 2),
      Options(L"Palette", {L"Signal", L"Ink", L"Glacier", L"Heat"}),
  };
}

// Blend, wipe, warp, dissolve, analog, projection, optical, camera, graphic,
// space and time packages.
void AppendFirstFamilies(std::vector<TransitionPackage>& out) {
  out.push_back(Package("dissolve", L"Dissolve", L"Blend", {},
                        L"A linear or eased blend, with an optional color dip. Optical adds a restrained brightness "
                        L"lift where the shots overlap.",
                        {Options(L"Curve", {L"Linear", L"Film", L"Optical"}), Pct(L"Dip", 0, 100, 0),
                         Options(L"Dip Color", {L"Black", L"White"}), Pct(L"Hold", 0, 100, 30)}));
  out.push_back(Package(
      "wipe", L"Wipe", L"Wipe", {},
      L"One picture uncovers the other behind a moving edge. Shape chooses a straight edge, a "
      L"barn door, an iris, or a clock, and the edge can be soft and carry a border.",
      {Options(L"Shape", {L"Linear", L"Barn Door", L"Iris", L"Clock"}), Deg(L"Angle", 0, 360, 0),
       Pct(L"Softness", 0, 100, 4), Pct(L"Border", 0, 100, 0), Options(L"Border Color", {L"White", L"Black"})}));
  out.push_back(Package("shapeBand", L"Shape Band", L"Wipe", {Ms(800)},
                        L"Flat color shapes lead a geometric reveal. Shape picks the figure, and the bands are the "
                        L"copies stacked ahead of the picture.",
                        ShapeBandParams()));
  out.push_back(Package("chromaBloom", L"Chroma Bloom", L"Warp", {},
                        L"The color channels separate, travel apart, and reconverge on the incoming shot.",
                        {Pct(L"Separation", 0, 100, 35), Deg(L"Spin", -180, 180, 25), Pct(L"Softness", 0, 100, 30)}));
  out.push_back(Package("melt", L"Melt", L"Warp", {},
                        L"The outgoing shot sags and drips away in columns, uncovering the incoming one.",
                        {Pct(L"Drip Length", 0, 200, 55), Pct(L"Variation", 0, 100, 60), Pct(L"Smear", 0, 100, 40)}));
  out.push_back(Package(
      "kaleidoscopeFold", L"Kaleidoscope Fold", L"Warp", {},
      L"The frame folds into a mirrored mandala at the cut and unfolds onto the incoming shot.",
      {Plain(L"Segments", 2, 24, 8, 0.05), Deg(L"Twist", -360, 360, 45, 0.6), Pct(L"Center Bias", 0, 100, 20)}));
  out.push_back(Package("heatPass", L"Heat Pass", L"Warp", {},
                        L"A wave of heat crosses the frame, bending the outgoing shot and leaving the incoming one "
                        L"behind it.",
                        {Pct(L"Distortion", 0, 100, 45), Pct(L"Scale", 5, 100, 40), Deg(L"Direction", -180, 180, 0)}));
  out.push_back(Package("colorBridge", L"Sampled Color Fade", L"Dissolve", {.flags = kExtraInputTimes},
                        L"Dips through the color the two shots share rather than through black.",
                        {Pct(L"Hold", 0, 100, 30), Pct(L"Saturation", 0, 200, 100)}));
  out.push_back(Package("lumaDissolve", L"Luma Dissolve", L"Dissolve", {},
                        L"Hands the cut over through the outgoing shot's own darks or highlights rather than evenly.",
                        {Options(L"Order", {L"Darks First", L"Highlights First"}), Pct(L"Edge Softness", 0, 100, 35)}));
  out.push_back(Package("channelChange", L"Channel Change", L"Analog", {Ms(750), 0.45, kLinearFade},
                        L"The outgoing shot loses sync, static covers the change, and the incoming one rolls in and "
                        L"locks.",
                        {Pct(L"Snow", 0, 100, 85), Pct(L"Roll", 0, 100, 60), Pct(L"Tear", 0, 100, 55),
                         Plain(L"Static Size", 1, 12, 3, 0.05), Pct(L"Scanlines", 0, 100, 55),
                         Pct(L"Curvature", 0, 100, 35), Pct(L"Color Bleed", 0, 100, 35)}));
  out.push_back(Package("crtCollapse", L"CRT Power Cycle", L"Analog", {Ms(800), 0.5, kLinearFade},
                        L"The picture collapses to a line and a dot, the phosphor decays, and the next shot opens "
                        L"back out of it.",
                        {Pct(L"Collapse", 0, 100, 90), Pct(L"Line Bloom", 0, 100, 70), Pct(L"Afterglow", 0, 100, 55),
                         Pct(L"Phosphor", 0, 100, 25)}));
  out.push_back(Package("uhfDialSpin", L"UHF Dial Spin", L"Analog", {Ms(1000), 0.5, kLinearFade},
                        L"Stations flash past as the dial turns, each badly tuned, and the last click lands on the "
                        L"next shot.",
                        {Plain(L"Stations", 1, 12, 5, 0.06), Pct(L"Ghosting", 0, 100, 60), Pct(L"Snow", 0, 100, 70),
                         Pct(L"Mistune", 0, 100, 65)}));
  out.push_back(Package("verticalRoll", L"Vertical Roll", L"Analog", {Ms(900), 0.38},
                        L"The picture rolls, the blanking bar carries the swap, and the next shot bounces into sync.",
                        {Pct(L"Roll Speed", 0, 100, 55), Pct(L"Bar Width", 0, 100, 40), Pct(L"Bar Noise", 0, 100, 60),
                         Pct(L"Settle", 0, 100, 65)}));
  out.push_back(Package(
      "signalDropout", L"Signal Dropout", L"Analog", {Ms(800), 0.72, kLinearFade},
      L"Colour drains, the picture breaks into holding blocks, snow covers the gap, and the next "
      L"shot locks in hard.",
      {Pct(L"Decay", 0, 100, 70), Pct(L"Blocking", 0, 100, 60), Pct(L"Snow", 0, 100, 85), Pct(L"Snap", 0, 100, 85)}));
  out.push_back(Package(
      "degaussSwap", L"Degauss", L"Analog", {Ms(700)},
      L"The raster wobbles in a decaying ring, the guns pull apart, and the next shot is there "
      L"when the field collapses.",
      {Pct(L"Wobble", 0, 100, 65), Pct(L"Fringe", 0, 100, 70), Pct(L"Bloom", 0, 100, 55), Pct(L"Rings", 0, 100, 45)}));
  out.push_back(Package("slideCarousel", L"Slide Change", L"Projection", {Ms(1100), 0.5, kLinearFade},
                        L"The slide lifts out of the gate, the bare lamp shows through, and the next one drops in "
                        L"and settles against its stop.",
                        {Pct(L"Lamp", 0, 100, 75), Pct(L"Dust", 0, 100, 55), Pct(L"Bounce", 0, 100, 60),
                         Pct(L"Defocus", 0, 100, 50), Pct(L"Gate", 0, 100, 65)}));
  out.push_back(Package(
      "lensRevolver", L"Lens Revolver", L"Optical", {Ms(800)},
      L"Trial lenses roll through the optical axis. The outgoing shot leaves in one glass, the "
      L"incoming shot seats in the next, warped and fringed until the click.",
      {Pct(L"Distortion", 0, 100, 70), Pct(L"Chromatic Aberration", 0, 100, 55), Plain(L"Clicks", 1, 8, 2, 0.06)}));
  out.push_back(Package("gateFlare", L"Gate Flare", L"Optical", {Ms(900), 0.44},
                        L"Light gets past the magazine's trap and floods the frame from one edge. The cut is inside "
                        L"the flood, where the picture is already gone.",
                        {Pct(L"Bloom", 0, 100, 60), Pct(L"Warmth", 0, 100, 45), Deg(L"Entry", 0, 360, 155),
                         Pct(L"Weave", 0, 100, 35), Pct(L"Grain", 0, 100, 50)}));
  out.push_back(Package("imageCircle", L"Image Circle", L"Optical", {Ms(1200)},
                        L"The lens stops covering the frame. Corners fall into a soft fringed dark, the cut happens "
                        L"where nothing is legible, and the circle opens on the next shot.",
                        {Pct(L"Chromatic Aberration", 0, 100, 70), Pct(L"Distortion", 0, 100, 45),
                         Pct(L"Falloff", 0, 100, 60), Pct(L"Smear", 0, 100, 55), Pct(L"Glare", 0, 100, 40)}));
  out.push_back(Package("filterSlide", L"Filter Slide", L"Optical", {Ms(1000)},
                        L"A diffusion filter crosses the lens. Highlights bloom and streak along its ruling while it "
                        L"passes, and the cut is under the thickest part of the glass.",
                        {Deg(L"Angle", 0, 360, 12), Pct(L"Diffusion", 0, 100, 65), Pct(L"Streak", 0, 100, 55),
                         Pct(L"Edge", 0, 100, 60), Pct(L"Bend", 0, 100, 45)}));
  out.push_back(Package("anamorphicPull", L"Anamorphic Pull", L"Optical", {Ms(1100)},
                        L"A scope adapter seats over the cut. The frame squeezes, the sides bow and fringe, a "
                        L"highlight returns as a blue line, and the next shot desqueezes out of it.",
                        {Pct(L"Squeeze", 0, 100, 65), Pct(L"Streak", 0, 100, 60), Pct(L"Softness", 0, 100, 50),
                         Pct(L"Fringe", 0, 100, 55)}));
  // From here to "timeSkip" every parameter after "Intensity" is unit-less.
  out.push_back(Package("catchCut", L"Catch Cut", L"Camera", {Ms(700), 0.4, kEqualPower, kExtraInputTimes},
                        L"A tightening camera hands its framing to the incoming shot through a short exposure smear.",
                        {Plain(L"Tighten", 0, 40, 12), Plain(L"Smear", 0, 100, 45)}));
  out.push_back(Package("dualCanvas", L"Dual Canvas", L"Camera", {Ms(900), 0.55},
                        L"The incoming shot grows as a second framed canvas from the lower right.",
                        {Plain(L"Border", 0, 24, 8)}));
  out.push_back(Package("exposureSlam", L"Exposure Slam", L"Optical", {Ms(600)},
                        L"Exposure rises into a bright handover and falls sharply onto the next shot.",
                        {Plain(L"Exposure", 0, 100, 65), Plain(L"Punch", 0, 60, 20)}));
  out.push_back(Package("panelSpread", L"Panel Spread", L"Graphic", {Ms(1200), 0.65, kLinearFade},
                        L"The outgoing shot divides into six guttered still panels; the final panel opens onto the "
                        L"incoming shot.",
                        {Plain(L"Gutter", 2, 36, 18), Plain(L"Stagger", 0, 100, 50)}));
  out.push_back(Package("freezeBeat", L"Freeze Beat", L"Camera", {Ms(500), 0.7, kEqualPower, kExtraInputTimes},
                        L"A held outgoing frame gives the incoming shot a short, hard entrance.",
                        {Plain(L"Punch", 0, 50, 18)}));
  out.push_back(Package("corridorFold", L"Corridor Fold", L"Space", {Ms(1000)},
                        L"The outgoing picture folds into corridor walls around the incoming far doorway.",
                        {Plain(L"Depth", 10, 100, 65)}));
  out.push_back(Package("thresholdShift", L"Threshold Shift", L"Space", {Ms(700)},
                        L"An architectural plane cuts through the frame with a brief fluorescent edge.",
                        {Plain(L"Edge", 2, 50, 20)}));
  out.push_back(Package("bureauStamp", L"Bureau Stamp", L"Graphic", {Ms(800), 0.45, kLinearFade},
                        L"The incoming picture hits the outgoing shot as a rectangular ink stamp.",
                        {Plain(L"Bleed", 0, 30, 14)}));
  out.push_back(Package("stutterCut", L"Stutter Cut", L"Time", {Ms(800), 0.5, kLinearFade},
                        L"Local fragments hold and warp before the next shot locks into place.",
                        {Plain(L"Fracture", 0, 100, 55), Plain(L"Steps", 4, 30, 16)}));
  out.push_back(Package("rewindBridge", L"Rewind Bridge", L"Time", {Ms(1000), 0.5, kLinearFade, kExtraInputTimes},
                        L"A few earlier outgoing exposures run backward before the next shot starts forward.",
                        {Plain(L"Ghost", 0, 100, 38)}));
  out.push_back(Package("facetFracture", L"Facet Fracture", L"Optical", {Ms(900)},
                        L"Prismatic facets refract both pictures through a cracked optic.",
                        {Plain(L"Refraction", 0, 100, 60), Plain(L"Facets", 3, 16, 8)}));
  out.push_back(Package("lightBurn", L"Light Reveal", L"Optical", {Ms(800)},
                        L"A shaped cone of light burns through to the incoming picture.",
                        {Plain(L"Softness", 2, 50, 18), Plain(L"Bloom", 0, 100, 45)}));
  out.push_back(Package("doublePlate", L"Double Plate", L"Optical", {Ms(1100), 0.55},
                        L"Both shots occupy the frame in red-weighted light until a passage opens.",
                        {Plain(L"Red Mix", 0, 100, 55)}));
  out.push_back(Package("spiralGate", L"Spiral Gate", L"Optical", {Ms(1000)},
                        L"A dark liquid spiral carries the outgoing picture into the incoming one.",
                        {Plain(L"Turns", 0, 100, 55)}));
  out.push_back(Package("strandDraw", L"Strand Draw", L"Graphic", {Ms(1000), 0.5, kLinearFade},
                        L"Fine strands stitch the outgoing picture to the incoming frame.",
                        {Plain(L"Light", 0, 100, 55)}));
  out.push_back(Package("chapterSmash", L"Chapter Smash", L"Graphic", {Ms(700), 0.5, kLinearFade},
                        L"A short black chapter card interrupts the cut, then releases the incoming shot.",
                        {Plain(L"Hold", 0, 70, 35)}));
  out.push_back(Package("safeCircle", L"Safe Circle", L"Optical", {Ms(900)},
                        L"Darkness closes to a point, holds briefly, and opens as a pool of light on the next shot.",
                        {Plain(L"Softness", 2, 60, 20)}));
  out.push_back(Package("fogFront", L"Fog Front", L"Optical", {Ms(1200)},
                        L"A drifting density front veils the old shot and clears onto the new one.",
                        {Plain(L"Density", 0, 100, 65)}));
  out.push_back(Package("horrorFlash", L"Horror Flash", L"Time", {Ms(400), 0.5, kLinearFade, kExtraInputTimes},
                        L"A held exposure flashes into harsh monochrome before the next shot.",
                        {Plain(L"Flash", 0, 100, 65)}));
  out.push_back(Package("timefall", L"Rain Dissolve", L"Optical", {Ms(1200)},
                        L"Fine rain streaks etch the outgoing picture and leave the incoming shot behind.",
                        {Plain(L"Rain", 0, 100, 60)}));
  out.push_back(Package("snapshotHold", L"Snapshot Hold", L"Graphic", {Ms(1000), 0.6, kLinearFade, kExtraInputTimes},
                        L"The outgoing shot holds as a graded snapshot within a thin frame, then releases.",
                        {Plain(L"Frame", 0, 100, 35)}));
  out.push_back(Package("concreteIris", L"Concrete Iris", L"Space", {Ms(1000)},
                        L"Four concrete planes close over the cut and retract from the next picture.",
                        {Plain(L"Texture", 0, 100, 40)}));
  out.push_back(Package("timeSkip", L"Time Skip", L"Time", {Ms(1200), 0.5, kLinearFade, kExtraInputTimes},
                        L"Discrete outgoing exposures step forward into a short montage handover.",
                        {Plain(L"Steps", 3, 12, 6)}));
}

// Kinetic, modern, photographic, archive and material burn packages. All hand
// over at the middle, pair with the equal-power crossfade and declare nothing.
void AppendMotionAndMaterialFamilies(std::vector<TransitionPackage>& out) {
  struct Row {
    const char* id;
    const wchar_t* name;
    const wchar_t* category;
    std::int64_t milliseconds;
    const wchar_t* description;
    ParamList params;
  };
  const Row rows[] = {
      {"springPush", L"Spring Push", L"Kinetic", 700,
       L"Both shots travel in one direction and dissolve into a small elastic landing.", Motion(0, 65, 55)},
      {"glideSweep", L"Glide Sweep", L"Kinetic", 850,
       L"A broad feathered sweep carries the next shot into place with a quiet scale drift.", Motion(0, 35, 75)},
      {"scaleRelay", L"Scale Relay", L"Kinetic", 700,
       L"The outgoing shot pushes closer as a wider incoming shot catches up and settles.", Motion(0, 55, 65)},
      {"scaleRetreat", L"Scale Retreat", L"Kinetic", 850,
       L"The outgoing shot eases back while the next shot opens from a tighter crop.", Motion(180, 55, 70)},
      {"elasticArc", L"Elastic Arc", L"Kinetic", 850,
       L"A curved directional glide carries a restrained roll through the dissolve.", Motion(315, 55, 65)},
      {"tiltDissolve", L"Tilt Dissolve", L"Kinetic", 800,
       L"The two shots lean past one another and return level through a soft overlap.", Motion(0, 45, 75)},
      {"stretchFlow", L"Stretch Flow", L"Kinetic", 700,
       L"The image stretches along the direction of travel, then relaxes into the next shot.", Motion(0, 60, 65)},
      {"squeezeRelease", L"Squeeze Release", L"Kinetic", 750,
       L"The outgoing image compresses along one axis as the incoming image springs open.", Motion(90, 70, 60)},
      {"rippleDrift", L"Ripple Drift", L"Kinetic", 900,
       L"One broad wave bends the traveling picture and dissipates during the handover.", Motion(0, 50, 80)},
      {"lensDrift", L"Lens Drift", L"Kinetic", 900,
       L"A gentle lens bend and off-center scale drift carry a smooth directional dissolve.", Motion(45, 35, 85)},
      {"cornerLift", L"Corner Lift", L"Kinetic", 800,
       L"A corner-led scale and tilt lifts the outgoing shot into an elastic incoming landing.", Motion(45, 60, 60)},
      {"ribbonFlow", L"Ribbon Flow", L"Kinetic", 850,
       L"Broad bands bend and hand over in a smooth directional cascade.", Motion(90, 45, 70)},
      {"focusPull", L"Focus Pull", L"Modern", 800,
       L"A short change of focus carries a gentle camera breath into the next shot.", Motion(25, 45, 70)},
      {"veilSweep", L"Veil Sweep", L"Modern", 850,
       L"A soft curved foreground veil passes over the cut and uncovers the next shot.", Motion(0, 40, 65)},
      {"contourFlow", L"Contour Flow", L"Modern", 950,
       L"A broad organic contour pours across the frame with a quiet elastic drift.", Motion(315, 35, 55)},
      {"frameBloom", L"Frame Bloom", L"Modern", 950,
       L"A rounded window opens into the next shot and expands smoothly to fill the frame.", Motion(45, 45, 50)},
      {"prismSweep", L"Prism Sweep", L"Modern", 800,
       L"A narrow band of glass refracts the picture as it reveals the next shot.", Motion(0, 35, 55)},
      {"sliceCascade", L"Slice Cascade", L"Modern", 900,
       L"Five aligned picture slices hand over in a measured directional cascade.", Motion(90, 50, 45)},
      {"glassSlide", L"Glass Slide", L"Photographic", 1200,
       L"Rounded photographic plates slide across a defocused image with restrained glass "
       L"reflections.",
       GlassPlates()},
      {"glassDissolve", L"Glass Overlap", L"Photographic", 1200,
       L"Two rounded glass plates overlap through soft focus and a moving reflection.", GlassPlates()},
      {"silverBurn", L"Silver Burn", L"Photographic", 1200,
       L"The picture turns monochrome as an irregular warm emulsion burn reveals the next scene.",
       Material(kPhotographic, {Deg(L"Direction", 0, 360, 0), Pct(L"Burn Width", 10, 250, 100), Desaturation()})},
      {"raySweep", L"Ray Sweep", L"Photographic", 1200,
       L"A moving fan of warm light rays carries the cut across the picture.",
       Material(kPhotographic,
                {Pct(L"Ray Spread", 25, 250, 100), Pct(L"Ray Length", 10, 300, 100), Deg(L"Ray Angle", -180, 180, 0)})},
      {"dvSplice", L"DV Splice", L"Archive", 650,
       L"A brief digital tape splice exchanges offset field blocks with restrained chroma loss.",
       Material(kArchive, {Pct(L"Block Size", 10, 200, 100), Pct(L"Chroma Loss", 0, 200, 100),
                           Pct(L"Block Offset", 0, 200, 100)})},
      {"tapeHandoff", L"Tape Handoff", L"Archive", 1100, L"A soft tracking band carries one tape image into the next.",
       Material(kArchive, {Pct(L"Tracking Width", 10, 200, 100), Pct(L"Tape Slip", 0, 200, 100),
                           Pct(L"Color Bleed", 0, 200, 100)})},
      {"phosphorVeil", L"Phosphor Veil", L"Archive", 1100,
       L"A fine phosphor raster dissolves through a soft traveling beam.",
       Material(kArchive, {Pct(L"Scanlines", 0, 200, 100), Pct(L"Beam Width", 10, 200, 100),
                           Pct(L"Phosphor Bloom", 0, 200, 100)})},
      {"archiveGate", L"Archive Gate", L"Archive", 1100,
       L"A muted monochrome print passes through a warm, grainy gate exposure.",
       Material(kArchive, {GateWeave(), Desaturation(), Pct(L"Dust", 0, 200, 100)})},
      {"projectorAdvance", L"Projector Advance", L"Archive", 1000,
       L"A film gate advances through a soft shutter shadow, with fine dust, weave, and warm edge "
       L"light.",
       Material(kProjector, {Pct(L"Film Advance", 0, 250, 100), Pct(L"Shutter", 0, 200, 100), GateWeave()})},
      {"paperBurn", L"Paper Burn", L"Material Burns", 1400,
       L"An irregular paper edge chars away with a faint amber glow and soft drifting embers.",
       Burn(Pct(L"Charring", 0, 200, 100))},
      {"filmBurn", L"Film Burn", L"Material Burns", 1400,
       L"A film emulsion edge opens through muted warm exposure bloom and sparse embers.", Burn(Desaturation())},
      {"plasticBurn", L"Plastic Burn", L"Material Burns", 1400,
       L"A translucent plastic edge softens and refracts before melting into the next picture.",
       Burn(Pct(L"Refraction", 0, 200, 100))},
  };
  for (const Row& row : rows) {
    out.push_back(Package(row.id, row.name, row.category, {Ms(row.milliseconds)}, row.description, row.params));
  }
}

}  // namespace

// Declared beside the catalog's once-guard (SmartTransition.cpp). Builds the
// whole list afresh; nothing is sorted or validated here.
std::vector<TransitionPackage> BuildSmartTransitionCatalog() {
  std::vector<TransitionPackage> packages;
  packages.reserve(74);
  AppendFirstFamilies(packages);
  AppendMotionAndMaterialFamilies(packages);
  return packages;
}

}  // namespace mt::project
