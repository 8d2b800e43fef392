#pragma once
// The small enumerations that describe a picture's colour signal, each in its
// three forms: the value (the codes a ColorInfo holds), the label people see,
// and the token written into files and automation replies, with parsers that
// also accept the common aliases ("tv" for limited range, "smpte2084" for PQ).
//
// "bt709" names Rec. 709 primaries or matrix when parsed as those, and the
// Rec. 1886 curve when parsed as a transfer; "srgb" is the sRGB curve as a
// transfer and Rec. 709 primaries as primaries.
//
// Parsers compare exactly (case-sensitive, no trimming); a null or unknown
// text returns false and leaves the output untouched. Values outside a table
// are labelled "Auto" and written "auto". Pure; any thread; static text.

#include <cstdint>

namespace mt::project {

enum class ColorMatrix : std::int32_t { Auto = 0, Rgb = 1, Bt601 = 2, Bt709 = 3, Bt2020 = 4 };
enum class ColorRange : std::int32_t { Auto = 0, Limited = 1, Full = 2 };
enum class ColorTransfer : std::int32_t { Auto = 0, Srgb = 1, Bt1886 = 2, Gamma22 = 3, Linear = 4, Pq = 5, Hlg = 6 };
enum class ColorPrimaries : std::int32_t { Auto = 0, Bt601 = 1, Bt709 = 2, Bt2020 = 3, DciP3 = 4 };

const wchar_t* ColorMatrixLabel(ColorMatrix value);
const wchar_t* ColorRangeLabel(ColorRange value);
const wchar_t* ColorTransferLabel(ColorTransfer value);
const wchar_t* ColorPrimariesLabel(ColorPrimaries value);

const char* ColorMatrixToken(ColorMatrix value);
const char* ColorRangeToken(ColorRange value);
const char* ColorTransferToken(ColorTransfer value);
const char* ColorPrimariesToken(ColorPrimaries value);

bool ParseColorMatrix(const char* text, ColorMatrix& out);
bool ParseColorRange(const char* text, ColorRange& out);
bool ParseColorTransfer(const char* text, ColorTransfer& out);
bool ParseColorPrimaries(const char* text, ColorPrimaries& out);

}  // namespace mt::project
