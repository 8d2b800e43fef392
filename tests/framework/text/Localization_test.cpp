#include "framework/text/Localization.h"

#include "framework/platform/Diagnostics.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zk::text {
namespace {

std::atomic<int> gLookups{0};

// Marks what was looked up: "Open" -> "<OPEN>", so a test sees exactly which
// piece went through the table and that placeholders survive it.
std::wstring BracketLookup(std::wstring_view english) {
  ++gLookups;
  std::wstring out = L"<";
  for (wchar_t c : english) out.push_back(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c);
  out += L">";
  return out;
}

void ExclaimRewrite(std::wstring& text) {
  text += L"!";
}

// Puts the translation state back to plain English between tests (it is
// process-wide).
class UiTextTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetUiTextRewrite(nullptr);
    SetPseudoLocale(PseudoLocale::None);
    SetUiTranslationLookup(nullptr);
    SetUiLanguage(L"en");
    gLookups = 0;
  }
};

TEST_F(UiTextTest, SetUiLanguageLowerCasesDefaultsToAutoAndNotifiesOncePerChange) {
  int calls = 0;
  const int token = AddUiLanguageObserver([&] { ++calls; });
  const auto generation = UiTranslationGeneration();

  SetUiLanguage(L"DE");
  EXPECT_EQ(RequestedUiLanguage(), L"de");
  EXPECT_EQ(EffectiveUiLanguage(), L"de");
  SetUiLanguage(L"de");  // unchanged: no notification
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(UiTranslationGeneration(), generation + 1);

  SetUiLanguage(L"");
  EXPECT_EQ(RequestedUiLanguage(), L"auto");
  EXPECT_EQ(calls, 2);  // de -> the system language

  RemoveUiLanguageObserver(token);
  SetUiLanguage(L"fr");
  EXPECT_EQ(calls, 2);
}

TEST_F(UiTextTest, EnglishWithoutHooksReturnsTextWithoutLookup) {
  SetUiTranslationLookup(&BracketLookup);
  gLookups = 0;
  EXPECT_EQ(TranslateUiText(L"&Open\tCmd+O"), L"&Open\tCmd+O");
  EXPECT_EQ(TranslateUiText(L"Clips  (12)"), L"Clips  (12)");
  EXPECT_EQ(gLookups.load(), 0);
}

TEST_F(UiTextTest, TranslateKeepsMnemonicShortcutCounterAndSortArrowOutOfTheLookup) {
  SetUiTranslationLookup(&BracketLookup);
  SetUiLanguage(L"de");
  const struct {
    const wchar_t* name;
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"empty stays empty", L"", L""},
      {L"mnemonic and shortcut put back", L"&Open\tCmd+O", L"&<OPEN>\tCmd+O"},
      {L"only the first tab splits", L"Save\tCmd+S\tx", L"<SAVE>\tCmd+S\tx"},
      {L"leading tab translates the empty core", L"\tCmd+O", L"<>\tCmd+O"},
      {L"counter suffix kept", L"Clips  (12)", L"<CLIPS>  (12)"},
      {L"non-digit counter looked up whole", L"Clips  (x)", L"<CLIPS  (X)>"},
      {L"one space is no counter", L"Clips (12)", L"<CLIPS (12)>"},
      {L"only the first double-space paren counts", L"A  (x)  (3)", L"<A  (X)  (3)>"},
      {L"up arrow kept", L"Name \u25B2", L"<NAME> \u25B2"},
      {L"down arrow kept", L"Name \u25BC", L"<NAME> \u25BC"},
      {L"arrow without space looked up", L"Name\u25B2", L"<NAME\u25B2>"},
      {L"mnemonic, arrow and shortcut together", L"&Sort \u25BC\tF5", L"&<SORT> \u25BC\tF5"},
      {L"ampersand inside is not a mnemonic", L"Cut & Paste", L"<CUT & PASTE>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateUiText(c.text), c.expected) << c.name;
  }
}

