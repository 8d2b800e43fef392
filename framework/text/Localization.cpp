#include "framework/text/Localization.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"

namespace zk::text {
namespace {

// Queries of the effective language between two re-reads of the system language.
constexpr int kLanguageCountdown = 4096;

// Everything a translation reads, published as one immutable snapshot. Writers
// copy the current snapshot, change the copy and publish it whole, so a reader
// on another thread never sees a lookup from one setting paired with the
// language or hooks of another.
struct TranslationState {
  std::wstring requested = L"auto";
  bool explicitLanguage = false;
  std::wstring system;  // empty until first resolved
  UiTranslationLookup lookup = nullptr;
  UiLanguageResolver resolver = nullptr;
  std::thread::id resolverThread;
  bool resolverInstalled = false;
  UiTextRewrite rewrite = nullptr;
  PseudoLocale pseudo = PseudoLocale::None;
  bool plain = true;  // no rewrite and no pseudo-locale
};

using StatePtr = std::shared_ptr<const TranslationState>;

struct Observer {
  int token;
  std::function<void()> callback;
};

struct Registry {
  std::atomic<StatePtr> state{std::make_shared<const TranslationState>()};
  std::mutex writeMutex;  // serialises copy-change-publish of `state`
  std::atomic<std::uint64_t> generation{1};
  std::mutex observerMutex;
  std::vector<Observer> observers;
  int nextToken = 1;
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

thread_local int tCountdown = kLanguageCountdown;

StatePtr Snapshot() {
  return Reg().state.load(std::memory_order_acquire);
}

// Applies `change` to a copy of the current state and publishes the copy.
// Returns what `change` returned (whether something changed).
template <typename Change>
bool Update(Change&& change) {
  Registry& reg = Reg();
  std::lock_guard lock(reg.writeMutex);
  StatePtr current = reg.state.load(std::memory_order_acquire);
  auto next = std::make_shared<TranslationState>(*current);
  if (!change(*next)) return false;
  reg.state.store(std::move(next), std::memory_order_release);
  return true;
}

void Notify() {
  Registry& reg = Reg();
  reg.generation.fetch_add(1, std::memory_order_acq_rel);
  std::vector<Observer> copy;
  {
    std::lock_guard lock(reg.observerMutex);
    copy = reg.observers;
  }
  for (const Observer& o : copy) {
    if (o.callback) o.callback();
  }
}

std::wstring LowerAscii(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return out;
}

// Asks the resolver (outside every lock: it may be slow or read UI text itself)
// and stores the answer. Returns true when the stored system language changed.
bool ResolveSystemLanguage() {
  UiLanguageResolver resolver = Snapshot()->resolver;
  std::wstring answer = resolver ? LowerAscii(resolver()) : std::wstring();
  if (answer.empty()) answer = L"en";
  return Update([&](TranslationState& s) {
    if (s.system == answer) return false;
    s.system = answer;
    return true;
  });
}

// The countdown step of every effective-language query. Returns the snapshot to
// answer from (a fresh one when the system language was re-read).
StatePtr CountdownStep(StatePtr state) {
  if (state->explicitLanguage) return state;
  if (tCountdown > 0) {
    --tCountdown;
    return state;
  }
  tCountdown = kLanguageCountdown;
  if (state->resolverInstalled && state->resolverThread == std::this_thread::get_id()) {
    if (ResolveSystemLanguage()) {
      Notify();
      return Snapshot();
    }
  }
  return state;
}

std::wstring EffectiveOf(const TranslationState& s) {
  return s.explicitLanguage ? s.requested : s.system;
}

std::wstring CoreWith(const TranslationState& s, std::wstring_view text) {
  std::wstring out = s.lookup ? s.lookup(text) : std::wstring(text);
  if (s.rewrite) s.rewrite(out);
  if (s.pseudo != PseudoLocale::None) out = ApplyPseudoLocale(out, s.pseudo);
  return out;
}

bool IsAsciiAlpha(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
bool IsAsciiDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

// Word characters for term boundaries: letters, digits and "_". Letters beyond
// ASCII count too (Latin, Greek, Cyrillic and the rest below the punctuation and
// symbol blocks), so a term does not match inside "Übersicht" or "Вход".
bool IsWordChar(wchar_t c) {
  if (IsAsciiAlpha(c) || IsAsciiDigit(c) || c == L'_') return true;
  return c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000;
}

}  // namespace

// ---- Language ----------------------------------------------------------------

void SetUiTranslationLookup(UiTranslationLookup lookup) {
  Update([&](TranslationState& s) {
    s.lookup = lookup;
    return true;
  });
  Notify();
}

void SetAutoLanguageResolver(UiLanguageResolver resolver) {
  const auto self = std::this_thread::get_id();
  Update([&](TranslationState& s) {
    s.resolver = resolver;
    s.resolverThread = self;
    s.resolverInstalled = true;
    return true;
  });
  tCountdown = kLanguageCountdown;
  if (ResolveSystemLanguage() && !Snapshot()->explicitLanguage) Notify();
}

void SetUiLanguage(std::wstring_view language) {
  std::wstring requested = LowerAscii(language);
  if (requested.empty()) requested = L"auto";
  if (Snapshot()->requested == requested) return;

  const std::wstring before = EffectiveUiLanguage();
  const bool automatic = requested == L"auto";
  Update([&](TranslationState& s) {
    s.requested = requested;
    s.explicitLanguage = !automatic;
    return true;
  });
  if (automatic) {
    tCountdown = kLanguageCountdown;
    ResolveSystemLanguage();
  }
  if (EffectiveOf(*Snapshot()) != before) Notify();
}

std::wstring EffectiveUiLanguage() {
  return EffectiveOf(*CountdownStep(Snapshot()));
}

void RefreshSystemUiLanguage() {
  tCountdown = kLanguageCountdown;
  if (ResolveSystemLanguage() && !Snapshot()->explicitLanguage) Notify();
}

std::wstring RequestedUiLanguage() {
  return Snapshot()->requested;
}

const std::vector<UiLanguageOption>& SupportedUiLanguages() {
  static const std::vector<UiLanguageOption> languages = {
      {L"auto", L"System Default", L"System Default"},
      {L"en", L"English", L"English"},
      {L"zh", L"Chinese", L"\u4E2D\u6587"},
      {L"fr", L"French", L"Fran\u00E7ais"},
      {L"ru", L"Russian", L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
      {L"de", L"German", L"Deutsch"},
      {L"ja", L"Japanese", L"\u65E5\u672C\u8A9E"},
      {L"ko", L"Korean", L"\uD55C\uAD6D\uC5B4"},
      {L"it", L"Italian", L"Italiano"},
      {L"pl", L"Polish", L"Polski"},
      {L"nl", L"Dutch", L"Nederlands"},
      {L"sv", L"Swedish", L"Svenska"},
  };
  return languages;
}

bool IsUiLanguageSupported(std::wstring_view code) {
  const auto& list = SupportedUiLanguages();
  return std::any_of(list.begin(), list.end(), [&](const UiLanguageOption& o) { return o.code == code; });
}

std::uint64_t UiTranslationGeneration() {
  return Reg().generation.load(std::memory_order_acquire);
}

int AddUiLanguageObserver(std::function<void()> callback) {
  if (!callback) return 0;
  Registry& reg = Reg();
  std::lock_guard lock(reg.observerMutex);
  const int token = reg.nextToken++;
  reg.observers.push_back({token, std::move(callback)});
  return token;
}

void RemoveUiLanguageObserver(int token) {
  if (token == 0) return;
  Registry& reg = Reg();
  std::lock_guard lock(reg.observerMutex);
  auto it =
      std::find_if(reg.observers.begin(), reg.observers.end(), [&](const Observer& o) { return o.token == token; });
  if (it != reg.observers.end()) reg.observers.erase(it);
}

namespace {

// The user's preferred language as the environment gives it: the first entry of
// LANGUAGE, else LC_ALL, LC_MESSAGES, LANG; reduced to its language part
// ("de_DE.UTF-8" -> "de", "pt-BR" -> "pt"), lower-cased. "C" and "POSIX" mean
// no preference. Empty when nothing is set.
std::wstring SystemLanguageFromEnvironment() {
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view v(value);
    if (std::string_view(name) == "LANGUAGE") v = v.substr(0, v.find(':'));
    v = v.substr(0, v.find_first_of("_-.@"));
    if (v.empty()) continue;
    std::wstring code;
    for (char c : v) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      code.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    if (code == L"c" || code == L"posix") return {};
    return code;
  }
  return {};
}

}  // namespace

std::wstring ResolveSupportedUiLanguage() {
  static constexpr std::wstring_view kShipped[] = {L"fr", L"de", L"zh", L"ko", L"ja",
                                                   L"ru", L"it", L"pl", L"nl", L"sv"};
  const std::wstring code = SystemLanguageFromEnvironment();
  for (std::wstring_view shipped : kShipped) {
    if (code == shipped) return code;
  }
  return L"en";
}

// ---- Hooks -------------------------------------------------------------------

void SetUiTextRewrite(UiTextRewrite hook) {
  // Alerts live a layer below and reach the rewrite through this accessor;
  // connecting it here means no start-up step can forget it.
  static std::once_flag connectAlerts;
  std::call_once(connectAlerts, [] { platform::SetUiTextRewriteSource(&ActiveUiTextRewrite); });
  const bool changed = Update([&](TranslationState& s) {
    if (s.rewrite == hook) return false;
    s.rewrite = hook;
    s.plain = !s.rewrite && s.pseudo == PseudoLocale::None;
    return true;
  });
  if (changed) Notify();
}

UiTextRewrite ActiveUiTextRewrite() {
  return Snapshot()->rewrite;
}

void SetPseudoLocale(PseudoLocale mode) {
  const bool changed = Update([&](TranslationState& s) {
    if (s.pseudo == mode) return false;
    s.pseudo = mode;
    s.plain = !s.rewrite && s.pseudo == PseudoLocale::None;
    return true;
  });
  if (changed) Notify();
}

PseudoLocale ActivePseudoLocale() {
  return Snapshot()->pseudo;
}

std::wstring ApplyUiTextRewrite(std::wstring text) {
  if (UiTextRewrite hook = Snapshot()->rewrite) hook(text);
  return text;
}

std::string ApplyUiTextRewrite(std::string_view utf8) {
  UiTextRewrite hook = Snapshot()->rewrite;
  if (!hook) return std::string(utf8);
  std::wstring wide = ToWide(utf8);
  hook(wide);
  return ToUtf8(wide);
}

std::wstring ApplyPseudoLocale(std::wstring_view text, PseudoLocale mode) {
  if (mode != PseudoLocale::Accented && mode != PseudoLocale::Expanded) return std::wstring(text);
  if (text.empty()) return {};
  static constexpr wchar_t kUpper[] =
      L"\u00C5\u0181\u00C7\u010E\u00C9\u0191\u011E\u0124\u00CE\u0134\u0136\u013B"
      L"\u1E3E\u00D1\u00D6\u00DE\u01EA\u0158\u0160\u0162\u00DB\u1E7C\u0174\u1E8A"
      L"\u00DD\u017D";
  static constexpr wchar_t kLower[] =
      L"\u00E0\u0180\u00E7\u00F0\u00E9\u0192\u011F\u0125\u00EE\u0135\u0137\u013C"
      L"\u1E3F\u00F1\u00F6\u00FE\u01EB\u0159\u0161\u0163\u00FB\u1E7D\u0175\u1E8B"
      L"\u00FD\u017E";
  static_assert(sizeof(kUpper) / sizeof(wchar_t) == 27 && sizeof(kLower) / sizeof(wchar_t) == 27);

  std::wstring out;
  out.reserve(text.size() + 8);
  std::size_t letters = 0;
  for (wchar_t c : text) {
    if (c >= L'A' && c <= L'Z') {
      out.push_back(kUpper[c - L'A']);
      ++letters;
    } else if (c >= L'a' && c <= L'z') {
      out.push_back(kLower[c - L'a']);
      ++letters;
    } else {
      out.push_back(c);
    }
  }
  if (mode == PseudoLocale::Expanded) {
    if (letters > 0) {
      out.push_back(L' ');
      out.append(std::max<std::size_t>(1, (2 * letters + 4) / 5), L'\u00B7');
    }
    out.insert(out.begin(), L'[');
    out.push_back(L']');
  }
  return out;
}

// ---- Translation and formatting ----------------------------------------------

std::wstring TranslateUiCore(std::wstring_view text) {
  return CoreWith(*Snapshot(), text);
}

std::wstring TranslateUiText(std::wstring_view text) {
  if (text.empty()) return {};
  // One snapshot for the whole text, so every piece sees the same language and hooks.
  const StatePtr state = CountdownStep(Snapshot());
  const TranslationState& s = *state;
  const std::wstring effective = EffectiveOf(s);
  if (s.plain && effective == L"en") return std::wstring(text);

  const bool rewriteOnly = s.rewrite && s.pseudo == PseudoLocale::None && effective == L"en";
  auto piece = [&](std::wstring_view p) {
    if (rewriteOnly) {
      std::wstring out(p);
      s.rewrite(out);
      return out;
    }
    return CoreWith(s, p);
  };

  std::wstring_view core = text;
  std::wstring_view shortcut;
  if (const auto tab = text.find(L'\t'); tab != std::wstring_view::npos) {
    core = text.substr(0, tab);
    shortcut = text.substr(tab);
  }

  std::wstring result;
  if (!core.empty() && core.front() == L'&') {
    result.push_back(L'&');
    core.remove_prefix(1);
  }

  const auto counter = core.find(L"  (");
  if (counter != std::wstring_view::npos && counter + 3 < core.size() && IsAsciiDigit(core[counter + 3])) {
    result += piece(core.substr(0, counter));
    result += core.substr(counter);
  } else if (core.size() >= 2 && core[core.size() - 2] == L' ' &&
             (core.back() == L'\u25B2' || core.back() == L'\u25BC')) {
    result += piece(core.substr(0, core.size() - 2));
    result += core.substr(core.size() - 2);
  } else {
    result += piece(core);
  }
  result += shortcut;
  return result;
}

std::wstring FormatUiText(std::wstring_view pattern, std::span<const std::wstring_view> arguments) {
  const std::wstring translated = TranslateUiText(pattern);
  std::wstring out;
  out.reserve(translated.size());
  const std::size_t n = translated.size();
  std::size_t i = 0;
  while (i < n) {
    if (translated[i] == L'{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      bool tooLarge = false;
      while (j < n && IsAsciiDigit(translated[j])) {
        index = index * 10 + static_cast<std::size_t>(translated[j] - L'0');
        if (index >= arguments.size()) tooLarge = true;  // also stops overflow mattering
        ++j;
      }
      if (j > i + 1 && j < n && translated[j] == L'}' && !tooLarge) {
        out += arguments[index];
        i = j + 1;
        continue;
      }
    }
    out.push_back(translated[i]);
    ++i;
  }
  return out;
}

std::wstring FormatUiText(std::wstring_view pattern, std::initializer_list<std::wstring_view> arguments) {
  return FormatUiText(pattern, std::span<const std::wstring_view>(arguments.begin(), arguments.size()));
}

std::wstring CountedUiText(std::int64_t count, std::wstring_view singular, std::wstring_view plural) {
  const std::wstring number = std::to_wstring(count);
  return FormatUiText(count == 1 ? singular : plural, {std::wstring_view(number)});
}

std::wstring TranslateUiTextPreservingTerms(std::wstring_view text, std::span<const std::wstring_view> terms) {
  std::vector<std::wstring_view> matched;
  std::wstring pattern;
  pattern.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t best = terms.size();
    for (std::size_t k = 0; k < terms.size(); ++k) {
      const std::wstring_view term = terms[k];
      if (term.empty() || term.size() > text.size() - i) continue;
      if (text.compare(i, term.size(), term) != 0) continue;
      if (IsWordChar(term.front()) && i > 0 && IsWordChar(text[i - 1])) continue;
      const std::size_t end = i + term.size();
      if (IsWordChar(term.back()) && end < text.size() && IsWordChar(text[end])) continue;
      if (best == terms.size() || term.size() > terms[best].size()) best = k;
    }
    if (best == terms.size()) {
      pattern.push_back(text[i]);
      ++i;
      continue;
    }
    const std::wstring_view term = terms[best];
    auto it = std::find(matched.begin(), matched.end(), term);
    const std::size_t index = static_cast<std::size_t>(it - matched.begin());
    if (it == matched.end()) matched.push_back(term);
    pattern += L'{';
    pattern += std::to_wstring(index);
    pattern += L'}';
    i += term.size();
  }
  if (matched.empty()) return TranslateUiText(text);
  return FormatUiText(pattern, std::span<const std::wstring_view>(matched));
}

std::wstring TranslateUiTextPreservingTerms(std::wstring_view text, std::initializer_list<std::wstring_view> terms) {
  return TranslateUiTextPreservingTerms(text, std::span<const std::wstring_view>(terms.begin(), terms.size()));
}

std::wstring ToLower(std::wstring_view text) {
  return LowerAscii(text);
}

}  // namespace zk::text
