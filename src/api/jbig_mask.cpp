#include "api/jbig_mask.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/thread_slot.h"
#include "zavo/zavo.h"

// JBIG-KIT's objects are linked with their calls to the C library's heap and to abort renamed to these
// (cmake/dependencies.cmake).
extern "C" {
void* zavo_jbig_malloc(size_t size);
void* zavo_jbig_calloc(size_t count, size_t size);
void* zavo_jbig_realloc(void* block, size_t size);
void zavo_jbig_free(void* block);
[[noreturn]] void zavo_jbig_abort();
}

namespace zavo {
namespace {

constexpr uint64_t kMaxBits = ZAVO_MAX_PIXELS;
constexpr uint64_t kCoderStateBits = 8 * sizeof(jbg_ardec_state);

// The mask whose decode runs in this thread, in the thread slot. JBIG-KIT allocates only inside jbg_dec_in,
// and frees with jbg_dec_free, which needs no owner.
JbigMask* decoding() { return static_cast<JbigMask*>(thread_slot()); }

// Keeps the block behind it aligned as the heap aligns. Its link comes first, so that a link leads to its
// header.
struct alignas(std::max_align_t) BlockHeader {
  JbigBlockLink link;
};
constexpr size_t kMaxBlockSize = SIZE_MAX - sizeof(BlockHeader);

void* block_of(BlockHeader* header) { return header + 1; }
BlockHeader* header_of(void* block) { return static_cast<BlockHeader*>(block) - 1; }
BlockHeader* header_of(JbigBlockLink* link) { return reinterpret_cast<BlockHeader*>(link); }

void link_before(JbigBlockLink& next, JbigBlockLink& link) {
  link.prev = next.prev;
  link.next = &next;
  next.prev->next = &link;
  next.prev = &link;
}

// For a link that has moved: its neighbours still point where it was.
void relink(JbigBlockLink& link) {
  link.prev->next = &link;
  link.next->prev = &link;
}

void unlink(const JbigBlockLink& link) {
  link.prev->next = link.next;
  link.next->prev = link.prev;
}

// JBIG-KIT asks for whatever the header (T.82, 6.2.2) declares, so the header is held to the frame first.
bool is_acceptable_header(ByteSpan payload, uint32_t width, uint32_t height) {
  ByteReader reader(payload);
  reader.skip(1);  // the first layer
  const uint64_t layers = reader.read_u8() + 1;
  const uint64_t planes = reader.read_u8();
  reader.skip(1);
  if (reader.read_u32() != width) return false;
  // A NEWLEN marker may yet lower the height.
  const uint64_t declared_height = reader.read_u32();
  if (declared_height < height) return false;
  return planes * width * declared_height <= kMaxBits && planes * layers * kCoderStateBits <= kMaxBits;
}

}  // namespace

bool JbigMask::decode(ByteSpan payload, uint32_t width, uint32_t height) {
  if (!is_acceptable_header(payload, width, height)) return false;
  if (!set_thread_slot(this)) return false;
  const bool decoded = decode_image(payload);
  std::ignore = set_thread_slot(nullptr);  // the room is there
  return decoded && jbg_dec_getwidth(&state_) == width && jbg_dec_getheight(&state_) == height;
}

// Between setjmp and the jump back from the heap lie only JBIG-KIT's C frames.
bool JbigMask::decode_image(ByteSpan payload) {
  if (setjmp(out_of_memory_)) {
    free_blocks();
    jbg_dec_init(&state_);
    return false;
  }
  // JBIG-KIT only reads its input, though it does not declare so.
  return jbg_dec_in(&state_, const_cast<uint8_t*>(payload.data()), payload.size(), nullptr) == JBG_EOK;
}

void JbigMask::free_blocks() {
  for (JbigBlockLink* link = blocks_.next; link != &blocks_;) {
    JbigBlockLink* next = link->next;
    std::free(header_of(link));
    link = next;
  }
  blocks_ = {&blocks_, &blocks_};
}

}  // namespace zavo

using zavo::BlockHeader;

// A null block makes JBIG-KIT call abort, which gives up the decode rather than the process.
extern "C" {

void* zavo_jbig_malloc(size_t size) {
  if (size > zavo::kMaxBlockSize) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) return nullptr;
  zavo::link_before(zavo::decoding()->blocks(), header->link);
  return zavo::block_of(header);
}

void* zavo_jbig_calloc(size_t count, size_t size) {
  if (size != 0 && count > zavo::kMaxBlockSize / size) return nullptr;
  void* block = zavo_jbig_malloc(count * size);
  if (block) std::memset(block, 0, count * size);
  return block;
}

// On failure the block stays linked, to be freed with the rest.
void* zavo_jbig_realloc(void* block, size_t size) {
  if (!block) return zavo_jbig_malloc(size);
  if (size > zavo::kMaxBlockSize) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(zavo::header_of(block), sizeof(BlockHeader) + size));
  if (!moved) return nullptr;
  zavo::relink(moved->link);
  return zavo::block_of(moved);
}

void zavo_jbig_free(void* block) {
  if (!block) return;
  BlockHeader* header = zavo::header_of(block);
  zavo::unlink(header->link);
  std::free(header);
}

[[noreturn]] void zavo_jbig_abort() {
  if (zavo::JbigMask* mask = zavo::decoding()) mask->give_up();
  std::abort();
}

}  // extern "C"
