#pragma once
// The one drawing interface every element paints through. A window owns a
// renderer for its drawable layer; a headless host, an offscreen capture or a
// popup owns one that draws offscreen. Per frame the host calls BeginDraw,
// paints (between balanced pushes and pops of clips, opacities and
// transforms) and EndDraw.
//
// Two paths, chosen once by Initialize and never switched:
// - the display-list path: BeginDraw takes a list from the render path's
//   frame scheduler, every operation records commands into it, EndDraw hands
//   it back to be batched and drawn by the interface shader;
// - the immediate path: every operation draws at once into a premultiplied
//   BGRA bitmap through the coverage rasterizer (raster/Canvas.h); EndDraw
//   presents the bitmap (a window) or keeps it readable (offscreen). An
//   offscreen renderer always draws this way unless a caller asks for the
//   display-list path explicitly (InitializeOffscreenDisplayList).
// The two agree on what they draw, but differ on purpose in a few places:
// dash units (line widths on the list, points immediately), a sprite with a
// zero source (whole texture on the list, nothing immediately), concave
// polygons (counted unsupported on the list, filled immediately), the
// spectrogram image (immediate only) and how open clips are counted at the
// end of a frame (each on the list, once immediately).
//
// Coordinates are points, origin top left, y down; `scale` = dpi / 72 pixels
// per point. Outside BeginDraw/EndDraw drawing does nothing. Failures are
// answered (false, handle 0), never thrown; diagnostic counters only grow.
//
// Threads: the thread that owns the window; the process-wide switches and
// the back-end preference may be read from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"
#include "framework/core/TextAlignment.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/FontFamilies.h"

