#pragma once
// The pitches (or drums) that sound now on the shown channel from the notes
// played in, each held key told apart by its held-key code, so two sources
// holding one pitch keep it lit until both let go. After each change it says
// which pitches came on or went off, so a view repaints only those.
// Main thread only.
//
//   observe(column, {&live.sounding().changed()}, [&] { for (auto p : live.sounding().lastChanged()) ... });
#include <cstdint>
#include <map>
#include <vector>

#include "viewmodel/Signal.hpp"

namespace varkoon {

class SoundingKeys {
 public:
  void press(uint32_t key, int64_t pitch);
  void release(uint32_t key);
  // Every key held from one source (its all notes off).
  void releaseSource(uint8_t source);
  void clear();

  bool isSounding(int64_t pitch) const;
  bool empty() const { return held_.empty(); }
  // Whether a key other than the computer keyboard's is held.
  bool holdsMidi() const;
  const std::vector<int64_t>& lastChanged() const { return lastChanged_; }
  Signal& changed() { return changed_; }

 private:
  template <class Change>
  void edit(Change&& change);

  std::map<uint32_t, int64_t> held_;  // by held-key code
  std::vector<int64_t> lastChanged_;
  Signal changed_;
};

}  // namespace varkoon
