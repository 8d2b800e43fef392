#include "project/planners/FillerVocabulary.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "framework/core/SpeechPhrases.h"
#include "framework/core/Unicode.h"
#include "framework/platform/Json.h"

namespace mt::project {
namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0x00A0 || c == 0x3000;
}

std::wstring Trimmed(std::wstring_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::wstring(text.substr(first, last - first));
}

enum class ListRules { Shipped, User };

// The entries of a text list; nothing for a file that cannot be read.
std::vector<FillerEntry> ReadTextList(const std::filesystem::path& path, ListRules rules) {
  std::vector<FillerEntry> entries;
  std::ifstream in(path, std::ios::binary);
  if (!in) return entries;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    first = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::wstring text = Trimmed(zk::ToWide(line));
    if (text.empty() || text.front() == L'#') continue;
    bool enabled = true;
    if (text.front() == L'+') {
      text = Trimmed(std::wstring_view(text).substr(1));
    } else if (rules == ListRules::Shipped && text.front() == L'-') {
      text = Trimmed(std::wstring_view(text).substr(1));
      enabled = false;
    }
    if (!text.empty()) entries.push_back({std::move(text), enabled});
  }
  return entries;
}

bool UsableWordFile(const zk::platform::Json& json) {
  return json.IsObject() && json["version"].IsInteger() && json["version"].AsInt(0) == 1 && json["words"].IsArray();
}

// Trimmed, without empty entries and exact repeats, in order.
std::vector<std::wstring> CleanWords(const std::vector<std::wstring>& words) {
  std::vector<std::wstring> clean;
  for (const std::wstring& word : words) {
    std::wstring text = Trimmed(word);
    if (text.empty() || std::find(clean.begin(), clean.end(), text) != clean.end()) continue;
    clean.push_back(std::move(text));
  }
  return clean;
}

}  // namespace

FillerVocabulary LoadFillerVocabulary(const std::filesystem::path& shippedList,
                                      const std::filesystem::path& userWords) {
  FillerVocabulary vocabulary;
  vocabulary.locale = zk::PathToWide(shippedList.stem());
  vocabulary.entries = ReadTextList(shippedList, ListRules::Shipped);
  if (vocabulary.entries.empty()) {
    for (const std::wstring& phrase : zk::DefaultFillerPhrases(vocabulary.locale)) {
      vocabulary.entries.push_back({phrase, true});
    }
  }
  if (userWords.extension() == ".json") {
    for (std::wstring& word : LoadUserFillerWords(userWords)) vocabulary.entries.push_back({std::move(word), true});
  } else if (!userWords.empty()) {
    for (FillerEntry& entry : ReadTextList(userWords, ListRules::User)) vocabulary.entries.push_back(std::move(entry));
  }
  return vocabulary;
}

std::vector<std::wstring> LoadUserFillerWords(const std::filesystem::path& path, bool* fromBackup) {
  if (fromBackup != nullptr) *fromBackup = false;
  if (path.empty()) return {};
  zk::platform::Json json;
  const zk::platform::JsonFileRead read = zk::platform::Json::ReadFileWithBackup(path, &json, &UsableWordFile);
  const bool loaded = read.status == zk::platform::JsonFileStatus::Loaded ||
                      read.status == zk::platform::JsonFileStatus::LoadedFromBackup;
  if (!loaded || !UsableWordFile(json)) return {};
  if (fromBackup != nullptr) *fromBackup = read.status == zk::platform::JsonFileStatus::LoadedFromBackup;
  std::vector<std::wstring> words;
  for (const zk::platform::Json& element : json["words"].AsArray()) {
    if (element.IsString()) words.push_back(zk::ToWide(element.AsStringView()));
  }
  return CleanWords(words);
}

bool SaveUserFillerWords(const std::filesystem::path& path, const std::vector<std::wstring>& words,
                         std::wstring* error) {
  if (path.empty()) {
    if (error != nullptr) *error = L"There is nowhere to save custom filler words.";
    return false;
  }
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  zk::platform::Json list = zk::platform::Json::MakeArray();
  for (const std::wstring& word : CleanWords(words)) list.Push(zk::ToUtf8(word));
  if (list.IsNull()) list = zk::platform::Json(zk::platform::Json::ArrayType{});
  zk::platform::Json document = zk::platform::Json::MakeObject();
  document.Set("version", 1);
  document.Set("words", std::move(list));
  if (!zk::platform::Json::WriteFile(path, document, 2)) {
    if (error != nullptr) *error = L"Could not save custom filler words.";
    return false;
  }
  return true;
}

}  // namespace mt::project
