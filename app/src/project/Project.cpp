// The project record: construction, copy-on-write of its parts, the id counter, and the
// operations on sequences, graphic definitions, caption styles and the font list.

#include "project/Project.h"

#include <algorithm>
#include <atomic>

namespace mt::project {
namespace {

// A part is shared when another owner holds it; a part without a control block is
// treated as shared so it gets copied before a change.
template <typename T>
bool IsShared(const std::shared_ptr<T>& part) noexcept {
  return !part || part.use_count() != 1;
}

template <typename T>
void DetachVector(std::shared_ptr<std::vector<T>>& part) {
  if (!IsShared(part)) return;
  part = part ? std::make_shared<std::vector<T>>(*part) : std::make_shared<std::vector<T>>();
}

template <typename T>
auto FindById(std::vector<T>& items, uint64_t id) -> T* {
  for (auto& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

template <typename T>
auto FindById(const std::vector<T>& items, uint64_t id) -> const T* {
  for (const auto& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<Project::MediaIdIndex> Project::Data::NewIdIndex() {
  auto index = std::make_shared<MediaIdIndex>();
  index->max_load_factor(1.0f);
  return index;
}

std::shared_ptr<Project::MediaPathIndex> Project::Data::NewPathIndex() {
  auto index = std::make_shared<MediaPathIndex>();
  index->max_load_factor(1.0f);
  return index;
}

Project::Project() : data_(std::make_shared<Data>()) {
  Bin root;
  root.id = AllocateId();
  root.name = L"Project";
  data_->bins->push_back(std::move(root));
}

// ---- Copy-on-write -------------------------------------------------------------------

void Project::EnsureUnique() {
  if (data_.use_count() == 1) return;
  data_ = std::make_shared<Data>(*data_);
}

void Project::EnsureUniqueMedia() {
  EnsureUnique();
  // Any media change leads to a rebuilt font list, while copies that still share the
  // old media keep the old cache. A private cache that was never built can stay.
  const auto& cache = data_->fontFiles;
  if (!cache || cache.use_count() != 1 || std::atomic_load(&cache->files) != nullptr) {
    data_->fontFiles = std::make_shared<FontFilesCache>();
  }
  if (IsShared(data_->media)) {
    data_->media = data_->media ? std::make_shared<MediaList>(*data_->media) : std::make_shared<MediaList>();
  }
}

void Project::EnsureUniqueMediaIndices() {
  EnsureUnique();
  if (IsShared(data_->mediaIdIndex)) {
    auto copy = Data::NewIdIndex();
    if (data_->mediaIdIndex) *copy = *data_->mediaIdIndex;
    data_->mediaIdIndex = std::move(copy);
  }
  if (IsShared(data_->mediaPathIndex)) {
    auto copy = Data::NewPathIndex();
    if (data_->mediaPathIndex) *copy = *data_->mediaPathIndex;
    data_->mediaPathIndex = std::move(copy);
  }
}

void Project::EnsureUniqueSequences() {
  EnsureUnique();
  DetachVector(data_->sequences);
}

void Project::EnsureUniqueGraphicDefinitions() {
  EnsureUnique();
  DetachVector(data_->graphicDefinitions);
}

void Project::EnsureUniqueCaptionStyles() {
  EnsureUnique();
  DetachVector(data_->captionStyles);
}

void Project::EnsureUniqueBins() {
  EnsureUnique();
  DetachVector(data_->bins);
}

// ---- Ids -----------------------------------------------------------------------------

uint64_t Project::AllocateId() {
  EnsureUnique();
  if (data_->idCounter >= kMaxProjectId) {
    ++data_->idRefusals;
    return 0;
  }
  return ++data_->idCounter;
}

void Project::NoteId(uint64_t id) {
  EnsureUnique();
  data_->idCounter = std::max(data_->idCounter, std::min(id, kMaxProjectId));
}

// ---- Record --------------------------------------------------------------------------

const Bin* Project::RootBin() const noexcept {
  return data_->bins->empty() ? nullptr : &data_->bins->front();
}

Bin* Project::RootBinMutable() {
  return data_->bins->empty() ? nullptr : &data_->bins->front();
}

// Callers have detached the bins.
Bin* Project::BinOrRoot(uint64_t binId) {
  if (binId != 0) {
    if (Bin* bin = FindById(*data_->bins, binId)) return bin;
  }
  return RootBinMutable();
}

void Project::SetName(std::wstring name) {
  EnsureUnique();
  data_->name = std::move(name);
}

void Project::SetPath(std::filesystem::path path) {
  EnsureUnique();
  data_->path = std::move(path);
}

void Project::SetFileState(ProjectFileState state) {
  EnsureUnique();
  data_->fileState = std::move(state);
}

void Project::SetActiveSequenceId(uint64_t id) {
  EnsureUnique();
  data_->activeSequenceId = id;
}

void Project::SetModified(bool modified) {
  EnsureUnique();
  data_->modified = modified;
}

std::vector<Sequence>& Project::MutableSequences() {
  EnsureUniqueSequences();
  return *data_->sequences;
}

std::vector<GraphicDefinition>& Project::MutableGraphicDefinitions() {
  EnsureUniqueGraphicDefinitions();
  return *data_->graphicDefinitions;
}

std::vector<CaptionStyle>& Project::MutableCaptionStyles() {
  EnsureUniqueCaptionStyles();
  return *data_->captionStyles;
}

std::vector<Bin>& Project::MutableBins() {
  EnsureUniqueBins();
  return *data_->bins;
}

Project::MediaList& Project::MutableMediaList() {
  EnsureUniqueMedia();
  return *data_->media;
}

// ---- Sequences -----------------------------------------------------------------------

Sequence* Project::AddSequence(Sequence sequence, uint64_t binId) {
  if (sequence.Id() > kMaxProjectId) return nullptr;
  EnsureUniqueSequences();
  EnsureUniqueBins();
  if (sequence.Id() == 0) {
    const uint64_t drawn = AllocateId();
    if (drawn == 0) return nullptr;
    sequence.Write().id = drawn;
  } else {
    NoteId(sequence.Id());
  }
  const uint64_t id = sequence.Id();
  data_->sequences->push_back(std::move(sequence));
  if (Bin* bin = BinOrRoot(binId)) PlaceInBin(*bin, BinItemList::Sequences, id);
  if (data_->activeSequenceId == 0) data_->activeSequenceId = id;
  SetModifiedMark();
  return &data_->sequences->back();
}

bool Project::RemoveSequence(uint64_t id) {
  if (data_->sequences->size() <= 1) return false;
  EnsureUniqueSequences();
  EnsureUniqueBins();
  auto& sequences = *data_->sequences;
  const auto it = std::find_if(sequences.begin(), sequences.end(), [id](const Sequence& s) { return s.Id() == id; });
  if (it == sequences.end()) return false;
  sequences.erase(it);
  for (Bin& bin : *data_->bins) TakeOutOfBin(bin, BinItemList::Sequences, id);
  if (data_->activeSequenceId == id) data_->activeSequenceId = sequences.empty() ? 0 : sequences.front().Id();
  SetModifiedMark();
  return true;
}

const Sequence* Project::FindSequence(uint64_t id) const noexcept {
  for (const Sequence& sequence : *data_->sequences) {
    if (sequence.Id() == id) return &sequence;
  }
  return nullptr;
}

Sequence* Project::FindSequence(uint64_t id) {
  EnsureUniqueSequences();
  for (Sequence& sequence : *data_->sequences) {
    if (sequence.Id() == id) return &sequence;
  }
  return nullptr;
}

// ---- Graphic definitions -------------------------------------------------------------

GraphicDefinition* Project::AddGraphicDefinition(GraphicDefinition definition) {
  if (definition.id > kMaxProjectId) return nullptr;
  EnsureUniqueGraphicDefinitions();
  for (GraphicDefinition& stored : *data_->graphicDefinitions) {
    if (stored.presetId == definition.presetId && stored.presetVersion == definition.presetVersion &&
        stored.sourceHash == definition.sourceHash) {
      return &stored;
    }
  }
  if (definition.id == 0) {
    definition.id = AllocateId();
    if (definition.id == 0) return nullptr;
  } else {
    NoteId(definition.id);
  }
  data_->graphicDefinitions->push_back(std::move(definition));
  SetModifiedMark();
  return &data_->graphicDefinitions->back();
}

bool Project::RemoveGraphicDefinition(uint64_t id) {
  for (const Sequence& sequence : *data_->sequences) {
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind == ClipKind::Graphic && clip->Extras().graphic.definitionId == id) return false;
      }
    }
  }
  EnsureUniqueGraphicDefinitions();
  auto& definitions = *data_->graphicDefinitions;
  const auto it =
      std::find_if(definitions.begin(), definitions.end(), [id](const GraphicDefinition& d) { return d.id == id; });
  if (it == definitions.end()) return false;
  definitions.erase(it);
  SetModifiedMark();
  return true;
}

const GraphicDefinition* Project::FindGraphicDefinition(uint64_t id) const noexcept {
  return FindById(std::as_const(*data_->graphicDefinitions), id);
}

GraphicDefinition* Project::FindGraphicDefinition(uint64_t id) {
  EnsureUniqueGraphicDefinitions();
  return FindById(*data_->graphicDefinitions, id);
}

GraphicDefinition* Project::AppendGraphicDefinitionForProjectIO(GraphicDefinition definition) {
  EnsureUniqueGraphicDefinitions();
  data_->graphicDefinitions->push_back(std::move(definition));
  return &data_->graphicDefinitions->back();
}

// ---- Caption styles ------------------------------------------------------------------

CaptionStyle* Project::AddCaptionStyle(CaptionStyle style) {
  if (style.id > kMaxProjectId) return nullptr;
  EnsureUniqueCaptionStyles();
  if (style.id == 0) {
    style.id = AllocateId();
    if (style.id == 0) return nullptr;
  } else {
    NoteId(style.id);
  }
  style.builtIn = false;  // a style stored in a project is never a built-in preset
  data_->captionStyles->push_back(std::move(style));
  SetModifiedMark();
  return &data_->captionStyles->back();
}

bool Project::RemoveCaptionStyle(uint64_t id) {
  for (const Sequence& sequence : *data_->sequences) {
    if (sequence.Read().captions.style == id) return false;
  }
  EnsureUniqueCaptionStyles();
  auto& styles = *data_->captionStyles;
  const auto it = std::find_if(styles.begin(), styles.end(), [id](const CaptionStyle& s) { return s.id == id; });
  if (it == styles.end()) return false;
  styles.erase(it);
  SetModifiedMark();
  return true;
}

const CaptionStyle* Project::FindCaptionStyle(uint64_t id) const noexcept {
  return FindById(std::as_const(*data_->captionStyles), id);
}

CaptionStyle* Project::FindCaptionStyle(uint64_t id) {
  EnsureUniqueCaptionStyles();
  return FindById(*data_->captionStyles, id);
}

CaptionStyle* Project::AppendCaptionStyleForProjectIO(CaptionStyle style) {
  EnsureUniqueCaptionStyles();
  data_->captionStyles->push_back(std::move(style));
  return &data_->captionStyles->back();
}

// ---- Fonts ---------------------------------------------------------------------------

Project::FontFiles Project::FontFilesSnapshot() const {
  FontFilesCache& cache = *data_->fontFiles;
  if (FontFiles files = std::atomic_load(&cache.files)) return files;
  auto built = std::make_shared<std::vector<std::filesystem::path>>();
  for (const auto& item : *data_->media) {
    if (!item->fontFamilies.empty() && !item->offline && !item->path.empty()) built->push_back(item->path);
  }
  FontFiles expected;
  FontFiles desired = std::move(built);
  if (std::atomic_compare_exchange_strong(&cache.files, &expected, desired)) return desired;
  return expected;  // another thread published first
}

}  // namespace mt::project
