#pragma once
// Gradient presets: named gradients that replace a gradient in one step. Twelve
// are built in (BuiltIns, shared by the process, never changed); the user's own
// live in one file, "gradients.json" in the application's data folder, which a
// GradientPresetStore owns.
//
// One store per file: the application makes one store for the user's presets and
// hands it by reference to everything else that lists or applies presets (the
// catalog panels, automation). A second store naming the same file is refused by
// SetPath, so no two writers ever race on it.
//
// The store saves the whole file after every change and undoes the change in
// memory when the save fails, so a successful change leaves the list and the file
// equal and a failed one leaves both as they were. A damaged file never stops the
// program: Reload recovers from the backup copy, keeps a copy of what it could not
// read beside the file (".unreadable", numbered, never overwritten) before the
// store first rewrites it, and GradientPresetLoad::Notice tells the user.
//
// File form: {"presets": [{"gradient": <GradientToJson>, "name": "<UTF-8>"}],
// "version": 1}, indented by two spaces with a final line break.
//
// Threads: a store has no lock and belongs to one caller at a time. BuiltIns()
// may be read from any thread. Error strings are UTF-8 sentences, written only
// when the pointer is not null.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "project/effects/Gradient.h"

namespace mt::project {

struct GradientPreset {
  std::wstring name;  // compared exactly, case and all
  Gradient gradient;
  bool builtIn = false;

  friend bool operator==(const GradientPreset&, const GradientPreset&) = default;
};

// How a Reload went.
struct GradientPresetLoad {
  // 0 nothing was read (no path, or neither the file nor its backup exists);
  // 1 the file was read; 2 the file was unusable and its backup was read and
  // restored over it; 3 neither copy was usable (or the read was cancelled):
  // the store has no user presets. An unusable file is kept beside itself as
  // ".unreadable" in states 2 and 3.
  std::uint32_t state = 0;
  // Entries of the file left out (states 1 and 2 only).
  std::int32_t skipped = 0;
  // With entries left out: whether the file as it was read is kept beside it as
  // ".unreadable". When it could not be, the store refuses to rewrite the file
  // until such a copy can be made.
  bool keptCopy = false;

  // The text to show the user; empty when there is nothing to say.
  std::wstring Notice() const;
};

class GradientPresetStore {
 public:
  GradientPresetStore() = default;
  ~GradientPresetStore();
  GradientPresetStore(const GradientPresetStore&) = delete;
  GradientPresetStore& operator=(const GradientPresetStore&) = delete;

  // The twelve built-in presets, built once on first use.
  static const std::vector<GradientPreset>& BuiltIns();
  // The data folder's "gradients.json"; empty when the application's folders do
  // not resolve or the data folder is empty.
  static std::filesystem::path DefaultPath();

  // Names the user's file (empty: no file); does not load. False, with the store
  // unchanged, when another live store already owns that file.
  bool SetPath(std::filesystem::path path);
  const std::filesystem::path& Path() const { return path_; }
  // The user's presets in file order; names need not be unique after a load.
  const std::vector<GradientPreset>& Presets() const { return presets_; }

  // Empties the list and fills it from the file.
  GradientPresetLoad Reload();

  // The first user preset with exactly `name`, else the first built-in, else null.
  // The pointer lives until the store changes.
  const GradientPreset* Find(std::wstring_view name) const;

  // Adds a preset at the end, or with `replace` gives the first user preset of
  // that name the new gradient (its place and name stay), then saves. Messages:
  // "A gradient preset needs a name.", "That gradient carries too many stops to
  // save.", "A gradient preset with that name already exists.", or Write's.
  bool Add(std::wstring name, Gradient gradient, bool replace, std::string* error);
  // Renames the first user preset named `oldName`, then saves. Built-in names do
  // not count. Messages: "A gradient preset needs a name.", "There is no gradient
  // preset with that name.", "A gradient preset with that name already exists.",
  // or Write's.
  bool Rename(std::wstring_view oldName, std::wstring newName, std::string* error);
  // Removes the first user preset named `name`, then saves. Message: "There is no
  // gradient preset with that name.", or Write's.
  bool Remove(std::wstring_view name, std::string* error);
  // Saves the list to the file through the durable write (the previous file
  // becomes the backup). Messages: "There is nowhere to save gradient presets.",
  // "Could not keep a copy of your unreadable gradient presets, so they were not
  // saved. Check that their folder can be written to, then try again.", "Could
  // not save the gradient presets.".
  bool Write(std::string* error);

 private:
  std::filesystem::path path_;
  std::vector<GradientPreset> presets_;
  // The file holds entries the last load left out and no copy of it is kept yet.
  bool copyPending_ = false;
};

}  // namespace mt::project
