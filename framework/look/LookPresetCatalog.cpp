// The built-in look presets, in catalog order.
#include "framework/look/LookPresetCatalog.h"

#include <cmath>
#include <span>

namespace zk::look {
namespace {

// Parameter values, in authored order, of the presets that carry them.
constexpr LookPresetValue kValues0[] = {
    {L"Contrast", 6},           {L"Shadow Hue", 190},        {L"Shadow Strength", 18},  {L"Shadow Luma", -4},
    {L"Highlight Hue", 35},     {L"Highlight Strength", 12}, {L"Skin Protect", 60},     {L"Saturation", 96},
    {L"Halation Amount", 12},   {L"Halation Threshold", 75}, {L"Vignette Amount", -24}, {L"Vignette Size", 62},
    {L"Vignette Softness", 72}, {L"Grain Amount", 8},        {L"Highlights", -12},      {L"Shoulder Start", 42},
    {L"Shoulder", 55},          {L"Print Contrast", 26},     {L"Color Density", 18},    {L"Print Tone", 3},
    {L"Print Grain", 100}};
constexpr LookPresetValue kValues12[] = {{L"Contrast", 5},     {L"Shadows", 10},         {L"Shoulder Start", 42},
                                         {L"Shoulder", 60},    {L"Halation Amount", 18}, {L"Halation Threshold", 76},
                                         {L"Grain Amount", 8}, {L"Grain Size", 42},      {L"Print Contrast", 30},
                                         {L"Print Grain", 100}};
constexpr LookPresetValue kValues13[] = {{L"Bleach Bypass", 56},    {L"Contrast", 6},        {L"Saturation", 38},
                                         {L"Highlights", -40},      {L"Shoulder Start", 44}, {L"Shoulder", 80},
                                         {L"Vignette Amount", -25}, {L"Grain Amount", 24},   {L"Grain Size", 55},
                                         {L"Print Contrast", 36},   {L"Color Density", -18}, {L"Print Grain", 100}};
constexpr LookPresetValue kValues34[] = {
    {L"Temperature", 18},         {L"Saturation", 104},     {L"Highlight Hue", 42},      {L"Highlight Strength", 20},
    {L"Split Highlight Hue", 40}, {L"Split Highlight", 20}, {L"Diffusion", 28},          {L"Diffusion Size", 45},
    {L"Diffusion Threshold", 55}, {L"Halation Amount", 24}, {L"Halation Threshold", 68}, {L"Grain Amount", 6},
    {L"Print Contrast", 12},      {L"Color Density", 16},   {L"Print Tone", 22},         {L"Print Grain", 100}};
constexpr LookPresetValue kValues48[] = {{L"Contrast", 6},          {L"Shadows", -4},        {L"Highlights", -20},
                                         {L"Saturation", 108},      {L"Vibrance", 32},       {L"Clarity", 6},
                                         {L"Vignette Amount", -14}, {L"Vignette Size", 70},  {L"Shoulder Start", 42},
                                         {L"Shoulder", 65},         {L"Print Contrast", 24}, {L"Color Density", 32}};
constexpr LookPresetValue kValues54[] = {{L"Monochrome", 100},    {L"Red Weight", 32},   {L"Green Weight", 58},
                                         {L"Blue Weight", 14},    {L"Contrast", 6},      {L"Shoulder", 45},
                                         {L"Shoulder Start", 44}, {L"Grain Amount", 12}, {L"Grain Size", 32},
                                         {L"Print Contrast", 28}, {L"Print Grain", 100}};
constexpr LookPresetValue kValues61[] = {{L"Temperature", 6},      {L"Contrast", -2},
                                         {L"Saturation", 98},      {L"Vibrance", 10},
                                         {L"Highlight Hue", 38},   {L"Highlight Strength", 22},
                                         {L"Skin Protect", 85},    {L"Diffusion", 52},
                                         {L"Diffusion Size", 52},  {L"Diffusion Threshold", 34},
                                         {L"Clarity", -12},        {L"Halation Amount", 12},
                                         {L"Print Contrast", -12}, {L"Color Density", 6},
                                         {L"Print Tone", 10}};
constexpr LookPresetValue kValues67[] = {{L"Fade", 18},
                                         {L"Contrast", -4},
                                         {L"Temperature", 9},
                                         {L"Saturation", 90},
                                         {L"Diffusion", 22},
                                         {L"Diffusion Size", 62},
                                         {L"Diffusion Threshold", 35},
                                         {L"Aberration Red", 6},
                                         {L"Aberration Blue", -8},
                                         {L"Halation Amount", 12},
                                         {L"Halation Threshold", 72},
                                         {L"Distortion", 16},
                                         {L"Vignette Amount", -34},
                                         {L"Vignette Size", 56},
                                         {L"Vignette Softness", 70},
                                         {L"Print Contrast", -14},
                                         {L"Color Density", -8},
                                         {L"Print Tone", 22},
                                         {L"Soften", 32},
                                         {L"Soften Falloff", 85},
                                         {L"Soften Radius", 72},
                                         {L"Soften Detail", 30},
                                         {L"Soften Skin", 0}};
constexpr LookPresetValue kValues68[] = {{L"Contrast", 5},
                                         {L"Saturation", 94},
                                         {L"Shadow Hue", 215},
                                         {L"Shadow Strength", 10},
                                         {L"Highlight Hue", 205},
                                         {L"Highlight Strength", 14},
                                         {L"Skin Protect", 55},
                                         {L"Aberration Blue", 8},
                                         {L"Diffusion", 22},
                                         {L"Diffusion Size", 78},
                                         {L"Diffusion Threshold", 70},
                                         {L"Bloom", 26},
                                         {L"Bloom Size", 60},
                                         {L"Bloom Threshold", 40},
                                         {L"Streak Amount", 30},
                                         {L"Streak Length", 50},
                                         {L"Streak Threshold", 64},
                                         {L"Streak Tint", 208},
                                         {L"Squeeze", 20},
                                         {L"Vignette Amount", -26},
                                         {L"Vignette Size", 70},
                                         {L"Vignette Roundness", -30},
                                         {L"Print Contrast", 16},
                                         {L"Color Density", 8},
                                         {L"Print Tone", -12},
                                         {L"Soften", 18},
                                         {L"Soften Falloff", 90},
                                         {L"Soften Radius", 60},
                                         {L"Soften Detail", 30},
                                         {L"Soften Skin", 0}};
constexpr LookPresetValue kValues78[] = {{L"Temperature", 6},
                                         {L"Contrast", -2},
                                         {L"Fade", 8},
                                         {L"Shoulder Start", 42},
                                         {L"Shoulder", 45},
                                         {L"Saturation", 96},
                                         {L"Highlight Strength", 10},
                                         {L"Skin Protect", 70},
                                         {L"Soften", 42},
                                         {L"Soften Radius", 42},
                                         {L"Soften Detail", 62},
                                         {L"Soften Skin", 78},
                                         {L"Bloom", 26},
                                         {L"Bloom Size", 48},
                                         {L"Bloom Threshold", 40},
                                         {L"Bloom Tint", 36},
                                         {L"Bloom Color", 30},
                                         {L"Vignette Amount", -18},
                                         {L"Vignette Size", 70},
                                         {L"Vignette Softness", 62},
                                         {L"Grain Amount", 6},
                                         {L"Print Contrast", -10},
                                         {L"Color Density", 8},
                                         {L"Print Tone", 8},
                                         {L"Print Grain", 100}};
constexpr LookPresetValue kValues88[] = {{L"Temperature", 12},     {L"Tint", -12},
                                         {L"Contrast", -4},        {L"Fade", 24},
                                         {L"Shadows", 12},         {L"Saturation", 82},
                                         {L"Hue Shift", 6},        {L"Split Shadow Hue", 70},
                                         {L"Split Shadow", 22},    {L"Split Highlight Hue", 48},
                                         {L"Split Highlight", 18}, {L"Vignette Amount", -22},
                                         {L"Grain Amount", 24},    {L"Grain Size", 54},
                                         {L"Print Contrast", -24}, {L"Color Density", -14},
                                         {L"Print Tone", 34},      {L"Print Grain", 100}};
constexpr LookPresetValue kValues98[] = {{L"Temperature", 22},    {L"Tint", 4},           {L"Contrast", 3},
                                         {L"Saturation", 105},    {L"Highlight Hue", 42}, {L"Highlight Strength", 18},
                                         {L"Print Contrast", 14}, {L"Color Density", 16}, {L"Print Tone", 18}};
constexpr LookPresetValue kValues103[] = {{L"Monochrome", 100}, {L"Print Contrast", 8}};
constexpr LookPresetValue kValues105[] = {
    {L"Contrast", 18},      {L"Saturation", 146}, {L"Vibrance", 34},    {L"Posterize", 82},
    {L"Ink", 82},           {L"Halftone", 24},    {L"Grain Amount", 8}, {L"Print Contrast", 22},
    {L"Color Density", 24}, {L"Print Tone", 5},   {L"Print Grain", 100}};
constexpr LookPresetValue kValues109[] = {{L"Contrast", 29},      {L"Shadows", -30},         {L"Highlights", 20},
                                          {L"Thermal", 92},       {L"Palette Hue", 18},      {L"Palette Spread", 8},
                                          {L"Plastic", 48},       {L"Vignette Amount", -30}, {L"Print Contrast", 36},
                                          {L"Color Density", 20}, {L"Print Tone", 35}};
constexpr LookPresetValue kValues114[] = {{L"Contrast", 27},      {L"Saturation", 153},      {L"Vibrance", 24},
                                          {L"Pixel Size", 12},    {L"Posterize", 88},        {L"Dither", 28},
                                          {L"Scan Lines", 82},    {L"Vignette Amount", -44}, {L"Print Contrast", 28},
                                          {L"Color Density", 24}, {L"Print Tone", -6}};
constexpr LookPresetValue kValues120[] = {{L"Contrast", 35},       {L"Saturation", 144},   {L"Solarize", 58},
                                          {L"Thermal", 32},        {L"Palette Hue", 190},  {L"Palette Spread", 100},
                                          {L"Posterize", 30},      {L"Plastic", 78},       {L"Halation Amount", 38},
                                          {L"Print Contrast", 34}, {L"Color Density", 22}, {L"Print Tone", -14}};
constexpr LookPresetValue kValues126[] = {{L"Monochrome", 100}, {L"Contrast", 53},     {L"Shadows", -58},
                                          {L"Posterize", 100},  {L"Halftone", 72},     {L"Ink", 100},
                                          {L"Dither", 34},      {L"Grain Amount", 38}, {L"Print Contrast", 52},
                                          {L"Print Tone", 8},   {L"Print Grain", 100}};
constexpr LookPresetValue kValues130[] = {
    {L"Contrast", 27},       {L"Shadows", -32},      {L"Saturation", 197},  {L"Vibrance", 52},       {L"Hue Shift", 34},
    {L"Solarize", 20},       {L"Thermal", 38},       {L"Palette Hue", 306}, {L"Palette Spread", 84}, {L"Posterize", 58},
    {L"Print Contrast", 30}, {L"Color Density", 32}, {L"Print Tone", -8}};

struct PresetRow {
  const wchar_t* name;
  const wchar_t* category;
  const wchar_t* description;
  std::span<const LookPresetValue> values;
};

const PresetRow kPresetRows[] = {
    {L"Teal and Orange", L"Cinematic", L"Teal shadows against warm skin, the modern action grade.",
     std::span<const LookPresetValue>(kValues0)},
    {L"Desert Amber", L"Cinematic", L"Golden high contrast with cool shadows holding the frame together.", {}},
    {L"North Sea", L"Cinematic", L"Desaturated blue-gray drama, cold and even.", {}},
    {L"Battle Worn", L"Cinematic", L"Cold and drained with the skin held back, plus silver retention.", {}},
    {L"High Noir", L"Cinematic", L"Hard chiaroscuro, nearly monochrome, with a deep falloff.", {}},
    {L"Print Stock", L"Cinematic", L"Release print character: dense blacks, rolled highlights, warm skin.", {}},
    {L"Day for Night", L"Cinematic", L"Daylight pulled down to moonlight: underexposed, blue, and quiet.", {}},
    {L"Gunmetal", L"Cinematic", L"Steel blue-gray action grade that still holds skin tone.", {}},
    {L"Sodium Night", L"Cinematic", L"Street-lamp amber pooled against cold blue shadow.", {}},
    {L"Bronze Age", L"Cinematic", L"Bronze highlights over deep cyan shadow, the epic period grade.", {}},
    {L"Chase Scene", L"Cinematic", L"Hard cool contrast with grit, cut for speed.", {}},
    {L"Deep Orbit", L"Cinematic", L"Near-monochrome blue with hard clarity, for vacuum and distance.", {}},
    {L"Cine Base", L"Cinematic",
     L"A filmic curve and nothing else: a soft shoulder, a gentle toe, a little halation, fine grain, and no color of "
     L"its own to grade around.",
     std::span<const LookPresetValue>(kValues12)},
    {L"Skip Bleach", L"Film", L"Silver retention: gritty, high contrast, most of the color gone.",
     std::span<const LookPresetValue>(kValues13)},
    {L"Acid Wash", L"Film", L"Crossed chemistry: cyan shadows, yellow-green highlights, blown contrast.", {}},
    {L"Faded Reel", L"Film", L"Aged stock: milky blacks, warm cast, coarse grain, a little weave.", {}},
    {L"Tintype", L"Film", L"Antique warm monochrome with a heavy edge falloff.", {}},
    {L"Charcoal", L"Film", L"Rich black and white with red filter separation on skin.", {}},
    {L"Emerald", L"Film", L"Green cast over the whole frame, cold and synthetic.", {}},
    {L"Summer Negative", L"Film", L"Warm consumer negative: soft curve, open shadows, fine grain.", {}},
    {L"Portrait Negative",
     L"Film",
     L"Low-saturation negative with creamy highlights and cool shadows the skin is held out of.",
     {}},
    {L"Slide Punch", L"Film", L"Transparency density: deep blacks, high saturation, tight grain.", {}},
    {L"Pushed Stock", L"Film", L"Push-processed: hard contrast, coarse grain, a slight color shift.", {}},
    {L"Instant Memory", L"Film", L"Instant print: matte blacks, cyan shadows, warm mids, soft corners.", {}},
    {L"Redscale", L"Film", L"Film exposed through its own base: a red-orange wash over everything.", {}},
    {L"Expired Roll", L"Film", L"Magenta fog and drifting color, an emulsion past its date.", {}},
    {L"Two Strip", L"Film", L"Early two-color process: the world reduced to reds and teals.", {}},
    {L"Saffron Print",
     L"Film",
     L"A saturated print with amber through the midtones, hard neutral blacks, and whites that stay clean.",
     {}},
    {L"Three Strip",
     L"Film",
     L"Dye transfer: dense primaries, deep neutral blacks, almost no grain, and skin held out of the color so it stays "
     L"warm against them.",
     {}},
    {L"Fine Emulsion",
     L"Film",
     L"Slow daylight stock and nothing else: tight grain that rides the midtones and leaves true black and paper white "
     L"alone. Put it over a grade you already like.",
     {}},
    {L"Standard Emulsion",
     L"Film",
     L"The middle of the box: grain you can see at a hundred percent and not from the sofa. Texture only, no color of "
     L"its own.",
     {}},
    {L"Fast Emulsion",
     L"Film",
     L"High-speed stock: coarse, chromatic, and heaviest through the middle of the range. Texture only.",
     {}},
    {L"Pushed Emulsion",
     L"Film",
     L"Two stops of push: the grain coarsens, the shadows lift and go noisy, and the contrast climbs with them. The "
     L"one texture that is allowed to change the picture, because pushing does.",
     {}},
    {L"Tungsten Night",
     L"Film",
     L"Fast tungsten stock carried outdoors after dark: cool where the lamps are not, warm where they are, halation "
     L"around every one, and grain through the shadows.",
     {}},
    {L"Golden Hour", L"Mood", L"Warm amber light with a glow in the highlights.",
     std::span<const LookPresetValue>(kValues34)},
    {L"Gauze", L"Mood", L"Diffusion filter haze: soft, milky, low contrast.", {}},
    {L"Neon Sunset", L"Mood", L"Magenta over cyan with hot saturated highlights.", {}},
    {L"Moonlit", L"Mood", L"Night from daylight: dark, blue, and drained.", {}},
    {L"Horror Green", L"Mood", L"Cold green-black with crushed shadows and a hard edge.", {}},
    {L"Fluorescent", L"Mood", L"Institutional green-cyan cast under overhead tubes.", {}},
    {L"First Frost", L"Mood", L"Pale blue-white cold, lifted and still.", {}},
    {L"Amber Autumn", L"Mood", L"Browns and oranges of late October, warm from the top down.", {}},
    {L"Spring Pastel", L"Mood", L"Low-contrast pastel brightness, nothing heavy anywhere.", {}},
    {L"After Hours", L"Mood", L"Deep blue club night split with magenta.", {}},
    {L"Sea Glass", L"Mood", L"Green-cyan coastal pastel, washed and soft.", {}},
    {L"Coffeehouse", L"Mood", L"Warm brown low-key interior, lamps and wood.", {}},
    {L"Storm Light", L"Mood", L"Dark teal-gray drama under a heavy sky.", {}},
    {L"Candlelit", L"Mood", L"Deep warm pools of flame light with everything else falling away.", {}},
    {L"Vivid", L"Clean",
     L"Dense neutral color over deeper blacks, with no cast and no sharpening. The color look, where Punch is the "
     L"structure one.",
     std::span<const LookPresetValue>(kValues48)},
    {L"High Key", L"Clean", L"Bright and clean with open shadows and a light glow.", {}},
    {L"Low Key", L"Clean", L"Dark and controlled, with shadows that still hold their detail.", {}},
    {L"Punch",
     L"Clean",
     L"Hard local contrast and lifted vibrance to bring a flat source back. The structure look, where Vivid is the "
     L"color one.",
     {}},
    {L"Soft Matte", L"Clean", L"Lifted blacks and a soft shoulder, quiet through the whole range.", {}},
    {L"Neutral Boost", L"Clean", L"Half a stop of life with no visible grade.", {}},
    {L"Fine Silver", L"Black and White", L"Fine-grain classic monochrome on a gentle S curve.",
     std::span<const LookPresetValue>(kValues54)},
    {L"Pushed Silver", L"Black and White", L"Gritty reportage contrast with grain that shows.", {}},
    {L"Red Filter", L"Black and White", L"A red filter over the lens: black skies, pale skin, hard drama.", {}},
    {L"Green Filter", L"Black and White", L"A green filter: tonality that flatters skin and opens foliage.", {}},
    {L"Selenium", L"Black and White", L"Cool selenium-toned print with a violet cast in the shadows.", {}},
    {L"Warmtone Paper", L"Black and White", L"Warm developer paper: brown-black shadows and a cream highlight.", {}},
    {L"Hard Silver",
     L"Black and White",
     L"Hard key light on monochrome stock: crushed blacks, speculars that blow, and a steep climb between the two.",
     {}},
    {L"Soft Focus", L"Portrait",
     L"A warm diffusion veil over the whole frame, with the skin under it held out of the warmth.",
     std::span<const LookPresetValue>(kValues61)},
    {L"Porcelain", L"Portrait", L"Pale high-key skin with the texture taken down.", {}},
    {L"Golden Skin", L"Portrait", L"Warm midtones tuned around skin, everything else left alone.", {}},
    {L"Editorial Matte", L"Portrait", L"Muted fashion matte, cool and deliberately controlled.", {}},
    {L"Detail Pop", L"Portrait", L"Clarity and vibrance for a character portrait, texture forward.", {}},
    {L"Portrait Diffusion",
     L"Portrait",
     L"Skin evened where it is blotchy and left alone where it has texture, under a light diffusion glow. Detail is "
     L"the dial that decides between skin and plastic.",
     {}},
    {L"Uncoated Glass", L"Glass",
     L"Veiling flare, warm low contrast, soft corners, and a gentle red-blue fringe of an old uncoated lens.",
     std::span<const LookPresetValue>(kValues67)},
    {L"Anamorphic Blue", L"Glass",
     L"Blue-leaning highlights and shadows under a soft neutral bloom, with a wide falloff that runs oval as the frame "
     L"gets wider. The character of wide-screen glass rather than its geometry.",
     std::span<const LookPresetValue>(kValues68)},
    {L"Mist Bloom",
     L"Glass",
     L"Highlights bloom into a wide mist while the picture underneath stays sharp, and the blacks lift a little.",
     {}},
    {L"Pinhole", L"Glass", L"A dark soft edge, a warm center, and muted color, the way a tiny aperture draws.", {}},
    {L"Faded Glass",
     L"Glass",
     L"A wide blue-green veil over lifted blacks, the picture behind a pane of old window glass.",
     {}},
    {L"Night Glass", L"Glass", L"Cool low light with halos around every lamp and softened detail.", {}},
    {L"Sun Veil", L"Glass", L"Warm haze across the highlights, as if the sun were just outside the frame.", {}},
    {L"Color Split", L"Glass", L"A red-blue separation that grows toward the edges, with the center left clean.", {}},
    {L"Heirloom Glass",
     L"Glass",
     L"Warm highlights against cool shadows, a soft wide falloff, a little fringing, and sparse dust. A kept lens, at "
     L"the strength where it stays tasteful.",
     {}},
    {L"Long Prime",
     L"Glass",
     L"A flat field with almost no bow, a gentle corner falloff, and crisp center detail. How a long lens draws, which "
     L"is not the same as how far away it stands.",
     {}},
    {L"Wide Scope",
     L"Glass",
     L"The horizontal stretch a cylindrical front element puts on the field, under blue-leaning highlights, with a "
     L"corner falloff that runs oval as the frame gets wider and round on a square one.",
     {}},
    {L"Beauty Light", L"Glamour",
     L"The lit portrait: skin smoothed where it is skin and left alone everywhere else, a warm bloom off the key, and "
     L"a curve that rolls rather than clips.",
     std::span<const LookPresetValue>(kValues78)},
    {L"Silk Bloom",
     L"Glamour",
     L"A wide neutral veil off everything bright, lifted blacks, and a long shoulder. Light in the glass rather than a "
     L"filter on the front.",
     {}},
    {L"Night Bloom",
     L"Glamour",
     L"Cool shadows, a hard pivot, and a blue veil off every practical. Built for a street at night rather than for a "
     L"face.",
     {}},
    {L"Gilded",
     L"Glamour",
     L"Warm gold through the highlights with the skin held back from it, over a bloom the color of the light rather "
     L"than of the lens.",
     {}},
    {L"Opal",
     L"Glamour",
     L"Cool pastel with a violet veil and skin smoothed just short of noticing. Editorial rather than romantic.",
     {}},
    {L"Cross Screen",
     L"Glamour",
     L"A two axis star off the speculars and nothing else touched. The filter a stills photographer screws on for a "
     L"city at night.",
     {}},
    {L"Star Filter",
     L"Glamour",
     L"Eight points off every highlight, restrained enough to leave on. Candles, chandeliers, and water.",
     {}},
    {L"Scope Flare",
     L"Glamour",
     L"One long blue bar off the speculars, a horizontal stretch, and an oval falloff. What a cylindrical element "
     L"does, without pretending to be a wider lens.",
     {}},
    {L"Miniature",
     L"Glamour",
     L"A narrow band of the frame stays sharp and the rest falls away, with the saturation of a model kit. A plane of "
     L"focus placed by hand, not a depth of field: nothing here knows what is near and what is far.",
     {}},
    {L"Graphic Noir",
     L"Glamour",
     L"Hard monochrome with one hue left in it. The retained color is set by Isolate Hue, so the same look can keep a "
     L"red coat or a green sign.",
     {}},
    {L"Seventies Album", L"Vintage", L"The yellow-green cast of a family album left in a drawer.",
     std::span<const LookPresetValue>(kValues88)},
    {L"Eighties Chrome", L"Vintage", L"Punchy saturation with a cyan-magenta split and a hot glow.", {}},
    {L"Home Movie", L"Vintage", L"Small-gauge reel: warm, soft, and never quite steady.", {}},
    {L"Tape Era", L"Vintage", L"Soft analog video: lifted blacks and a little channel fringing.", {}},
    {L"Sun Faded", L"Vintage", L"A print left in the window until the cyan gave out.", {}},
    {L"Sepia Cabinet", L"Vintage", L"Cabinet-card sepia with a heavy fall into the corners.", {}},
    {L"Cyanotype", L"Vintage", L"Iron-blue contact print, the oldest photographic blue there is.", {}},
    {L"Silent Era", L"Vintage", L"Hand-cranked monochrome with flicker, weave, and a hard corner.", {}},
    {L"Projector Warm",
     L"Vintage",
     L"Warm tungsten projection with a soft flicker, a little gate weave, and red halation.",
     {}},
    {L"Second Run",
     L"Vintage",
     L"A release print near the end of its life: warm, green in the shadows, red around the highlights, heavily "
     L"grained, and marked by the gate it ran through.",
     {}},
    {L"Golden", L"Classic", L"Warm gold scale with a gentle lift in saturation.",
     std::span<const LookPresetValue>(kValues98)},
    {L"Arctic", L"Classic", L"Cool blue-white lift, clean and bright.", {}},
    {L"Sunset", L"Classic", L"Deep warm red-orange evening light.", {}},
    {L"Chrome", L"Classic", L"Metallic high-contrast saturation with a cold edge.", {}},
    {L"Noir", L"Classic", L"Hard black and white, blacks crushed and whites clean.", {}},
    {L"Mono", L"Classic", L"Neutral black and white with a gentle print curve and no color cast.",
     std::span<const LookPresetValue>(kValues103)},
    {L"Shoebox", L"Classic", L"Faded warm matte snapshot, the photo that lived in a box.", {}},
    {L"Saturday Chaos", L"Cartoon", L"Boiling black outlines, flat loud color, and coarse printed dots.",
     std::span<const LookPresetValue>(kValues105)},
    {L"Cheap Cartoon Dub", L"Cartoon", L"Faded animation cels with unstable color registration and frame weave.", {}},
    {L"Marker Rampage", L"Cartoon", L"Heavy marker fills, dark scribbled edges, and rough paper texture.", {}},
    {L"Plastic Nightmare", L"Cartoon", L"Waxy toy surfaces with hard candy reflections and lurid color.", {}},
    {L"Molten Gold", L"Inferno", L"Black shadows and liquid gold highlights mapped by luminance.",
     std::span<const LookPresetValue>(kValues109)},
    {L"Ash World", L"Inferno", L"Near monochrome ash with isolated ember-orange highlights.", {}},
    {L"Dragon Furnace", L"Inferno", L"Deep crimson shadows, yellow heat, smoky bloom, and sparks of grain.", {}},
    {L"Radioactive Breakfast", L"Inferno", L"Sunny commercial color pushed into poisonous green overexposure.", {}},
    {L"Thermal Party", L"Inferno", L"A full heat-map rainbow with pulsing-looking scan stripes.", {}},
    {L"Arcade Cabinet", L"Arcade", L"Chunky saturated pixels with CRT scan lines and black borders.",
     std::span<const LookPresetValue>(kValues114)},
    {L"Handheld Panic", L"Arcade", L"Four-tone green display with large pixels, dithering, and ghostly softness.", {}},
    {L"Forbidden Cartridge",
     L"Arcade",
     L"Corrupted limited palettes, tile-sized pixels, and unstable channel drift.",
     {}},
    {L"Final Stage", L"Arcade", L"Blackened red skies, hard pixels, warning stripes, and end-stage contrast.", {}},
    {L"Victory Screen", L"Arcade", L"Golden arcade celebration with rainbow sheen and bright radial energy.", {}},
    {L"Neon Dungeon", L"Arcade", L"Purple darkness, green torchlight, glowing fog, and hard pixel shadows.", {}},
    {L"Demoscene Chrome", L"Demoscene", L"Reflective silver, rainbow bands, checker energy, and hard highlights.",
     std::span<const LookPresetValue>(kValues120)},
    {L"Plasma Aquarium", L"Demoscene", L"Flowing cyan, violet, and orange plasma color with liquid highlights.", {}},
    {L"Fractal Cathedral",
     L"Demoscene",
     L"Stained-glass color, recursive-looking tonal bands, and impossible depth.",
     {}},
    {L"Vector Overdrive", L"Demoscene", L"Black field, searing geometric edges, phosphor trails, and grid lines.", {}},
    {L"Laser Sunset", L"Demoscene", L"Hot horizon gradients, chrome highlights, and a glowing scan grid.", {}},
    {L"Hyperspace Mall", L"Demoscene", L"Pastel marble color, artificial haze, and polished floating geometry.", {}},
    {L"Photocopier Riot", L"Handmade", L"Harsh toner black and white with paper dots, streaks, and crushed edges.",
     std::span<const LookPresetValue>(kValues126)},
    {L"Newsprint Explosion", L"Handmade", L"Coarse newspaper dots, limited ink colors, and rough registration.", {}},
    {L"Cardboard Cosmos", L"Handmade", L"Painted warm planets, visible paper grain, and cutout-style edges.", {}},
    {L"Clay Disaster", L"Handmade", L"Lumpy warm surfaces, fingerprints, and chunky stop-motion color.", {}},
    {L"Toxic Candy", L"Surreal", L"Nuclear pink, acid green, electric blue, and crushed candy shadows.",
     std::span<const LookPresetValue>(kValues130)},
    {L"Alien Weather", L"Surreal", L"Green shadows, magenta skies, oily highlights, and atmospheric bands.", {}},
    {L"Underwater Disco",
     L"Surreal",
     L"Aquatic cyan caustics, mirror-ball color, bubbles, and rainbow refraction.",
     {}},
    {L"Midnight Convenience Store",
     L"Surreal",
     L"Fluorescent green cast, deep blue shadow, and oversaturated packaging.",
     {}},
    {L"Open City",
     L"Cinematic",
     L"Open daylight with restrained teal shadows, warm highlights, and fine halation.",
     {}},
    {L"Night Drive", L"Cinematic", L"Sodium practicals against cyan night, with long horizontal light streaks.", {}},
    {L"Wet Concrete",
     L"Cinematic",
     L"Cold, nearly drained street color with hard wet highlights and visible grain.",
     {}},
    {L"Hard Light", L"Cinematic", L"Bleached silver highlights, crushed blacks, and a tight falloff at the edges.", {}},
    {L"Bureau Concrete",
     L"Mood",
     L"Pale institutional concrete, fluorescent green shadows, and a rectangular vignette.",
     {}},
    {L"Astral Field", L"Mood", L"Near-black space and stark white light with almost no middle color.", {}},
    {L"Infrared Pause",
     L"Surreal",
     L"Magenta and teal fracture the middle colors while red sinks into the shadows.",
     {}},
    {L"Daylight Office", L"Clean", L"Bright, low-chroma daylight with open shadows and clear glass.", {}},
    {L"Night Blue", L"Mood", L"Movie-blue darkness with misted light, softened highlights, and fine grain.", {}},
    {L"Rain Neon", L"Mood", L"Cyan wet highlights, magenta signs, lifted black asphalt, and rough grain.", {}},
    {L"Beach Gold", L"Cinematic", L"Gray overcast earth with gold in the light and a long, coarse grain.", {}},
    {L"Occupied Concrete",
     L"Cinematic",
     L"Period concrete with heavy silver grain, bleached color, and hard dark corners.",
     {}},
    {L"Security Camera From Hell",
     L"Surreal",
     L"Crushed monochrome surveillance with scan lines, blocks, and hot highlights.",
     {}},
    {L"Pocket Flash", L"Vintage", L"Warm flash color, luminous faces, dense blacks, and a soft compact-lens edge.", {}},
    {L"Weekend Compact", L"Vintage", L"Crisp daylight snapshots with blue-green shadows and dense, lively color.", {}},
    {L"Instant Cream", L"Vintage", L"Creamy instant paper, muted dye color, soft edges, and gently lifted blacks.", {}},
    {L"Instant Afterglow",
     L"Vintage",
     L"Rose instant-print dyes, plum shadows, creamy highlights, and evening glow.",
     {}},
    {L"Half Frame Diary",
     L"Vintage",
     L"Grainy travel negatives with olive greens, warm paper, and dark frame edges.",
     {}},
    {L"Home Movie Amber",
     L"Vintage",
     L"Amber home movies with coarse emulsion, rounded detail, and warm light spread.",
     {}},
    {L"Daylight Negative",
     L"Film",
     L"Supple daylight negatives with warm skin, dense greens, and smooth highlight color.",
     {}},
    {L"Summer Reversal", L"Film", L"Rich transparency color, deep blues and greens, and bright, clean highlights.", {}},
    {L"Cloudlight 400", L"Film", L"Cool, airy negatives with gentle paper blacks and soft, visible grain.", {}},
    {L"Cinema Tungsten", L"Film", L"Cool tungsten-balanced negatives with dense color and red light around lamps.", {}},
    {L"Silver Contact",
     L"Film",
     L"Luminous silver portraits with deep blacks, crisp midtones, and visible fine grain.",
     {}},
    {L"Warm Fiber Print",
     L"Film",
     L"Sepia silver paper with luminous faces, soft glass, deep edges, and emulsion texture.",
     {}},
    {L"Amber Single Coat",
     L"Glass",
     L"Amber single-coat glass with a warm highlight veil and softly falling corners.",
     {}},
    {L"Velvet Portrait Lens",
     L"Glass",
     L"Luminous portrait glass with smooth detail, gentle glow, and a clear central image.",
     {}},
    {L"Pancake Thirty Five",
     L"Glass",
     L"Small wide-angle glass with lively detail, barrel curvature, and strong optical falloff.",
     {}},
    {L"Soft Corner Fifty",
     L"Glass",
     L"Cool vintage glass with clear central detail, blooming highlights, and soft corners.",
     {}},
    {L"Brass Focus",
     L"Glass",
     L"Warm early portrait glass with a clear center and pronounced, rounded edge softness.",
     {}},
    {L"Starlight Six", L"Glass", L"Six-point light-filter stars and a restrained warm bloom around night lamps.", {}},
    {L"After Hours 1984",
     L"Vintage",
     L"Cool violet shadows, warm highlights, quiet bloom, and a fine red-blue fringe.",
     {}},
    {L"Studio Tube",
     L"Vintage",
     L"Soft television highlights with teal shadows and restrained warm color separation.",
     {}},
    {L"Night Broadcast", L"Vintage", L"Deep blue late-night color, magenta highlights, and delicate optical glow.", {}},
    {L"Sunset Signal",
     L"Vintage",
     L"Peach television warmth with cyan color fringes and gently rounded highlights.",
     {}},
    {L"Vuzer Club",
     L"Vintage",
     L"Rich tape-era reds, soft blacks, modest bloom, and visible edge color separation.",
     {}},
    {L"Home Computer Color",
     L"Vintage",
     L"A limited pixel palette with faint scan lines, bloom, and modest channel separation.",
     {}},
};

}  // namespace

const std::vector<LookPreset>& LookPresetCatalog() {
  static const std::vector<LookPreset> kCatalog = [] {
    std::vector<LookPreset> presets;
    presets.reserve(std::size(kPresetRows));
    for (const PresetRow& row : kPresetRows) {
      presets.push_back({row.name, row.category, row.description,
                         std::vector<LookPresetValue>(row.values.begin(), row.values.end())});
    }
    return presets;
  }();
  return kCatalog;
}

int FindLookPreset(std::wstring_view name) {
  if (name.empty()) return -1;
  const auto& presets = LookPresetCatalog();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (name == presets[i].name) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::wstring_view> LookCategories() {
  std::vector<std::wstring_view> categories;
  for (const LookPreset& preset : LookPresetCatalog()) {
    const std::wstring_view category = preset.category;
    bool known = false;
    for (std::wstring_view seen : categories) known = known || seen == category;
    if (!known) categories.push_back(category);
  }
  return categories;
}

LookDocument LookDocumentFromPreset(const LookPreset& preset) {
  LookDocument document;
  document.name = preset.name;
  document.version = 1;
  document.settings.reserve(preset.values.size());
  for (const LookPresetValue& value : preset.values) document.settings.push_back({value.name, value.value});
  return document;
}

LookPayload ResolveLookPreset(const LookPreset& preset) {
  LookPayload payload = LookPayload::Defaults();
  for (const LookPresetValue& value : preset.values) {
    const LookParam* row = FindLookParam(value.name);
    if (row == nullptr || !std::isfinite(value.value)) continue;
    payload.slots[static_cast<std::size_t>(row->slot)] = static_cast<float>(ClampLookValue(*row, value.value));
  }
  return payload;
}

}  // namespace zk::look