TEST_F(UiTextTest, HooksAndPseudoLocaleOrder) {
  SetUiTranslationLookup(&BracketLookup);

  // English with only a rewrite: the rewrite runs on each piece, no lookup.
  SetUiTextRewrite(&ExclaimRewrite);
  gLookups = 0;
  EXPECT_EQ(TranslateUiText(L"&Open\tCmd+O"), L"&Open!\tCmd+O");
  EXPECT_EQ(gLookups.load(), 0);

  // Another language: lookup, then rewrite.
  SetUiLanguage(L"fr");
  EXPECT_EQ(TranslateUiText(L"Open"), L"<OPEN>!");

  // Pseudo-locale in English goes through the lookup too, then accents.
  SetUiLanguage(L"en");
  SetUiTextRewrite(nullptr);
  SetPseudoLocale(PseudoLocale::Accented);
  EXPECT_EQ(TranslateUiText(L"Ok"), L"<\u00D6\u0136>");
  EXPECT_EQ(TranslateUiCore(L"ab"), L"<\u00C5\u0181>");
}

TEST_F(UiTextTest, HookSettersNotifyOnlyOnChange) {
  int calls = 0;
  const int token = AddUiLanguageObserver([&] { ++calls; });
  SetPseudoLocale(PseudoLocale::Expanded);
  SetPseudoLocale(PseudoLocale::Expanded);
  EXPECT_EQ(ActivePseudoLocale(), PseudoLocale::Expanded);
  SetUiTextRewrite(&ExclaimRewrite);
  SetUiTextRewrite(&ExclaimRewrite);
  EXPECT_EQ(ActiveUiTextRewrite(), &ExclaimRewrite);
  EXPECT_EQ(calls, 2);
  SetUiTranslationLookup(nullptr);  // the lookup setter always notifies
  EXPECT_EQ(calls, 3);
  RemoveUiLanguageObserver(token);
}

TEST_F(UiTextTest, ApplyUiTextRewriteWideAndUtf8) {
  EXPECT_EQ(ApplyUiTextRewrite(std::wstring(L"x")), L"x");
  EXPECT_EQ(ApplyUiTextRewrite(std::string_view("\xff\xfe")), "\xff\xfe");  // untouched bytes without a hook
  SetUiTextRewrite(&ExclaimRewrite);
  EXPECT_EQ(ApplyUiTextRewrite(std::wstring(L"x")), L"x!");
  EXPECT_EQ(ApplyUiTextRewrite(std::string_view("\xC3\xA9t\xC3\xA9")), "\xC3\xA9t\xC3\xA9!");
}

TEST_F(UiTextTest, AlertsSeeTheInstalledRewrite) {
  SetUiTextRewrite(&ExclaimRewrite);
  platform::AlertRequest request;
  request.message = L"Saved";
  EXPECT_EQ(platform::AlertRequestAsShown(request).message, L"Saved!");
  SetUiTextRewrite(nullptr);
  EXPECT_EQ(platform::AlertRequestAsShown(request).message, L"Saved");
}

