#include "project/exporting/ColorTokens.h"

#include <string_view>

#include "framework/core/EnumKeys.h"

namespace mt::project {

namespace {

// Written tokens first, in value order, then the aliases a parser also accepts.
constexpr zk::EnumKey<ColorMatrix> kMatrixTokens[] = {
    {ColorMatrix::Auto, "auto"},       {ColorMatrix::Rgb, "rgb"},       {ColorMatrix::Bt601, "bt601"},
    {ColorMatrix::Bt709, "bt709"},     {ColorMatrix::Bt2020, "bt2020"}, {ColorMatrix::Bt601, "601"},
    {ColorMatrix::Bt601, "smpte170m"}, {ColorMatrix::Bt709, "709"},     {ColorMatrix::Bt2020, "2020"},
    {ColorMatrix::Bt2020, "bt2020nc"},
};
constexpr zk::EnumKey<ColorMatrix, wchar_t> kMatrixLabels[] = {
    {ColorMatrix::Auto, L"Auto"},      {ColorMatrix::Rgb, L"RGB"},          {ColorMatrix::Bt601, L"Rec. 601"},
    {ColorMatrix::Bt709, L"Rec. 709"}, {ColorMatrix::Bt2020, L"Rec. 2020"},
};

constexpr zk::EnumKey<ColorRange> kRangeTokens[] = {
    {ColorRange::Auto, "auto"},  {ColorRange::Limited, "limited"}, {ColorRange::Full, "full"},
    {ColorRange::Limited, "tv"}, {ColorRange::Limited, "mpeg"},    {ColorRange::Full, "pc"},
    {ColorRange::Full, "jpeg"},
};
constexpr zk::EnumKey<ColorRange, wchar_t> kRangeLabels[] = {
    {ColorRange::Auto, L"Auto"}, {ColorRange::Limited, L"Limited"}, {ColorRange::Full, L"Full"}};

constexpr zk::EnumKey<ColorTransfer> kTransferTokens[] = {
    {ColorTransfer::Auto, "auto"},       {ColorTransfer::Srgb, "srgb"},     {ColorTransfer::Bt1886, "bt1886"},
    {ColorTransfer::Gamma22, "gamma22"}, {ColorTransfer::Linear, "linear"}, {ColorTransfer::Pq, "pq"},
    {ColorTransfer::Hlg, "hlg"},         {ColorTransfer::Bt1886, "1886"},   {ColorTransfer::Bt1886, "bt709"},
    {ColorTransfer::Gamma22, "2.2"},     {ColorTransfer::Pq, "smpte2084"},  {ColorTransfer::Hlg, "arib-std-b67"},
};
constexpr zk::EnumKey<ColorTransfer, wchar_t> kTransferLabels[] = {
    {ColorTransfer::Auto, L"Auto"},         {ColorTransfer::Srgb, L"sRGB"},     {ColorTransfer::Bt1886, L"Rec. 1886"},
    {ColorTransfer::Gamma22, L"Gamma 2.2"}, {ColorTransfer::Linear, L"Linear"}, {ColorTransfer::Pq, L"PQ"},
    {ColorTransfer::Hlg, L"HLG"},
};

constexpr zk::EnumKey<ColorPrimaries> kPrimariesTokens[] = {
    {ColorPrimaries::Auto, "auto"},       {ColorPrimaries::Bt601, "bt601"}, {ColorPrimaries::Bt709, "bt709"},
    {ColorPrimaries::Bt2020, "bt2020"},   {ColorPrimaries::DciP3, "dcip3"}, {ColorPrimaries::Bt601, "601"},
    {ColorPrimaries::Bt601, "smpte170m"}, {ColorPrimaries::Bt709, "709"},   {ColorPrimaries::Bt709, "srgb"},
    {ColorPrimaries::Bt2020, "2020"},     {ColorPrimaries::DciP3, "p3"},    {ColorPrimaries::DciP3, "display-p3"},
};
constexpr zk::EnumKey<ColorPrimaries, wchar_t> kPrimariesLabels[] = {
    {ColorPrimaries::Auto, L"Auto"},        {ColorPrimaries::Bt601, L"Rec. 601"}, {ColorPrimaries::Bt709, L"Rec. 709"},
    {ColorPrimaries::Bt2020, L"Rec. 2020"}, {ColorPrimaries::DciP3, L"DCI-P3"},
};

template <class E, std::size_t N>
bool Parse(const zk::EnumKey<E> (&table)[N], const char* text, E& out) {
  return text != nullptr && zk::FromKey(table, std::string_view(text), &out);
}

}  // namespace

const wchar_t* ColorMatrixLabel(ColorMatrix value) {
  return zk::KeyOf(kMatrixLabels, value, L"Auto");
}
const wchar_t* ColorRangeLabel(ColorRange value) {
  return zk::KeyOf(kRangeLabels, value, L"Auto");
}
const wchar_t* ColorTransferLabel(ColorTransfer value) {
  return zk::KeyOf(kTransferLabels, value, L"Auto");
}
const wchar_t* ColorPrimariesLabel(ColorPrimaries value) {
  return zk::KeyOf(kPrimariesLabels, value, L"Auto");
}

const char* ColorMatrixToken(ColorMatrix value) {
  return zk::KeyOf(kMatrixTokens, value, "auto");
}
const char* ColorRangeToken(ColorRange value) {
  return zk::KeyOf(kRangeTokens, value, "auto");
}
const char* ColorTransferToken(ColorTransfer value) {
  return zk::KeyOf(kTransferTokens, value, "auto");
}
const char* ColorPrimariesToken(ColorPrimaries value) {
  return zk::KeyOf(kPrimariesTokens, value, "auto");
}

bool ParseColorMatrix(const char* text, ColorMatrix& out) {
  return Parse(kMatrixTokens, text, out);
}
bool ParseColorRange(const char* text, ColorRange& out) {
  return Parse(kRangeTokens, text, out);
}
bool ParseColorTransfer(const char* text, ColorTransfer& out) {
  return Parse(kTransferTokens, text, out);
}
bool ParseColorPrimaries(const char* text, ColorPrimaries& out) {
  return Parse(kPrimariesTokens, text, out);
}

}  // namespace mt::project
