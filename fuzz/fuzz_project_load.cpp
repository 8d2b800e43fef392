// Feeds arbitrary bytes to the project reader (parse, then build a project from the
// document; no file is read or written) and checks what must hold for any input: no
// crash, no hang and no unbounded allocation (packed data is charged to a small decode
// budget), a refusal leaves the output alone with one message, and an accepted project
// writes a document that reads back to the same document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "project/Project.h"
#include "project/file/ProjectDocument.h"
#include "project/file/ProjectFile.h"

using zk::platform::Json;

namespace {

constexpr uint64_t kDecodeBudget = uint64_t{64} << 20;
const std::filesystem::path kProjectFile = "/nonexistent-vu-fuzz/Fuzz.montra";

void Check(bool condition) {
    if (!condition) std::abort();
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
        Check(!error.empty());
        Check(project.Name() == L"sentinel");
        return 0;
    }
    Check(project.CheckInvariants());

    // Write, read, write: the second document equals the first.
    const std::string first = mt::project::ProjectToJson(project).Write(0);
    Json reread;
    Check(Json::Parse(first, &reread, nullptr));
    mt::project::Project again;
    Check(mt::project::ReadProjectJson(reread, kProjectFile, &again, &error, nullptr, kDecodeBudget));
    Check(mt::project::ProjectToJson(again).Write(0) == first);
    return 0;
}
