// libsndfile writes only its fixed set of FLAC comments, so the loop points
// are added afterwards with libFLAC's metadata editor, working on the file in
// memory.
#include <FLAC/metadata.h>

#include <memory>
#include <string>

#include "audio/AudioEncoder.hpp"
#include "audio/MemoryFile.hpp"

namespace varkoon {
namespace {

MemoryFile& fileOf(FLAC__IOHandle handle) { return *static_cast<MemoryFile*>(handle); }

// Gives libFLAC stdio-like access to a MemoryFile, whose address travels as the opaque handle.
FLAC__IOCallbacks memoryCallbacks() {
  FLAC__IOCallbacks callbacks{};
  callbacks.read = [](void* into, size_t size, size_t count, FLAC__IOHandle handle) {
    // The callback answers in whole items, as fread does, while MemoryFile counts bytes; the zero
    // check keeps the division defined.
    return size == 0 ? 0 : fileOf(handle).read(into, size * count) / size;
  };
  callbacks.write = [](const void* from, size_t size, size_t count, FLAC__IOHandle handle) {
    return size == 0 ? 0 : fileOf(handle).write(from, size * count) / size;
  };
  callbacks.seek = [](FLAC__IOHandle handle, FLAC__int64 offset, int whence) {
    return fileOf(handle).seek(offset, whence) ? 0 : -1;
  };
  callbacks.tell = [](FLAC__IOHandle handle) { return static_cast<FLAC__int64>(fileOf(handle).position); };
  // True as soon as the position reaches the end, without a read having to fail first.
  callbacks.eof = [](FLAC__IOHandle handle) {
    return fileOf(handle).position >= fileOf(handle).bytes.size() ? 1 : 0;
  };
  return callbacks;
}

struct ChainDeleter {
  void operator()(FLAC__Metadata_Chain* chain) const { FLAC__metadata_chain_delete(chain); }
};
struct IteratorDeleter {
  void operator()(FLAC__Metadata_Iterator* iterator) const { FLAC__metadata_iterator_delete(iterator); }
};

// Asking for the status also resets it in the chain, so call this once per failure, before
// anything else reads it.
std::string chainError(FLAC__Metadata_Chain* chain) {
  return std::string("Could not add the loop points: ") +
         FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)];
}

// The chain's comment block, made after the stream info when there is none.
FLAC__StreamMetadata* commentBlock(FLAC__Metadata_Chain* chain) {
  // The iterator is only a cursor: the block returned belongs to the chain and stays valid after
  // the iterator is freed, as long as the chain lives.
  const std::unique_ptr<FLAC__Metadata_Iterator, IteratorDeleter> it(FLAC__metadata_iterator_new());
  if (!it) return nullptr;
  FLAC__metadata_iterator_init(it.get(), chain);
  do {
    if (FLAC__metadata_iterator_get_block_type(it.get()) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
      return FLAC__metadata_iterator_get_block(it.get());
  } while (FLAC__metadata_iterator_next(it.get()));
  // The search left the iterator on the last block; starting over puts it on the stream info,
  // which FLAC requires to come first.
  FLAC__metadata_iterator_init(it.get(), chain);
  FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  // A successful insert hands the block to the chain; after a failed one it is still ours to
  // delete.
  if (block && !FLAC__metadata_iterator_insert_block_after(it.get(), block)) {
    FLAC__metadata_object_delete(block);
    return nullptr;
  }
  return block;
}

bool setComment(FLAC__StreamMetadata* block, const char* name, const std::string& value) {
  FLAC__StreamMetadata_VorbisComment_Entry entry;
  // The first call allocates the entry. The flags then replace every comment of that name, so an
  // existing LOOPSTART is not doubled, and pass the entry's memory to the block instead of copying
  // it.
  return FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name, value.c_str()) &&
         FLAC__metadata_object_vorbiscomment_replace_comment(block, entry, true, false);
}

}  // namespace

// Returns nothing on success, otherwise the message to show. The second figure is a length, not an
// end: a loop from 1000 to 5000 is written as 1000 and 4000.
std::optional<std::string> addFlacLoopComments(std::string& flac, size_t loopStart, size_t loopLength) {
  const std::unique_ptr<FLAC__Metadata_Chain, ChainDeleter> chain(FLAC__metadata_chain_new());
  if (!chain) return "Could not add the loop points: out of memory";
  MemoryFile source{std::move(flac)};
  const FLAC__IOCallbacks callbacks = memoryCallbacks();
  // From here the bytes live in `source` and the caller's string is moved from, so each exit must
  // either call this or assign the finished copy.
  const auto restore = [&] { flac = std::move(source.bytes); };
  if (!FLAC__metadata_chain_read_with_callbacks(chain.get(), &source, callbacks)) {
    restore();
    return chainError(chain.get());
  }
  FLAC__StreamMetadata* comments = commentBlock(chain.get());
  if (!comments || !setComment(comments, "LOOPSTART", std::to_string(loopStart)) ||
      !setComment(comments, "LOOPLENGTH", std::to_string(loopLength))) {
    restore();
    return "Could not add the loop points: out of memory";
  }
  // Written in place when the file's padding holds the new comments,
  // otherwise copied out with the new metadata in front.
  if (!FLAC__metadata_chain_check_if_tempfile_needed(chain.get(), true)) {
    // Reading the metadata moved the position, so the file is rewound before it is written.
    source.position = 0;
    const bool written = FLAC__metadata_chain_write_with_callbacks(chain.get(), true, &source, callbacks);
    restore();
    return written ? std::nullopt : std::optional(chainError(chain.get()));
  }
  MemoryFile copy;
  source.position = 0;
  const bool written =
      FLAC__metadata_chain_write_with_callbacks_and_tempfile(chain.get(), true, &source, callbacks, &copy, callbacks);
  // This path only reads `source`, so on failure the caller gets the original bytes back and the
  // partial copy is dropped.
  if (!written) {
    restore();
    return chainError(chain.get());
  }
  flac = std::move(copy.bytes);
  return std::nullopt;
}

}  // namespace varkoon
