#pragma once
// The theme: every colour and size the interface paints with, the registry of
// named themes (the built-in "dark", "light" and "zen" and any the application
// registers), the active theme derived from the selected one (interface scale,
// increased contrast, application fonts), the system colour scheme and the
// interface scale steps.
//
// Threads: the theme, the registry, the observers, the scale and the
// accessibility flags belong to the UI thread and are not locked; painting code
// reads GetTheme() there. Only the system colour scheme (CurrentSystemColorScheme,
// RefreshSystemColorScheme, SetSystemColorSchemeForTesting) may be used from any
// thread. Observers are called on the UI thread after every theme change and may
// add or remove observers while called.
//
// Sizes are in points; the active theme's sizes are the base theme's times the
// interface scale. Opacities are 0..1, durations in milliseconds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Color.h"

namespace zk::ui {

// How lit surfaces are rendered. Tokens "satin", "matte", "gloss", "flat", "grain".
enum class SurfaceMaterial : std::uint8_t {
  Satin = 0,
  Matte = 1,
  Gloss = 2,
  Flat = 3,
  Grain = 4,
};

// The material's token; "satin" for any value outside 1..4.
const char* SurfaceMaterialToken(SurfaceMaterial material);
// The material named exactly (case-sensitive) by `token`; Satin for a null
// pointer or any other text.
SurfaceMaterial SurfaceMaterialFromToken(const char* token);

// A plain copyable record. A default-constructed Theme holds the dark theme's
// values. Field order is part of the contract (the groups below, in this order).
struct Theme {
  Theme();

  // Colours: surfaces, controls, borders, accent, text, status, waveform and
  // marker colours, shadow, playhead, scroll thumb, the code editor palette,
  // scrims, picture and scope backgrounds, timeline and clip colours, dock,
  // selection overlays, playing-tab colours and translucent status tints.
  Color windowBackground;
  Color surface;
  Color surfaceRaised;
  Color surfaceSunken;
  Color controlBackground;
  Color controlHover;
  Color controlPressed;
  Color controlFace;
  Color viewerBackground;
  Color fieldBackground;
  Color fieldBackgroundHover;
  Color border;
  Color focusRing;
  Color divider;
  Color borderStrong;
  Color accent;
  Color accentHover;
  Color accentPressed;
  Color accentMuted;
  Color textPrimary;
  Color textOnAccent;
  Color textStrong;
  Color textSecondary;
  Color textHint;
  Color textTertiary;
  Color controlText;
  Color textQuiet;
  Color textDisabled;
  Color iconMuted;
  Color sliderTrack;
  Color success;
  Color warning;
  Color danger;
  Color info;
  Color waveform;
  Color waveformBackground;
  Color waveformSecondary;
  Color waveformHighlight;
  Color markerOrange;
  Color markerPink;
  Color markerPinkPale;
  Color shadow;
  Color playhead;
  Color scrollThumb;
  Color codeBackground;
  Color codeSyntax1;
  Color codeSyntax2;
  Color codeSyntax3;
  Color codeSyntax4;
  Color codeSyntax5;
  Color codeSyntax6;
  Color codeSyntax7;
  Color codeSyntax8;
  Color codeSyntax9;
  Color codeSyntax10;
  Color codeLineHighlight;
  Color codeSelection;
  Color codeSelectionInactive;
  Color codeOverlayStrong;
  Color codeOverlaySubtle;
  Color codeFindMatch;
  Color codeFindCurrent;
  Color codeBracketMatch;
  Color gridLine;
  Color surfaceDeep;
  Color textAlternate;
  Color scrim;
  Color scrimLight;
  Color pictureBackground;
  Color pictureBackgroundAlternate;
  Color pictureForeground;
  Color scopeBackground;
  Color guideOverlay;
  Color timelineBackground;
  Color trackHeaderBackground;
  Color trackLaneBackground;
  Color trackLaneAlternate;
  Color clipBody0;
  Color clipBody1;
  Color clipBody2;
  Color clipBody3;
  Color clipBody4;
  Color gesturePreview;
  Color clipAlert;
  Color timelineAccent;
  Color dockDropIndicator;
  Color surfaceDarkest;
  Color overlayHover;
  Color overlayPressed;
  Color marqueeOutline;
  Color marqueeShadow;
  Color neutralLight;
  Color neutralDark;
  Color playingTabTitle;
  Color playingTabTitleDim;
  Color accentForeground;
  Color dangerTranslucent;
  Color warningTranslucent;
  Color successTranslucent;

