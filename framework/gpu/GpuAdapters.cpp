#include "framework/gpu/GpuAdapters.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "framework/core/ByteSize.h"
#include "framework/core/Unicode.h"
#include "framework/text/Localization.h"
#include "framework/ui/render/device/CommandQueue.h"

namespace zk::gpu {
namespace {

std::atomic<bool> g_softwareAllowed{false};

std::string Hex(const char* format, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0) {
  char text[64];
  std::snprintf(text, sizeof(text), format, static_cast<unsigned long long>(a), static_cast<unsigned long long>(b),
                static_cast<unsigned long long>(c));
  return text;
}

std::string PciText(const AdapterDescription& a) {
  char text[32];
  std::snprintf(text, sizeof(text), "%02X:%02X.%X", static_cast<unsigned>(a.pciBus), static_cast<unsigned>(a.pciDevice),
                static_cast<unsigned>(a.pciFunction));
  return text;
}

std::string FormatDrm(const AdapterDescription& a) {
  if (a.drmMajor == 0) return {};
  return std::to_string(a.drmMajor) + ":" + std::to_string(a.drmMinor);
}

// Vendor and device equal; subsystem and revision equal wherever both are known.
bool IdsAgree(std::uint32_t vendor, std::uint32_t device, std::uint32_t subsystem, std::uint32_t revision,
              const AdapterDescription& a) {
  if (vendor != a.vendorId || device != a.deviceId) return false;
  if (subsystem != 0 && a.subsystemId != 0 && subsystem != a.subsystemId) return false;
  if (revision != 0 && a.revision != 0 && revision != a.revision) return false;
  return true;
}

bool IdentityPciValid(const AdapterIdentity& id) {
  AdapterDescription probe;
  probe.pciBus = id.pciBus;
  probe.pciDevice = id.pciDevice;
  probe.pciFunction = id.pciFunction;
  return HasValidPciLocation(probe);
}

bool SameLocation(const AdapterIdentity& id, const AdapterDescription& a) {
  return id.pciBus == a.pciBus && id.pciDevice == a.pciDevice && id.pciFunction == a.pciFunction;
}

std::uint64_t MemoryOf(const AdapterDescription& a) {
  return a.dedicatedMemory + (a.kind != AdapterKind::Discrete ? a.sharedMemory : 0);
}

void ReplaceAll(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

}  // namespace

const char* ToString(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::Discrete:
      return "Discrete";
    case AdapterKind::Integrated:
      return "Integrated";
    case AdapterKind::Software:
      return "Software";
  }
  return "Unknown";
}

const char* ToString(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::H264:
      return "H264";
    case VideoCodec::Hevc8:
      return "HEVC 8-bit";
    case VideoCodec::Hevc10:
      return "HEVC 10-bit";
    case VideoCodec::Av1_8:
      return "AV1 8-bit";
    case VideoCodec::Av1_10:
      return "AV1 10-bit";
    case VideoCodec::Vp9_8:
      return "VP9 8-bit";
    case VideoCodec::Vp9_10:
      return "VP9 10-bit";
    case VideoCodec::Mpeg2:
      return "MPEG-2";
    case VideoCodec::Vc1:
      return "VC-1";
  }
  return "Unknown";
}

bool HasValidPciLocation(const AdapterDescription& a) {
  return static_cast<std::uint32_t>(a.pciBus) <= 255 && static_cast<std::uint32_t>(a.pciDevice) <= 31 &&
         static_cast<std::uint32_t>(a.pciFunction) <= 7;
}

bool GpuCapabilities::SupportsDecode(VideoCodec codec) const {
  return std::find(decodeCodecs.begin(), decodeCodecs.end(), codec) != decodeCodecs.end();
}

bool GpuCapabilities::SupportsEncode(VideoCodec codec) const {
  return std::find(encodeCodecs.begin(), encodeCodecs.end(), codec) != encodeCodecs.end();
}

