#pragma once
// The graphics adapters of the machine in a platform-neutral form, and the
// rows of the adapter picker that the preferences show.
//
// The records are shaped for several platforms: the PCI location, DRM node,
// vendor and device ids and driver version are filled only where a platform
// has them; the algorithms honour them all the same. This platform has one
// adapter, the processor raster renderer, reported as Integrated, identified
// by its registry id, with unified memory whose working-set budget is a share
// of installed memory.
//
// Everything here is a pure function of its inputs except the permission for
// software adapters (an environment reading made once, and an atomic flag).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zk::gpu {

enum class AdapterKind : std::uint8_t { Discrete = 0, Integrated = 1, Software = 2 };

// "Discrete", "Integrated", "Software"; "Unknown" for other values.
const char* ToString(AdapterKind kind);

struct AdapterDescription {
  std::int32_t index = -1;                         // position in the enumeration
  std::string name;                                // UTF-8, as reported
  AdapterKind kind = static_cast<AdapterKind>(3);  // 3: no kind reported
  std::uint32_t vendorId = 0;
  std::uint32_t deviceId = 0;
  std::string driverVersion;
  std::uint64_t dedicatedMemory = 0;
  std::uint64_t sharedMemory = 0;
  std::uint64_t luid = 0;  // the adapter's identifier (the registry id here); 0: none
  std::uint32_t drmMajor = 0;
  std::uint32_t drmMinor = 0;
  std::int32_t pciBus = -1;
  std::int32_t pciDevice = -1;
  std::int32_t pciFunction = -1;
  std::uint32_t subsystemId = 0;
  std::uint32_t revision = 0;
  std::uint32_t preferenceCount = 0;  // raises the adapter's preference inside a row's group
  std::uint8_t flags = 0;             // unused here
};

// A PCI location is valid with bus 0..255, device 0..31 and function 0..7.
bool HasValidPciLocation(const AdapterDescription& adapter);

// What the application saves of a chosen adapter.
struct AdapterIdentity {
  std::uint64_t luid = 0;
  std::string name;
  std::uint32_t vendorId = 0;
  std::uint32_t deviceId = 0;
  std::uint32_t subsystemId = 0;
  std::uint32_t revision = 0;
  std::int32_t pciBus = -1;
  std::int32_t pciDevice = -1;
  std::int32_t pciFunction = -1;
};

struct AdapterPickerRow {
  std::uint64_t identity = 0;               // the primary adapter's luid
  std::vector<std::uint64_t> adapterLuids;  // every merged adapter, in group order
  std::wstring fullName;                    // as reported
  std::wstring displayName;                 // cleaned
  std::wstring label;                       // the row's text
  std::wstring detail;                      // several lines
  bool dedicated = false;
};

enum class VideoCodec : std::uint8_t {
  H264 = 0,
  Hevc8 = 1,
  Hevc10 = 2,
  Av1_8 = 3,
  Av1_10 = 4,
  Vp9_8 = 5,
  Vp9_10 = 6,
  Mpeg2 = 7,
  Vc1 = 8,
};

// "H264", "HEVC 8-bit", ... "VC-1"; "Unknown" for other values.
const char* ToString(VideoCodec codec);

struct GpuCapabilities {
  AdapterDescription adapter;
  std::uint32_t featureLevelMajor = 0;
  std::uint32_t featureLevelMinor = 0;
  std::uint32_t shaderModelMajor = 0;
  std::uint32_t shaderModelMinor = 0;
  std::uint32_t resourceBindingTier = 0;
  bool rootSignature11 = false;
  bool typedLoads = false;
  bool meshShaders = false;
  std::uint32_t waveLaneMin = 0;
  std::uint32_t waveLaneMax = 0;
  bool raytracing = false;
  bool samplerFeedback = false;
  std::uint32_t heapTier = 0;
  std::uint32_t tiledResourcesTier = 0;
  bool enhancedBarriers = false;
  std::uint32_t maxTextureDimension = 0;
  bool unifiedMemory = false;
  bool cacheCoherentUma = false;  // repeats unifiedMemory here
  bool isolatedMmu = false;
  std::vector<VideoCodec> decodeCodecs;
  std::vector<VideoCodec> encodeCodecs;
  std::uint64_t reserved = 0;
  bool systemRuntime = false;
  std::uint8_t flags[2] = {0, 0};

  bool SupportsDecode(VideoCodec codec) const;
  bool SupportsEncode(VideoCodec codec) const;
  // One line: name, kind, driver, feature level, shader model, binding tier, memory.
  std::string Summary() const;
  // Messages for each minimum the adapter misses; empty when it meets them.
  std::vector<std::string> UnmetRequirements() const;
};

struct RuntimeCreateInfo;
struct RuntimeCreateError;
class GpuRuntime;

class GpuPlatform {
 public:
  // Creates the runtime (GpuRuntime.h); empty, with `error` filled when given,
  // on failure.
  static std::shared_ptr<GpuRuntime> CreateRuntime(const RuntimeCreateInfo& info, RuntimeCreateError* error);
  // The adapters of this machine: the processor renderer.
  static std::vector<AdapterDescription> EnumerateAdapters();
  // Capabilities of the processor renderer.
  static GpuCapabilities DeviceCapabilities();
  // True when ZK_GPU_ALLOW_WARP begins with "1" (read once) or the flag is set.
  static bool SoftwareAdapterAllowed();
  static void SetSoftwareAdapterAllowed(bool allowed);
};

AdapterIdentity IdentityOf(const AdapterDescription& adapter);
// Index of the adapter the identity names, or −1. Software adapters never match.
int FindAdapter(const std::vector<AdapterDescription>& adapters, const AdapterIdentity& identity);
// The first adapter that is not Software, or −1; the other arguments have no effect.
int AutomaticAdapter(const std::vector<AdapterDescription>& adapters, std::span<const std::uint32_t> preferred,
                     AdapterKind kind);
// Rows with cleaned names, duplicates collapsed and alike names told apart.
std::vector<AdapterPickerRow> BuildAdapterPickerRows(const std::vector<AdapterDescription>& adapters);

// The name as the picker shows it: trademark marks removed, "NVIDIA GeForce "
// and "AMD Radeon " shortened, white space collapsed; the translated
// "Graphics Adapter" when nothing is left.
std::wstring CleanAdapterName(const std::string& name);

}  // namespace zk::gpu
