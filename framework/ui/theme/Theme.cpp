#include "framework/ui/theme/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "framework/core/EnumKeys.h"
#include "framework/ui/theme/DesktopAppearance.h"
#include "framework/ui/theme/ThemeValues.h"

namespace zk::ui {
namespace {

constexpr float kMinUiScale = 0.75f;
constexpr float kMaxUiScale = 2.0f;

// Metrics multiplied by the interface scale: every size in points. Ratios,
// opacities, durations and surfaceLightStrength stay as they are.
constexpr float Theme::*kScaledMetrics[] = {
    &Theme::fontSizeBody,
    &Theme::fontSizeSmall,
    &Theme::fontSizeLarge,
    &Theme::fontSizeMono,
    &Theme::hairline,
    &Theme::strokeWidth,
    &Theme::spaceXXS,
    &Theme::spaceXS,
    &Theme::spaceS,
    &Theme::spaceM,
    &Theme::spaceL,
    &Theme::controlInsetX,
    &Theme::spaceXL,
    &Theme::spaceXXL,
    &Theme::controlHeight,
    &Theme::scrollBarWidth,
    &Theme::scrollBarRadius,
    &Theme::checkBoxSize,
    &Theme::sliderTrackHeight,
    &Theme::sliderThumbSize,
    &Theme::dialogHeaderHeight,
    &Theme::dialogMetric,
    &Theme::rowExtraInset,
    &Theme::radiusSmall,
    &Theme::radiusMedium,
    &Theme::radiusLarge,
    &Theme::rowHeight,
    &Theme::toolbarHeight,
    &Theme::barHeight,
    &Theme::layoutMetric0,
    &Theme::panelTabHeight,
    &Theme::dockSplitBar,
    &Theme::dockGap,
    &Theme::dockCornerRadius,
    &Theme::buttonMinWidth,
    &Theme::layoutMetric1,
    &Theme::layoutMetric2,
    &Theme::playheadHandleSize,
    &Theme::layoutMetric3,
    &Theme::layoutMetric4,
    &Theme::layoutMetric5,
    &Theme::layoutMetric6,
    &Theme::trackHeaderWidth,
    &Theme::layoutMetric7,
    &Theme::layoutMetric8,
};

struct Observer {
  std::uint32_t id;
  std::function<void()> callback;
};

// UI-thread state; unlocked by design (see Theme.h).
struct ThemeState {
  std::string selectedId = "dark";
  Theme base;    // dark values at start
  Theme active;  // dark values at start
  std::uint64_t generation = 1;
  std::vector<Observer> observers;
  std::uint32_t nextObserverId = 1;
  float scale = 1.0f;
  bool increasedContrast = false;
  bool motionEnabled = true;
  std::wstring_view appUiFamily;
  std::wstring_view appMonoFamily;
};

ThemeState& State() {
  static ThemeState state;
  return state;
}

std::vector<NamedTheme>& Registry() {
  static std::vector<NamedTheme> registry = [] {
    std::vector<NamedTheme> list;
    list.push_back({"dark", L"Dark", DarkThemeValues(), "default"});
    list.push_back({"light", L"Light", LightThemeValues(), "default"});
    list.push_back({"zen", L"Zen", ZenThemeValues(), "default"});
    return list;
  }();
  return registry;
}

const NamedTheme* FindRegistered(std::string_view id) {
  for (const NamedTheme& t : Registry()) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Keeps application font names alive for the life of the program; the set's
// nodes never move, so views of them stay valid.
std::wstring_view Intern(std::wstring_view family) {
  static std::mutex mutex;
  static std::set<std::wstring, std::less<>> names;
  std::lock_guard lock(mutex);
  auto it = names.find(family);
  if (it == names.end()) it = names.emplace(family).first;
  return *it;
}

void ApplyApplicationFonts(std::wstring_view& ui, std::wstring_view& mono) {
  const ThemeState& s = State();
  if (!s.appUiFamily.empty() && ui == kDefaultUiFontFamily) ui = s.appUiFamily;
  if (!s.appMonoFamily.empty() && mono == kDefaultMonoFontFamily) mono = s.appMonoFamily;
}

void NotifyThemeChanged() {
  ThemeState& s = State();
  ++s.generation;
  const std::vector<Observer> copy = s.observers;
  for (const Observer& o : copy) {
    if (o.callback) o.callback();
  }
}

void ApplyIncreasedContrast(Theme& t) {
  for (Color Theme::*field : {&Theme::border, &Theme::textStrong, &Theme::textSecondary, &Theme::textTertiary,
                              &Theme::iconMuted, &Theme::sliderTrack, &Theme::scrollThumb, &Theme::gridLine,
                              &Theme::overlayHover, &Theme::overlayPressed, &Theme::marqueeOutline}) {
    t.*field = t.textPrimary;
  }
  for (Color Theme::*field : {&Theme::focusRing, &Theme::accentPressed, &Theme::accentForeground}) {
    t.*field = t.accent;
  }
  for (Color Theme::*field : {&Theme::textOnAccent, &Theme::pictureBackground, &Theme::scopeBackground,
                              &Theme::surfaceDarkest, &Theme::marqueeShadow, &Theme::viewerSurround}) {
    t.*field = t.windowBackground;
  }
  t.playingTabTitle = t.warning;
  t.playingTabTitleDim = t.warning;
  t.warningTranslucent = t.warning;
  t.dangerTranslucent = t.danger;
  t.successTranslucent = t.success;
  t.dimmedPictureOpacity = 0.65f;
  t.disabledOpacity = 1.0f;
}

void RebuildActiveTheme() {
  ThemeState& s = State();
  s.active = s.base;
  SetUiScale(s.scale);
  if (s.increasedContrast) ApplyIncreasedContrast(s.active);
  NotifyThemeChanged();
}

void ApplyBaseTheme(const Theme& theme) {
  ThemeState& s = State();
  s.base = theme;
  ApplyApplicationFonts(s.base.uiFontFamily, s.base.monoFontFamily);
  RebuildActiveTheme();
}

// ---- System colour scheme: the one piece other threads may ask for ----------

struct SchemeCache {
  std::mutex mutex;
  SystemColorScheme value = SystemColorScheme::Unknown;
  bool filled = false;
  std::optional<SystemColorScheme> testingOverride;
};

SchemeCache& Scheme() {
  static SchemeCache cache;
  return cache;
}

SystemColorScheme ReadSystemColorScheme() {
  const char* forced = std::getenv("ZKI_TEST_COLOR_SCHEME");
  if (forced && *forced) {
    const std::string_view v(forced);
    if (v == "dark") return SystemColorScheme::Dark;
    if (v == "light") return SystemColorScheme::Light;
    return SystemColorScheme::Unknown;
  }
  return detail::ReadDesktopColorScheme();
}

Color Mix(const Color& from, const Color& to, float f) {
  return Color{from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
               from.a + (to.a - from.a) * f};
}

}  // namespace

constexpr EnumKey<SurfaceMaterial> kMaterialTokens[] = {
    {SurfaceMaterial::Satin, "satin"}, {SurfaceMaterial::Matte, "matte"}, {SurfaceMaterial::Gloss, "gloss"},
    {SurfaceMaterial::Flat, "flat"},   {SurfaceMaterial::Grain, "grain"},
};

const char* SurfaceMaterialToken(SurfaceMaterial material) {
  return KeyOf(kMaterialTokens, material, "satin");
}

SurfaceMaterial SurfaceMaterialFromToken(const char* token) {
  if (!token) return SurfaceMaterial::Satin;
  return FromKeyOr(kMaterialTokens, token, SurfaceMaterial::Satin);
}

// ---- Theme and registry -------------------------------------------------------

const Theme& GetTheme() {
  return State().active;
}
const Theme& BaseTheme() {
  return State().base;
}
std::uint64_t ThemeGeneration() {
  return State().generation;
}

const std::vector<NamedTheme>& RegisteredThemes() {
  return Registry();
}

bool RegisterTheme(NamedTheme theme) {
  if (theme.id.empty() || theme.displayName.empty()) return false;
  std::vector<NamedTheme>& registry = Registry();
  auto it = std::find_if(registry.begin(), registry.end(), [&](const NamedTheme& t) { return t.id == theme.id; });
  if (it == registry.end()) {
    registry.push_back(std::move(theme));
    return true;
  }
  it->displayName = std::move(theme.displayName);
  it->values = theme.values;
  it->group = std::move(theme.group);
  if (State().selectedId == it->id) ApplyBaseTheme(it->values);
  return true;
}

bool SelectTheme(std::string_view id) {
  const NamedTheme* theme = FindRegistered(id);
  if (!theme) return false;
  ThemeState& s = State();
  if (s.selectedId == id) return true;
  s.selectedId = std::string(id);
  ApplyBaseTheme(theme->values);
  return true;
}

std::string SelectedThemeId() {
  return State().selectedId;
}

void SetBaseTheme(const Theme& theme) {
  State().selectedId.clear();
  ApplyBaseTheme(theme);
}

std::uint32_t AddThemeObserver(std::function<void()> callback) {
  if (!callback) return 0;
  ThemeState& s = State();
  const std::uint32_t id = s.nextObserverId++;
  s.observers.push_back({id, std::move(callback)});
  return id;
}

void RemoveThemeObserver(std::uint32_t id) {
  if (id == 0) return;
  auto& observers = State().observers;
  auto it = std::find_if(observers.begin(), observers.end(), [&](const Observer& o) { return o.id == id; });
  if (it != observers.end()) observers.erase(it);
}

void SetApplicationFontFamilies(std::wstring_view uiFamily, std::wstring_view monoFamily) {
  ThemeState& s = State();
  s.appUiFamily = uiFamily.empty() ? std::wstring_view() : Intern(uiFamily);
  s.appMonoFamily = monoFamily.empty() ? std::wstring_view() : Intern(monoFamily);

  std::wstring_view ui = kDefaultUiFontFamily;
  std::wstring_view mono = kDefaultMonoFontFamily;
  if (const NamedTheme* selected = FindRegistered(s.selectedId)) {
    ui = selected->values.uiFontFamily;
    mono = selected->values.monoFontFamily;
  }
  ApplyApplicationFonts(ui, mono);
  s.base.uiFontFamily = s.active.uiFontFamily = ui;
  s.base.monoFontFamily = s.active.monoFontFamily = mono;
  NotifyThemeChanged();
}

std::wstring_view ApplicationUiFontFamily() {
  return State().appUiFamily;
}
std::wstring_view ApplicationMonoFontFamily() {
  return State().appMonoFamily;
}

// ---- System and accessibility -------------------------------------------------

SystemColorScheme CurrentSystemColorScheme() {
  SchemeCache& cache = Scheme();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.testingOverride) return *cache.testingOverride;
    if (cache.filled) return cache.value;
  }
  // Read outside the lock: asking the desktop may take a moment, and other
  // threads should not wait behind it for an override or a cached value.
  const SystemColorScheme read = ReadSystemColorScheme();
  std::lock_guard lock(cache.mutex);
  if (cache.testingOverride) return *cache.testingOverride;
  if (!cache.filled) {
    cache.value = read;
    cache.filled = true;
  }
  return cache.value;
}

