// One interface frame drawn by the processor raster path, beside Mesa's
// llvmpipe drawing the same rectangles through OpenGL ES in the same run.
//
// The frame: 3,000 mixed primitives (fills, outlines, rounded rectangles,
// circles, lines, triangles, patterns) and 200 text runs whose coverage comes
// from a 2048 by 2048 single-channel atlas, at 1920x1080 and 3840x2160. Ours
// batches the display list and runs the interface shader over 64 by 64 tiles
// on a pool of 15 threads (analytic anti-aliasing per shape). llvmpipe draws
// each primitive's bounding rectangle as one instanced, blended quad (text
// quads sample the same atlas), in an offscreen framebuffer of an EGL
// surfaceless context, with LP_NUM_THREADS=15; each frame ends with glFinish.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/platform/WorkerPool.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/PrimitiveBatcher.h"
#include "framework/ui/render/UiShader.h"
#include "framework/ui/render/device/Texture.h"

namespace {

using namespace zk::ui;
using namespace zk::ui::render;

constexpr int kPrimitives = 3000;
constexpr int kTextRuns = 200;
constexpr std::uint32_t kAtlas = 2048;
constexpr std::size_t kThreads = 15;

// Procedural coverage standing in for glyphs: soft vertical strokes.
std::vector<std::uint8_t> AtlasPixels() {
  std::vector<std::uint8_t> pixels(std::size_t{kAtlas} * kAtlas);
  for (std::uint32_t y = 0; y < kAtlas; ++y) {
    for (std::uint32_t x = 0; x < kAtlas; ++x) {
      const int phase = static_cast<int>((x * 7 + (y / 16) * 3) % 9);
      pixels[std::size_t{y} * kAtlas + x] = static_cast<std::uint8_t>(phase < 3 ? 255 : (phase == 3 ? 128 : 0));
    }
  }
  return pixels;
}

// Text runs placed in bands of the atlas.
class BandProvider : public CoverageProvider {
 public:
  GlyphRunPlacement AcquireRun(const DisplayList& list, const TextRunRef& run, float) override {
    const float width = 7.0f * static_cast<float>(list.TextOf(run).size());
    const float band = static_cast<float>(next_++ % 128) * 16.0f;
    GlyphRunPlacement p;
    p.valid = true;
    p.uv[0] = 0.0f;
    p.uv[1] = band / kAtlas;
    p.uv[2] = width / kAtlas;
    p.uv[3] = (band + 14.0f) / kAtlas;
    p.width = width;
    p.height = 14.0f;
    p.advance = width;
    p.lineHeight = 16.0f;
    return p;
  }
  GlyphRunPlacement AcquireIcon(std::string_view, float, float) override { return {}; }

