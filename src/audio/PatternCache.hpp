#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "audio/CompiledPattern.hpp"
#include "model/Pattern.hpp"

namespace varkoon {

// The compiled patterns of the versions of one song, so that each version
// compiles only the patterns that changed: a pattern is known by its shared
// pointer, which an edit replaces, and its pattern length and channel kind.
// Main thread only.
class PatternCache {
 public:
  std::shared_ptr<const CompiledPattern> compiled(const PatternPtr& pattern, int64_t patternTicks, ChannelKind kind);
  // Lets go of every pattern not asked for since the last call.
  void forgetUnused();

 private:
  struct Entry {
    PatternPtr source;  // held, so that no other pattern takes its address
    int64_t patternTicks;
    ChannelKind kind;
    std::shared_ptr<const CompiledPattern> compiled;
    bool used;
  };

  std::unordered_map<const Pattern*, Entry> entries_;
};

}  // namespace varkoon
