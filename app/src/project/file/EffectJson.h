#pragma once
// The typed values some effect parameters hold besides their curve, in the form the
// project file stores them: a reference parameter's {"reference", "referenceName",
// "referenceScope"}, a text parameter's {"text"} and a title-animation parameter's
// {"animation"}. Automation renders and sets such values through these two calls.
//
// Pure functions; any thread.

#include <string>

#include "framework/platform/Json.h"
#include "project/effects/Effect.h"

namespace mt::project {

// An object holding only the typed keys of the parameter: empty for number, choice and
// gradient parameters and for a title-animation parameter without an animation.
zk::platform::Json SerializeEffectDiscreteValue(const EffectParam& param);

// Reads the typed keys of `value` onto the parameter, keys it does not hold leaving
// their value. False without touching `error` for a null parameter or a value that is
// not an object; otherwise false with one of these sentences: "Effect text must be a
// string of at most 4096 bytes.", a refused reference id ("A effect reference has a
// negative id, which is not an id." and the like) or the title reader's message for a
// refused animation. On failure the parameter is unchanged.
bool DeserializeEffectDiscreteValue(const zk::platform::Json& value, EffectParam* param, std::string* error);

}  // namespace mt::project
