/*
 * Converts a time into a per-sample step, at most 1, so zero seconds never divides by zero.
 */
#include "audio/Envelope.hpp"

#include <algorithm>

namespace varkoon {

float envelopeStep(float seconds, float sampleRate) { return 1.0f / std::max(seconds * sampleRate, 1.0f); }

}  // namespace varkoon