namespace zk::ui {

class Texture;
namespace render {
class GpuRenderPath;
class DrawableLayer;
struct TextState;
}  // namespace render

// Width-independent trim metrics of one text: the pen offset after every character
// and the widths of the text and of "..." in the same font (points).
struct TextTrimMetrics {
  struct Stop {
    float offset = 0.0f;      // x of the pen after the character
    std::uint32_t count = 0;  // characters up to and including it
  };
  std::vector<Stop> stops;
  float width = 0.0f;
  float ellipsisWidth = 0.0f;
};

enum class ImageAlpha : std::uint8_t { Opaque = 0, Premultiplied = 1 };
enum class ImageSampling : std::uint8_t { Linear = 0, Nearest = 1, Smooth = 2 };
enum class SurfaceRotation : std::uint8_t { None = 0, Rotate90 = 1, Rotate180 = 2, Rotate270 = 3 };

// Two-colour 8 by 8 cell patterns; ids 7 and above paint the background only.
enum class PatternId : std::uint32_t {
  Checker = 0,         // x + y even
  DotGrid = 1,         // x and y even
  DotGridInverse = 2,  // not (x and y even)
  EvenRows = 3,        // y even
  ScatterA = 4,        // one cell a row: columns 2, 6, 1, 4, 7, 3, 5, 0
  ScatterB = 5,        // columns 5, 0, 4, 7, 2, 6, 3, 1
  SparseDot = 6,       // x = 0 and y = 0
};
// Whether cell (x, y) (0..7 each, y down) of a pattern takes the ink colour.
bool PatternCellIsInk(PatternId id, int x, int y) noexcept;

enum class DashCap : std::uint32_t { Butt = 0, Round = 1 };  // other values behave as Butt

// Bits of the paint suppression mask (ZKI_PAINT_SUPPRESS).
inline constexpr std::uint32_t kSuppressText = 1;
inline constexpr std::uint32_t kSuppressParagraph = 2;
inline constexpr std::uint32_t kSuppressLine = 4;
inline constexpr std::uint32_t kSuppressIcon = 8;
inline constexpr std::uint32_t kSuppressShape = 16;
inline constexpr std::uint32_t kSuppressImage = 32;

// The mask from a value of ZKI_PAINT_SUPPRESS: each of "text", "paragraph",
// "line", "icon", "shape", "image" found as a substring (case-sensitive) sets
// its bit; null or empty gives 0.
std::uint32_t ParsePaintSuppression(const char* value) noexcept;
// ZKI_TEXT_COST_TIMING: on exactly when set and starting with "1".
bool ParseTextCostTiming(const char* value) noexcept;

// A spectrogram magnitude (0..1; not-a-number counts as 1) through the
// six-stop colour map, as an opaque 0xAARRGGBB word.
std::uint32_t SpectrogramColor(float value);

// One stop of a streak's profile: where along the streak (0..1), how much of
// the colour's alpha, and which label swatch (0: the streak's base colour).
struct StreakStop {
  float position = 0.0f;
  float alpha = 0.0f;
  std::uint32_t swatch = 0;
};
inline constexpr StreakStop kSpectrumStreakProfile[8] = {{0, 0, 8},        {0.14f, 0.18f, 8}, {0.32f, 0.42f, 7},
                                                         {0.5f, 0.66f, 6}, {0.68f, 0.92f, 5}, {0.8f, 1, 4},
                                                         {0.9f, 0.62f, 3}, {1, 0, 2}};
inline constexpr StreakStop kStreakProfile[6] = {{0, 0, 0},         {0.3f, 0.1f, 0}, {0.56f, 0.38f, 0},
                                                 {0.74f, 0.88f, 0}, {0.8f, 1, 0},    {1, 0, 0}};
// Band lengths of the travelling marquee lines, in points, for a line of
// `length` points at interface scale `s`.
float GradientMarqueeBandLength(float length, float s);
float SpectrumMarqueeLineBandLength(float length, float s);
// Band length of the spectrum outline for a rectangle `width` points wide.
float SpectrumMarqueeBandLength(float width, float s);

// A finished frame's pixels: BGRA premultiplied, rows packed, top first.
struct FrameCapture {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool captured = false;  // a capture was taken
  bool valid = false;     // width and height are both non-zero
};

// Counted only while countPaintOps is set.
struct PaintOpCounters {
  std::uint32_t rects = 0;
  std::uint32_t patterns = 0;
  std::uint32_t roundedRects = 0;
  std::uint32_t lines = 0;
  std::uint32_t dashedLines = 0;
  std::uint32_t horizontalDashedLines = 0;
  double horizontalDashLength = 0.0;  // points
  std::uint32_t circles = 0;
  std::uint32_t polygons = 0;
  std::uint32_t texts = 0;
  std::uint32_t images = 0;
  std::uint32_t icons = 0;
  std::uint32_t clips = 0;
  std::uint32_t transforms = 0;
};

// The rectangle's corners mapped by the matrix: top left, top right, bottom
// left, bottom right.
std::array<zk::Point, 4> TransformedCorners(const zk::Rect& rect, const zk::Matrix3x2& m);

// A size in pixels.
struct SizeF {
  float width = 0.0f;
  float height = 0.0f;

