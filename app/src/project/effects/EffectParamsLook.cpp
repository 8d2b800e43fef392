// Default list of the Look effect: one Number per row of the look parameter
// table, in table order. The order is part of the contract: the inspector's
// rows and preset matching follow it. Every default is the row's identity
// value except the section switches, which start on.
#include "framework/look/LookParams.h"
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList Look() {
  ParamList list;
  list.reserve(zk::look::kLookParams.size());
  for (const zk::look::LookParam& row : zk::look::kLookParams) {
    ParamRow param = Number(row.name, row.defaultValue, row.minimum, row.maximum, row.step);
    param.percent = row.percent;
    param.angle = row.degrees;
    param.boolean = row.boolean;
    param.hue = row.hue;
    list.push_back(std::move(param));
  }
  return list;
}

}  // namespace mt::project::effect_params
