#pragma once
// The colour and rectangle values shared by the UI, the project model and the
// recording side. Plain values, safe on any thread.

namespace zk {

// Red, green, blue and alpha, nominally 0..1; alpha 1 is opaque.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

// A rectangle: origin and size, in the units of whoever holds it.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace zk