  friend bool operator==(const SizeF&, const SizeF&) = default;
};

// What a native pass draws into: a BGRA8 texture of the renderer's pixel size,
// shown under the interface for the frame.
struct NativePass {
  std::shared_ptr<Texture> target;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t surfaceGeneration = 0;  // the renderer's deviceGeneration
};

struct GraphicsMemory {
  bool available = false;
  std::uint64_t allocatedBytes = 0;
  std::uint64_t budgetBytes = 0;
};

class Renderer {
 public:
  // Normalised amplitudes: min in −1..0, max in 0..1, rms in 0..1.
  struct WaveformColumnSample {
    float min = 0.0f;
    float max = 0.0f;
    float rms = 0.0f;
  };
  struct WaveformColumn {
    float x = 0.0f;  // renderer coordinates
    float width = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    float rms = 0.0f;
  };
  // Caller-owned BGRA8 pixels identified by a stable key and a content version.
  struct ImageDraw {
    const void* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t version = 0;
    const void* key = nullptr;
    zk::Rect source;  // pixels; width or height ≤ 0: the whole image
    float opacity = 1.0f;
    ImageAlpha alpha = ImageAlpha::Opaque;
    ImageSampling sampling = ImageSampling::Linear;
    bool tiled = false;    // repeat at the image's pixel size over the destination
    zk::Point tileOrigin;  // where a tile's top-left corner lies
  };
  struct Sprite {
    zk::Rect source;  // pixels
    zk::Rect dest;    // points
    zk::Color tint{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
  };
  // graded = r·rows[0] + g·rows[1] + b·rows[2] + a·rows[3] + rows[4], linear light.
  struct ColorMatrix {
    float rows[5][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
  };

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // ---- frame lifecycle ---------------------------------------------------------
  // Binds to a window's drawable layer; the display-list path when allowGpu
  // and GpuBackendRequested(), else (or when that path cannot start, with a
  // line on standard error) the immediate path. False without a layer.
  bool Initialize(std::shared_ptr<render::DrawableLayer> view, bool allowGpu);
  // Offscreen, immediate path. The dpi counts 96 per unit of scale (0 or less: 72).
  bool InitializeOffscreen(unsigned width, unsigned height, float dpi);
  // Offscreen on the display-list path, so both paths can be driven alike
  // (tests and tools).
  bool InitializeOffscreenDisplayList(unsigned width, unsigned height, float dpi);
  bool IsInitialized() const;
  bool UsesDisplayList() const { return gpuPath_ != nullptr; }
  void Resize(unsigned width, unsigned height);
  void SetDpi(float dpi);
  bool BeginDraw();
  // Ends the frame and presents it. With `pngPath` (null: none) the finished
  // frame is saved there (published whole or not at all); with `capture` its
  // pixels are returned. Both are served on both paths.
  bool EndDraw(const wchar_t* pngPath, FrameCapture* capture);
  bool PresentFrame();
  void Clear(const zk::Color& color);
  void PushClip(const zk::Rect& rect);
  void PopClip();
  void PushOpacity(float opacity);
  void PopOpacity();
  void PushTransform(const zk::Matrix3x2& m);
  void PushTransform(float dx, float dy);
  void PopTransform();
  zk::Matrix3x2 CurrentTransform() const { return transformStack_.back(); }
  void ApplyTransform() {}
  void InvalidateDisplayColorProfile() {}

  static bool GpuBackendRequested();
  static std::optional<bool> GpuBackendPreference();
  static void SetGpuBackendPreference(std::optional<bool> preference);
  static bool UseGpuBackendOffscreen() { return false; }
  bool DebugRejectNextPresentForTests();

  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }
  float Dpi() const { return dpi_; }
  float Scale() const { return scale_; }
  bool Offscreen() const { return offscreen_; }
  std::uint64_t ClipImbalanceCount() const { return clipImbalanceCount_; }
  std::uint64_t DeviceGeneration() const { return deviceGeneration_; }
  // The list being recorded; null outside a display-list frame.
  render::DisplayList* CurrentList() const { return currentList_; }
  // The immediate path's pixels (BGRA premultiplied, `RowPitch()` bytes a
  // row); readable after EndDraw until the next BeginDraw.
  const std::uint8_t* BitmapPixels() const;
  std::size_t RowPitch() const;

  // ---- presentation surfaces --------------------------------------------------------
  // Draws a picture texture (BGRA8 or BGR10A2, exactly width × height) into
  // `dest` turned by `rotation` about its centre. The display-list path adopts
  // it into the image table; the immediate path cuts a hole of the picture's
  // opacity into the bitmap (destination-out) and composes the picture under
  // the interface when the frame is presented, read or captured.
  bool DrawPresentationSurface(Texture* texture, int width, int height, const zk::Rect& dest, float opacity,
                               SurfaceRotation rotation);
  // Part `source` (texture pixels) of the picture, with `transform` applied
  // to `dest` on top of the current transform, inside `clip` (current space).
  bool DrawPresentationSurfaceRegion(Texture* texture, int width, int height, const zk::Rect& source,
                                     const zk::Rect& dest, const zk::Matrix3x2& transform, const zk::Rect& clip,
                                     float opacity);