TEST_F(UiTextTest, FormatUiTextPlaceholders) {
  const std::wstring_view thirteen[] = {L"a0", L"a1", L"a2", L"a3",  L"a4",  L"a5", L"a6",
                                        L"a7", L"a8", L"a9", L"a10", L"a11", L"a12"};
  const struct {
    const char* name;
    const wchar_t* pattern;
    std::size_t count;
    const wchar_t* expected;
  } cases[] = {
      {"number beyond the arguments copied", L"{0} of {1}", 1, L"a0 of {1}"},
      {"non-digit copied", L"{x}", 1, L"{x}"},
      {"lone brace copied", L"{", 1, L"{"},
      {"missing closing brace copied", L"{0", 1, L"{0"},
      {"empty braces copied", L"{}", 1, L"{}"},
      {"argument repeated", L"{0}{0}", 1, L"a0a0"},
      {"several digits", L"{12}-{1}", 13, L"a12-a1"},
      {"leading zeros", L"{01}", 2, L"a1"},
      {"huge number copied, not wrapped", L"{18446744073709551617}", 13, L"{18446744073709551617}"},
      {"brace before placeholder", L"{{0}}", 1, L"{a0}"},
      {"no arguments", L"{0}", 0, L"{0}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatUiText(c.pattern, std::span<const std::wstring_view>(thirteen, c.count)), c.expected) << c.name;
  }
}

TEST_F(UiTextTest, FormatTranslatesPatternButNotArguments) {
  SetUiTranslationLookup(&BracketLookup);
  SetUiLanguage(L"de");
  EXPECT_EQ(FormatUiText(L"{0} of {1}", {L"open", L"clips"}), L"<open OF clips>");
  EXPECT_EQ(CountedUiText(1, L"{0} clip", L"{0} clips"), L"<1 CLIP>");
}

TEST_F(UiTextTest, CountedUiTextChoosesSingularOnlyForOne) {
  EXPECT_EQ(CountedUiText(1, L"{0} clip", L"{0} clips"), L"1 clip");
  EXPECT_EQ(CountedUiText(0, L"{0} clip", L"{0} clips"), L"0 clips");
  EXPECT_EQ(CountedUiText(2, L"{0} clip", L"{0} clips"), L"2 clips");
  EXPECT_EQ(CountedUiText(-1, L"{0} clip", L"{0} clips"), L"-1 clips");
}

TEST(PseudoLocale, AccentsAndExpansion) {
  const struct {
    const wchar_t* text;
    PseudoLocale mode;
    const wchar_t* expected;
  } cases[] = {
      {L"Ab", PseudoLocale::None, L"Ab"},
      {L"", PseudoLocale::Expanded, L""},
      {L"", PseudoLocale::Accented, L""},
      {L"Ab", PseudoLocale::Expanded, L"[\u00C5\u0180 \u00B7]"},  // n = 2: (4 + 4) / 5 = 1
      {L"12", PseudoLocale::Expanded, L"[12]"},                   // no letters: brackets only
      {L"a", PseudoLocale::Expanded, L"[\u00E0 \u00B7]"},         // (2 + 4) / 5 = 1
      {L"Hello", PseudoLocale::Expanded, L"[\u0124\u00E9\u013C\u013C\u00F6 \u00B7\u00B7]"},  // (10 + 4) / 5 = 2
      {L"\u00E9x-1", PseudoLocale::Accented, L"\u00E9\u1E8B-1"},                             // non-ASCII kept
      {L"Ab", static_cast<PseudoLocale>(7), L"Ab"},                                          // unknown mode: unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyPseudoLocale(c.text, c.mode), c.expected) << static_cast<int>(c.mode);
  }
  EXPECT_EQ(ApplyPseudoLocale(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", PseudoLocale::Accented),
            L"\u00C5\u0181\u00C7\u010E\u00C9\u0191\u011E\u0124\u00CE\u0134\u0136\u013B\u1E3E\u00D1\u00D6\u00DE"
            L"\u01EA\u0158\u0160\u0162\u00DB\u1E7C\u0174\u1E8A\u00DD\u017D");
  EXPECT_EQ(ApplyPseudoLocale(L"abcdefghijklmnopqrstuvwxyz", PseudoLocale::Accented),
            L"\u00E0\u0180\u00E7\u00F0\u00E9\u0192\u011F\u0125\u00EE\u0135\u0137\u013C\u1E3F\u00F1\u00F6\u00FE"
            L"\u01EB\u0159\u0161\u0163\u00FB\u1E7D\u0175\u1E8B\u00FD\u017E");
}

TEST_F(UiTextTest, ObserversTokensRemovalAndReentrancy) {
  EXPECT_EQ(AddUiLanguageObserver(nullptr), 0);
  EXPECT_EQ(AddUiLanguageObserver(std::function<void()>()), 0);

  std::vector<int> order;
  int second = 0;
  int added = 0;
  const int first = AddUiLanguageObserver([&] {
    order.push_back(1);
    // Removing a later observer and adding a new one while notified: the
    // current notification still calls the list as it was.
    RemoveUiLanguageObserver(second);
    if (added == 0) added = AddUiLanguageObserver([&] { order.push_back(3); });
  });
  second = AddUiLanguageObserver([&] { order.push_back(2); });
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);

  SetUiLanguage(L"ja");
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  order.clear();
  SetUiLanguage(L"ko");
  EXPECT_EQ(order, (std::vector<int>{1, 3}));

  RemoveUiLanguageObserver(0);  // does nothing
  RemoveUiLanguageObserver(first);
  RemoveUiLanguageObserver(added);
  order.clear();
  SetUiLanguage(L"ja");
  EXPECT_TRUE(order.empty());
}

TEST(UiLanguages, SupportedListAndCheck) {
  const auto& list = SupportedUiLanguages();
  ASSERT_EQ(list.size(), 12u);
  const wchar_t* codes[] = {L"auto", L"en", L"zh", L"fr", L"ru", L"de", L"ja", L"ko", L"it", L"pl", L"nl", L"sv"};
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].code, codes[i]);
  EXPECT_EQ(list[0].englishName, L"System Default");
  EXPECT_EQ(list[3].nativeName, L"Fran\u00E7ais");
  EXPECT_EQ(list[7].nativeName, L"\uD55C\uAD6D\uC5B4");
  EXPECT_EQ(&list, &SupportedUiLanguages());

  EXPECT_TRUE(IsUiLanguageSupported(L"auto"));
  EXPECT_TRUE(IsUiLanguageSupported(L"sv"));
  EXPECT_FALSE(IsUiLanguageSupported(L"EN"));
  EXPECT_FALSE(IsUiLanguageSupported(L""));
  EXPECT_FALSE(IsUiLanguageSupported(L"pt"));
  EXPECT_EQ(ToLower(L"ABC-\u00C9z"), L"abc-\u00C9z");  // only A to Z change
}

