#pragma once

// UI text: every text the user sees is written in English in the code and passes
// through here on its way to the screen.
//
// The module holds no translation tables. At start-up the application installs a
// lookup over its own tables (SetUiTranslationLookup) and a resolver that maps the
// system language to a supported one (SetAutoLanguageResolver, usually
// ResolveSupportedUiLanguage). The UI language setting is "auto" or a lower-case
// language code.
//
// Threads: the setters run on the UI thread. Translation and the read functions
// may be called from any thread: the translation state is published as one
// immutable snapshot, so a reader always sees a whole, consistent state (never a
// lookup from one setting with a language from another). Each thread keeps its own
// countdown to the next re-read of the system language; only the thread that
// installed the resolver re-reads it and notifies. Observers run on the thread
// that caused the change, outside every lock, and may add or remove observers.
//
// Nothing here fails or throws; texts are wide (one code point per wchar_t).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk::text {

// One entry of the UI language menu.
struct UiLanguageOption {
  std::wstring code;         // "auto" or a lower-case language code
  std::wstring englishName;  // "German"
  std::wstring nativeName;   // "Deutsch"
};

// Test locales that make untranslated or clipped text easy to spot.
enum class PseudoLocale : int {
  None = 0,
  Accented = 1,  // ASCII letters become accented look-alikes
  Expanded = 2,  // accented, padded with middle dots and bracketed
};

// Maps an English UI text to its translation for the effective UI language.
using UiTranslationLookup = std::wstring (*)(std::wstring_view english);
// Answers the system's UI language code (any case; empty when unknown).
using UiLanguageResolver = std::wstring (*)();
// Edits a translated text in place (for example to brand or abbreviate words).
using UiTextRewrite = void (*)(std::wstring& text);

// ---- Language ----------------------------------------------------------------

// Installs the lookup (nullptr removes it) and always notifies.
void SetUiTranslationLookup(UiTranslationLookup lookup);

// Installs the resolver, makes the calling thread the one that re-reads the
// system language, and resolves it now; notifies when the system language
// changed while the setting is "auto".
void SetAutoLanguageResolver(UiLanguageResolver resolver);

// Stores the setting, lower-cased ("" means "auto"). Notifies only when the
// effective language changes. Codes are not checked against the supported list.
void SetUiLanguage(std::wstring_view language);

// The setting when it names a language; otherwise the system language. Before
// the system language was ever resolved (no resolver installed and "auto" never
// set again) this is empty, not "en".
std::wstring EffectiveUiLanguage();

// Re-reads the system language now; notifies when it changed under "auto".
void RefreshSystemUiLanguage();

// The setting as stored: "auto" or a lower-case code.
std::wstring RequestedUiLanguage();

// "auto" first, then every language the editor ships, in menu order.
const std::vector<UiLanguageOption>& SupportedUiLanguages();

// True when `code` is exactly one of the supported codes ("auto" included;
// case-sensitive).
bool IsUiLanguageSupported(std::wstring_view code);

// Raised by one on every notification; caches of translated text compare it.
std::uint64_t UiTranslationGeneration();

// Registers an observer called after every language or hook change. Returns its
// token (from 1 upward), or 0 for an empty callback, which is not registered.
int AddUiLanguageObserver(std::function<void()> callback);

// Removes the observer with that token; 0 or an unknown token does nothing.
void RemoveUiLanguageObserver(int token);

// The system's preferred language when the editor ships it ("fr", "de", "zh",
// "ko", "ja", "ru", "it", "pl", "nl", "sv"), "en" otherwise. Meant to be
// installed as the automatic language resolver.
std::wstring ResolveSupportedUiLanguage();

// ---- Hooks -------------------------------------------------------------------

// Each setter does nothing when the value is unchanged; otherwise it stores the
// value and notifies.
void SetUiTextRewrite(UiTextRewrite hook);
UiTextRewrite ActiveUiTextRewrite();
void SetPseudoLocale(PseudoLocale mode);
PseudoLocale ActivePseudoLocale();

// Passes the text through the installed rewrite hook (unchanged without one).
std::wstring ApplyUiTextRewrite(std::wstring text);
// The same for UTF-8 text; without a hook the bytes come back untouched.
std::string ApplyUiTextRewrite(std::string_view utf8);

// The pseudo-locale form of `text`; an empty text stays empty in every mode.
std::wstring ApplyPseudoLocale(std::wstring_view text, PseudoLocale mode);

// ---- Translation and formatting ----------------------------------------------

// The text in the effective UI language. A mnemonic "&" at the start, a shortcut
// part from the first tab on, a counter suffix such as "  (12)" and a sort arrow
// " ▲"/" ▼" at the end are kept out of the lookup and put back unchanged.
std::wstring TranslateUiText(std::wstring_view text);

// One piece: the lookup's answer (the text itself without a lookup), then the
// rewrite hook, then the pseudo-locale.
std::wstring TranslateUiCore(std::wstring_view text);

// Translates the pattern, then replaces "{N}" (N decimal, below the argument
// count) by argument N. Arguments are inserted untranslated and may be used any
// number of times. Any other "{" is copied as it stands; there is no escape.
std::wstring FormatUiText(std::wstring_view pattern, std::span<const std::wstring_view> arguments);
std::wstring FormatUiText(std::wstring_view pattern, std::initializer_list<std::wstring_view> arguments);

// FormatUiText(count == 1 ? singular : plural, {count in decimal}).
std::wstring CountedUiText(std::int64_t count, std::wstring_view singular, std::wstring_view plural);

// Translates `text` while keeping each occurrence of the given terms (names,
// product words) verbatim: the longest term matching at a word boundary is
// replaced by a placeholder before the lookup and put back afterwards.
std::wstring TranslateUiTextPreservingTerms(std::wstring_view text, std::span<const std::wstring_view> terms);
std::wstring TranslateUiTextPreservingTerms(std::wstring_view text, std::initializer_list<std::wstring_view> terms);

// Lower-cases A to Z only (the C locale's mapping); every other character stays.
std::wstring ToLower(std::wstring_view text);

}  // namespace zk::text
