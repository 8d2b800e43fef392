#pragma once
// The parameter table of the Analog Finish effect (type 172): one row per
// parameter, in the effect's list order. MakeEffect turns each row into one
// parameter; the renderer reads the rows to clamp and pass values to their
// film slots; the inspector groups the rows into sections. Constant data.

#include <cstdint>

namespace mt::project {

struct FilmParamSpec {
  const wchar_t* name;  // the parameter's name in the effect
  std::int32_t id;      // the film slot: 0..22 in row order, 94 for "Mix"
  std::int32_t group;   // inspector section: 0 process, 1 colour, 2 texture, 3 mix
  double defaultValue;  // for a choice row, the index of its default entry
  double minimum;
  double maximum;
  double step;
};

inline constexpr int kFilmParamCount = 24;
extern const FilmParamSpec kFilmParams[kFilmParamCount];

}  // namespace mt::project