std::string GpuCapabilities::Summary() const {
  std::string text = adapter.name + " (" + ToString(adapter.kind) + "), driver " +
                     (adapter.driverVersion.empty() ? std::string("unknown") : adapter.driverVersion);
  text += ", FL " + std::to_string(featureLevelMajor) + "_" + std::to_string(featureLevelMinor);
  text += ", SM " + std::to_string(shaderModelMajor) + "." + std::to_string(shaderModelMinor);
  text += ", binding tier " + std::to_string(resourceBindingTier);
  if (unifiedMemory) text += ", UMA";
  if (systemRuntime) text += ", built-in raster runtime";
  return text;
}

std::vector<std::string> GpuCapabilities::UnmetRequirements() const {
  std::vector<std::string> unmet;
  if (featureLevelMajor <= 11) {
    unmet.push_back("Feature level 12_0 is required; this adapter reports " + std::to_string(featureLevelMajor) + "_" +
                    std::to_string(featureLevelMinor) + ".");
  }
  if (shaderModelMajor < 6 || (shaderModelMajor == 6 && shaderModelMinor <= 5)) {
    unmet.push_back("Shader Model 6.6 is required; this adapter reports " + std::to_string(shaderModelMajor) + "." +
                    std::to_string(shaderModelMinor) + ".");
  }
  if (resourceBindingTier <= 1) {
    unmet.push_back("Resource Binding Tier 2 is required; this adapter reports tier " +
                    std::to_string(resourceBindingTier) + ".");
  }
  if (!rootSignature11) unmet.push_back("Root Signature 1.1 is required and is not supported.");
  return unmet;
}

GpuCapabilities GpuPlatform::DeviceCapabilities() {
  GpuCapabilities caps;
  const std::shared_ptr<ui::GpuDevice> device = ui::GpuDevice::SystemDefault();
  caps.adapter.index = 0;
  caps.adapter.name = device->Name();
  caps.adapter.kind = AdapterKind::Integrated;
  caps.adapter.luid = device->RegistryId();
  caps.unifiedMemory = device->HasUnifiedMemory();
  caps.cacheCoherentUma = caps.unifiedMemory;
  (caps.unifiedMemory ? caps.adapter.sharedMemory : caps.adapter.dedicatedMemory) =
      device->RecommendedMaxWorkingSetSize();
  // The raster renderer draws everything the interface and the media pipeline ask of it.
  caps.featureLevelMajor = 12;
  caps.featureLevelMinor = 0;
  caps.shaderModelMajor = 6;
  caps.shaderModelMinor = 6;
  caps.resourceBindingTier = 3;
  caps.rootSignature11 = true;
  caps.typedLoads = true;
  caps.meshShaders = false;
  caps.heapTier = 2;
  caps.maxTextureDimension = device->MaxTextureDimension();
  caps.isolatedMmu = false;
  caps.systemRuntime = true;
  return caps;
}

std::vector<AdapterDescription> GpuPlatform::EnumerateAdapters() {
  if (!ui::GpuDevice::SystemDefault()) return {};
  return {DeviceCapabilities().adapter};
}

bool GpuPlatform::SoftwareAdapterAllowed() {
  static const bool fromEnvironment = [] {
    const char* value = std::getenv("ZK_GPU_ALLOW_WARP");
    return value != nullptr && value[0] == '1';
  }();
  return fromEnvironment || g_softwareAllowed.load(std::memory_order_acquire);
}

void GpuPlatform::SetSoftwareAdapterAllowed(bool allowed) {
  g_softwareAllowed.store(allowed, std::memory_order_release);
}

AdapterIdentity IdentityOf(const AdapterDescription& a) {
  AdapterIdentity id;
  id.luid = a.luid;
  id.name = a.name;
  id.vendorId = a.vendorId;
  id.deviceId = a.deviceId;
  id.subsystemId = a.subsystemId;
  id.revision = a.revision;
  if (HasValidPciLocation(a)) {
    id.pciBus = a.pciBus;
    id.pciDevice = a.pciDevice;
    id.pciFunction = a.pciFunction;
  }
  return id;
}

