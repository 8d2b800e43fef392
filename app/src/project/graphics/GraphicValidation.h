#pragma once
// The checks of graphic data. Each stops at the first fault, returns false and, when a
// message string is given, replaces it with one English sentence naming the fault; on
// success it returns true and leaves the message untouched. Nothing is repaired. Pure
// functions; any thread.

#include <string>
#include <string_view>

#include "framework/core/Curve.h"
#include "framework/core/Time.h"
#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::project {

// Not empty, and every byte an ASCII letter, digit, underscore, hyphen or full stop.
bool ValidId(std::string_view id) noexcept;

// The constant and every number of every key (value and handles) are finite, and the key
// times strictly increase.
bool IsFiniteCurve(const zk::Curve& curve) noexcept;

// A finite curve whose constant (without keys) or every key value (with keys) lies in
// [low, high].
bool CurveInRange(const zk::Curve& curve, double low, double high) noexcept;

// Source times unset or >= 0, out after in when both are set, a set time only with a
// media id; number, colour and point curves finite; the sound empty or a valid id.
bool ValidParameterValue(const GraphicParameterValue& value) noexcept;

// One of the 23 numeric property paths a number or choice binding may write.
bool IsNumberProperty(std::string_view path) noexcept;

// No frame rate (numerator 0 over a positive denominator), or a reduced rate of at most
// 1000 frames a second whose frame is a whole number of ticks.
bool ValidFrameRate(zk::Rational rate) noexcept;

// The instance names the definition, keeps its sync offset within 24 hours, and
// overrides each parameter at most once with a valid value of its type and range.
bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* message = nullptr);

// The binding names an existing parameter and node and writes a property that the
// parameter's type and the node's kind accept.
bool ValidateGraphicBinding(const GraphicDefinition& definition, const GraphicParameterBinding& binding,
                            std::string* message = nullptr);

// The whole definition: identity, canvas, timing, fonts, parameters, sound cues, nodes and
// their structure, transform hierarchy, frame rate, stage colour, labels, authoring state
// and bindings, in that order.
bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* message = nullptr);

}  // namespace mt::project