  // Font families. Views of text that lives as long as the program.
  std::wstring_view uiFontFamily;
  std::wstring_view monoFontFamily;

  // Metrics in points; every one scales with the interface scale.
  float fontSizeBody;
  float fontSizeSmall;
  float fontSizeLarge;
  float fontSizeMono;
  float hairline;
  float strokeWidth;
  float spaceXXS;
  float spaceXS;
  float spaceS;
  float spaceM;
  float spaceL;
  float controlInsetX;
  float spaceXL;
  float spaceXXL;
  float controlHeight;
  float scrollBarWidth;
  float scrollBarRadius;
  float checkBoxSize;
  float sliderTrackHeight;
  float sliderThumbSize;
  float dialogHeaderHeight;
  float dialogMetric;
  float rowExtraInset;
  float radiusSmall;
  float radiusMedium;
  float radiusLarge;
  float rowHeight;
  float toolbarHeight;
  float barHeight;
  float layoutMetric0;
  float panelTabHeight;
  float dockSplitBar;
  float dockGap;
  float dockCornerRadius;

  // Spare colours and flag.
  Color extraColor1;
  Color extraColor2;
  Color extraColor3;
  Color extraColor4;
  Color extraColor5;
  Color extraColor6;
  Color extraColor7;
  Color extraColor8;
  bool extraFlag;

  // Further metrics: sizes in points scale; ratios, opacities (0..1),
  // durations (ms) and the rest do not.
  float buttonMinWidth;
  float layoutMetric1;
  float layoutRatio;  // does not scale
  float layoutMetric2;
  float playheadHandleSize;
  float layoutMetric3;
  float layoutMetric4;
  float layoutMetric5;
  float layoutMetric6;
  float trackHeaderWidth;
  float layoutMetric7;
  float layoutMetric8;
  float extraOpacity;          // does not scale
  float dimmedPictureOpacity;  // does not scale
  float disabledOpacity;       // does not scale
  float motionShortMs;         // does not scale
  float motionMediumMs;        // does not scale
  float motionLongMs;          // does not scale
  float extraMetric1;          // does not scale
  float extraMetric2;          // does not scale
  float extraMetric3;          // does not scale
  float extraMetric4;          // does not scale
  float extraMetric5;          // does not scale
  float surfaceLightStrength;  // does not scale

  // Material of lit surfaces.
  SurfaceMaterial surfaceMaterial;

  // Docking and viewer. A transparent dockPage falls back to windowBackground.
  Color viewerSurround;
  bool dockTabStripBare;
  Color dockPage;
  Color dockPageEdge;