int FindAdapter(const std::vector<AdapterDescription>& adapters, const AdapterIdentity& id) {
  const bool hasIds = id.vendorId != 0 || id.deviceId != 0;
  const auto eligible = [](const AdapterDescription& a) { return a.kind != AdapterKind::Software; };
  if (id.luid != 0) {
    int found = -1;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      if (eligible(adapters[i]) && adapters[i].luid == id.luid) {
        found = static_cast<int>(i);
        break;
      }
    }
    if (!hasIds && id.name.empty()) return found;
    if (found >= 0) {
      const AdapterDescription& a = adapters[static_cast<std::size_t>(found)];
      const bool confirmed =
          hasIds ? IdsAgree(id.vendorId, id.deviceId, id.subsystemId, id.revision, a) : id.name == a.name;
      const bool bothValidAndDifferent = IdentityPciValid(id) && HasValidPciLocation(a) && !SameLocation(id, a);
      if (confirmed && !bothValidAndDifferent) return found;
    }
  }
  const auto search = [&](auto matches) {
    int first = -1;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      const AdapterDescription& a = adapters[i];
      if (!eligible(a) || !matches(a)) continue;
      if (IdentityPciValid(id) && HasValidPciLocation(a) && SameLocation(id, a)) return static_cast<int>(i);
      if (first < 0) first = static_cast<int>(i);
    }
    return first;
  };
  if (hasIds) {
    return search([&](const AdapterDescription& a) {
      return IdsAgree(id.vendorId, id.deviceId, id.subsystemId, id.revision, a);
    });
  }
  if (!id.name.empty()) return search([&](const AdapterDescription& a) { return a.name == id.name; });
  return -1;
}

int AutomaticAdapter(const std::vector<AdapterDescription>& adapters, std::span<const std::uint32_t>, AdapterKind) {
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    if (adapters[i].kind != AdapterKind::Software) return static_cast<int>(i);
  }
  return -1;
}

std::wstring CleanAdapterName(const std::string& name) {
  std::string text = name;
  for (std::string_view mark : {"(R)", "(TM)", "\xC2\xAE", "\xE2\x84\xA2"}) ReplaceAll(text, mark);
  if (text.rfind("NVIDIA GeForce ", 0) == 0) {
    text = "NVIDIA " + text.substr(15);
  } else if (text.rfind("AMD Radeon ", 0) == 0) {
    text = "AMD " + text.substr(11);
  }
  std::string collapsed;
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      space = !collapsed.empty();
      continue;
    }
    if (space) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  if (collapsed.empty()) return text::TranslateUiText(L"Graphics Adapter");
  return ToWide(collapsed);
}

