// Feeds arbitrary bytes to the project reader (parse, then build a project from the
// document; no file is read or written) and checks what must hold for any input: no
// crash, no hang and no unbounded allocation (packed data is charged to a small decode
// budget), a refusal leaves the output alone with one message, and an accepted project
// writes a document that reads back to the same document.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/platform/Json.h"
#include "project/Project.h"
#include "project/file/ProjectDocument.h"
#include "project/file/ProjectFile.h"

using zk::platform::Json;

namespace {

constexpr uint64_t kDecodeBudget = uint64_t{64} << 20;
const std::filesystem::path kProjectFile = "/nonexistent-vu-fuzz/Fuzz.montra";

// Names the property that broke before stopping, so a crash report says which.
void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json document;
  if (!Json::Parse(text, &document, nullptr)) return 0;

  mt::project::Project project;
  project.SetName(L"sentinel");
  std::string error;
  mt::project::ProjectReadOutcome outcome;
  const bool ok = mt::project::ReadProjectJson(document, kProjectFile, &project, &error, &outcome, kDecodeBudget);
  if (!ok) {
    Check(!error.empty(), "a refusal carries a message");
    Check(project.Name() == L"sentinel", "a refusal leaves the output alone");
    return 0;
  }
  Check(project.CheckInvariants(), "an accepted project keeps the model invariants");

  // Write, read, write: the second document equals the first.
  const std::string first = mt::project::ProjectToJson(project).Write(0);
  Json reread;
  Check(Json::Parse(first, &reread, nullptr), "the written document parses");
  mt::project::Project again;
  Check(mt::project::ReadProjectJson(reread, kProjectFile, &again, &error, nullptr, kDecodeBudget),
        "the written document reads back");
  Check(mt::project::ProjectToJson(again).Write(0) == first, "write, read, write gives the same document");
  return 0;
}