  // ---- native passes and read-back ------------------------------------------------
  bool CanHostNativePass() const;
  // Runs `pass` on the native target; when it answers true the target shows
  // under the interface for this frame. False for an empty callback or when
  // no pass can be hosted.
  bool RunNativePass(const std::function<bool(const NativePass&)>& pass);
  // The finished frame: BGRA8 premultiplied, rows packed, top row first.
  bool ReadPixels(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height);

  // ---- stills, backdrop and diagnostics -----------------------------------------
  bool CaptureFrameStill();
  bool CaptureFrameStillNow();
  bool HasFrameStill() const;
  bool DrawFrameStill();
  void ReleaseFrameStill();
  bool PresentBackdropFrame();
  // The bitmap composed over the backdrop, as opaque BGRA.
  bool ComposeBackdropUnderUi(std::vector<std::uint8_t>& out);
  GraphicsMemory GraphicsMemoryInfo() const;
  double GpuSubmitP50Ms() const;
  double GpuSubmitP99Ms() const;
  double GpuBatchP99Ms() const;
  double GpuUploadP99Ms() const;
  double GpuPresentP99Ms() const;
  std::uint64_t GpuAtlasUploads() const;
  std::uint64_t GpuPresentedFrames() const;
  std::uint64_t GpuDroppedFrames() const;
  std::uint64_t GpuDisplayNotReadyFrames() const;
  std::uint64_t GpuSubmitRefusedFrames() const;
  std::uint64_t GpuDeferredCommands() const;
  std::uint64_t GpuUnsupportedCommands() const;
  std::uint64_t GpuLiveImages() const;
  std::uint64_t GpuRetiredImages() const;
  std::string GpuDiagnosticReport() const;
  void ResetGpuCosts();
  void RequestGpuCapture();
  bool TakeGpuCapture(std::vector<std::uint8_t>& pixels, unsigned& width, unsigned& height);
  bool DebugForceGpuDeviceRemoval() { return false; }
  // The process-wide switches, parsed once from the environment.
  static std::uint32_t PaintSuppressionMask();
  static bool TextCostTimingEnabled();

  bool countPaintOps = false;
  PaintOpCounters paintOps;
  std::uint32_t paintSuppressionMask = 0;
  bool textCostTiming = false;

  // ---- text: measurement ------------------------------------------------------------
  // Interface text (TextKind::Ui) is translated before it is measured or drawn while
  // this is on. Sizes of 0 or less take the family's default size.
  bool translateUiText = true;
  // Running totals.
  std::uint64_t textMeasures = 0;
  std::uint64_t textMeasureCacheHits = 0;
  std::uint64_t textMeasureHits = 0;
  std::uint64_t textDraws = 0;
  std::uint64_t textChars = 0;
  std::uint64_t textParagraphs = 0;
  std::uint64_t textTrims = 0;
  std::uint64_t textTrimHits = 0;
  // Text-fit audit: single lines drawn into rectangles too narrow for them, as
  // "<text> needs <n> dip in <w>", within the region (width 0 or less: everywhere).
  bool textFitAudit = false;
  zk::Rect textFitRegion;
  std::vector<std::wstring> textFitNotes;

  // Below kSingleLineWidth (TextMeasure.h) the text wraps at maxWidth. Per-renderer
  // cache of 2048 entries (oldest insertion first out); SetDpi empties it.
  zk::Size MeasureText(std::wstring_view text, float size, bool bold, float maxWidth, FontFamily family, bool italic,
                       TextKind kind);
  // One tenth of the width of "0123456789" in the monospaced family; the line height
  // of that family. Not cached; 0 without a font.
  float MonoAdvance(float size);
  float MonoLineHeight(float size);
  void NoteTextFit(std::wstring_view text, const zk::Rect& rect, float size, bool bold, FontFamily family, bool italic,
                   TextKind kind);
  std::size_t CachedTextMeasureCount() const;
  std::uint64_t TextMeasureCacheHits() const { return textMeasureCacheHits; }