void RefreshSystemColorScheme() {
  const SystemColorScheme read = ReadSystemColorScheme();
  SchemeCache& cache = Scheme();
  std::lock_guard lock(cache.mutex);
  cache.value = read;
  cache.filled = true;
}

void SetSystemColorSchemeForTesting(std::optional<SystemColorScheme> scheme) {
  SchemeCache& cache = Scheme();
  std::lock_guard lock(cache.mutex);
  cache.testingOverride = scheme;
}

SystemColorScheme ColorSchemeFromPortalValue(unsigned value) {
  if (value == 1) return SystemColorScheme::Dark;
  if (value == 2) return SystemColorScheme::Light;
  return SystemColorScheme::Unknown;
}

bool RunningOnOmarchy() {
  return false;
}

std::string ThemeIdForSystem(SystemColorScheme scheme, bool zen, std::string_view preferredId) {
  std::string_view candidate;
  if (zen) {
    candidate = "zen";
  } else if (scheme == SystemColorScheme::Light) {
    candidate = "light";
  } else if (!preferredId.empty() && scheme != SystemColorScheme::Dark) {
    candidate = preferredId;
  } else {
    candidate = "dark";
  }
  if (FindRegistered(candidate)) return std::string(candidate);
  return preferredId.empty() ? std::string("dark") : std::string(preferredId);
}

