#include "project/effects/GradientPresetStore.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/Json.h"
#include "project/effects/GradientJson.h"

namespace mt::project {
namespace {

using zk::platform::Json;

void SetMessage(std::string* error, std::string_view message) {
  if (error != nullptr) error->assign(message);
}

void SetConstant(zk::Curve& curve, double value) {
  curve = zk::ConstantCurve(value);
}

// ---- Which store owns which file. -------------------------------------------
// The same file reached by two spellings is one file: claims compare the
// absolute, normalized path with links resolved as far as the path exists.
std::filesystem::path ClaimKey(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : canonical;
}

struct Claims {
  std::mutex mutex;
  std::vector<std::pair<std::filesystem::path, const GradientPresetStore*>> owners;
};

// Never destroyed, so a store that outlives the statics at exit can still let go.
Claims& FileClaims() {
  static Claims* const claims = new Claims;
  return *claims;
}

// ---- The built-in presets. --------------------------------------------------
struct Rgb {
  double r, g, b;
};

GradientPreset Fade(const wchar_t* name, Rgb color) {
  return {name, MakeFadeGradient(color.r, color.g, color.b), true};
}

// The flat gradient of `start` ending in `end`, with the end's opacity in percent.
GradientPreset TwoColor(const wchar_t* name, Rgb start, Rgb end, double endOpacity) {
  Gradient g = MakeFlatGradient(start.r, start.g, start.b);
  SetConstant(g.colorStops[1].red, end.r);
  SetConstant(g.colorStops[1].green, end.g);
  SetConstant(g.colorStops[1].blue, end.b);
  SetConstant(g.opacityStops[1].alpha, endOpacity);
  return {name, std::move(g), true};
}

std::vector<GradientPreset> MakeBuiltIns() {
  GradientPreset sky = Fade(L"Sky Graduated", {0.12, 0.34, 0.72});
  SetConstant(sky.gradient.opacityStops[0].alpha, 85.0);
  SetConstant(sky.gradient.angle, 90.0);
  SetConstant(sky.gradient.scale, 140.0);
  sky.gradient.colorStops[0].interpolation = zk::look::GradientStopInterpolation::Smooth;
  sky.gradient.opacityStops[0].interpolation = zk::look::GradientStopInterpolation::Smooth;
  return {
      Fade(L"Black Fade", {0, 0, 0}),
      Fade(L"White Fade", {1, 1, 1}),
      Fade(L"Warm Wash", {1, 0.62, 0.28}),
      Fade(L"Cool Wash", {0.32, 0.55, 0.95}),
      std::move(sky),
      TwoColor(L"Duotone Blue Gold", {0.05, 0.11, 0.32}, {0.98, 0.80, 0.35}, 100),
      TwoColor(L"Duotone Teal Orange", {0.04, 0.24, 0.28}, {0.98, 0.55, 0.22}, 100),
      TwoColor(L"Duotone Sepia", {0.16, 0.10, 0.06}, {0.96, 0.88, 0.72}, 100),
      TwoColor(L"Rose Edge", {0.98, 0.42, 0.62}, {0.80, 0.72, 0.98}, 35),
      TwoColor(L"Cool Edge", {0.25, 0.85, 0.96}, {0.55, 0.62, 1}, 35),
      TwoColor(L"Ember Edge", {1, 0.72, 0.28}, {0.92, 0.22, 0.18}, 35),
      TwoColor(L"Mono Edge", {0.97, 0.97, 0.98}, {0.72, 0.74, 0.80}, 35),
  };
}

std::vector<GradientPreset>::iterator FindUser(std::vector<GradientPreset>& presets, std::wstring_view name) {
  return std::find_if(presets.begin(), presets.end(), [&](const GradientPreset& p) { return p.name == name; });
}

bool TooManyStops(const Gradient& gradient) {
  return gradient.colorStops.size() > kMaxStoredGradientStops || gradient.opacityStops.size() > kMaxStoredGradientStops;
}

}  // namespace

std::wstring GradientPresetLoad::Notice() const {
  std::wstring text;
  if (state == 3) {
    text =
        L"Your gradient presets could not be read. Vedir Udedez started with the built-in ones and kept a copy of the "
        L"file beside it, named .unreadable.";
  } else if (state == 2) {
    text = L"Recovered your gradient presets from their backup.";
  }
  if (skipped > 0) {
    if (!text.empty()) text += L' ';
    text += skipped == 1 ? L"One gradient preset could not be read and was left out."
                         : L"Some gradient presets could not be read and were left out.";
    text += keptCopy ? L" The file as it was is kept beside it, named .unreadable."
                     : L" The file will not be changed until a copy of it can be kept beside it; check that its "
                       L"folder can be written to.";
  }
  return text;
}

GradientPresetStore::~GradientPresetStore() {
  Claims& claims = FileClaims();
  std::lock_guard lock(claims.mutex);
  std::erase_if(claims.owners, [&](const auto& owner) { return owner.second == this; });
}

const std::vector<GradientPreset>& GradientPresetStore::BuiltIns() {
  static const std::vector<GradientPreset> builtIns = MakeBuiltIns();
  return builtIns;
}

std::filesystem::path GradientPresetStore::DefaultPath() {
  const std::optional<zk::platform::AppPaths> paths = zk::platform::ResolveAppPaths();
  if (!paths || paths->dataDirectory.empty()) return {};
  return paths->dataDirectory / "gradients.json";
}

bool GradientPresetStore::SetPath(std::filesystem::path path) {
  Claims& claims = FileClaims();
  std::lock_guard lock(claims.mutex);
  const std::filesystem::path key = path.empty() ? std::filesystem::path() : ClaimKey(path);
  bool sameFile = false;
  for (const auto& [owned, owner] : claims.owners) {
    if (key.empty() || owned != key) continue;
    if (owner != this) return false;
    sameFile = true;
  }
  std::erase_if(claims.owners, [&](const auto& owner) { return owner.second == this; });
  if (!key.empty()) claims.owners.emplace_back(key, this);
  path_ = std::move(path);
  // A copy still owed to the file this store read stays owed when the file is
  // only named again; another file owes nothing.
  if (!sameFile) copyPending_ = false;
  return true;
}

GradientPresetLoad GradientPresetStore::Reload() {
  GradientPresetLoad load;
  presets_.clear();
  copyPending_ = false;
  if (path_.empty()) return load;

  // A file of another version, or whose list is not a list, is not ours to
  // rewrite: it is refused here, so the read keeps it as ".unreadable" and
  // falls back to the backup.
  Json document;
  const zk::platform::JsonFileRead read = Json::ReadFileWithBackup(path_, &document, [](const Json& value) {
    const Json& presets = value["presets"];
    return value["version"].AsInt(0) == 1 && (!value.Has("presets") || presets.IsArray());
  });
  switch (read.status) {
    case zk::platform::JsonFileStatus::Missing:
      return load;
    case zk::platform::JsonFileStatus::Loaded:
      load.state = 1;
      break;
    case zk::platform::JsonFileStatus::LoadedFromBackup:
      load.state = 2;
      break;
    case zk::platform::JsonFileStatus::Canceled:
    case zk::platform::JsonFileStatus::Unreadable:
      load.state = 3;
      return load;
  }

  for (const Json& element : document["presets"].AsArray()) {
    GradientPreset preset;
    preset.name = element["name"].AsWide();
    if (preset.name.empty() || !GradientFromJson(element["gradient"], &preset.gradient, nullptr)) {
      ++load.skipped;
      continue;
    }
    presets_.push_back(std::move(preset));
  }
  // The next save would drop the entries left out for good, so the file as it
  // was is kept first.
  if (load.skipped > 0) {
    load.keptCopy = zk::platform::KeepUnreadableCopy(path_);
    copyPending_ = !load.keptCopy;
  }
  return load;
}

const GradientPreset* GradientPresetStore::Find(std::wstring_view name) const {
  for (const GradientPreset& preset : presets_) {
    if (preset.name == name) return &preset;
  }
  for (const GradientPreset& preset : BuiltIns()) {
    if (preset.name == name) return &preset;
  }
  return nullptr;
}

bool GradientPresetStore::Add(std::wstring name, Gradient gradient, bool replace, std::string* error) {
  if (name.empty()) {
    SetMessage(error, "A gradient preset needs a name.");
    return false;
  }
  if (TooManyStops(gradient)) {
    SetMessage(error, "That gradient carries too many stops to save.");
    return false;
  }
  std::vector<GradientPreset> updated = presets_;
  const auto found = FindUser(updated, name);
  if (found != updated.end()) {
    if (!replace) {
      SetMessage(error, "A gradient preset with that name already exists.");
      return false;
    }
    found->gradient = std::move(gradient);
  } else {
    updated.push_back({std::move(name), std::move(gradient), false});
  }
  std::swap(presets_, updated);
  if (Write(error)) return true;
  std::swap(presets_, updated);
  return false;
}

bool GradientPresetStore::Rename(std::wstring_view oldName, std::wstring newName, std::string* error) {
  if (newName.empty()) {
    SetMessage(error, "A gradient preset needs a name.");
    return false;
  }
  const auto found = FindUser(presets_, oldName);
  if (found == presets_.end()) {
    SetMessage(error, "There is no gradient preset with that name.");
    return false;
  }
  if (newName != found->name && FindUser(presets_, newName) != presets_.end()) {
    SetMessage(error, "A gradient preset with that name already exists.");
    return false;
  }
  std::swap(found->name, newName);
  if (Write(error)) return true;
  std::swap(found->name, newName);
  return false;
}

bool GradientPresetStore::Remove(std::wstring_view name, std::string* error) {
  const auto found = FindUser(presets_, name);
  if (found == presets_.end()) {
    SetMessage(error, "There is no gradient preset with that name.");
    return false;
  }
  const auto position = found - presets_.begin();
  GradientPreset removed = std::move(*found);
  presets_.erase(found);
  if (Write(error)) return true;
  presets_.insert(presets_.begin() + position, std::move(removed));
  return false;
}

bool GradientPresetStore::Write(std::string* error) {
  if (path_.empty()) {
    SetMessage(error, "There is nowhere to save gradient presets.");
    return false;
  }
  std::error_code ignored;
  std::filesystem::create_directories(path_.parent_path(), ignored);
  if (copyPending_) {
    if (!zk::platform::KeepUnreadableCopy(path_)) {
      SetMessage(error,
                 "Could not keep a copy of your unreadable gradient presets, so they were not saved. Check that their "
                 "folder can be written to, then try again.");
      return false;
    }
    copyPending_ = false;
  }
  Json presets = Json::MakeArray();
  for (const GradientPreset& preset : presets_) {
    Json entry = Json::MakeObject();
    entry.Set("name", zk::ToUtf8(preset.name)).Set("gradient", GradientToJson(preset.gradient));
    presets.Push(std::move(entry));
  }
  Json document = Json::MakeObject();
  document.Set("version", 1).Set("presets", std::move(presets));
  if (!Json::WriteFile(path_, document, 2)) {
    SetMessage(error, "Could not save the gradient presets.");
    return false;
  }
  return true;
}

}  // namespace mt::project