TEST_F(UiTextTest, PreservingTermsKeepsTermsVerbatim) {
  SetUiTranslationLookup(&BracketLookup);
  SetUiLanguage(L"de");
  const struct {
    const char* name;
    const wchar_t* text;
    std::vector<std::wstring_view> terms;
    const wchar_t* expected;
  } cases[] = {
      {"terms kept, rest translated",
       L"Open Vedir Udedez in Vuzer",
       {L"Vuzer", L"Vedir Udedez"},
       L"<OPEN Vedir Udedez IN Vuzer>"},
      {"no match translates whole text", L"Open Vuzers", {L"Vuzer"}, L"<OPEN VUZERS>"},
      {"no match after a word character", L"myVuzer", {L"Vuzer"}, L"<MYVUZER>"},
      {"longest term wins", L"Vedir Udedez", {L"Vedir", L"Vedir Udedez"}, L"<Vedir Udedez>"},
      {"repeated term reuses its placeholder", L"Vuzer or Vuzer", {L"Vuzer"}, L"<Vuzer OR Vuzer>"},
      {"empty term ignored", L"Go", {L""}, L"<GO>"},
      {"punctuation edge needs no boundary", L"C++x", {L"C++"}, L"<C++X>"},
      {"non-ASCII letter is a word character", L"\u00FCVuzer", {L"Vuzer"}, L"<\u00FCVUZER>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateUiTextPreservingTerms(c.text, std::span<const std::wstring_view>(c.terms)), c.expected)
        << c.name;
  }
}

// The locale variables of the resolver test, cleared for one case and restored afterwards.
struct ClearedLocaleEnv {
  test::ScopedEnv language{"LANGUAGE", std::nullopt};
  test::ScopedEnv lcAll{"LC_ALL", std::nullopt};
  test::ScopedEnv lcMessages{"LC_MESSAGES", std::nullopt};
  test::ScopedEnv lang{"LANG", std::nullopt};
};

TEST(UiLanguages, ResolveSupportedUiLanguageFromEnvironment) {
  const struct {
    const char* language;
    const char* lcAll;
    const char* lang;
    const wchar_t* expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, L"en"},
      {nullptr, nullptr, "de_DE.UTF-8", L"de"},
      {nullptr, nullptr, "pt_BR.UTF-8", L"en"},  // not shipped
      {nullptr, nullptr, "C", L"en"},
      {nullptr, nullptr, "SV_se", L"sv"},
      {nullptr, "zh_CN.UTF-8", "de_DE.UTF-8", L"zh"},  // LC_ALL before LANG
      {"fr:de", nullptr, "de_DE.UTF-8", L"fr"},        // LANGUAGE first, first entry
      {"", nullptr, "ja_JP", L"ja"},                   // empty LANGUAGE ignored
      {nullptr, nullptr, "en_GB", L"en"},
      {nullptr, nullptr, "ru@latin", L"ru"},
  };
  for (const auto& c : cases) {
    ClearedLocaleEnv env;
    if (c.language) setenv("LANGUAGE", c.language, 1);
    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
    if (c.lang) setenv("LANG", c.lang, 1);
    EXPECT_EQ(ResolveSupportedUiLanguage(), c.expected) << (c.lang ? c.lang : "-");
  }
}