 private:
  std::uint32_t next_ = 0;
};

void RecordScene(DisplayList& list, float width, float height) {
  std::mt19937 random(2026);
  std::uniform_real_distribution<float> x(0.0f, width);
  std::uniform_real_distribution<float> y(0.0f, height);
  std::uniform_real_distribution<float> size(4.0f, 160.0f);
  std::uniform_int_distribution<std::uint32_t> color(0, 0xFFFFFF);
  std::uniform_int_distribution<std::uint32_t> alpha(96, 255);
  list.Clear();
  for (int i = 0; i < kPrimitives; ++i) {
    const std::uint32_t c = (alpha(random) << 24) | color(random);
    const zk::Rect r{x(random), y(random), size(random), size(random) / 3.0f + 4.0f};
    if (i % 50 == 0) list.PushClip({r.x - 40, r.y - 40, 400, 300});
    switch (i % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
        list.AddRect(r, c);
        break;
      case 4:
        list.AddRectOutline(r, c, 1.0f);
        break;
      case 5:
      case 6:
        list.AddRoundedRect(r, 6.0f, c);
        break;
      case 7:
        list.AddCircle({r.x, r.y}, r.height / 2.0f, c);
        break;
      case 8:
        list.AddLine({r.x, r.y}, {r.x + r.width, r.y + r.height}, c, 1.5f);
        break;
      default:
        list.AddTriangle({r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, c, 7);
        break;
    }
    if (i % 50 == 49) list.PopClip();
  }
  for (int i = 0; i < kTextRuns; ++i) {
    list.AddText({x(random), y(random), 300, 16}, 0xFFE0E0E0u, L"Timeline clip label text", 12, 0, 0);
  }
  list.Seal();
}

std::shared_ptr<TextureImage> AtlasImage() {
  auto image = TextureImage::Make({.format = PixelFormat::R8Unorm, .width = kAtlas, .height = kAtlas});
  image->MutableBytes() = AtlasPixels();
  return image;
}

void BM_RasterFrame(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  const auto threads = static_cast<std::size_t>(state.range(2));
  zk::platform::WorkerPool pool(threads);
  DisplayList list;
  RecordScene(list, static_cast<float>(width), static_cast<float>(height));
  const auto atlas = AtlasImage();
  auto target = TextureImage::Make({.format = PixelFormat::Bgra8Unorm, .width = width, .height = height});
  PrimitiveBatcher batcher;
  for (auto _ : state) {
    BandProvider provider;
    batcher.Build(list, &provider, 1.0f, false);
    std::vector<UiDraw> draws;
    for (const DrawRange& range : batcher.ranges) draws.push_back({range.first, range.count, nullptr, {}});
    UiFrame frame;
    frame.primitives = batcher.primitives;
    frame.transforms = batcher.transforms;
    frame.draws = draws;
    frame.atlas = atlas.get();
    frame.clear = true;
    const std::uint8_t grey[4] = {32, 32, 32, 255};
    std::memcpy(frame.clearBgra, grey, 4);
    RasterizeUiFrame(frame, *target, pool);
    benchmark::DoNotOptimize(target->Bytes().data());
  }
  state.counters["primitives"] = static_cast<double>(batcher.primitives.size());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- llvmpipe through OpenGL ES -------------------------------------------------

struct GlContext {
  bool ok = false;
  std::string why;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint program = 0;
  std::string renderer;
};

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok ? shader : 0;
}

GlContext& Gl() {
  static GlContext gl = [] {
    GlContext c;
    setenv("LP_NUM_THREADS", std::to_string(kThreads).c_str(), 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
      c.why = "EGL has no eglGetPlatformDisplayEXT";
      return c;
    }
    c.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (c.display == EGL_NO_DISPLAY || !eglInitialize(c.display, nullptr, nullptr)) {
      c.why = "the surfaceless EGL display did not initialize";
      return c;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(c.display, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    c.context = eglCreateContext(c.display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (c.context == EGL_NO_CONTEXT || !eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context)) {
      c.why = "no OpenGL ES 3 context";
      return c;
    }
    c.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const GLuint vs = Compile(GL_VERTEX_SHADER, R"(#version 300 es
layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 color;
layout(location = 2) in vec4 uv;
layout(location = 3) in float textured;
uniform vec2 viewport;
out vec4 vColor;
out vec2 vUv;
out float vTextured;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vec2 p = rect.xy + rect.zw * corner;
  vec2 ndc = p / viewport * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
  vColor = color;
  vUv = mix(uv.xy, uv.zw, corner);
  vTextured = textured;
})");
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec4 vColor;
in vec2 vUv;
in float vTextured;
out vec4 outColor;
void main() {
  vec4 c = vColor;
  if (vTextured > 0.5) c.a *= texture(atlas, vUv).r;
  outColor = c;
})");
    if (vs == 0 || fs == 0) {
      c.why = "the comparison shaders did not compile";
      return c;
    }
    c.program = glCreateProgram();
    glAttachShader(c.program, vs);
    glAttachShader(c.program, fs);
    glLinkProgram(c.program);
    c.ok = true;
    return c;
  }();
  return gl;
}

struct Instance {
  float rect[4];
  float color[4];
  float uv[4];
  float textured;
};

// Each primitive's rectangle in pixels, its colour and, for text, its atlas coordinates.
std::vector<Instance> Instances(const PrimitiveBatcher& batcher) {
  std::vector<Instance> out;
  for (const Primitive& p : batcher.primitives) {
    Instance i{};
    float x0 = p.bounds.x, y0 = p.bounds.y, x1 = p.bounds.x + p.bounds.z, y1 = p.bounds.y + p.bounds.w;
    if (p.shape == SHAPE_LINE || p.shape == SHAPE_TRIANGLE) {
      x0 = std::min(p.bounds.x, p.bounds.z);
      x1 = std::max(p.bounds.x, p.bounds.z);
      y0 = std::min(p.bounds.y, p.bounds.w);
      y1 = std::max(p.bounds.y, p.bounds.w);
      if (p.shape == SHAPE_TRIANGLE) {
        x0 = std::min(x0, p.uv.x);
        x1 = std::max(x1, p.uv.x);
        y0 = std::min(y0, p.uv.y);
        y1 = std::max(y1, p.uv.y);
      }
      x1 = std::max(x1, x0 + 1.0f);
      y1 = std::max(y1, y0 + 1.0f);
    }
    i.rect[0] = x0;
    i.rect[1] = y0;
    i.rect[2] = x1 - x0;
    i.rect[3] = y1 - y0;
    i.color[0] = ((p.color >> 16) & 0xFF) / 255.0f;
    i.color[1] = ((p.color >> 8) & 0xFF) / 255.0f;
    i.color[2] = (p.color & 0xFF) / 255.0f;
    i.color[3] = (p.color >> 24) / 255.0f;
    if (p.shape == SHAPE_GLYPH) {
      i.uv[0] = p.uv.x;
      i.uv[1] = p.uv.y;
      i.uv[2] = p.uv.z;
      i.uv[3] = p.uv.w;
      i.textured = 1.0f;
    }
    out.push_back(i);
  }
  return out;
}

void BM_LlvmpipeRects(benchmark::State& state) {
  GlContext& gl = Gl();
  if (!gl.ok) {
    state.SkipWithError(gl.why.c_str());
    return;
  }
  const auto width = static_cast<GLsizei>(state.range(0));
  const auto height = static_cast<GLsizei>(state.range(1));
  DisplayList list;
  RecordScene(list, static_cast<float>(width), static_cast<float>(height));
  BandProvider provider;
  PrimitiveBatcher batcher;
  batcher.Build(list, &provider, 1.0f, false);
  const std::vector<Instance> instances = Instances(batcher);

  GLuint target = 0, framebuffer = 0, atlas = 0, buffer = 0, vao = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  const std::vector<std::uint8_t> atlasPixels = AtlasPixels();
  glGenTextures(1, &atlas);
  glBindTexture(GL_TEXTURE_2D, atlas);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE, atlasPixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(Instance);
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a * 16));
    glVertexAttribDivisor(a, 1);
  }
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(48));
  glVertexAttribDivisor(3, 1);
  glUseProgram(gl.program);
  glUniform2f(glGetUniformLocation(gl.program, "viewport"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(glGetUniformLocation(gl.program, "atlas"), 0);
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(0.125f, 0.125f, 0.125f, 1.0f);
  for (auto _ : state) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data());
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(instances.size()));
    glFinish();
  }
  state.SetLabel(gl.renderer);
  state.counters["primitives"] = static_cast<double>(instances.size());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  glDeleteBuffers(1, &buffer);
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &atlas);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
}

BENCHMARK(BM_RasterFrame)
    ->Args({1920, 1080, kThreads})
    ->Args({3840, 2160, kThreads})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LlvmpipeRects)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
