#pragma once

// The title's marquee: once a second the title and its shadow jump 40 pixels to the left; once the
// title has left the strip completely, it comes back from the strip's right edge, the shadow two
// pixels to its right.
namespace Marquee {

inline constexpr int intervalMs = 1000;
inline constexpr int step = 40;
inline constexpr int shadowOffset = 2;
inline constexpr int titleStart = 1; // the title's left edge when the window opens

// The title's left edge after one tick, for a title `titleWidth` pixels wide in a strip
// `stripWidth` pixels wide. The shadow's is this plus shadowOffset.
constexpr int nextLeft(int left, int titleWidth, int stripWidth)
{
    return left < -titleWidth ? stripWidth : left - step;
}

} // namespace Marquee