std::wstring gSystemLanguage = L"FR";
std::wstring TestResolver() {
  return gSystemLanguage;
}

// Death-test children re-run the binary with only that test, so they start
// from the process's initial translation state.
class FreshProcess : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FreshProcess, InitialStateHasEmptySystemLanguageAndGoesThroughLookup) {
  EXPECT_EXIT(
      {
        bool ok = UiTranslationGeneration() == 1 && RequestedUiLanguage() == L"auto" && EffectiveUiLanguage().empty();
        SetUiTranslationLookup(&BracketLookup);  // notifies: generation 2
        ok = ok && UiTranslationGeneration() == 2 && TranslateUiText(L"Open") == L"<OPEN>";
        ok = ok && AddUiLanguageObserver([] {}) == 1 && AddUiLanguageObserver([] {}) == 2;
        // Without a resolver, resolving gives "en".
        RefreshSystemUiLanguage();
        ok = ok && EffectiveUiLanguage() == L"en" && TranslateUiText(L"Open") == L"Open";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FreshProcess, ResolverIsReReadOnlyEvery4097thQueryOnItsThread) {
  EXPECT_EXIT(
      {
        bool ok = true;
        int calls = 0;
        AddUiLanguageObserver([&] { ++calls; });
        SetAutoLanguageResolver(&TestResolver);
        ok = ok && calls == 1 && EffectiveUiLanguage() == L"fr";  // lower-cased; 4095 left
        gSystemLanguage = L"de";
        // Another thread only counts its own queries down; it never re-reads.
        std::thread other([&] {
          for (int i = 0; i < 10000; ++i) ok = ok && EffectiveUiLanguage() == L"fr";
        });
        other.join();
        for (int i = 0; i < 4095; ++i) ok = ok && EffectiveUiLanguage() == L"fr";
        ok = ok && calls == 1;
        ok = ok && EffectiveUiLanguage() == L"de" && calls == 2;  // the 4097th query
        // An explicit language never re-reads.
        SetUiLanguage(L"it");
        gSystemLanguage = L"";
        for (int i = 0; i < 5000; ++i) ok = ok && EffectiveUiLanguage() == L"it";
        // Back to auto resolves at once; an empty answer means English.
        SetUiLanguage(L"auto");
        ok = ok && EffectiveUiLanguage() == L"en";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Readers on other threads must always see a whole state while the UI thread
// changes it. The long codes live on the heap, so a torn read of the language
// text would be caught by the address sanitizer.
TEST_F(UiTextTest, ReadersOnOtherThreadsSeeWholeStates) {
  const std::wstring a = L"first-language-code-long-enough-for-the-heap";
  const std::wstring b = L"second-language-code-long-enough-for-the-heap";
  SetUiTranslationLookup(&BracketLookup);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::wstring lang = EffectiveUiLanguage();
        if (lang != a && lang != b && lang != L"en") ++bad;
        const std::wstring text = TranslateUiText(L"Open");
        if (text != L"<OPEN>" && text != L"<OPEN>!" && text != L"Open" && text != L"Open!") ++bad;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    SetUiLanguage(i % 2 ? a : b);
    SetUiTextRewrite(i % 3 ? &ExclaimRewrite : nullptr);
  }
  stop = true;
  zk::platform::testing::JoinAll(readers, "the reading threads to stop");
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace zk::text
