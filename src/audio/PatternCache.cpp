/*
 * Compiles a pattern when it is first asked for or its length or kind differs, and otherwise
 * shares the earlier result; asking for a version's patterns and then calling forgetUnused drops
 * the rest.
 */
#include "audio/PatternCache.hpp"

namespace varkoon {

std::shared_ptr<const CompiledPattern> PatternCache::compiled(const PatternPtr& pattern, int64_t patternTicks,
                                                              ChannelKind kind) {
  Entry& entry = entries_[pattern.get()];
  if (!entry.compiled || entry.patternTicks != patternTicks || entry.kind != kind)
    entry = {pattern, patternTicks, kind, std::make_shared<const CompiledPattern>(pattern->notes, patternTicks, kind),
             false};
  entry.used = true;
  return entry.compiled;
}

void PatternCache::forgetUnused() {
  // Drops only the cache's share; a compiled pattern still held elsewhere lives on.
  std::erase_if(entries_, [](const auto& item) { return !item.second.used; });
  for (auto& [pattern, entry] : entries_) entry.used = false;
}

}  // namespace varkoon