std::string FactoryThemeId(std::string_view preferredId) {
  const SystemColorScheme scheme = CurrentSystemColorScheme();
  std::string_view candidate;
  if (scheme == SystemColorScheme::Light) {
    candidate = "light";
  } else if (scheme == SystemColorScheme::Dark || preferredId.empty()) {
    candidate = "dark";
  } else {
    candidate = preferredId;
  }
  if (FindRegistered(candidate)) return std::string(candidate);
  return preferredId.empty() ? std::string("dark") : std::string(preferredId);
}

void SetSystemAccessibilityState(bool increasedContrast, bool motionEnabled) {
  ThemeState& s = State();
  s.increasedContrast = increasedContrast;
  s.motionEnabled = motionEnabled;
  RebuildActiveTheme();
}

void RefreshSystemAccessibilitySettings() {
  RebuildActiveTheme();
}

bool SystemHighContrast() {
  return State().increasedContrast;
}
bool SystemMotionEnabled() {
  return State().motionEnabled;
}

// ---- Scale, docking and tabs --------------------------------------------------

float UiScale() {
  return State().scale;
}

void SetUiScale(float scale) {
  ThemeState& s = State();
  // A scale that is not a number would make every size NaN; keep 1 instead.
  s.scale = std::isnan(scale) ? 1.0f : std::clamp(scale, kMinUiScale, kMaxUiScale);
  for (float Theme::*metric : kScaledMetrics) s.active.*metric = s.base.*metric * s.scale;
}