  // Field by field; font families compare by their text.
  friend bool operator==(const Theme&, const Theme&) = default;
};

// A theme in the registry.
struct NamedTheme {
  std::string id;            // the key: "dark", "light", "zen"
  std::wstring displayName;  // "Dark", "Light", "Zen"
  Theme values;
  std::string group;  // "default" for the built-in themes
};

enum class SystemColorScheme : int {
  Unknown = 0,
  Dark = 1,
  Light = 2,
};

// The system's preferred text sizes in order, with their point sizes. Large
// (17 points) is the normal size; the Accessibility sizes start at 7.
enum class TextSizeCategory : int {
  ExtraSmall = 0,                          // 14
  Small = 1,                               // 15
  Medium = 2,                              // 16
  Large = 3,                               // 17
  ExtraLarge = 4,                          // 19
  ExtraExtraLarge = 5,                     // 21
  ExtraExtraExtraLarge = 6,                // 23
  AccessibilityMedium = 7,                 // 28
  AccessibilityLarge = 8,                  // 33
  AccessibilityExtraLarge = 9,             // 40
  AccessibilityExtraExtraLarge = 10,       // 47
  AccessibilityExtraExtraExtraLarge = 11,  // 53
};

// The interface scales offered to the user, ascending.
inline constexpr float kUiScaleSteps[8] = {0.75f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f, 2.0f};

// ---- Theme and registry (UI thread) -----------------------------------------

// The active theme: stable address, changed in place by every theme change.
const Theme& GetTheme();
// The selected theme's values with the application fonts put in, unscaled.
const Theme& BaseTheme();
// Raised by one on every theme notification.
std::uint64_t ThemeGeneration();

// "dark", "light", "zen" (group "default") and any registered since.
const std::vector<NamedTheme>& RegisteredThemes();
// Adds the theme, or replaces the one with the same id (applied at once when it
// is selected). False, and nothing changed, for an empty id or display name.
bool RegisterTheme(NamedTheme theme);
// Applies the registered theme unless it is already selected. False when no
// registered theme has that id.
bool SelectTheme(std::string_view id);
// The selected id; empty after SetBaseTheme.
std::string SelectedThemeId();
// Applies values that belong to no registered theme and clears the selected id.
void SetBaseTheme(const Theme& theme);

// Observers of theme changes. Ids count from 1; 0 (nothing registered) for an
// empty callback. Removing 0 or an id never handed out does nothing.
std::uint32_t AddThemeObserver(std::function<void()> callback);
void RemoveThemeObserver(std::uint32_t id);

// Font families that replace the defaults "Inter" and "JetBrains Mono" in any
// theme that uses them (an empty family clears that replacement). Written into
// the base and active theme at once, then observers are notified.
void SetApplicationFontFamilies(std::wstring_view uiFamily, std::wstring_view monoFamily);
// The families set, or empty. The views stay valid for the life of the program.
std::wstring_view ApplicationUiFontFamily();
std::wstring_view ApplicationMonoFontFamily();

// ---- System and accessibility -----------------------------------------------

// The desktop's colour scheme (any thread): the testing override when set, else
// the value read on first use. ZKI_TEST_COLOR_SCHEME ("dark", "light", other
// text: Unknown) replaces the desktop's setting when set and not empty.
SystemColorScheme CurrentSystemColorScheme();
// Reads the desktop's colour scheme again (any thread).
void RefreshSystemColorScheme();
// Sets (or, with nullopt, clears) a scheme that CurrentSystemColorScheme answers
// instead of the desktop's.
void SetSystemColorSchemeForTesting(std::optional<SystemColorScheme> scheme);
// The freedesktop appearance "color-scheme" value: 1 Dark, 2 Light, else Unknown.
SystemColorScheme ColorSchemeFromPortalValue(unsigned value);
// Always false in this build.
bool RunningOnOmarchy();

// The theme id to use for a system scheme: "zen" when asked for, else "light"
// for Light, else the preferred id unless the scheme is Dark, else "dark";
// falling back to the preferred id (then "dark") when that id is not registered.
std::string ThemeIdForSystem(SystemColorScheme scheme, bool zen, std::string_view preferredId);
// The first-run theme for the current system scheme.
std::string FactoryThemeId(std::string_view preferredId);

// Stores the system's increased-contrast and motion settings, rebuilds the
// active theme and notifies.
void SetSystemAccessibilityState(bool increasedContrast, bool motionEnabled);
// Rebuilds the active theme from the stored settings and notifies.
void RefreshSystemAccessibilitySettings();
bool SystemHighContrast();
bool SystemMotionEnabled();

// ---- Scale, docking and tabs ------------------------------------------------

float UiScale();
// Clamps to 0.75..2, stores it and rescales the active theme's metrics from the
// base theme. Does not notify.
void SetUiScale(float scale);
// The step `steps` steps away from the step nearest `scale` (a tie goes to the
// smaller step), clamped to the first and last step.
float SteppedUiScale(float scale, int steps);
// The rounded percentage: 1.15 -> "115%".
std::wstring UiScaleLabel(float scale);
// The scale that matches the system's text size (its points / 17, clamped to
// 0.75..2); 1 for a category out of range.
float UiScaleForTextSizeCategory(TextSizeCategory category);
// True for the accessibility sizes (categories above 6).
bool IsAccessibilityTextSize(TextSizeCategory category);

// The active gap between docked panels, never below 0.
float EffectiveDockGap();
// The active theme's dockTabStripBare when panels have a gap, else false.
bool DockTabStripIsBare();
// The width of the bar between docked panels, in points.
float DockSplitBarSize();
// dockPage when not transparent, else windowBackground.
Color DockPageColor(const Theme& theme);
// controlFace when not transparent, else surface.
Color ControlFaceColor(const Theme& theme);
// The title colour of a tab whose media plays at `seconds`: a pulse between the
// dim and the full colour every 2.8 s, steady when motion is off.
Color PlayingTabTitleColor(const Theme& theme, double seconds);

}  // namespace zk::ui
