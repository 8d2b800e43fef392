#pragma once
// Builders of the argument schemas tools declare. They emit only the keywords
// ValidateToolArguments honours (besides "description"), so what a client
// reads in tools/list is exactly what a call is checked against: every object
// schema closes its property list, every numeric schema has a lower bound.
// An absent maximum and an empty description are left out.

#include "framework/platform/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk::automation {

zk::platform::Json EmptyObjectSchema();
zk::platform::Json IntegerSchema(std::int64_t minimum, std::optional<std::int64_t> maximum, std::string description);
zk::platform::Json NumberSchema(double minimum, std::optional<double> maximum, std::string description);
zk::platform::Json StringSchema(std::string description);
zk::platform::Json BooleanSchema(std::string description);
zk::platform::Json EnumSchema(std::vector<std::string> values, std::string description);
zk::platform::Json ArraySchema(zk::platform::Json items, std::int64_t min_items, std::optional<std::int64_t> max_items,
                               bool unique_items, std::string description);
// `properties` maps each argument name to its schema; "required" only when names are given.
zk::platform::Json ObjectSchema(zk::platform::Json properties, std::vector<std::string> required);

}  // namespace zk::automation
