#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Channel.hpp"
#include "document/DocumentWriter.hpp"
#include "model/Project.hpp"

namespace varkoon {

// True when the song uses a note effect, an envelope of its own or a drawn
// wave: what a reader that knows none of them would lose.
bool usesExpression(const Project& project);

// The document version the song needs: the first when it is one pattern per
// channel with no note effect, envelope of its own or drawn wave (what a
// first-version reader would lose), else the newest.
int64_t documentVersion(const Project& project);

namespace expression_document {

// The envelope and drawn wave of one channel as read.
struct ChannelKeys {
  std::vector<std::pair<std::string, double>> envelope;  // in document order; the last of a name wins
  std::optional<std::vector<int64_t>> waveTable;
};

bool isEnvelopePart(std::string_view key);

// The error text of a value that cannot be read, naming the key.
std::optional<std::string> apply(const ChannelKeys& keys, Channel& channel);

// Each writes its key only when the value differs from its default, so a song
// that uses none of this keeps its exact bytes. Called at the key's place in
// sorted order.
void writeEnvelope(DocumentWriter& w, const Channel& channel);
void writeWaveTable(DocumentWriter& w, const Channel& channel);
// The keys themselves, whatever their value.
void writeEnvelope(DocumentWriter& w, const EnvelopeShape& envelope);
void writeWaveTable(DocumentWriter& w, const WaveLevels& levels);

}  // namespace expression_document
}  // namespace varkoon