std::vector<AdapterPickerRow> BuildAdapterPickerRows(const std::vector<AdapterDescription>& adapters) {
  std::vector<const AdapterDescription*> candidates;
  for (const AdapterDescription& a : adapters) {
    if (a.kind != AdapterKind::Software && a.luid != 0) candidates.push_back(&a);
  }
  std::vector<std::vector<const AdapterDescription*>> groups;
  for (const AdapterDescription* a : candidates) {
    if (!HasValidPciLocation(*a)) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
      const AdapterDescription& f = *g.front();
      return f.vendorId == a->vendorId && f.deviceId == a->deviceId && f.pciBus == a->pciBus &&
             f.pciDevice == a->pciDevice && f.pciFunction == a->pciFunction;
    });
    if (it != groups.end()) {
      it->push_back(a);
    } else {
      groups.push_back({a});
    }
  }
  for (const AdapterDescription* a : candidates) {
    if (HasValidPciLocation(*a)) continue;
    std::vector<std::size_t> qualifying;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const bool located = std::any_of(groups[g].begin(), groups[g].end(),
                                       [](const AdapterDescription* m) { return HasValidPciLocation(*m); });
      const AdapterDescription& f = *groups[g].front();
      if (located && f.vendorId == a->vendorId && f.deviceId == a->deviceId &&
          f.dedicatedMemory == a->dedicatedMemory && f.name == a->name) {
        qualifying.push_back(g);
      }
    }
    if (qualifying.size() == 1) {
      groups[qualifying[0]].push_back(a);
    } else {
      groups.push_back({a});
    }
  }

  std::vector<AdapterPickerRow> rows;
  std::vector<const AdapterDescription*> primaries;
  for (const auto& group : groups) {
    const auto score = [](const AdapterDescription& a) {
      return (HasValidPciLocation(a) ? 8u : 0u) + (a.preferenceCount != 0 ? 4u : 0u) + (a.drmMajor != 0 ? 2u : 0u) +
             std::min<std::uint32_t>(a.preferenceCount, 8);
    };
    const AdapterDescription* primary = group.front();
    for (const AdapterDescription* m : group) {
      if (score(*m) > score(*primary)) primary = m;
    }
    AdapterPickerRow row;
    row.identity = primary->luid;
    for (const AdapterDescription* m : group) row.adapterLuids.push_back(m->luid);
    row.fullName = ToWide(primary->name);
    row.displayName = CleanAdapterName(primary->name);
    row.label = row.displayName;
    row.dedicated = primary->kind == AdapterKind::Discrete;
    std::wstring detail = row.fullName;
    const std::wstring kindText = primary->kind == AdapterKind::Discrete     ? text::TranslateUiText(L"Dedicated")
                                  : primary->kind == AdapterKind::Integrated ? text::TranslateUiText(L"Integrated")
                                                                             : std::wstring();
    const std::uint64_t memory = MemoryOf(*primary);
    const std::wstring memoryText = memory != 0 ? ToWide(FormatByteSizeUtf8(memory, 0)) : std::wstring();
    if (!kindText.empty() || !memoryText.empty()) {
      detail += L"\n" + kindText + (!kindText.empty() && !memoryText.empty() ? L", " : L"") + memoryText;
    }
    if (HasValidPciLocation(*primary)) detail += L"\n" + text::FormatUiText(L"PCI {0}", {ToWide(PciText(*primary))});
    if (!FormatDrm(*primary).empty()) detail += L"\n" + text::FormatUiText(L"DRM {0}", {ToWide(FormatDrm(*primary))});
    if (primary->luid != 0) {
      detail +=
          L"\n" + text::FormatUiText(L"ID {0}",
                                     {ToWide(Hex("%08llX-%08llX", primary->luid >> 32, primary->luid & 0xFFFFFFFFu))});
    }
    if (!primary->driverVersion.empty()) {
      detail += L"\n" + text::FormatUiText(L"Driver {0}", {ToWide(primary->driverVersion)});
    }
    row.detail = detail;
    rows.push_back(std::move(row));
    primaries.push_back(primary);
  }

  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::size_t> alike;
    for (std::size_t j = 0; j < rows.size(); ++j) {
      if (rows[j].displayName == rows[i].displayName) alike.push_back(j);
    }
    if (alike.size() > 1) {
      for (int width : {4, 8, 16}) {
        for (const std::size_t j : alike) {
          const AdapterDescription& p = *primaries[j];
          std::string tag;
          if (HasValidPciLocation(p)) {
            tag = PciText(p);
          } else if (!FormatDrm(p).empty()) {
            tag = FormatDrm(p);
          } else {
            const std::uint64_t low = width >= 16 ? p.luid : p.luid & ((1ull << (4 * width)) - 1);
            char digits[32];
            std::snprintf(digits, sizeof(digits), "%0*llX", width, static_cast<unsigned long long>(low));
            tag = ToUtf8(text::TranslateUiText(L"ID")) + " " + digits;
          }
          rows[j].label = rows[j].displayName + L" (" + ToWide(tag) + L")";
        }
        bool distinct = true;
        for (const std::size_t a : alike) {
          for (const std::size_t b : alike) distinct = distinct && (a == b || rows[a].label != rows[b].label);
        }
        if (distinct) break;
      }
      continue;
    }
    const AdapterDescription& p = *primaries[i];
    std::wstring suffix = p.kind == AdapterKind::Discrete     ? text::TranslateUiText(L"Ded.")
                          : p.kind == AdapterKind::Integrated ? text::TranslateUiText(L"Int.")
                                                              : std::wstring();
    const std::uint64_t memory = MemoryOf(p);
    if (memory != 0) suffix += (suffix.empty() ? L"" : L", ") + ToWide(FormatByteSizeUtf8(memory, 0));
    if (!suffix.empty()) rows[i].label = rows[i].displayName + L" (" + suffix + L")";
  }
  return rows;
}

}  // namespace zk::gpu
