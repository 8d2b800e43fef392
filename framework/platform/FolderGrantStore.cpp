#include "platform/FolderGrantStore.h"

#include "core/AppInfo.h"
#include "core/Base64.h"
#include "platform/DurableFile.h"

#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

std::string ExpectedHeader()
{
    return GetAppInfo().folderGrantKey + "\t1";
}

void DropCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

std::optional<FolderGrant> ParseGrantLine(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != 3 || (fields[0] != "W" && fields[0] != "R"))
        return std::nullopt;
    std::vector<std::uint8_t> pathBytes;
    FolderGrant grant;
    if (!DecodeBase64(fields[1], pathBytes) || !DecodeBase64(fields[2], grant.bookmark) || pathBytes.empty())
        return std::nullopt;
    grant.path = fs::path(std::string(pathBytes.begin(), pathBytes.end()));
    grant.mode = fields[0] == "W" ? FolderAccessMode::ReadWrite : FolderAccessMode::ReadOnly;
    return grant;
}

std::string GrantLine(const FolderGrant& grant)
{
    const std::string& path = grant.path.native();
    std::string line = grant.mode == FolderAccessMode::ReadWrite ? "W" : "R";
    line += '\t';
    line += EncodeBase64(path.data(), path.size());
    line += '\t';
    line += EncodeBase64(grant.bookmark.data(), grant.bookmark.size());
    line += '\n';
    return line;
}

} // namespace

bool FolderGrantStore::SamePath(const fs::path& a, const fs::path& b)
{
    std::error_code ecA;
    std::error_code ecB;
    const fs::file_status statusA = fs::status(a, ecA);
    const fs::file_status statusB = fs::status(b, ecB);
    if (!ecA && !ecB && fs::exists(statusA) && fs::exists(statusB)) {
        std::error_code ec;
        const bool same = fs::equivalent(a, b, ec);
        if (!ec)
            return same;
    }
    return a.lexically_normal() == b.lexically_normal();
}

bool FolderGrantStore::LoadFrom(const fs::path& file)
{
    grants.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open())
        return file == path;
    std::string line;
    if (!std::getline(in, line))
        return false;
    DropCarriageReturn(line);
    if (line != ExpectedHeader())
        return false;
    while (std::getline(in, line)) {
        DropCarriageReturn(line);
        if (auto grant = ParseGrantLine(line))
            grants.push_back(std::move(*grant));
    }
    return in.eof() && !in.bad();
}

bool FolderGrantStore::Load(const fs::path& file)
{
    path = file;
    loadedFromBackup = false;
    if (LoadFrom(file))
        return true;
    if (LoadFrom(PathWithSuffix(file, L".bak"))) {
        loadedFromBackup = true;
        (void)Save();
        return true;
    }
    grants.clear();
    return false;
}

bool FolderGrantStore::Save()
{
    if (path.empty())
        return false;
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            return false;
    }
    const fs::path staging = PathWithSuffix(path, L".tmp");
    bool ok = false;
    {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            return false;
        out << ExpectedHeader() << '\n';
        for (const FolderGrant& grant : grants)
            out << GrantLine(grant);
        out.flush();
        ok = out.good();
    }
    if (!ok) {
        RemoveFile(staging);
        return false;
    }
    return CommitFile(staging, path, PathWithSuffix(path, L".bak"));
}

const FolderGrant* FolderGrantStore::Find(const fs::path& grantPath) const
{
    for (const FolderGrant& grant : grants)
        if (SamePath(grant.path, grantPath))
            return &grant;
    return nullptr;
}

bool FolderGrantStore::Upsert(const FolderGrant& grant)
{
    std::vector<FolderGrant> before = grants;
    bool replaced = false;
    for (FolderGrant& existing : grants) {
        if (SamePath(existing.path, grant.path)) {
            existing = grant;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        grants.push_back(grant);
    if (Save())
        return true;
    grants = std::move(before);
    return false;
}

bool FolderGrantStore::Remove(const fs::path& grantPath)
{
    std::vector<FolderGrant> before = grants;
    std::erase_if(grants, [&](const FolderGrant& grant) { return SamePath(grant.path, grantPath); });
    if (grants.size() == before.size())
        return true;
    if (Save())
        return true;
    grants = std::move(before);
    return false;
}

} // namespace zk::platform
