#include "project/exporting/XmpSidecar.h"

#include "framework/core/Unicode.h"
#include "framework/core/XmlText.h"
#include "framework/platform/DurableFile.h"
#include "project/exporting/OutputPaths.h"

#include <cwctype>
#include <fstream>

namespace mt::project {
namespace {

// The namespaces the published standards fix.
constexpr const char* kXmpMetaNamespace = "adobe:ns:meta/";
constexpr const char* kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
constexpr const char* kXmpBasicNamespace = "http://ns.adobe.com/xap/1.0/";

void AppendAlternative(std::string& out, const char* name, const std::wstring& text) {
  out += "   <dc:";
  out += name;
  out += "><rdf:Alt><rdf:li xml:lang=\"x-default\">";
  out += EscapeXml(text);
  out += "</rdf:li></rdf:Alt></dc:";
  out += name;
  out += ">\n";
}

void AppendSequence(std::string& out, const char* name, const std::wstring& text) {
  out += "   <dc:";
  out += name;
  out += "><rdf:Seq><rdf:li>";
  out += EscapeXml(text);
  out += "</rdf:li></rdf:Seq></dc:";
  out += name;
  out += ">\n";
}

std::wstring Trimmed(const std::wstring& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::iswspace(static_cast<wint_t>(text[begin]))) ++begin;
  while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

void AppendKeywords(std::string& out, const std::wstring& keywords) {
  out += "   <dc:subject><rdf:Bag>";
  std::wstring piece;
  const auto flush = [&] {
    const std::wstring keyword = Trimmed(piece);
    piece.clear();
    if (keyword.empty()) return;
    out += "<rdf:li>";
    out += EscapeXml(keyword);
    out += "</rdf:li>";
  };
  for (wchar_t c : keywords) {
    if (c == L',' || c == L';') {
      flush();
    } else {
      piece.push_back(c);
    }
  }
  flush();
  out += "</rdf:Bag></dc:subject>\n";
}

}  // namespace

std::string EscapeXml(const std::wstring& text) {
  return zk::EscapeXml(zk::ToUtf8(text));
}

std::string BuildXmpSidecar(const ExportMetadata& metadata) {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  out += "<x:xmpmeta xmlns:x=\"";
  out += kXmpMetaNamespace;
  out += "\" x:xmptk=\"Vedir Udedez\">\n";
  out += " <rdf:RDF xmlns:rdf=\"";
  out += kRdfNamespace;
  out += "\">\n";
  out += "  <rdf:Description rdf:about=\"\" xmlns:dc=\"";
  out += kDublinCoreNamespace;
  out += "\" xmlns:xmp=\"";
  out += kXmpBasicNamespace;
  out += "\" xmp:CreatorTool=\"Vedir Udedez\">\n";
  if (!metadata.title.empty()) AppendAlternative(out, "title", metadata.title);
  if (!metadata.creator.empty()) AppendSequence(out, "creator", metadata.creator);
  if (!metadata.description.empty()) AppendAlternative(out, "description", metadata.description);
  if (!metadata.rights.empty()) AppendAlternative(out, "rights", metadata.rights);
  if (!metadata.date.empty()) AppendSequence(out, "date", metadata.date);
  if (!metadata.keywords.empty()) AppendKeywords(out, metadata.keywords);
  out += "  </rdf:Description>\n";
  out += " </rdf:RDF>\n";
  out += "</x:xmpmeta>\n";
  out += "<?xpacket end=\"w\"?>\n";
  return out;
}

bool WriteXmpSidecar(const std::filesystem::path& outputPath, const ExportMetadata& metadata) {
  const std::string text = BuildXmpSidecar(metadata);
  return zk::platform::CreateFileAtomically(MetadataSidecarPath(outputPath), [&](const std::filesystem::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return out.good();
  });
}

}  // namespace mt::project