  // ---- text: drawing and trimming -------------------------------------------------------
  // One line in the rectangle (a text with a line feed becomes a paragraph), aligned,
  // trimmed with "..." when `ellipsis` and it does not fit. Clipped horizontally to the
  // rectangle, never cutting accents or descenders that reach a point beyond it.
  void DrawText(std::wstring_view text, const zk::Rect& rect, const zk::Color& color, float size, bool bold,
                zk::TextAlignment align, zk::ParagraphAlignment valign, bool ellipsis, FontFamily family, bool italic,
                TextKind kind);
  // Wrapped lines from the rectangle's top; a paragraph that overflows by at most one
  // line grows to show it, a taller one loses the lines that do not fit.
  void DrawParagraph(std::wstring_view text, const zk::Rect& rect, const zk::Color& color, float size, bool bold,
                     zk::TextAlignment align, FontFamily family, TextKind kind);
  // Digits and ":", " ", "+", "-", ".", "/" one cell each (at most 64 characters),
  // so a changing number reuses its one-character runs; other texts go to DrawText.
  void DrawNumericText(std::wstring_view text, const zk::Rect& rect, const zk::Color& color, float size, bool bold,
                       zk::TextAlignment align, zk::ParagraphAlignment valign, FontFamily family, bool italic);
  std::wstring TrimTextToWidth(std::wstring_view text, float maxWidth, float size, bool bold, FontFamily family,
                               bool italic, TextKind kind);
  // True with the trimmed text in `out`; false when it fits or cannot be measured.
  bool TrimLocalizedText(const std::wstring& text, float maxWidth, float size, bool bold, FontFamily family,
                         bool italic, std::wstring& out);
  bool MeasureTrimStops(const std::wstring& text, float size, bool bold, FontFamily family, bool italic,
                        TextTrimMetrics& metrics);
  static std::wstring_view TrimEllipsisText() { return L"..."; }
  std::size_t CachedTextTrimCount() const;
  std::size_t CachedTextLayoutCount() const;
  std::size_t CachedParagraphCount() const;

  // ---- icons --------------------------------------------------------------------------
  // An interface icon (static SVG text) fitted into `dest` and tinted with `color`.
  void DrawSvgIcon(const char* markup, const zk::Rect& dest, const zk::Color& color);
  // Tinted icons held by the immediate path (at most 512, oldest insertion first out).
  std::size_t CachedIconTintCount() const;
  // Whether the tint cache holds this icon at this pixel size and colour.
  bool IconTintCached(const char* markup, int pixelWidth, int pixelHeight, const zk::Color& color) const;