float SteppedUiScale(float scale, int steps) {
  constexpr int kCount = static_cast<int>(std::size(kUiScaleSteps));
  int nearest = 0;
  float best = std::abs(scale - kUiScaleSteps[0]);
  for (int i = 1; i < kCount; ++i) {
    const float d = std::abs(scale - kUiScaleSteps[i]);
    // Ascending steps: a tie (within rounding) keeps the smaller one.
    if (d < best - 1e-6f) {
      best = d;
      nearest = i;
    }
  }
  const long long index = std::clamp(static_cast<long long>(nearest) + steps, 0LL, static_cast<long long>(kCount - 1));
  return kUiScaleSteps[index];
}

std::wstring UiScaleLabel(float scale) {
  const double percent = static_cast<double>(scale) * 100.0 + 0.5;
  const long long whole = std::isfinite(percent) ? static_cast<long long>(std::clamp(percent, -1e15, 1e15)) : 100;
  return std::to_wstring(whole) + L"%";
}

float UiScaleForTextSizeCategory(TextSizeCategory category) {
  static constexpr float kPoints[12] = {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};
  const int c = static_cast<int>(category);
  if (c < 0 || c > 11) return 1.0f;
  return std::clamp(kPoints[c] / 17.0f, kMinUiScale, kMaxUiScale);
}

bool IsAccessibilityTextSize(TextSizeCategory category) {
  return static_cast<int>(category) > 6;
}

float EffectiveDockGap() {
  return std::max(GetTheme().dockGap, 0.0f);
}

bool DockTabStripIsBare() {
  return GetTheme().dockGap > 0.0f && GetTheme().dockTabStripBare;
}

float DockSplitBarSize() {
  const Theme& t = GetTheme();
  if (t.dockGap > 0.0f) return std::max(t.dockGap, t.dockSplitBar);
  return 5.0f * UiScale();
}

Color DockPageColor(const Theme& theme) {
  return theme.dockPage.a > 0.0f ? theme.dockPage : theme.windowBackground;
}

Color ControlFaceColor(const Theme& theme) {
  return theme.controlFace.a > 0.0f ? theme.controlFace : theme.surface;
}

Color PlayingTabTitleColor(const Theme& theme, double seconds) {
  constexpr double kPi = 3.14159265358979323846;
  double f = 0.28;
  if (State().motionEnabled) f = 0.18 + 0.42 * (0.5 + 0.5 * std::sin(seconds * 2.0 * kPi / 2.8));
  return Mix(theme.playingTabTitleDim, theme.playingTabTitle, static_cast<float>(f));
}

}  // namespace zk::ui
