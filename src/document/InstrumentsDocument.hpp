#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "document/DocumentWriter.hpp"
#include "model/Project.hpp"

namespace varkoon {

// True when a note names an instrument, a channel has further instruments or
// the noise channel has drums other than the default set: what a reader that
// knows none of them would lose.
bool usesInstruments(const Project& project);

namespace instruments_document {

// A channel's "instruments" and "drums" as read (null when absent). Small
// by their limits, so they are read whole before they are checked.
struct ChannelKeys {
  nlohmann::json instruments;
  nlohmann::json drums;
};

// Sets the channel's instruments (pulse and wave) or drums (noise) from the
// keys, with their limits: entries past the most a channel holds are left
// out, names cut, numbers brought into range. With a drum set of its own, a
// noise note past its last row plays the last row. Gives the error text of a
// value that cannot be read, naming the key.
std::optional<std::string> apply(const ChannelKeys& keys, Channel& channel);

// Each writes its key only when it differs from its default, so a song that
// uses none of this keeps its exact bytes. Called at the key's place in
// sorted order.
void writeDrums(DocumentWriter& w, const Channel& channel);
void writeInstruments(DocumentWriter& w, const Channel& channel);

}  // namespace instruments_document
}  // namespace varkoon