  // ---- shapes and dashed strokes --------------------------------------------------
  void FillRect(const zk::Rect& rect, const zk::Color& color);
  void DrawRect(const zk::Rect& rect, const zk::Color& color, float width);
  void FillRoundedRect(const zk::Rect& rect, float radius, const zk::Color& color);
  void DrawRoundedRect(const zk::Rect& rect, float radius, const zk::Color& color, float width);
  void FillCircle(zk::Point center, float radius, const zk::Color& color);
  void DrawLine(zk::Point a, zk::Point b, const zk::Color& color, float width);
  void FillPolygon(const zk::Point* points, std::size_t count, const zk::Color& color);
  void FillRectMinusConvex(const zk::Rect& rect, const zk::Point* points, std::size_t count, const zk::Color& color);
  void FillRectPattern(const zk::Rect& rect, PatternId id, const zk::Color& ink, const zk::Color& background,
                       float scale);
  void DrawLineDashed(zk::Point a, zk::Point b, const zk::Color& color, float width, float dash, float phase,
                      DashCap cap);
  void DrawRectDashed(const zk::Rect& rect, const zk::Color& color, float width, float dash, float phase);
  void RecordPolygon(const zk::Point* points, std::size_t count, const zk::Color& color);
  void RecordRectMinusConvex(const zk::Rect& rect, const zk::Point* points, std::size_t count, const zk::Color& color);
  void RecordDashedLine(zk::Point a, zk::Point b, const zk::Color& color, float width, float dash, float phase,
                        DashCap cap);
  void RecordDashedRect(const zk::Rect& rect, const zk::Color& color, float width, float dash, float phase);
  // Immediate path: draws a long axis-aligned dashed run from the run cache.
  bool DrawDashedRunCached(zk::Point a, zk::Point b, const zk::Color& color, float width, float dash, float phase,
                           DashCap cap);
  // The dashed-run cache: entries and bytes held (bounded by count and bytes).
  std::size_t DashedRunCacheEntries() const;
  std::size_t DashedRunCacheBytes() const;

  // ---- marquees and streaks (the caller advances `phase` with time) -------------------
  void DrawGradientMarqueeLine(zk::Point a, zk::Point b, const zk::Color& p, const zk::Color& q, float phase,
                               float width);
  void DrawSpectrumMarqueeLine(zk::Point a, zk::Point b, float phase, float width);
  void DrawSpectrumMarquee(const zk::Rect& rect, float radius, float phase, float width);
  void DrawDropTargetMarquee(const zk::Rect& rect, float radius, float phase, float width);
  void DrawDropTargetMarqueePath(const zk::Point* points, std::size_t count, float radius, float phase, float width);
  void DrawAccentMarquee(const zk::Rect& rect, float radius, float phase, float width);
  void DrawAnimatedBorderShader(const zk::Rect& rect, float radius, const zk::Color& a, const zk::Color& b, float phase,
                                float width);
  void DrawAccentMarqueePath(const zk::Point* points, std::size_t count, float radius, float phase, float width);
  void FillSpectrumStreak(const zk::Rect& rect, zk::Point from, zk::Point to, float alpha);
  void FillStreak(const zk::Rect& rect, zk::Point from, zk::Point to, const zk::Color& color, float alpha);
  bool EnsureSpectrumMarqueeBrush() const { return impl_ != nullptr; }
  bool EnsureDropTargetMarqueeBrush() const { return impl_ != nullptr; }

  // ---- textures and images ----------------------------------------------------------
  std::uint32_t CreateTexture(const void* pixels, int width, int height, ImageAlpha alpha);
  std::uint32_t CreateLinearTexture(const std::uint16_t* rgb, int width, int height);
  std::uint32_t CreateLinearTextureHalf(const std::uint16_t* rgbaHalf, int width, int height);
  std::uint32_t WrapTexture(void*, int, int, ImageAlpha) { return 0; }
  std::uint32_t WrapLinearTexture(void*, int, int) { return 0; }
  bool UpdateTexture(std::uint32_t handle, const void* pixels, int width, int height);
  void ReleaseTexture(std::uint32_t handle);
  SizeF TextureSize(std::uint32_t handle) const;
  void DrawTexture(std::uint32_t handle, const zk::Rect& dest, const zk::Rect* source, float opacity,
                   ImageSampling sampling);
  bool DrawTextureAdjusted(std::uint32_t handle, const zk::Rect& dest, const zk::Rect& source,
                           const ColorMatrix& matrix);
  bool DrawLinearTextureAdjusted(std::uint32_t handle, const zk::Rect& dest, const zk::Rect& source,
                                 const ColorMatrix& matrix) {
    return DrawTextureAdjusted(handle, dest, source, matrix);
  }
  void DrawSprites(std::uint32_t handle, const Sprite* sprites, std::size_t count, ImageSampling sampling);
  void DrawImage(const ImageDraw& draw, const zk::Rect& dest);
  void DrawImage(const void* pixels, int width, int height, std::uint64_t version, const void* key,
                 const zk::Rect& dest, float opacity);
  void DrawTiledImage(const ImageDraw& draw, const zk::Rect& area);
  // Images shipped with the application, by resource number (zk::BundleImageName):
  // an embedded image of that name, else "<name>.png" beside the executable.
  // Each thread looks a number up once and remembers the answer, failures too.
  void DrawResourceImage(int resource, const zk::Rect& dest, float opacity);
  SizeF ResourceImageSize(int resource);

  // ---- waveforms and spectrograms ---------------------------------------------------
  void DrawWaveformColumn(const zk::Rect& rect, float min, float max, float rms, const zk::Color& color);
  void DrawWaveformColumns(const zk::Rect& rect, const WaveformColumn* columns, std::size_t count,
                           const zk::Color& color);
  void DrawWaveformEnvelope(const zk::Rect& rect, const WaveformColumnSample* samples, std::size_t count,
                            const zk::Color& color);
  void DrawWaveform(const zk::Rect& rect, const float* peaks, std::size_t count, const zk::Color& barColor,
                    const zk::Color& background, float playhead);
  void DrawSpectrogram(const zk::Rect& rect, const float* values, std::size_t columns, std::size_t rows,
                       std::uint64_t revision, const void* owner);
  // Spectrogram images built so far (immediate path), for callers that check caching.
  std::uint64_t SpectrogramBuilds() const;

  struct Impl;

 private:
  bool InitializeOffscreenOn(unsigned width, unsigned height, float dpi, bool displayList);
  bool BeginDrawImmediate();
  bool EndDrawImmediate(const wchar_t* pngPath, FrameCapture* capture);
  bool EndDrawDisplayList(const wchar_t* pngPath, FrameCapture* capture);
  // The immediate path's frame as shown: backdrop, presentation draws, bitmap.
  void ComposeFrame(std::vector<std::uint8_t>& out) const;
  // Backdrop and pictures under the bitmap, over opaque black.
  void ComposePictures(std::vector<std::uint8_t>& out, bool backdrop) const;
  float CgOpacity() const;
  bool HasContext() const;
  bool Suppressed(std::uint32_t bit) const { return (paintSuppressionMask & bit) != 0; }
  void StreakSlices(const zk::Rect& rect, zk::Point from, zk::Point to, const StreakStop* stops, std::size_t count,
                    const zk::Color& base, float alpha);
  void StreakGradient(const zk::Rect& rect, zk::Point from, zk::Point to, const StreakStop* stops, std::size_t count,
                      const zk::Color& base, float alpha);

  render::TextState& Text();
  void AttachGlyphAtlas();
  // The immediate path's single line (CoreGraphics branch of DrawText).
  void DrawTextLineImmediate(const std::wstring& text, const zk::Rect& rect, const zk::Color& color, float size,
                             bool bold, zk::TextAlignment align, zk::ParagraphAlignment valign, bool ellipsis,
                             FontFamily family, bool italic);

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<render::TextState> text_;
  std::unique_ptr<render::GpuRenderPath> gpuPath_;
  render::DisplayList* currentList_ = nullptr;
  render::DisplayList* recordingList_ = nullptr;
  unsigned width_ = 1;
  unsigned height_ = 1;
  float dpi_ = 72.0f;
  float scale_ = 1.0f;
  bool offscreen_ = false;
  std::vector<float> opacityStack_{1.0f};
  std::vector<zk::Matrix3x2> transformStack_{zk::Matrix3x2{}};
  std::uint64_t clipDepth_ = 0;
  std::uint64_t clipImbalanceCount_ = 0;
  bool rejectNextPresent_ = false;
  std::uint64_t deviceGeneration_ = 0;
  std::uint32_t nextTextureHandle_ = 1;
  std::uint32_t stillWidth_ = 0;
  std::uint32_t stillHeight_ = 0;
};

}  // namespace zk::ui
